/*
 * Writes the content of a data grid as delimited text, XML, an Excel workbook, a SQLite table or
 * an HTML report. An export first takes an ExportUmfang, which fixes columns and choice of rows;
 * JedeZeile then walks the rows and Zelle fetches each cell. Text, XML and HTML gather their bytes
 * in the buffer of a Ziel, which must be opened first and finished with Abschließen. Workbook and
 * database are built under a temporary name and put in place by DateiEinsetzen once closed. A row
 * callback can stop the walk by answering false, so success is kept in a captured variable and
 * checked before the target is replaced.
 */
#include "gridtools/export.h"
#include "common/zitat.h"

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/global.h"
#include "common/zahlenmitpunkt.h"
#include "database/dao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <xlsxwriter.h>

namespace {

// Windows-1252 byte of each BMP code, -1 outside the page.
const std::array<std::int16_t, 0x10000>& AnsiTabelle()
{
    // Built once, on the first call, by turning AnsiZeichen round: that gives the character of a
    // byte, this the byte of a character. The euro sign U+20AC is byte 0x80 in Windows-1252, so
    // entry 0x20AC holds 128.
    static const auto t = [] {
        std::array<std::int16_t, 0x10000> a;
        a.fill(-1);
        for (int b = 0; b < 256; ++b)
            a[AnsiZeichen(b).unicode()] = std::int16_t(b);
        return a;
    }();
    return t;
}

// UTF-8 cell -> Windows-1252 bytes ("?" for a character outside the page).
void AnsiAnhängen(std::string& aus, std::string_view zelle)
{
    const auto& t = AnsiTabelle();
    const auto* p = reinterpret_cast<const unsigned char*>(zelle.data());
    const std::size_t n = zelle.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            std::size_t j = i + 1;
            while (j < n && p[j] < 0x80)
                ++j;
            aus.append(zelle.data() + i, j - i);
            i = j;
            continue;
        }
        // The lead byte gives the length of the sequence. A stray continuation byte, or a sequence
        // cut off by the end of the cell, is taken as one byte and looked up as U+FFFD, so the
        // loop moves on and does not read past the cell.
        int länge = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (i + std::size_t(länge) > n)
            länge = 1;
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For "ä", bytes C3 A4, the code starts as 3 and becomes 3 * 64 + 0x24 =
        // 0xE4, which is also its Windows-1252 byte.
        std::uint32_t code = länge == 1 ? 0xFFFD : (c & (0x7F >> länge));
        for (int k = 1; k < länge; ++k)
            code = (code << 6) | (p[i + std::size_t(k)] & 0x3F);
        i += std::size_t(länge);
        const int b = code < 0x10000 ? t[code] : -1;
        aus += b >= 0 ? char(b) : '?';
    }
}

// A file written in pieces through a temporary file beside the target.
class Ziel
{
public:
    // The reserve of 2 MiB is twice the level at which Schreiben empties the buffer, so a row of
    // up to 1 MiB is added without a new allocation.
    explicit Ziel(const QString& datei) : datei(datei), f(datei) { puffer.reserve(std::size_t(2) << 20); }
    bool Öffnen(QString* fehler)
    {
        if (f.open(QIODevice::WriteOnly))
            return true;
        return Fehler(fehler);
    }
    std::string puffer;
    // Called after each row, but the buffer goes to the file only once it holds 1 MiB, or at
    // whatever size with `alles`.
    bool Schreiben(QString* fehler, bool alles = false)
    {
        if (!alles && puffer.size() < (std::size_t(1) << 20))
            return true;
        if (f.write(puffer.data(), qint64(puffer.size())) != qint64(puffer.size()))
            return Fehler(fehler);
        puffer.clear();
        return true;
    }
    // Last step of an export. The rest of the buffer, which Schreiben may have held back, has to
    // be written before the commit or the file would lose its end.
    bool Abschließen(QString* fehler)
    {
        if (!Schreiben(fehler, true))
            return false;
        if (!f.commit())
            return Fehler(fehler);
        return true;
    }

private:
    // Answers false so that callers can return its result directly. The reason is read from the
    // file before writing is cancelled; a null `fehler`, as the report passes, drops only the
    // text.
    bool Fehler(QString* fehler)
    {
        if (fehler)
            *fehler = QStringLiteral("Die Datei ") + PfadText(datei) + QStringLiteral(" kann nicht geschrieben werden (") +
                      f.errorString() + QStringLiteral(")");
        f.cancelWriting();
        return false;
    }
    QString datei;
    AtomarDatei f;
};

// Calls `f` with the 1-based number of each exported row, in grid order, until it answers false.
// The walk itself reports nothing back, so a caller that must know about a stop keeps its own
// flag.
template <typename F>
void JedeZeile(const DataGrid& g, const ExportUmfang& u, F&& f)
{
    const int n = g.ZeilenAnzahl();
    for (int z = 1; z <= n; ++z)
        if (!u.nurAusgewählte || g.Ausgewählt(z))
            if (!f(z))
                return;
}

// Has to count the same rows that JedeZeile visits, otherwise the progress would not end with done
// equal to total.
long long Anzahl(const DataGrid& g, const ExportUmfang& u)
{
    return u.nurAusgewählte ? g.AnzahlAusgewählt() : g.ZeilenAnzahl();
}

// Progress at most a few hundred times per export.
struct Melder
{
    const ExportFortschritt& f;
    long long gesamt;
    // Worked out from `gesamt`, which therefore has to be declared before it. 50,000 rows give a
    // report every 250 rows; 90 rows give 0, raised to 1 so that the remainder below does not
    // divide by zero.
    long long schritt = std::max<long long>(1, gesamt / 200);
    void operator()(long long erledigt) const
    {
        // An empty function is skipped, as calling it would throw. The second test reports the
        // last row even when the step misses it: 1,001 rows have a step of 5, and both 1,000 and
        // 1,001 are reported.
        if (f && (erledigt % schritt == 0 || erledigt == gesamt))
            f(erledigt, gesamt);
    }
};

// The cell as it is exported.
std::string_view Zelle(const DataGrid& g, const ExportUmfang& u, int zeile, std::size_t i)
{
    if (u.häkchen[i])
        return g.Häkchen(zeile, u.spalten[i]) ? std::string_view("True") : std::string_view("False");
    return g.ZelleUtf8(zeile, u.spalten[i]);
}

// The view borrows the bytes of `b`. A temporary array is enough within a single call, as it lives
// until the call returns; a view that is kept needs a named array, like `trennerUtf8` in
// TextExport.
std::string_view Utf8(const QByteArray& b)
{
    return std::string_view(b.constData(), std::size_t(b.size()));
}

void XmlText(std::string& aus, std::string_view s, bool attribut)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '&': aus += "&amp;"; break;
        case '<': aus += "&lt;"; break;
        case '>': aus += "&gt;"; break;
        case '"': aus += "&quot;"; break;
        case '\r': aus += "&#13;"; break;
        // In an attribute an XML reader turns a bare line feed or tab into a blank, so there both
        // are written as character references; in element text they stay as they are.
        case '\n': aus += attribut ? "&#10;" : "\n"; break;
        case '\t': aus += attribut ? "&#9;" : "\t"; break;
        default:
            if (c < 0x20)
                aus += "\xEF\xBF\xBD";
            else
                aus += char(c);
        }
    }
}

void HtmlText(std::string& aus, std::string_view s)
{
    for (char c : s) {
        switch (c) {
        case '&': aus += "&amp;"; break;
        case '<': aus += "&lt;"; break;
        case '>': aus += "&gt;"; break;
        case '"': aus += "&quot;"; break;
        // Dropped because the line feed alone makes the break: CR LF gives one break, not two.
        case '\r': break;
        case '\n': aus += "<br>"; break;
        default: aus += c;
        }
    }
}

}  // namespace

// Walks the display positions, not the column numbers, so moved columns are exported in the order
// shown. `spalten` and `häkchen` grow together, as Zelle reads both with the same index.
ExportUmfang ExportUmfang::Von(const DataGrid& g)
{
    ExportUmfang u;
    for (int p = 1; p <= g.SpaltenAnzahl(); ++p) {
        const int s = g.SpalteAnPosition(p);
        if (s > 0 && g.SpalteSichtbar(s)) {
            u.spalten.push_back(s);
            u.häkchen.push_back(g.Spalte(s)->art == SpaltenArt::Häkchen);
        }
    }
    u.nurAusgewählte = g.AnzahlAusgewählt() > 0;
    return u;
}

bool TextExport(const DataGrid& g, const QString& datei, const QString& trenner, QString* fehler,
                const ExportFortschritt& fortschritt)
{
    const ExportUmfang u = ExportUmfang::Von(g);
    Ziel ziel(datei);
    if (!ziel.Öffnen(fehler))
        return false;
    // The separator is needed twice: `tr` in Windows-1252 for the output, `tu` in UTF-8 for the
    // search in the cells, which are still UTF-8.
    std::string tr;
    AnsiAnhängen(tr, Utf8(trenner.toUtf8()));
    std::string& p = ziel.puffer;
    const QByteArray trennerUtf8 = trenner.toUtf8();
    const std::string_view tu = Utf8(trennerUtf8);
    // A field is quoted when it holds the separator, CR, LF or a quote; inner quotes doubled.
    // Bytes that need a closer look: non-ASCII, CR, LF, the quote and the separator's first byte.
    std::array<bool, 256> besonders{};
    for (int b = 0x80; b < 256; ++b)
        besonders[std::size_t(b)] = true;
    besonders['\r'] = besonders['\n'] = besonders['"'] = true;
    // Marking the first byte is enough, since a cell without it cannot hold the separator. With
    // "||" the cell a|b leaves the fast path, but the search for the whole separator fails and it
    // stays unquoted.
    if (!tu.empty())
        besonders[static_cast<unsigned char>(tu[0])] = true;
    auto feldSchnell = [&](std::string_view zelle) {
        std::size_t i = 0;
        while (i < zelle.size() && !besonders[static_cast<unsigned char>(zelle[i])])
            ++i;
        if (i == zelle.size()) {
            p.append(zelle.data(), zelle.size());
            return;
        }
        const bool quoten = zelle.find_first_of("\r\n\"") != std::string_view::npos ||
                            (!tu.empty() && zelle.find(tu) != std::string_view::npos);
        if (!quoten) {
            AnsiAnhängen(p, zelle);
            return;
        }
        p += '"';
        std::size_t anfang = 0;
        // Copies up to and including each quote, then adds the second one. For a"b the first piece
        // is a" plus the extra quote, `anfang` becomes 2, and b follows after the loop. A cut here
        // cannot split a character, as a quote byte is never part of a longer UTF-8 sequence.
        for (std::size_t q = zelle.find('"'); q != std::string_view::npos; q = zelle.find('"', anfang)) {
            AnsiAnhängen(p, zelle.substr(anfang, q + 1 - anfang));
            p += '"';
            anfang = q + 1;
        }
        AnsiAnhängen(p, zelle.substr(anfang));
        p += '"';
    };
    for (std::size_t i = 0; i < u.spalten.size(); ++i) {
        if (i)
            p += tr;
        feldSchnell(Utf8(g.SpaltenSchlüssel(u.spalten[i]).toUtf8()));
    }
    p += "\r\n";
    const Melder melden{fortschritt, Anzahl(g, u)};
    long long erledigt = 0;
    bool ok = true;
    JedeZeile(g, u, [&](int z) {
        for (std::size_t i = 0; i < u.spalten.size(); ++i) {
            if (i)
                p += tr;
            feldSchnell(Zelle(g, u, z, i));
        }
        p += "\r\n";
        melden(++erledigt);
        // `ok` carries the result out of the walk; after a failed write it keeps Abschließen from
        // committing a partial file.
        ok = ziel.Schreiben(fehler);
        return ok;
    });
    return ok && ziel.Abschließen(fehler);
}

bool XmlExport(const DataGrid& g, const QString& datei, QString* fehler, const ExportFortschritt& fortschritt)
{
    const ExportUmfang u = ExportUmfang::Von(g);
    Ziel ziel(datei);
    if (!ziel.Öffnen(fehler))
        return false;
    // The opening tag of each column is made once, with its key already escaped, and has the same
    // index as the column in `u.spalten`.
    std::vector<std::string> öffner;
    for (int s : u.spalten) {
        std::string t = "    <Feld Schluessel=\"";
        XmlText(t, Utf8(g.SpaltenSchlüssel(s).toUtf8()), true);
        t += "\">";
        öffner.push_back(std::move(t));
    }
    std::string& p = ziel.puffer;
    p += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DataGrid>\r\n";
    const Melder melden{fortschritt, Anzahl(g, u)};
    long long erledigt = 0;
    bool ok = true;
    JedeZeile(g, u, [&](int z) {
        p += "  <Zeile>\r\n";
        for (std::size_t i = 0; i < u.spalten.size(); ++i) {
            p += öffner[i];
            XmlText(p, Zelle(g, u, z, i), false);
            p += "</Feld>\r\n";
        }
        p += "  </Zeile>\r\n";
        melden(++erledigt);
        ok = ziel.Schreiben(fehler);
        return ok;
    });
    p += "</DataGrid>\r\n";
    return ok && ziel.Abschließen(fehler);
}

bool XlsxExport(const DataGrid& g, const QString& datei, QString* fehler, const ExportFortschritt& fortschritt,
                long long zeilenJeBlatt)
{
    constexpr long long ExcelZeilen = 1048576;
    // One row per sheet is kept for the keys, which leaves 1,048,575 for data; zero, negative and
    // larger values are set to that.
    if (zeilenJeBlatt <= 0 || zeilenJeBlatt > ExcelZeilen - 1)
        zeilenJeBlatt = ExcelZeilen - 1;
    const ExportUmfang u = ExportUmfang::Von(g);
    // The workbook is written by name: it is built in the working folder and put in place
    // of the target when complete.
    QString grundTemp;
    const QString temp = ArbeitsDateiAnlegen(QStringLiteral(".xlsx"), &grundTemp);
    if (temp.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei ") + PfadText(datei) + QStringLiteral(" kann nicht geschrieben werden (") +
                      grundTemp + QStringLiteral(")");
        return false;
    }
    const QByteArray pfad = QFile::encodeName(temp);
    const QByteArray tmpOrdner = QFile::encodeName(tempArbeitsverzeichnis.isEmpty() ? QDir::tempPath()
                                                                                    : tempArbeitsverzeichnis);
    lxw_workbook_options optionen{};
    optionen.constant_memory = LXW_TRUE;
    optionen.tmpdir = const_cast<char*>(tmpOrdner.constData());
    // The library prints its numbers (the page margins among them) with printf, up to the
    // close of the workbook.
    const ZahlenMitPunkt punkt;
    lxw_workbook* mappe = workbook_new_opt(pfad.constData(), &optionen);
    // Common way out once the temporary file exists: fills in the message, removes that file and
    // answers false. It does not close the workbook, so a workbook that was made has to be closed
    // before.
    auto scheitern = [&](const QString& grund) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei ") + PfadText(datei) + QStringLiteral(" kann nicht geschrieben werden (") + grund +
                      QStringLiteral(")");
        QFile::remove(temp);
        return false;
    };
    if (!mappe)
        return scheitern(QStringLiteral("Arbeitsmappe nicht angelegt"));
    std::vector<QByteArray> schlüssel;
    for (int s : u.spalten)
        schlüssel.push_back(g.SpaltenSchlüssel(s).toUtf8());
    lxw_worksheet* blatt = nullptr;
    int blätter = 0;
    long long zeileImBlatt = 0;
    lxw_error fehlerCode = LXW_NO_ERROR;
    std::string zelle;
    auto schreiben = [&](long long zeile, std::size_t spalte, std::string_view text) {
        if (text.empty())
            return;
        // libxlsxwriter takes NUL-terminated texts; Excel holds at most 32,767 characters.
        constexpr int ExcelTextGrenze = 32767;
        zelle.assign(text.data(), text.size());
        // The byte count is a quick test, since a text never has more UTF-16 units than UTF-8
        // bytes. A longer one is decoded and cut by units: 20,000 times "ä" takes 40,000 bytes but
        // stays whole.
        if (zelle.size() > std::size_t(ExcelTextGrenze))
            zelle = QString::fromUtf8(zelle.data(), qsizetype(zelle.size())).left(ExcelTextGrenze).toStdString();
        const lxw_error e = worksheet_write_string(blatt, lxw_row_t(zeile), lxw_col_t(spalte), zelle.c_str(), nullptr);
        if (e != LXW_NO_ERROR && fehlerCode == LXW_NO_ERROR)
            fehlerCode = e;
    };
    // The keys take row 0 and the counter returns to 0, so the next data row lands in row 1. In
    // constant-memory mode a sheet has to be filled from the top down, because a row is flushed
    // when a later one begins.
    auto neuesBlatt = [&] {
        ++blätter;
        const QByteArray name = (blätter == 1 ? QStringLiteral("Daten") : QStringLiteral("Daten %1").arg(blätter)).toUtf8();
        blatt = workbook_add_worksheet(mappe, name.constData());
        for (std::size_t i = 0; i < schlüssel.size(); ++i)
            schreiben(0, i, Utf8(schlüssel[i]));
        zeileImBlatt = 0;
    };
    neuesBlatt();
    const Melder melden{fortschritt, Anzahl(g, u)};
    long long erledigt = 0;
    JedeZeile(g, u, [&](int z) {
        // Checked before the row is written, so a further sheet begins only when there is a row
        // for it. With 2 rows per sheet, 5 rows give sheets of 2, 2 and 1, and 4 rows make no
        // third sheet.
        if (zeileImBlatt == zeilenJeBlatt)
            neuesBlatt();
        ++zeileImBlatt;
        for (std::size_t i = 0; i < u.spalten.size(); ++i)
            schreiben(zeileImBlatt, i, Zelle(g, u, z, i));
        melden(++erledigt);
        return fehlerCode == LXW_NO_ERROR;
    });
    // Closed even after a cell error: this call writes the file and frees the workbook, and the
    // file can be put in place or removed only afterwards. An error met in a cell is reported
    // before one from the close.
    const lxw_error schluss = workbook_close(mappe);
    if (fehlerCode != LXW_NO_ERROR)
        return scheitern(QString::fromUtf8(lxw_strerror(fehlerCode)));
    if (schluss != LXW_NO_ERROR)
        return scheitern(QString::fromUtf8(lxw_strerror(schluss)));
    QString grund;
    if (!DateiEinsetzen(temp, datei, &grund))
        return scheitern(grund);
    return true;
}

bool GridNachAccessExportieren(const DataGrid& g, const QString& datei, QString* fehler,
                               const ExportFortschritt& fortschritt)
{
    const ExportUmfang u = ExportUmfang::Von(g);
    // Built in the working folder and put in place of the target when complete: the target
    // is never half-written.
    QString grundTemp;
    const QString temp = ArbeitsDateiAnlegen(QStringLiteral(".sqlite"), &grundTemp);
    if (temp.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: ") + grundTemp + QStringLiteral(", Abbruch!   ");
        return false;
    }
    // Both locate an error for the message: `j` is the exported row in work, 0 before the first,
    // and `k` an index into `namen`.
    long long j = 0;
    int k = 0;
    QStringList namen;
    Datenbank db;
    try {
        DAO_NeueDatenbank(db, temp, true);
        // One field per exported column, named by its key (blanks trimmed); a column
        // without a name gets no field.
        std::vector<std::size_t> spalten;
        // `spalten` keeps, for each field, the index into `u.spalten`. If the second of three
        // columns has a blank key, it holds 0 and 2, and the second parameter is later filled from
        // the third column.
        for (std::size_t i = 0; i < u.spalten.size(); ++i) {
            const QString name = g.SpaltenSchlüssel(u.spalten[i]).trimmed();
            if (name.isEmpty())
                continue;
            spalten.push_back(i);
            namen << name;
        }
        if (namen.isEmpty())
            throw DBFehler(3000, QStringLiteral("Die Tabelle hat keine Spalten"));
        // The table starts with the first field and gets the others in the order of `namen`. The
        // INSERT below names no columns and depends on that order.
        if (!DAO_CreatedNewTable(db, QStringLiteral("ACCESS"), namen[0], dbText))
            throw DBFehler(3000, QStringLiteral("Die Tabelle ACCESS kann nicht angelegt werden"));
        std::vector<std::pair<QString, int>> weitere;
        for (int i = 1; i < namen.size(); ++i)
            weitere.emplace_back(namen[i], dbText);
        const int angelegt = DAO_CreateFields(db, QStringLiteral("ACCESS"), weitere);
        k = angelegt + 1;
        if (angelegt != int(weitere.size()))
            throw DBFehler(3000, QStringLiteral("Die Spalten der Tabelle ACCESS können nicht angelegt werden"));
        QString sql = QStringLiteral("INSERT INTO \"ACCESS\" VALUES (");
        for (int i = 0; i < namen.size(); ++i)
            sql += i ? QStringLiteral(",?") : QStringLiteral("?");
        sql += QLatin1Char(')');
        db.Arbeitsmodus();
        Transaktion t(db);
        Anweisung einfügen = db.Vorbereiten(sql);
        k = 0;
        const Melder melden{fortschritt, Anzahl(g, u)};
        JedeZeile(g, u, [&](int z) {
            ++j;
            for (k = 0; k < int(spalten.size()); ++k) {
                const std::string_view zelle = Zelle(g, u, z, spalten[std::size_t(k)]);
                einfügen.BindenUtf8(k + 1, zelle.data(), int(zelle.size()));
            }
            // The row now runs as a whole, so an error is reported with column 0 instead of an
            // index past the last name.
            k = 0;
            einfügen.Ausführen();
            melden(j);
            return true;
        });
        // The order is fixed: commit, close, then replace, so that the file put in place is
        // complete.
        t.Bestätigen();
        db.Schließen();
        // The finished database replaces the target in one step.
        QString grund;
        if (!DateiEinsetzen(temp, datei, &grund))
            throw DBFehler(3000, grund);
        return true;
    } catch (const DBFehler& e) {
        // `db` is declared outside the try block and may still be open, while transaction and
        // statement are already destroyed. It is closed before its files are removed.
        if (db.IstOffen())
            db.Schließen();
        for (const char* rest : {"", "-journal", "-wal", "-shm"})
            QFile::remove(temp + QLatin1String(rest));
        if (fehler)
            *fehler = QStringLiteral("Fehler: ") + QString::number(e.nummer) + QStringLiteral(", ") + e.beschreibung +
                      QStringLiteral("\nZeile: ") + QString::number(j) + QStringLiteral(",Spalte: ") + QString::number(k) +
                      QStringLiteral(",Spaltenname: ") +
                      namen.value(k) +
                      QStringLiteral(", Abbruch!   ");
        return false;
    }
}

// The file name is fixed, so a successful run replaces the previous report. No error text is
// passed on; the empty path is the sign of failure.
QString GridReportErstellen(const DataGrid& g, const QString& programmOrdner)
{
    const QString ordner = programmOrdner + QStringLiteral("/report");
    QDir().mkpath(ordner);
    const QString datei = ordner + QStringLiteral("/report.htm");
    const ExportUmfang u = ExportUmfang::Von(g);
    Ziel ziel(datei);
    if (!ziel.Öffnen(nullptr))
        return QString();
    std::string& p = ziel.puffer;
    p += "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>DataGrid Report</title>\r\n"
         "<style>\r\nbody, table { font-family: Arial; font-size: 9pt; }\r\n"
         "table { border-collapse: collapse; }\r\nth, td { border: 1px solid #999999; padding: 2px 4px; "
         "vertical-align: top; }\r\nth { background: #E3EFFF; }\r\n</style>\r\n</head>\r\n<body>\r\n"
         "<h1>DataGrid Report</h1>\r\n<h2>ALB-Daten</h2>\r\n<table>\r\n<tr>";
    for (int s : u.spalten) {
        p += "<th>";
        // A column without a title is headed by its key.
        HtmlText(p, Utf8(g.SpaltenTitel(s).isEmpty() ? g.SpaltenSchlüssel(s).toUtf8() : g.SpaltenTitel(s).toUtf8()));
        p += "</th>";
    }
    p += "</tr>\r\n";
    bool ok = true;
    JedeZeile(g, u, [&](int z) {
        p += "<tr>";
        for (std::size_t i = 0; i < u.spalten.size(); ++i) {
            p += "<td>";
            HtmlText(p, Zelle(g, u, z, i));
            p += "</td>";
        }
        p += "</tr>\r\n";
        ok = ziel.Schreiben(nullptr);
        return ok;
    });
    p += "</table>\r\n</body>\r\n</html>\r\n";
    if (!ok || !ziel.Abschließen(nullptr))
        return QString();
    return datei;
}

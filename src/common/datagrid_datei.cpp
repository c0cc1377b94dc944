// The grid's own file (".fil") and its delimited-text export.
//
// The grid file is a text file in Windows-1252 with CR LF line ends (LF alone is read too).
// It is the program's own format; shipped files such as the web map service list are
// written in it by hand or by the grid's save operation:
//
//   Katavo-Grid<TAB>1
//   Spalten<TAB>n
//   n column lines, in column order (the order of the column numbers):
//     key TAB caption TAB width TAB visible TAB kind TAB position TAB value kind TAB
//     alignment TAB header alignment TAB format TAB setting 4 TAB setting 7 TAB setting 8 TAB
//     setting 9 TAB minimum width TAB background TAB foreground
//   Zeilen<TAB>m
//   m row lines: the cells of columns 1 to n joined by TAB
//
// - width and minimum width in twips; visible 1 or 0; kind 1 text, 2 check box; position the
//   1-based display position; value kind 0 text, 1 numeric; alignments 0 left, 1 right,
//   2 centred; colours "#rrggbb" or empty. Only key and caption are required: every field
//   after them may be left out (width 1000, visible, text, position as listed, the rest 0
//   or empty).
// - A check cell holds "True" or "False".
// - Inside every field: "\\" is a backslash, "\t" a TAB, "\r" a carriage return, "\n" a line
//   feed, and "\u{hex}" a character outside Windows-1252 (so that nothing is lost); any
//   other backslash stands for itself.
// - Lines after the m row lines are ignored; a row line with fewer fields leaves the rest
//   of its cells empty, fields beyond n are dropped.
#include "common/atomar.h"
#include "common/zitat.h"
#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/datagrid_intern.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <array>
#include <string>

namespace {

// Windows-1252 byte -> UTF-8 bytes.
struct AnsiTabelle
{
    std::array<std::string, 256> utf8;
    std::array<std::int16_t, 0x10000> ansi{};  // BMP code -> byte, -1 when outside the page
    AnsiTabelle()
    {
        ansi.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const QChar c = AnsiZeichen(b);
            utf8[std::size_t(b)] = QString(c).toStdString();
            ansi[c.unicode()] = std::int16_t(b);
        }
    }
};

const AnsiTabelle& Tabelle()
{
    static const AnsiTabelle t;
    return t;
}

// Decodes one UTF-8 code point; answers its length (1 for a broken byte, read as U+FFFD).
inline int Utf8Lesen(const unsigned char* p, std::size_t rest, std::uint32_t* code)
{
    const unsigned char c = p[0];
    if (c < 0x80) {
        *code = c;
        return 1;
    }
    int n = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 0;
    if (n == 0 || std::size_t(n) > rest) {
        *code = 0xFFFD;
        return 1;
    }
    std::uint32_t w = c & (0x7F >> n);
    for (int i = 1; i < n; ++i)
        w = (w << 6) | (p[i] & 0x3F);
    *code = w;
    return n;
}

// UTF-8 cell -> Windows-1252 field; `escape` writes the file's escapes, otherwise a character
// outside the page becomes "?".
void AnsiAnhängen(std::string& aus, std::string_view zelle, bool escape)
{
    const AnsiTabelle& t = Tabelle();
    const auto* p = reinterpret_cast<const unsigned char*>(zelle.data());
    std::size_t i = 0;
    while (i < zelle.size()) {
        std::uint32_t code;
        const int n = Utf8Lesen(p + i, zelle.size() - i, &code);
        i += std::size_t(n);
        if (escape) {
            switch (code) {
            case '\\': aus += "\\\\"; continue;
            case '\t': aus += "\\t"; continue;
            case '\r': aus += "\\r"; continue;
            case '\n': aus += "\\n"; continue;
            default: break;
            }
        }
        const int b = code < 0x10000 ? t.ansi[code] : -1;
        if (b >= 0) {
            aus += char(b);
        } else if (escape) {
            char puffer[16];
            std::snprintf(puffer, sizeof puffer, "\\u{%X}", code);
            aus += puffer;
        } else {
            aus += '?';
        }
    }
}

void Utf8Code(std::string& aus, std::uint32_t c)
{
    if (c < 0x80) {
        aus += char(c);
    } else if (c < 0x800) {
        aus += char(0xC0 | (c >> 6));
        aus += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        aus += char(0xE0 | (c >> 12));
        aus += char(0x80 | ((c >> 6) & 0x3F));
        aus += char(0x80 | (c & 0x3F));
    } else {
        aus += char(0xF0 | (c >> 18));
        aus += char(0x80 | ((c >> 12) & 0x3F));
        aus += char(0x80 | ((c >> 6) & 0x3F));
        aus += char(0x80 | (c & 0x3F));
    }
}

// Windows-1252 field with escapes -> UTF-8.
void FeldDekodieren(std::string& aus, std::string_view feld)
{
    const AnsiTabelle& t = Tabelle();
    for (std::size_t i = 0; i < feld.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(feld[i]);
        if (c == '\\' && i + 1 < feld.size()) {
            const char n = feld[i + 1];
            if (n == '\\') { aus += '\\'; ++i; continue; }
            if (n == 't') { aus += '\t'; ++i; continue; }
            if (n == 'r') { aus += '\r'; ++i; continue; }
            if (n == 'n') { aus += '\n'; ++i; continue; }
            if (n == 'u' && i + 2 < feld.size() && feld[i + 2] == '{') {
                const std::size_t zu = feld.find('}', i + 3);
                if (zu != std::string_view::npos && zu > i + 3 && zu - i <= 11) {
                    bool ok = true;
                    std::uint32_t code = 0;
                    for (std::size_t k = i + 3; k < zu && ok; ++k) {
                        const char h = feld[k];
                        const int v = (h >= '0' && h <= '9') ? h - '0'
                                      : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                      : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : -1;
                        ok = v >= 0;
                        code = code * 16 + std::uint32_t(std::max(v, 0));
                    }
                    if (ok && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                        Utf8Code(aus, code);
                        i = zu;
                        continue;
                    }
                }
            }
        }
        if (c < 0x80)
            aus += char(c);
        else
            aus += t.utf8[c];
    }
}

std::vector<std::string_view> Teilen(std::string_view zeile, char trenner)
{
    std::vector<std::string_view> teile;
    for (;;) {
        const std::size_t p = zeile.find(trenner);
        teile.push_back(zeile.substr(0, p));
        if (p == std::string_view::npos)
            break;
        zeile.remove_prefix(p + 1);
    }
    return teile;
}

QString AlsText(std::string_view feld)
{
    std::string u;
    FeldDekodieren(u, feld);
    return QString::fromStdString(u);
}

// Reads a file line by line in blocks (CR LF or LF).
class ZeilenLeser
{
public:
    explicit ZeilenLeser(QFile& datei) : datei(datei) {}
    bool Nächste(std::string_view* zeile)
    {
        for (;;) {
            // Only the bytes not looked at yet: a line longer than a block is read once.
            const std::size_t lf = puffer.find('\n', std::max(pos, gesucht));
            if (lf != std::string::npos) {
                std::size_t ende = lf;
                if (ende > pos && puffer[ende - 1] == '\r')
                    --ende;
                *zeile = std::string_view(puffer).substr(pos, ende - pos);
                pos = lf + 1;
                return true;
            }
            if (datei.atEnd()) {
                if (pos >= puffer.size())
                    return false;
                std::size_t ende = puffer.size();
                if (puffer[ende - 1] == '\r')
                    --ende;
                *zeile = std::string_view(puffer).substr(pos, ende - pos);
                pos = puffer.size();
                return true;
            }
            puffer.erase(0, pos);
            pos = 0;
            gesucht = puffer.size();
            const QByteArray block = datei.read(1 << 20);
            if (block.isEmpty() && datei.error() != QFileDevice::NoError)
                return false;
            puffer.append(block.constData(), std::size_t(block.size()));
        }
    }

private:
    QFile& datei;
    std::string puffer;
    std::size_t pos = 0;
    std::size_t gesucht = 0;   // puffer before it holds no line feed at or after pos
};

QString Farbe(const QColor& c) { return c.isValid() ? c.name() : QString(); }

void AnsiAnhängen(std::string& aus, const QString& text, bool escape)
{
    const QByteArray u = text.toUtf8();
    AnsiAnhängen(aus, std::string_view(u.constData(), std::size_t(u.size())), escape);
}

// One cell as the files hold it: a check column as "True"/"False", any other as its text.
void ZelleAnhängen(std::string& aus, const DataGrid& g, const DataGridSpalte& s, int zeile, int spalte, bool escape)
{
    if (s.art == SpaltenArt::Häkchen)
        aus += g.Häkchen(zeile, spalte) ? "True" : "False";
    else
        AnsiAnhängen(aus, g.ZelleUtf8(zeile, spalte), escape);
}

// The text of an output file, gathered in pieces of about a megabyte and written through
// common/atomar, which replaces the target's name (never through a link) only once
// everything is written.
class Ausgabe
{
public:
    explicit Ausgabe(const QString& datei) : aus(datei) { text.reserve(1 << 20); }
    bool Öffnen(QString* fehler)
    {
        if (aus.open(QIODevice::WriteOnly))
            return true;
        FehlerSetzen(fehler);
        return false;
    }
    void Zwischenschreiben()
    {
        if (text.size() > (1u << 20)) {
            aus.write(text.data(), qint64(text.size()));
            text.clear();
        }
    }
    bool Abschließen(QString* fehler)
    {
        aus.write(text.data(), qint64(text.size()));
        if (aus.commit())
            return true;
        FehlerSetzen(fehler);
        return false;
    }
    std::string text;

private:
    void FehlerSetzen(QString* fehler) const
    {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [") + aus.errorString() + QStringLiteral("]");
    }
    AtomarDatei aus;
};

}  // namespace

bool DataGrid::DateiSpeichern(const QString& datei, QString* fehler) const
{
    Ausgabe aus(datei);
    if (!aus.Öffnen(fehler))
        return false;
    std::string& text = aus.text;
    auto feld = [&](const QString& s) { AnsiAnhängen(text, s, true); };
    text += "Katavo-Grid\t1\r\nSpalten\t" + std::to_string(spalten.size()) + "\r\n";
    for (std::size_t i = 0; i < spalten.size(); ++i) {
        const DataGridSpalte& s = spalten[i];
        feld(s.schlüssel);
        text += '\t';
        feld(s.titel);
        const QStringList rest{QString::number(s.breite),
                               s.sichtbar ? QStringLiteral("1") : QStringLiteral("0"),
                               QString::number(int(s.art)),
                               QString::number(SpaltenPosition(int(i) + 1)),
                               QString::number(s.wertArt),
                               QString::number(int(s.ausrichtung)),
                               QString::number(int(s.kopfAusrichtung)),
                               s.format,
                               QString::number(s.einstellung4),
                               QString::number(s.einstellung7),
                               QString::number(s.einstellung8),
                               QString::number(s.einstellung9),
                               QString::number(s.minBreite),
                               Farbe(s.hintergrund),
                               Farbe(s.vordergrund)};
        for (const QString& r : rest) {
            text += '\t';
            feld(r);
        }
        text += "\r\n";
    }
    const int zeilen = ZeilenAnzahl();
    text += "Zeilen\t" + std::to_string(zeilen) + "\r\n";
    for (int z = 1; z <= zeilen; ++z) {
        for (int sp_ = 1; sp_ <= SpaltenAnzahl(); ++sp_) {
            if (sp_ > 1)
                text += '\t';
            ZelleAnhängen(text, *this, spalten[std::size_t(sp_ - 1)], z, sp_, true);
        }
        text += "\r\n";
        aus.Zwischenschreiben();
    }
    return aus.Abschließen(fehler);
}

bool DataGrid::DateiLaden(const QString& datei, QString* fehler)
{
    QFile ein(datei);
    if (!ein.open(QIODevice::ReadOnly)) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [") + ein.errorString() + QStringLiteral(": ") + PfadText(datei) + QStringLiteral("]");
        return false;
    }
    return DateiLaden(ein, datei, fehler);
}

bool DataGrid::DateiLaden(QFile& ein, const QString& datei, QString* fehler)
{
    auto fehlschlag = [&](const QString& grund) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [") + grund + QStringLiteral("]");
        return false;
    };
    ZeilenLeser leser(ein);
    std::string_view zeile;
    if (!leser.Nächste(&zeile) || Teilen(zeile, '\t')[0] != "Katavo-Grid")
        return fehlschlag(QStringLiteral("keine Katavo-Grid-Datei: ") + datei);
    auto anzahl = [&](const char* wort, long long* n) {
        if (!leser.Nächste(&zeile))
            return false;
        const auto t = Teilen(zeile, '\t');
        if (t.size() < 2 || t[0] != wort)
            return false;
        bool ok = false;
        *n = QByteArray(t[1].data(), qsizetype(t[1].size())).toLongLong(&ok);
        return ok && *n >= 0;
    };
    long long nSpalten = 0;
    if (!anzahl("Spalten", &nSpalten) || nSpalten > 0x7fff)
        return fehlschlag(QStringLiteral("Spaltenangabe fehlt oder ist ungültig"));

    std::vector<DataGridSpalte> neu;
    std::vector<int> positionen;
    QSet<QString> schlüssel;
    for (long long i = 0; i < nSpalten; ++i) {
        if (!leser.Nächste(&zeile))
            return fehlschlag(QStringLiteral("Spalte %1 fehlt").arg(i + 1));
        const auto t = Teilen(zeile, '\t');
        if (t.size() < 2)
            return fehlschlag(QStringLiteral("Spalte %1 ohne Titel").arg(i + 1));
        auto zahl = [&](std::size_t k, int vorgabe) {
            if (k >= t.size() || t[k].empty())
                return vorgabe;
            bool ok = false;
            const int w = QByteArray(t[k].data(), qsizetype(t[k].size())).toInt(&ok);
            return ok ? w : vorgabe;
        };
        DataGridSpalte s;
        s.schlüssel = AlsText(t[0]);
        s.titel = AlsText(t[1]);
        s.breite = zahl(2, 1000);
        s.sichtbar = zahl(3, 1) != 0;
        s.art = zahl(4, 1) == 2 ? SpaltenArt::Häkchen : SpaltenArt::Text;
        positionen.push_back(zahl(5, int(i) + 1));
        s.wertArt = zahl(6, 0);
        s.ausrichtung = Ausrichtung(std::clamp(zahl(7, s.art == SpaltenArt::Häkchen ? 2 : 0), 0, 2));
        s.kopfAusrichtung = Ausrichtung(std::clamp(zahl(8, 0), 0, 2));
        s.format = t.size() > 9 ? AlsText(t[9]) : QString();
        s.einstellung4 = zahl(10, 0);
        s.einstellung7 = zahl(11, 0);
        s.einstellung8 = zahl(12, 0);
        s.einstellung9 = zahl(13, 0);
        s.minBreite = zahl(14, 0);
        if (t.size() > 15 && !t[15].empty())
            s.hintergrund = QColor(AlsText(t[15]));
        if (t.size() > 16 && !t[16].empty())
            s.vordergrund = QColor(AlsText(t[16]));
        s.slot = int(i);
        if (schlüssel.contains(s.schlüssel))
            return fehlschlag(QStringLiteral("Spaltenschlüssel doppelt: ") + s.schlüssel);
        schlüssel.insert(s.schlüssel);
        neu.push_back(s);
    }
    long long nZeilen = 0;
    if (!anzahl("Zeilen", &nZeilen) || nZeilen > 0x7fffffff)
        return fehlschlag(QStringLiteral("Zeilenangabe fehlt oder ist ungültig"));

    DataGridSpeicher speicher;
    std::vector<std::vector<uint8_t>> häkchen(neu.size());
    std::string puffer;
    std::vector<std::size_t> enden;
    std::vector<std::string_view> zellen(neu.size());
    for (long long z = 0; z < nZeilen; ++z) {
        if (!leser.Nächste(&zeile))
            return fehlschlag(QStringLiteral("Zeile %1 von %2 fehlt").arg(z + 1).arg(nZeilen));
        puffer.clear();
        enden.clear();
        std::size_t k = 0;
        std::string_view rest = zeile;
        while (k < neu.size()) {
            const std::size_t tab = rest.find('\t');
            const std::string_view f = rest.substr(0, tab);
            if (neu[k].art == SpaltenArt::Häkchen) {
                if (häkchen[k].size() < std::size_t(z) + 1)
                    häkchen[k].resize(std::size_t(z) + 1, 0);
                häkchen[k][std::size_t(z)] = (f == "True" || f == "Wahr" || f == "-1" || f == "1");
            } else {
                FeldDekodieren(puffer, f);
            }
            enden.push_back(puffer.size());
            ++k;
            if (tab == std::string_view::npos)
                break;
            rest.remove_prefix(tab + 1);
        }
        std::size_t anfang = 0;
        for (std::size_t i = 0; i < enden.size(); ++i) {
            zellen[i] = std::string_view(puffer).substr(anfang, enden[i] - anfang);
            anfang = enden[i];
        }
        speicher.Anhängen(zellen.data(), int(enden.size()));
        if ((z + 1) % 5 == 0 || z + 1 == nZeilen)
            emit LadeFortschritt(int(z + 1), int(nZeilen));
    }
    for (std::size_t k = 0; k < neu.size(); ++k)
        if (neu[k].art == SpaltenArt::Häkchen)
            häkchen[k].resize(std::size_t(nZeilen), 0);

    // Everything read: replace the grid's contents.
    spalten = std::move(neu);
    sp->zeilen = std::move(speicher);
    sp->häkchen = std::move(häkchen);
    nächsterSlot = int(spalten.size());
    auswahl.assign(std::size_t(nZeilen), 0);
    anzahlAusgewählt = 0;
    aktuelleZeile = nZeilen > 0 ? 1 : 0;
    sortSpalte = -1;
    // Display order: by the stored positions, ties in column order.
    std::vector<int> ordnung(spalten.size());
    for (std::size_t i = 0; i < ordnung.size(); ++i)
        ordnung[i] = int(i);
    std::stable_sort(ordnung.begin(), ordnung.end(),
                     [&](int a, int b) { return positionen[std::size_t(a)] < positionen[std::size_t(b)]; });
    anzeige = ordnung;
    Geändert(Änderung::Struktur);
    return true;
}

bool DataGrid::TextExportieren(const QString& datei, const QString& trenner, bool nurAusgewählte,
                               QString* fehler)
{
    Ausgabe aus(datei);
    if (!aus.Öffnen(fehler))
        return false;
    std::vector<int> sichtbar;
    for (int n : anzeige)
        if (spalten[std::size_t(n)].sichtbar)
            sichtbar.push_back(n + 1);
    std::string trennerAnsi;
    AnsiAnhängen(trennerAnsi, trenner, false);
    std::string& text = aus.text;
    for (std::size_t i = 0; i < sichtbar.size(); ++i) {
        if (i)
            text += trennerAnsi;
        AnsiAnhängen(text, spalten[std::size_t(sichtbar[i] - 1)].schlüssel, false);
    }
    text += "\r\n";
    const bool auswahlNur = nurAusgewählte && anzahlAusgewählt > 0;
    const int zeilen = ZeilenAnzahl();
    const int gesamt = auswahlNur ? anzahlAusgewählt : zeilen;
    int erledigt = 0;
    for (int z = 1; z <= zeilen; ++z) {
        if (auswahlNur && !auswahl[std::size_t(z - 1)])
            continue;
        for (std::size_t i = 0; i < sichtbar.size(); ++i) {
            if (i)
                text += trennerAnsi;
            ZelleAnhängen(text, *this, spalten[std::size_t(sichtbar[i] - 1)], z, sichtbar[i], false);
        }
        text += "\r\n";
        if (++erledigt % 5 == 0 || erledigt == gesamt)
            emit ExportFortschritt(erledigt, gesamt);
        aus.Zwischenschreiben();
    }
    return aus.Abschließen(fehler);
}

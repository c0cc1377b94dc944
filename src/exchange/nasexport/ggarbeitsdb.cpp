/*
 * Gathers each coordinate pair of the NAS tables once in an in-memory index and carries the
 * finished point lines to the GRAFBAT file. `Erstellen` comes first: it empties the index and sets
 * the path from which the spill file takes its name. `KoordinatenSammeln` then fills the index,
 * where a point holds its table as a number into `tabellen_`. Point lines go through
 * `PunktzeilenBeginnen`, `Punktzeile`, `PunktzeilenBeenden` and `PunktzeilenSchreiben`, in that
 * order, either straight into the output or by way of the spill file. Failures leave as DBFehler,
 * while `tabelle_`, `id_` and `kennung_` keep the place where the pass stopped.
 */
#include "ggarbeitsdb.h"

#include "common/text.h"
#include "common/zahl.h"
#include "common/zitat.h"

#include "common/codepage.h"
#include "exchange/grafbat_datei.h"
#include "ggbytes.h"
#include "ggzerlegen.h"

#include <sqlite3.h>

#include <QFile>
#include <vector>

QString GGKoordinatenSchluessel(const QString& rechts, const QString& hoch)
{
    // The same two key functions build the pair text in the EPSG error lines, so both texts have
    // one form.
    return GGSchluesselText(GGSchluesselAus(Val(rechts), Val(hoch)));
}

void GGArbeitsdatenbank::Erstellen(const QString& pfad)
{
    QFile::remove(pfad);
    pfad_ = pfad;
    // Points hold indexes into `tabellen_`, so both are emptied together; old points beside a new
    // list would name wrong tables.
    punkte_.Leeren();
    tabellen_.clear();
    db_ = Datenbank::Erstellen(pfad);
}

// Also works when `Erstellen` never ran: the database is then not open and the path is empty. The
// EPSG error count and the last table and id are kept, because PositionNachGG reads the count
// after this call.
void GGArbeitsdatenbank::Entfernen()
{
    // Closed before the removal, as Windows does not delete a database file that is still open.
    if (db_.IstOffen())
        db_.Schließen();
    if (!pfad_.isEmpty())
        QFile::remove(pfad_);
    PunktzeilenLeeren();
    punkte_.Leeren();
}

QString GGArbeitsdatenbank::Layer(std::uint32_t punkt) const
{
    // A negative number means that no single table owns the point.
    const std::int16_t t = punkte_.Tabelle(punkt);
    return t < 0 ? QString() : tabellen_[t];
}

std::int16_t GGArbeitsdatenbank::TabellenNummer(const QString& tabelle)
{
    qsizetype i = tabellen_.indexOf(tabelle);
    if (i < 0) {
        // Numbers run from 0 to 31999, which fits the 16 bits and leaves the negative range for
        // "no table".
        if (tabellen_.size() >= 32000)
            throw DBFehler(6, QStringLiteral("Überlauf (zu viele Tabellen)"));
        tabellen_ << tabelle;
        i = tabellen_.size() - 1;
    }
    return static_cast<std::int16_t>(i);
}

void GGArbeitsdatenbank::PunktzeilenLeeren()
{
    if (spill_) {
        spill_->close();
        spill_->remove();
        spill_.reset();
    }
    // `clear` alone would keep the megabyte buffer allocated; the shrink requests that the memory
    // be given back.
    punktpuffer_.clear();
    punktpuffer_.shrink_to_fit();
    punktzeilen_ = 0;
    punktsätze_ = 0;
    gespillt_ = 0;
    direkt_ = nullptr;
    hunderter_.clear();
    hunderter_.shrink_to_fit();
}

void GGArbeitsdatenbank::PunktzeilenBeginnen(GrafbatDatei* direkt)
{
    PunktzeilenLeeren();
    // The file is borrowed, not owned: it must stay open until the last `Punktzeile`.
    // `PunktzeilenSchreiben` later only tests whether the pointer is set.
    direkt_ = direkt;
    if (direkt_)
        return;
    // Opened for reading as well, since `PunktzeilenSchreiben` reads the lines back through this
    // same handle.
    spill_ = std::make_unique<QFile>(pfad_ + QStringLiteral(".punkte"));
    if (!spill_->open(QIODevice::ReadWrite | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw DBFehler(75, spill_->errorString());
    punktpuffer_.reserve(1 << 20);
}

// Takes one line without its line end. `PunktzeilenBeginnen` must have run, because a full buffer
// is written to `spill_` without a further test.
void GGArbeitsdatenbank::Punktzeile(const char* daten, std::size_t länge)
{
    // A point record begins with "PK" (its attribute line with "DA: "): the record after
    // every hundredth marks where the progress is shown.
    const bool satz = länge >= 2 && daten[0] == 'P' && daten[1] == 'K';
    if (direkt_) {
        punktsätze_ += satz ? 1 : 0;
        ++punktzeilen_;
        if (!direkt_->ZeileRoh(daten, qsizetype(länge)))
            throw DBFehler(direkt_->FehlerNummer(), direkt_->Fehlerbeschreibung());
        return;
    }
    // Record 101 raises the count to 101, and (101 - 1) % 100 is 0, so its start is noted: that is
    // where record 100 with its attribute line ends. The "> 1" keeps record 1 out, for which the
    // remainder is 0 too. The offset is the bytes already spilled plus those still buffered, so it
    // must be taken before the line is appended.
    if (satz && ++punktsätze_ > 1 && (punktsätze_ - 1) % 100 == 0)
        hunderter_.push_back(gespillt_ + qint64(punktpuffer_.size()));
    punktpuffer_.append(daten, länge);
    punktpuffer_.append("\r\n", 2);
    ++punktzeilen_;
    if (punktpuffer_.size() >= (1u << 20)) {
        if (spill_->write(punktpuffer_.data(), qint64(punktpuffer_.size())) != qint64(punktpuffer_.size()))
            throw DBFehler(75, spill_->errorString());
        // Counted before the buffer is cleared, otherwise the offsets in `hunderter_` would fall
        // short by a whole buffer.
        gespillt_ += qint64(punktpuffer_.size());
        punktpuffer_.clear();
    }
}

void GGArbeitsdatenbank::PunktzeilenBeenden()
{
    // In direct mode there is no spill file and nothing was buffered.
    if (!spill_)
        return;
    if (!punktpuffer_.empty() &&
        spill_->write(punktpuffer_.data(), qint64(punktpuffer_.size())) != qint64(punktpuffer_.size()))
        throw DBFehler(75, spill_->errorString());
    gespillt_ += qint64(punktpuffer_.size());
    punktpuffer_.clear();
    punktpuffer_.shrink_to_fit();
    // QFile has a buffer of its own; the flush lets a full disk show here, before anything is read
    // back.
    if (!spill_->flush())
        throw DBFehler(75, spill_->errorString());
}

bool GGArbeitsdatenbank::PunktzeilenSchreiben(GrafbatDatei& datei, const std::function<void(qint64)>& jeHundert)
{
    if (direkt_) {
        // Already in the file: only the progress is left to show.
        for (qint64 n = 100; n <= punktsätze_ && jeHundert; n += 100)
            jeHundert(n);
        return true;
    }
    if (!spill_)
        return true;
    // After the writing the position is at the end of the file, so reading has to start over.
    if (!spill_->seek(0))
        throw DBFehler(75, spill_->errorString());
    QByteArray stück;
    qint64 zeilen = punktzeilen_;
    qint64 anfang = 0;            // spill offset of the piece
    std::size_t marke = 0;        // the next hundredth point's end
    // The line count goes with the first write: the file counts lines, not pieces.
    auto schreiben = [&](const QByteArray& teil) {
        const bool ok = teil.isEmpty() || datei.Roh(teil, zeilen);
        if (!teil.isEmpty())
            zeilen = 0;
        return ok;
    };
    while (!spill_->atEnd()) {
        stück = spill_->read(1 << 20);
        // Nothing read although the end is not reached means a read error; without the throw the
        // loop would not end.
        if (stück.isEmpty())
            throw DBFehler(75, spill_->errorString());
        qint64 von = 0;
        const qint64 ende = anfang + stück.size();
        // Cuts the piece at each noted offset. With marks at 9000 and 18000 it writes bytes 0 to
        // 9000 and reports 100, then 9000 to 18000 and reports 200. A mark exactly at the end of
        // the piece belongs to this piece; the rest is then empty and `schreiben` passes over it.
        for (; marke < hunderter_.size() && hunderter_[marke] <= ende; ++marke) {
            const qint64 bis = hunderter_[marke] - anfang;
            if (!schreiben(stück.mid(von, bis - von)))
                return false;
            von = bis;
            if (jeHundert)
                jeHundert(qint64(marke + 1) * 100);
        }
        // `von` is still 0 only when no mark fell into the piece, and then it is written whole
        // without a copy.
        if (!schreiben(von == 0 ? stück : stück.mid(von)))
            return false;
        anfang = ende;
    }
    // A last hundred that ends the spill has no record after it.
    if (punktsätze_ > 0 && punktsätze_ % 100 == 0 && jeHundert)
        jeHundert(punktsätze_);
    return true;
}

// Call it after `PunktzeilenBeenden`, as lines still in the buffer would be absent. In direct mode
// the list is empty.
QStringList GGArbeitsdatenbank::PunktzeilenText()
{
    if (!spill_ || !spill_->seek(0))
        return {};
    QString t = VonAnsi(spill_->readAll());
    // The last line end goes first, or `split` would add an empty entry after it.
    if (t.endsWith(QLatin1String("\r\n")))
        t.chop(2);
    return t.isEmpty() ? QStringList() : t.split(QStringLiteral("\r\n"));
}

void GGArbeitsdatenbank::KoordinatenSammeln(Datenbank& nas, const GGBezugssystem& system,
                                            const std::function<void(const QString&)>& status,
                                            const GGFortschritt& fortschritt)
{
    const QString eigenes = system.epsg + QLatin1Char('_') + system.zone;
    // Only the error block starts afresh here; the index is not emptied, so a second pass without
    // `Erstellen` would go on with the old points.
    fehlerZahl_ = 0;
    fehlerText_ = QStringLiteral("\r\n* Nachfolgende EPSG-Zuordnungsfehler sind Fehler beim NAS-Import. Bitte "
                                 "informieren Sie den Support!\r\n");
    // Kept outside the loops, so one answer holds for the remaining tables and the question is not
    // repeated.
    bool gefragt = false, alle = false;

    const QStringList tabellen = GGTabellen(nas);
    // The geometry records, counted for the record bar only.
    GGBalken(fortschritt, 2, 4, 2);
    if (status)
        status(QStringLiteral("Datenbank umstrukturieren (für Progressbar) ..."));
    qint64 gesamt = 0;
    for (const QString& tabelle : tabellen)
        if (DAO_FieldExists(nas, tabelle, QStringLiteral("position")))
            gesamt += nas.Einzelwert(QStringLiteral("SELECT count(*) FROM ") + Bezeichner(tabelle)).Ganzzahl();
    GGBalken(fortschritt, 1, gesamt, -1);
    if (status)
        status(QStringLiteral("Datenbank umstrukturieren (Koordinaten) ..."));

    // Both names get a number even if the delivery has no such table, so the test for each pair
    // below compares numbers and not texts.
    const std::int16_t flurstück = TabellenNummer(QStringLiteral("AX_Flurstueck"));
    const std::int16_t gebäude = TabellenNummer(QStringLiteral("AX_Gebaeude"));
    const std::string eigenesUtf8 = eigenes.toStdString();
    std::vector<double> werte;
    std::string position, srsText;
    qint64 zähler = 0;
    for (const QString& tabelle : tabellen) {
        if (tabelle.compare(QLatin1String("Alkis"), Qt::CaseInsensitive) == 0 ||
            !DAO_FieldExists(nas, tabelle, QStringLiteral("position")))
            continue;
        // Set together before the first possible throw, so an error does not pair this table with
        // the id of a record from the previous one.
        tabelle_ = tabelle;
        id_.clear();
        if (!DAO_FieldExists(nas, tabelle, QStringLiteral("srsName")))
            throw DBFehler(3265, QStringLiteral("Feld srsName in ") + tabelle + QStringLiteral(" nicht gefunden"));
        const std::int16_t nummer = TabellenNummer(tabelle);
        const bool flächeOderGebäude = nummer == flurstück || nummer == gebäude;
        const bool au = tabelle == QLatin1String("AX_PunktortAU");
        const bool punkte = GGPunkttabelle(tabelle);
        // A point location carries its point's identifier (the preparation copies it there):
        // a refused position names it in the protocol.
        const bool mitKennung = DAO_FieldExists(nas, tabelle, QStringLiteral("punktkennung"));
        // The rowid order makes the point numbers repeatable, since points are numbered as they
        // are met. The identifier comes last so that columns 0 to 2 stay the same with or without
        // it.
        Anweisung zeilen = nas.Vorbereiten(QStringLiteral("SELECT position, srsName, id") +
                                           (mitKennung ? QStringLiteral(", punktkennung") : QString()) +
                                           QStringLiteral(" FROM ") + Bezeichner(tabelle) + QStringLiteral(" ORDER BY rowid"));
        sqlite3_stmt* st = zeilen.Handle();
        while (zeilen.Schritt()) {
            // The record's id is kept as it stands; the error message makes it a text.
            Spaltentext(zeilen, 2, id_);
            // Emptied for each record and filled only when this one fails, so it cannot name the
            // point of an earlier record.
            kennung_.clear();
            if (++zähler % 1000 == 0) {
                GGBalken(fortschritt, 1, -1, zähler);
                if (status)
                    status(QStringLiteral("Datenbank umstrukturieren (Koordinaten#") + tabelle + QStringLiteral(")..."));
            }
            try {
                if (sqlite3_column_type(st, 0) == SQLITE_NULL)
                    throw DBFehler(94, QStringLiteral("Unzulässige Verwendung von Null (position)"));
                Spaltentext(zeilen, 0, position);
                GGPositionswerte(position, werte);
                if (punkte)
                    GGPunktPrüfen(position);
            } catch (...) {
                // Read only on failure, which spares the good records a column; the error itself
                // goes on unchanged.
                if (mitKennung)
                    Spaltentext(zeilen, 3, kennung_);
                throw;
            }
            // Must stand before the test for an odd count: a height alone (1 value) and an
            // AX_PunktortAU place with its height (3 values) are odd too and would end the run
            // with error 9.
            if (werte.size() < 2 || (au && werte.size() > 2))
                continue;
            if (werte.size() % 2 != 0)
                throw DBFehler(9, QStringLiteral("Index außerhalb des gültigen Bereichs (ungerade Anzahl von Koordinaten)"));
            std::string_view srs;
            bool srsGelesen = false;
            for (std::size_t i = 0; i + 1 < werte.size(); i += 2) {
                const GGSchluessel s = GGSchluesselAus(werte[i], werte[i + 1]);
                // 0 means the pair is new. A known pair changes at most its booking and skips the
                // test of the reference system.
                if (const std::uint32_t p = punkte_.Finden(s)) {
                    const std::int16_t layer = punkte_.Tabelle(p);
                    // A pair met in AP_PTO and then in AX_Gebaeude ends with AX_Gebaeude; one met
                    // in AP_PTO and then in another such table ends with none. Once a parcel or a
                    // building has it, it stays there.
                    if (layer != flurstück && layer != gebäude)
                        punkte_.TabelleSetzen(p, flächeOderGebäude ? nummer : GGPunktIndex::kKeineTabelle);
                    continue;
                }
                // Read at the first new pair of the record only. `srs` is a view into `srsText`,
                // which therefore must not change while the loop runs.
                if (!srsGelesen) {
                    Spaltentext(zeilen, 1, srsText);
                    srs = srsText;
                    srsGelesen = true;
                }
                // A delivery that declares no height system has none to match: an empty
                // text would be contained in every name, a local system's too.
                bool aufnehmen = srs == eigenesUtf8 || (!srs.empty() && !system.höhensystem.isEmpty() &&
                                                        GGText(srs).contains(system.höhensystem));
                if (!aufnehmen) {
                    if (!gefragt) {
                        gefragt = true;
                        // Without a callback the answer counts as yes.
                        alle = system.zuordnenFragen ? system.zuordnenFragen() : true;
                    }
                    aufnehmen = alle;
                }
                if (aufnehmen) {
                    // Tested before the insertion, so the 32-bit point number cannot overflow.
                    if (punkte_.Anzahl() == 0xFFFFFFFEu)
                        throw DBFehler(6, QStringLiteral("Überlauf (zu viele Punkte)"));
                    punkte_.Einfügen(s, nummer);
                } else {
                    // A refused pair does not enter the index, so it is tested, counted and listed
                    // again at its next use.
                    ++fehlerZahl_;
                    fehlerText_ += QStringLiteral("* EPSG-Zuordnungsfehler: ") + eigenes + QStringLiteral(" <> ") + GGText(srs) +
                                   QStringLiteral(", Layer: ") + tabelle + QStringLiteral(", YX: ") + GGSchluesselText(s) +
                                   QStringLiteral("\r\n");
                }
            }
        }
    }
}

bool GGPunkttabelle(const QString& tabelle)
{
    return tabelle == QLatin1String("AX_PunktortAU") || tabelle == QLatin1String("AX_PunktortAG") ||
           tabelle == QLatin1String("AX_PunktortTA") || tabelle == QLatin1String("AP_PTO");
}

void GGPunktPrüfen(std::string_view position)
{
    // The "<=" lets an empty position through for one round, with 0 values. "412000 5712000;412010
    // 5712010" makes two parts of 2 values each and passes, although it holds 4 in all.
    for (std::size_t anfang = 0; anfang <= position.size();) {
        std::size_t ende = position.find(';', anfang);
        if (ende == std::string_view::npos)
            ende = position.size();
        const std::string_view teil = position.substr(anfang, ende - anfang);
        std::size_t werte = 0;
        bool inWert = false;
        for (char c : teil) {
            const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
            // A value is counted where a character follows a blank or the start: "1  22" gives 2.
            werte += !blank && !inWert ? 1 : 0;
            inWert = !blank;
        }
        if (werte > 3)
            throw DBFehler(9, QStringLiteral("Fehler: [Position mit ") + QString::number(werte) +
                                  QStringLiteral(" Werten ist kein Punkt: ") + Zitat(GGText(teil)) + QLatin1Char(']'));
        anfang = ende + 1;
    }
}

void Spaltentext(Anweisung& a, int spalte, std::string& ziel)
{
    sqlite3_stmt* st = a.Handle();
    switch (sqlite3_column_type(st, spalte)) {
    case SQLITE_NULL: ziel.clear(); break;
    case SQLITE_TEXT:
        // The length comes from the byte count, not from a terminator. The bytes are copied
        // because SQLite's pointer is valid only until the next step.
        ziel.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, spalte)), std::size_t(sqlite3_column_bytes(st, spalte)));
        break;
    default: ziel = a.Text(spalte).toStdString();
    }
}

bool GGTabellenMitSätzen(Datenbank& nas, const QStringList& tabellen)
{
    // The selected constant is not Null, so a Null result can only mean that the table has no row;
    // LIMIT 1 avoids counting a large table.
    for (const QString& t : tabellen)
        if (t != QLatin1String("Alkis") &&
            !nas.Einzelwert(QStringLiteral("SELECT 1 FROM ") + Bezeichner(t) + QStringLiteral(" LIMIT 1")).IstNull())
            return true;
    return false;
}

QStringList GGTabellen(Datenbank& nas)
{
    QStringList tabellen;
    // In LIKE a bare "_" stands for any character, so it is escaped: only names that begin with
    // "sqlite_" are left out. The table pass relies on the order, as labels must come before the
    // parcels that refer to them.
    Anweisung a = nas.Vorbereiten(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY name COLLATE NOCASE"));
    while (a.Schritt())
        tabellen << a.Text(0);
    return tabellen;
}


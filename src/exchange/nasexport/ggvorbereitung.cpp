/*
 * Carries values from linked objects onto the records that the export reads, inside one outer
 * transaction with a compaction step on either side. VorbereitungGGOUT first settles the
 * coordinate fields and the indexes, because the steps after it make up to two seeks by `id` for
 * each record. Flurstueckstexte and Kopierpässe then take the same path through Nachschlag: record
 * id to link row, link row to the owner's row, and the result back by rowid. A DBFehler on a
 * single record is handed to a Passfehler, whose destructor adds to the shared count; one thrown
 * outside those handlers ends the preparation.
 */
#include "ggvorbereitung.h"

#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "ggarbeitsdb.h"
#include "ggbytes.h"

#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace {

// Needed wherever a link table goes into SQL: its name contains "#", which SQLite does not accept
// in a bare identifier.
QString Q(const QString& name) { return Bezeichner(name); }

// One location table with the point tables that may own its records. The order of `punkte`
// matters, since the first entry also names the link table and its target column for the whole
// group.
struct Punktgruppe
{
    QString ort;                 // location table
    QStringList punkte;          // its point tables; the first names the link table
    // For kAU this gives "AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt". The same link table serves
    // all four point tables of that group, so a link row alone does not tell which of them holds
    // the owner.
    QString verknüpfung() const { return ort + QStringLiteral("_istTeilVon#") + punkte.first(); }
    QString zielfeld() const { return punkte.first(); }
};

// AX_Aufnahmepunkt has to stay first, because verknüpfung() and zielfeld() are built from it. The
// order of the others sets the order in which they are searched.
const Punktgruppe kAU{QStringLiteral("AX_PunktortAU"),
                      {QStringLiteral("AX_Aufnahmepunkt"), QStringLiteral("AX_Sicherungspunkt"),
                       QStringLiteral("AX_SonstigerVermessungspunkt"),
                       QStringLiteral("AX_BesondererTopographischerPunkt")}};
// The group must keep a single point table as long as the boundary-point pass writes empty texts
// for an owner it does not find: a second table would blank what the first had filled in.
const Punktgruppe kTA{QStringLiteral("AX_PunktortTA"), {QStringLiteral("AX_Grenzpunkt")}};
const Punktgruppe kAG{QStringLiteral("AX_PunktortAG"),
                      {QStringLiteral("AX_BesondererGebaeudepunkt"), QStringLiteral("AX_BesondererBauwerkspunkt")}};

// Counts the failures of one pass and reports them once at its end.
class Passfehler
{
public:
    // Keeps a reference and a pointer, so the feedback object and the total must outlive this
    // object.
    Passfehler(const VorbereitungRückmeldung& r, int* gesamt) : r_(r), gesamt_(gesamt) {}
    // The total grows here and not in Melden, so it is complete once the object is gone. This also
    // runs when an exception leaves the pass, which keeps the failures counted up to then.
    ~Passfehler()
    {
        if (anzahl_ > 0 && r_.fehler)
            r_.fehler(anzahl_, erste_);
        *gesamt_ += anzahl_;
    }
    // Builds the text for the first failure and just counts the later ones: three failures give
    // one report with the count 3 and the first message.
    void Melden(const QString& beschreibung, const QString& tabelle, const QString& feld)
    {
        if (anzahl_++ == 0)
            erste_ = QStringLiteral("Err: VorbereitungGGOUT ") + beschreibung + QStringLiteral("\nTabelle: [") +
                     tabelle + QStringLiteral("], Feld: [") + feld + QStringLiteral("], Feld (ist) : [") + feld +
                     QStringLiteral("]");
    }

private:
    const VorbereitungRückmeldung& r_;
    int* gesamt_;
    int anzahl_ = 0;
    QString erste_;
};

void Status(const VorbereitungRückmeldung& r, const QString& t)
{
    if (r.status)
        r.status(t);
}

// Turns a missing table into the DBFehler that callers either let through, which ends the
// preparation, or catch, as Kopierpässe does for a point table.
void TabelleVerlangen(Datenbank& db, const QString& tabelle)
{
    if (!DAO_TableExists(db, tabelle))
        throw DBFehler(3265, QStringLiteral("Tabelle ") + tabelle + QStringLiteral(" nicht gefunden"));
}

// Compacts only a file that has free pages: a file without them cannot shrink.
void Komprimieren(Datenbank& db)
{
    // SQLite refuses VACUUM inside a transaction. When the caller already holds one open,
    // compaction is skipped without an error.
    if (db.TransaktionsTiefe() > 0)
        return;
    if (db.Einzelwert(QStringLiteral("PRAGMA freelist_count")).Ganzzahl() > 0)
        db.Ausführen(QStringLiteral("VACUUM"));
}

void Reorganisation(Datenbank& db, const VorbereitungRückmeldung& r, const QString& wer)
{
    // Status and protocol line go out before the check in Komprimieren, so they also appear when
    // nothing is compacted.
    Status(r, QStringLiteral("Datenbank komprimieren (") + wer + QStringLiteral(")..."));
    if (r.protokoll)
        r.protokoll(QStringLiteral(", Datenbank Reorganisation (") + wer + QStringLiteral(")..."));
    Komprimieren(db);
}

// The owner of a location: "-1" without link row, else the link's target value (may be
// empty). The value of the owner in a point table: "-1" when the owner is not there, the
// empty text for a blank owner or an owner without value. Keys and values are UTF-8 as the
// database holds them, bound as they stand.
struct Nachschlag
{
    // Both statements must be prepared by the user of this struct and take the id as parameter 1.
    // `besitzer` reads the link table, `wert` the table of the owners.
    Anweisung besitzer;
    Anweisung wert;
    std::string Besitzer(const std::string& ortId)
    {
        // The statement still stands on the row of the previous record and has to be reset before
        // SQLite takes a new binding. With several link rows for one id, LIMIT 1 in the callers'
        // SQL leaves a single owner.
        besitzer.Zurücksetzen();
        besitzer.BindenUtf8(1, ortId.data(), int(ortId.size()));
        if (!besitzer.Schritt())
            return "-1";
        std::string b;
        Spaltentext(besitzer, 0, b);
        return b;
    }
    // Whether the owner's row is there (wert then stands on it); false for a blank owner.
    bool Finden(const std::string& besitzerId)
    {
        // A blank owner is turned away before the seek, so a row with an empty `id` cannot match
        // it. Callers tell this case from a missing owner by testing GGLeer themselves.
        if (GGLeer(besitzerId))
            return false;
        wert.Zurücksetzen();
        wert.BindenUtf8(1, besitzerId.data(), int(besitzerId.size()));
        // The columns have to be read before the next call, which resets the statement. After
        // false there is no row to read.
        return wert.Schritt();
    }
};

// Piece `n` (from 1) of a text of values joined by "#", as TextFeld reads it.
std::string Stück(const std::string& wert, int n)
{
    // The byte scan below handles plain ASCII without tabs; any other text takes the slower way
    // through TextFeld.
    if (wert.find('\t') != std::string::npos || !GGAscii(wert))
        return TextFeld(GGText(wert), n, QStringLiteral("#")).toStdString();
    // Skips n − 1 separators. With "4711#0119;0151" and n = 2, `anfang` moves to 5 and the piece
    // is "0119;0151"; n = 3 finds no further "#" and gives the empty text.
    std::size_t anfang = 0;
    for (int k = 1; k < n; ++k) {
        const std::size_t p = wert.find('#', anfang);
        if (p == std::string::npos)
            return {};
        anfang = p + 1;
    }
    std::size_t ende = wert.find('#', anfang);
    if (ende == std::string::npos)
        ende = wert.size();
    // Trims blanks at both ends but stays within the piece, so one made up of blanks becomes
    // empty.
    while (anfang < ende && wert[anfang] == ' ')
        ++anfang;
    while (ende > anfang && wert[ende - 1] == ' ')
        --ende;
    return wert.substr(anfang, ende - anfang);
}

// A copy pass: a field (or, for the boundary points, identifier and properties) from every
// point table of a group onto the group's location records.
struct Pass
{
    QString feld;      // empty: the boundary points' identifier and properties
    int balken;        // bar 1 at the pass's start; -1 leaves it
    QString statusText, präfix;
    bool Grenzpunkt() const { return feld.isEmpty(); }
    // The order is binding: the identifier is later taken as piece 1 and the properties as piece
    // 2, and the UPDATE numbers its parameters in the same order.
    QStringList Felder() const
    {
        return Grenzpunkt() ? QStringList{QStringLiteral("punktkennung"), QStringLiteral("sonstigeEigenschaft")} : QStringList{feld};
    }
    QString Fehlerfeld() const { return Grenzpunkt() ? QStringLiteral("punktkennung#sonstigeEigenschaft") : feld; }
};

QString Spalten(const QStringList& felder)
{
    QStringList q;
    for (const QString& f : felder)
        q << Q(f);
    return q.join(QStringLiteral(", "));
}

// The passes of a group, walked together: for each point table every location record looks
// its owner up once, reads the values of every pass from the owner's row at once and takes
// them in one update. Each pass reports its own failures, as it would alone; a pass whose
// fields a point table lacks leaves that table to the others.
void Kopierpässe(Datenbank& db, const Punktgruppe& g, const std::vector<Pass>& pässe, const VorbereitungRückmeldung& r,
                 int* fehler)
{
    // Bars and status texts of all passes are set up front, since the passes share one walk and
    // have no separate start. `pässe` must not be empty: the progress text below takes its first
    // element.
    for (const Pass& p : pässe) {
        if (p.balken >= 0)
            GGBalken(r.fortschritt, 1, -1, p.balken);
        Status(r, p.statusText);
    }
    // These two checks stand outside the handlers below, so a missing location or link table ends
    // the preparation, while a missing point table costs just that table.
    TabelleVerlangen(db, g.ort);
    TabelleVerlangen(db, g.verknüpfung());
    std::vector<std::unique_ptr<Passfehler>> pf;
    // One counter per pass, held by pointer so that each can be ended at a chosen moment. If an
    // exception leaves the function, the vector destroys them and they still report.
    for (std::size_t i = 0; i < pässe.size(); ++i)
        pf.push_back(std::make_unique<Passfehler>(r, fehler));
    const qint64 gesamt = db.Einzelwert(QStringLiteral("SELECT count(*) FROM ") + Q(g.ort)).Ganzzahl();
    const int n = static_cast<int>(g.punkte.size());
    for (int k = 0; k < n; ++k) {
        const QString& punkt = g.punkte[k];
        Nachschlag such;
        // A failure here concerns the point table as a whole and is reported once to each pass
        // before the walk goes on with the next table.
        try {
            TabelleVerlangen(db, punkt);
            such.besitzer = db.Vorbereiten(QStringLiteral("SELECT ") + Q(g.zielfeld()) + QStringLiteral(" FROM ") +
                                           Q(g.verknüpfung()) + QStringLiteral(" WHERE id = ?1 LIMIT 1"));
        } catch (const DBFehler& e) {
            for (std::size_t i = 0; i < pässe.size(); ++i)
                pf[i]->Melden(e.beschreibung, punkt, pässe[i].Fehlerfeld());
            continue;
        }
        // The passes that this point table serves, and where their values stand in the row.
        std::vector<std::size_t> aktiv;
        QStringList felder;
        for (std::size_t i = 0; i < pässe.size(); ++i) {
            try {
                // Both statements are prepared only as a test and then dropped: SQLite resolves
                // column names at this point, so a missing field shows up before any record is
                // touched. The location table is tested too, because the UPDATE writes the same
                // field names there.
                db.Vorbereiten(QStringLiteral("SELECT ") + Spalten(pässe[i].Felder()) + QStringLiteral(" FROM ") + Q(punkt) +
                               QStringLiteral(" WHERE id = ?1 LIMIT 1"));
                db.Vorbereiten(QStringLiteral("SELECT ") + Spalten(pässe[i].Felder()) + QStringLiteral(" FROM ") + Q(g.ort) +
                               QStringLiteral(" LIMIT 0"));
            } catch (const DBFehler& e) {
                pf[i]->Melden(e.beschreibung, punkt, pässe[i].Fehlerfeld());
                continue;
            }
            // `aktiv` and `felder` grow together, which lets the record loop find a pass's columns
            // by counting on from the left.
            aktiv.push_back(i);
            felder << pässe[i].Felder();
        }
        if (aktiv.empty())
            continue;
        // Prepared again with the fields of all active passes side by side, so that one seek per
        // record delivers them together.
        such.wert = db.Vorbereiten(QStringLiteral("SELECT ") + Spalten(felder) + QStringLiteral(" FROM ") + Q(punkt) +
                                   QStringLiteral(" WHERE id = ?1 LIMIT 1"));
        // One update for each set of passes that write a record.
        std::map<unsigned, Anweisung> ändern;
        // Bit i of `maske` stands for pass i. For kTA, mask 1 gives punktkennung = ?1,
        // sonstigeEigenschaft = ?2 and rowid = ?3; mask 3 adds abmarkung_Marke = ?3 and moves the
        // rowid to ?4. Statements are prepared at first use and kept for this point table, and the
        // masks limit a group to as many passes as an unsigned has bits.
        auto änderung = [&](unsigned maske) -> Anweisung& {
            auto it = ändern.find(maske);
            if (it == ändern.end()) {
                QStringList setzen;
                int nr = 0;
                // Runs through the passes in rising order, the same order in which the record loop
                // fills `neu`; otherwise values would land in the wrong columns.
                for (std::size_t i = 0; i < pässe.size(); ++i)
                    if (maske & (1u << i))
                        for (const QString& f : pässe[i].Felder())
                            setzen << Q(f) + QStringLiteral(" = ?") + QString::number(++nr);
                it = ändern
                         .emplace(maske, db.Vorbereiten(QStringLiteral("UPDATE ") + Q(g.ort) + QStringLiteral(" SET ") +
                                                        setzen.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?") +
                                                        QString::number(nr + 1)))
                         .first;
            }
            return it->second;
        };
        // Nested in the transaction that VorbereitungGGOUT holds open, one for each point table.
        Transaktion t(db);
        // The updates in the loop leave the rowid alone, so they do not disturb the order of this
        // walk.
        Anweisung orte = db.Vorbereiten(QStringLiteral("SELECT rowid, id FROM ") + Q(g.ort) + QStringLiteral(" ORDER BY rowid"));
        qint64 zähler = 0;
        std::vector<std::string> neu;
        std::string id, teil;
        while (orte.Schritt()) {
            if (++zähler % 1000 == 0)
                Status(r, pässe.front().präfix + QString::number(k + 1) + QLatin1Char('/') + QString::number(n) +
                              QStringLiteral(": ") + QString::number(zähler) + QLatin1Char('/') + QString::number(gesamt));
            // The handler sits inside the loop: a record that fails is reported and the next one
            // is still processed.
            try {
                const std::int64_t rowid = orte.Ganzzahl(0);
                Spaltentext(orte, 1, id);
                // "-1": the owner is not in the point table; the empty text for a blank owner.
                const std::string besitzer = such.Besitzer(id);
                // Three cases follow. A blank owner gives the empty text, a row that was found
                // gives its values, and anything else gives the marker "-1", including a location
                // without a link row.
                const bool leer = GGLeer(besitzer);
                const bool gefunden = such.Finden(besitzer);
                unsigned maske = 0;
                neu.clear();
                int spalte = 0;
                // Example for kTA: columns "4711 " and "0119;0151" are joined to "4711
                // #0119;0151"; Stück then returns "4711" and "0119;0151", and the second becomes
                // "PA:0119".
                for (std::size_t i : aktiv) {
                    const Pass& p = pässe[i];
                    const int anzahl = int(p.Felder().size());
                    std::string wert = leer ? std::string() : gefunden ? std::string() : std::string("-1");
                    if (gefunden)
                        for (int j = 0; j < anzahl; ++j) {
                            if (j > 0)
                                wert += '#';
                            Spaltentext(such.wert, spalte + j, teil);
                            wert += teil;
                        }
                    // Has to advance before the `continue` below, or the next pass would read this
                    // pass's columns.
                    spalte += anzahl;
                    if (p.Grenzpunkt()) {
                        // The identifier and the properties are always written: empty when
                        // the owner is not in the point table.
                        std::string kennung, eigenschaft;
                        if (wert != "-1") {
                            kennung = Stück(wert, 1);
                            const std::string codes = Stück(wert, 2);
                            if (!codes.empty())
                                eigenschaft = GGSonstigeEigenschaft(GGText(codes)).toStdString();
                        }
                        neu.push_back(std::move(kennung));
                        // Two values are pushed even when both are empty, since the UPDATE for
                        // this pass has two parameters.
                        neu.push_back(std::move(eigenschaft));
                    } else if (wert != "-1") {
                        // An ordinary field is left as it is when the owner is not in this point
                        // table. That is what lets the tables of kAU run one after another: a
                        // value taken from the first survives the three that do not know the
                        // owner.
                        neu.push_back(std::move(wert));
                    } else {
                        continue;
                    }
                    // Set only after the pass has pushed its values, so the mask and `neu`
                    // describe the same set of parameters.
                    maske |= 1u << i;
                }
                // No pass has a value for this record, and an UPDATE without a SET list would not
                // be valid SQL.
                if (maske == 0)
                    continue;
                Anweisung& a = änderung(maske);
                a.Zurücksetzen();
                int nr = 0;
                for (const std::string& w : neu) {
                    ++nr;
                    a.BindenUtf8(nr, w.data(), int(w.size()));
                }
                // The rowid takes the number after the last value, matching the WHERE clause built
                // in `änderung`.
                a.Binden(nr + 1, rowid).Ausführen();
            } catch (const DBFehler& e) {
                // The passes share one lookup and one update, so a failure counts for each active
                // pass: with two of them, one bad record raises the total by 2.
                for (std::size_t i : aktiv)
                    pf[i]->Melden(e.beschreibung, punkt, pässe[i].Fehlerfeld());
            }
        }
        t.Bestätigen();
    }
    // Each pass reports at its end, in their order.
    for (auto& f : pf)
        f.reset();
}

void Flurstueckstexte(Datenbank& db, const VorbereitungRückmeldung& r, int* fehler)
{
    const QString link = QStringLiteral("AP_PTO_dientZurDarstellungVon#AX_Flurstueck");
    GGBalken(r.fortschritt, 1, -1, 1);
    GGBalken(r.fortschritt, 2, -1, 1);
    Status(r, QStringLiteral("Vorbereitung GG-Ausgabe (AP_PTO)"));
    TabelleVerlangen(db, QStringLiteral("AP_PTO"));
    TabelleVerlangen(db, link);
    TabelleVerlangen(db, QStringLiteral("AX_Flurstueck"));
    // FKZ must exist before the UPDATE below is prepared. `flstnr` is not created here and has to
    // be present in AP_PTO already.
    DAO_CreateField(db, QStringLiteral("AP_PTO"), QStringLiteral("FKZ"), dbText, 0);
    Passfehler pf(r, fehler);
    // Without this column every label takes the branch that leaves both texts empty.
    const bool mitSkalierung = DAO_FieldExists(db, QStringLiteral("AP_PTO"), QStringLiteral("skalierung"));
    Nachschlag such;
    such.besitzer = db.Vorbereiten(QStringLiteral("SELECT AX_Flurstueck FROM ") + Q(link) + QStringLiteral(" WHERE id = ?1 LIMIT 1"));
    such.wert = db.Vorbereiten(QStringLiteral("SELECT flurstueckskennzeichen FROM AX_Flurstueck WHERE id = ?1 LIMIT 1"));
    Anweisung ändern = db.Vorbereiten(QStringLiteral("UPDATE AP_PTO SET flstnr = ?1, FKZ = ?2 WHERE rowid = ?3"));
    const qint64 gesamt = db.Einzelwert(QStringLiteral("SELECT count(*) FROM AP_PTO")).Ganzzahl();
    Transaktion t(db);
    Anweisung labels = db.Vorbereiten(QStringLiteral("SELECT rowid, id") +
                                      (mitSkalierung ? QStringLiteral(", skalierung") : QString()) +
                                      QStringLiteral(" FROM AP_PTO ORDER BY rowid"));
    qint64 zähler = 0;
    std::string id, schlüssel, nummer, kennzeichen;
    while (labels.Schritt()) {
        if (++zähler % 1000 == 0)
            Status(r, QStringLiteral("Vorbereitung GG-Ausgabe (AP_PTO), ") + QString::number(zähler) + QLatin1Char('/') +
                          QString::number(gesamt));
        try {
            // Cleared for each label and written in any case, so a label that no longer qualifies
            // loses the number and key of an earlier run.
            nummer.clear();
            kennzeichen.clear();
            Spaltentext(labels, 1, id);
            const std::string besitzer = such.Besitzer(id);
            const bool gefunden = such.Finden(besitzer);
            // A scale without value counts as 0: the label then shows no parcel number.
            if ((gefunden || GGLeer(besitzer)) && mitSkalierung && Val(labels.Text(2)) > 0) {
                // With a scale above 0, a blank owner still goes on to GGFlurstuecksnummer, with
                // an empty key. A label whose owner is missing skips this block and gets two empty
                // texts.
                if (gefunden)
                    Spaltentext(such.wert, 0, kennzeichen);
                nummer = GGFlurstuecksnummer(GGText(kennzeichen)).toStdString();
            }
            // `nummer` and `kennzeichen` stay unchanged until Ausführen has run. The rowid comes
            // from the label statement, which still stands on the current row.
            ändern.Zurücksetzen();
            ändern.BindenUtf8(1, nummer.data(), int(nummer.size()))
                .BindenUtf8(2, kennzeichen.data(), int(kennzeichen.size()))
                .Binden(3, labels.Ganzzahl(0))
                .Ausführen();
        } catch (const DBFehler& e) {
            pf.Melden(e.beschreibung, QString(), QString());
        }
    }
    t.Bestätigen();
}

}  // namespace

QString GGFlurstuecksnummer(const QString& kennzeichen)
{
    // Positions count from 0, so characters 10 to 14 start at 9. With "00012" there and "0003"
    // behind it the result is "12/3". A key that is too short yields empty parts, as QString::mid
    // does not fail beyond the end.
    const QString z = QString::number(GanzzahlAbgeschnitten(Val(kennzeichen.mid(9, 5))));
    const QString n = kennzeichen.mid(14, 4);
    double nenner = 0;
    if (Val(n) > 0)
        return z + QLatin1Char('/') + ZahlText(Val(n));
    // Reached when the denominator has no value above 0. "0000" reads as a number and falls
    // through to the numerator alone; text that does not read as a number keeps what is left
    // without its digits.
    if (!ZahlLesen(n, &nenner))
        return z + QLatin1Char('/') + OhneZiffern(n);
    return z;
}

QString GGSonstigeEigenschaft(const QString& codes)
{
    QStringList behalten;
    // "0151; 118;0200" becomes "PA:0118;0200". Empty pieces and repeated codes are kept, so the
    // remaining codes hold their order and an empty list stays empty.
    for (const QString& roh : codes.split(QLatin1Char(';'))) {
        const QString c = roh.trimmed();
        if (c == QLatin1String("0118") || c == QLatin1String("118"))
            behalten << QStringLiteral("PA:0118");
        else if (c == QLatin1String("0119") || c == QLatin1String("119"))
            behalten << QStringLiteral("PA:0119");
        else if (c != QLatin1String("0151"))
            behalten << c;
    }
    return behalten.join(QLatin1Char(';'));
}

int VorbereitungGGOUT(Datenbank& db, const VorbereitungRückmeldung& r)
{
    int fehler = 0;
    // Must come before the transaction below opens, as Komprimieren does nothing inside one.
    Reorganisation(db, r, QStringLiteral("VorbereitungGGOUT"));
    // One transaction for the whole preparation: the database syncs its file once, not at
    // every index and pass.
    Transaktion t(db);
    Status(r, QStringLiteral("Vorbereitung GG-Ausgabe"));
    GGBalken(r.fortschritt, 1, 4, -1);
    GGBalken(r.fortschritt, 2, 4, -1);

    // Locations are sought by their coordinate text.
    Status(r, QStringLiteral("Vorbereitung GG-Ausgabe (AX_Punktort)"));
    for (const Punktgruppe* g : {&kAU, &kTA, &kAG}) {
        TabelleVerlangen(db, g->ort);
        // A `position` that is already text is not converted again, which makes a second run
        // cheap; a field AlterTempField, if there is one, is removed in that case.
        if (DAO_FieldType(db, g->ort, QStringLiteral("position")) == dbText) {
            if (DAO_FieldExists(db, g->ort, QStringLiteral("AlterTempField")))
                DAO_DeleteField(db, g->ort, QStringLiteral("AlterTempField"));
        } else {
            DAO_ChangeFieldType(db, g->ort, QStringLiteral("position"), QStringLiteral("TEXT"), 0);
        }
        // Comes after the type step, so that the index is built on the text field.
        if (!DAO_IndexExists(db, g->ort, QStringLiteral("position")))
            DAO_CreateIndex(db, g->ort, QStringLiteral("position"), false, false, QString());
    }

    // Every table sought by `id`, the AU link table included (the copy passes seek it too).
    for (const char* t : {"AX_Flurstueck", "AX_Aufnahmepunkt", "AX_Sicherungspunkt", "AX_SonstigerVermessungspunkt",
                          "AX_Grenzpunkt", "AX_BesondererGebaeudepunkt", "AX_BesondererBauwerkspunkt",
                          "AX_BesondererTopographischerPunkt", "AP_PTO_dientZurDarstellungVon#AX_Flurstueck",
                          "AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt", "AX_PunktortTA_istTeilVon#AX_Grenzpunkt",
                          "AX_PunktortAG_istTeilVon#AX_BesondererGebaeudepunkt"}) {
        // Without an index on `id`, each lookup would have to search its table row by row. A
        // missing table is passed over here; the later steps decide whether that is a reported
        // failure or an exception.
        const QString tabelle = QString::fromUtf8(t);
        if (DAO_TableExists(db, tabelle) && !DAO_IndexExists(db, tabelle, QStringLiteral("id")))
            DAO_CreateIndex(db, tabelle, QStringLiteral("id"), false, false, QString());
    }

    // `fehler` is handed down by pointer and grows as each pass's counter is destroyed.
    Flurstueckstexte(db, r, &fehler);

    const QString kennung = QStringLiteral("punktkennung");
    const QString vermarkung = QStringLiteral("vermarkung_Marke");
    // The second pass of each group carries -1 as its bar value, because it runs in the same walk
    // as the first and has no step of its own on the bar.
    Kopierpässe(db, kAU,
                {{kennung, 2, QStringLiteral("Vorbereitung GG-Ausgabe (punktkennung)"),
                  QStringLiteral("Vorbereitung GG-Ausgabe (PunktortAU#punktkennung), ")},
                 {vermarkung, -1, QStringLiteral("Vorbereitung GG-Ausgabe (vermarkung_Marke)"),
                  QStringLiteral("Vorbereitung GG-Ausgabe (PunktortAU#vermarkung_Marke), ")}},
                r, &fehler);
    // The empty field name selects the boundary-point handling, which writes two columns in place
    // of one.
    Kopierpässe(db, kTA,
                {{QString(), 3, QStringLiteral("Vorbereitung GG-Ausgabe (punktkennung#sonstigeEigenschaft)"),
                  QStringLiteral("Vorbereitung GG-Ausgabe (AX_PunktortTA#punktkennung#sonstigeEigenschaft), ")},
                 {QStringLiteral("abmarkung_Marke"), -1, QStringLiteral("Vorbereitung GG-Ausgabe (abmarkung_Marke)"),
                  QStringLiteral("Vorbereitung GG-Ausgabe (AX_PunktortTA#abmarkung_Marke), ")}},
                r, &fehler);
    Kopierpässe(db, kAG,
                {{kennung, 4, QStringLiteral("Vorbereitung GG-Ausgabe (punktkennung)"),
                  QStringLiteral("Vorbereitung GG-Ausgabe (AX_PunktortAG#punktkennung), ")},
                 {vermarkung, -1, QStringLiteral("Vorbereitung GG-Ausgabe (vermarkung_Marke)"),
                  QStringLiteral("Vorbereitung GG-Ausgabe (AX_PunktortAG#vermarkung_Marke), ")}},
                r, &fehler);

    // Has to be confirmed before the second compaction, which would otherwise find an open
    // transaction and skip.
    t.Bestätigen();
    Reorganisation(db, r, QStringLiteral("PositionNachGG"));
    GGBalken(r.fortschritt, 1, -1, 0);
    Status(r, QStringLiteral("Vorbereitung GG-Ausgabe beendet..."));
    // Complete at this point, since all counters of the label step and the three groups have been
    // destroyed by now.
    return fehler;
}

/*
 * Walks the tables in list order and hands their records over in batches of at most 96, each batch
 * from a single table. GGLeser::Füllen opens a table through Öffnen when no plan is held, steps
 * its statement and drops the plan once the records run out. A table without a `position` column
 * travels as a bare record count. GGVorbereitung::Vorbereiten then works on the filled batch and
 * is called once for each of the two shares, so a batch must not be refilled before both are done.
 */
#include "ggleser.h"

#include "ggtexte.h"

#include "database/dao_intern.h"

#include <sqlite3.h>

namespace {

// Records per batch: enough that handing batches over costs little, few enough that the
// batches on their way hold little.
constexpr std::size_t kSätze = 96;

}  // namespace

// The open table: its running statement and the map from fields to statement columns. It lives
// from Öffnen until the last record is read; a null plan_ tells Füllen to move on to the next
// table.
struct GGLeser::Plan
{
    std::size_t tabelle = 0;
    QString name;
    bool erster = true;
    std::vector<std::pair<GGFeldname, int>> spalten;   // field and its column in the statement
    std::array<bool, kGGFelder> vorhanden{};
    Anweisung zeilen;
};

// The transaction needs the connection, so db_ is declared before lesen_. On destruction the order
// is reversed: the statement in plan_ goes first, then the transaction, then the connection.
GGLeser::GGLeser(Datenbank db, QStringList tabellen, GGLeserOptionen o)
    : db_(db), lesen_(db_), tabellen_(std::move(tabellen)), o_(std::move(o))
{
}

// Defined here because unique_ptr needs the complete type Plan to delete it.
GGLeser::~GGLeser() = default;

// Builds the plan for table `t` and prepares its statement. True means the statement yields
// records; false means the table has no `position` column and the statement yields a single row
// with the record count.
bool GGLeser::Öffnen(std::size_t t)
{
    const QString& tabelle = tabellen_[qsizetype(t)];
    QStringList namen;
    for (const SpaltenInfo& s : TabellenSpalten(db_, tabelle))
        namen << s.name;
    auto spalte = [&](const char* name) {
        for (qsizetype i = 0; i < namen.size(); ++i)
            if (namen[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    };
    plan_ = std::make_unique<Plan>();
    Plan& p = *plan_;
    p.tabelle = t;
    p.name = tabelle;
    using F = GGFeldname;
    std::vector<F> felder;
    if (spalte("position") >= 0) {
        felder = {F::id, F::position, F::bogen, F::außen, F::innen};
        // The closing pass prepares lines only, so the five fields above are enough for it.
        if (o_.teil != GGLinienTeil::NurLinienobjekt) {
            if (tabelle == QLatin1String("AX_BesondereFlurstuecksgrenze"))
                felder.push_back(F::grenzart);
            else if (tabelle == QLatin1String("AX_Gebaeude"))
                felder.insert(felder.end(), {F::gebaeudefunktion, F::gebaeudekennzeichen});
            else if (tabelle == QLatin1String("AX_Flurstueck"))
                felder.push_back(F::kennzeichen);
            else if (tabelle == QLatin1String("AX_Turm"))
                felder.push_back(F::bauwerksfunktion);
            else if (tabelle == QLatin1String("AX_BauRaumOderBodenordnungsrecht"))
                felder.push_back(F::bezeichnung);
            else if (tabelle == QLatin1String("AP_PTO"))
                felder.insert(felder.end(), {F::drehwinkel, F::drehwinkelEinheit, F::horizontal, F::vertikal, F::flstnr,
                                             F::schriftinhalt, F::art, F::fkz});
            if (GGNutzungsTabelle(tabelle))
                felder.insert(felder.end(), {F::funktion, F::vegetationsmerkmal});
        }
    }
    QString sql = QStringLiteral("SELECT rowid");
    // Column 0 is the rowid, so fields start at 1. Fields the table lacks are skipped without
    // using up a number: with only id, position and innen present, innen is column 3.
    int nr = 1;
    for (F f : felder) {
        const qsizetype i = spalte(GGFeldnameText(f));
        if (i < 0)
            continue;
        sql += QStringLiteral(", ") + Bezeichner(namen[i]);
        p.spalten.emplace_back(f, nr++);
        p.vorhanden[std::size_t(f)] = true;
    }
    if (felder.empty()) {
        p.zeilen = db_.Vorbereiten(QStringLiteral("SELECT count(*) FROM ") + Bezeichner(tabelle));
        return false;
    }
    // The fixed order makes repeated walks over the same data meet the records in the same
    // sequence.
    p.zeilen = db_.Vorbereiten(sql + QStringLiteral(" FROM ") + Bezeichner(tabelle) + QStringLiteral(" ORDER BY rowid"));
    return true;
}

void GGVorbereitung::Vorbereiten(GGStapel& s, bool leser)
{
    if (!s.mitPosition)
        return;
    const QString& tabelle = tabellen_[qsizetype(s.tabelle)];
    const bool gebäude = o_.schraffur && tabelle == QLatin1String("AX_Gebaeude");
    const bool texte = tabelle == QLatin1String("AP_PTO");
    for (std::size_t i = 0; i < s.anzahl; ++i) {
        // Indices 0 to 2 of every seven belong to the reading stage, 3 to 6 to the other. In a
        // full batch of 96 that is 42 and 54 records. The shares do not overlap, so neither call
        // writes to a record of the other.
        if ((i % 7 < 3) != leser)
            continue;
        GGSatz& satz = s.sätze[i];
        GGLinienVorbereiten(tabelle, satz.felder, *o_.punkte, o_.teil, satz.linien);
        // The remaining parts of the record are not touched and may still hold data of an earlier
        // batch; in this pass only satz.linien is valid.
        if (o_.teil == GGLinienTeil::NurLinienobjekt)
            continue;
        GGObjektVorbereiten(tabelle, satz.felder, &verweise_, satz.objekt);
        nutzung_.Vorbereiten(tabelle, satz.felder, satz.nutzung);
        if (gebäude)
            GGGebäudeVorbereiten(satz.felder, satz.gebäude);
        if (texte)
            GGTextVorbereiten(satz.felder, verweise_, satz.texte);
    }
}

// Loops until it has a batch to return. A table of 200 records gives batches of 96, 96 and 8.
bool GGLeser::Füllen(GGStapel& s)
{
    s.anzahl = 0;
    s.ohnePosition = 0;
    s.anfang = false;
    for (;;) {
        if (!plan_) {
            // The next table that has records.
            if (nächste_ >= std::size_t(tabellen_.size()))
                return false;
            const std::size_t t = nächste_++;
            if (tabellen_[qsizetype(t)] == QLatin1String("Alkis"))
                continue;
            if (!Öffnen(t)) {
                Anweisung& zählen = plan_->zeilen;
                // The count is read before the reset, since `zählen` refers into the plan.
                const qint64 n = zählen.Schritt() ? zählen.Ganzzahl(0) : 0;
                plan_.reset();
                if (n == 0)
                    continue;
                s.tabelle = t;
                s.anfang = true;
                s.mitPosition = false;
                s.ohnePosition = n;
                return true;
            }
        }
        Plan& p = *plan_;
        s.tabelle = p.tabelle;
        s.anfang = p.erster;
        s.mitPosition = true;
        // Grows once and is never shrunk, so `anzahl`, not the size of `sätze`, tells how many
        // records are valid.
        if (s.sätze.size() < kSätze)
            s.sätze.resize(kSätze);
        sqlite3_stmt* st = p.zeilen.Handle();
        while (s.anzahl < kSätze && p.zeilen.Schritt()) {
            GGSatz& satz = s.sätze[s.anzahl++];
            satz.rowid = sqlite3_column_int64(st, 0);
            // Records are reused, so every field is reset, including those this table does not
            // have. clear() keeps the strings' memory.
            for (int i = 0; i < kGGFelder; ++i) {
                GGFeld& f = satz.felder.feld[std::size_t(i)];
                f.vorhanden = p.vorhanden[std::size_t(i)];
                f.null = true;
                f.text.clear();
            }
            satz.felder.drehwinkel = Wert();
            for (const auto& [feld, spalte] : p.spalten) {
                GGFeld& f = satz.felder[feld];
                // The type is asked before the value is fetched, because SQLite leaves it
                // undefined after a conversion. The text is copied, since SQLite's pointer does
                // not outlive the next step.
                const int typ = sqlite3_column_type(st, spalte);
                f.null = typ == SQLITE_NULL;
                if (typ == SQLITE_TEXT)
                    f.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, spalte)),
                                  std::size_t(sqlite3_column_bytes(st, spalte)));
                else if (typ != SQLITE_NULL)
                    f.text = p.zeilen.Spalte(spalte).Text().toStdString();
                // The rotation is also kept as a database value, beside its text.
                if (feld == GGFeldname::drehwinkel)
                    satz.felder.drehwinkel = p.zeilen.Spalte(spalte);
            }
        }
        p.erster = false;
        // A short batch means the statement is exhausted. With exactly 96 records the plan
        // survives; the next call then reads none, drops it here and goes on to the next table.
        if (s.anzahl < kSätze)
            plan_.reset();   // the table's last records
        if (s.anzahl > 0)
            return true;
        s.anfang = false;
    }
}

/*
 * Runs the table pass of the export: reading stages fetch and prepare batches of records, and one
 * writing stage numbers and writes them in order. In Lesestufe the first band fills a batch and
 * prepares its share, and the second takes the batch over and prepares the rest. Schreibstufe
 * draws the finished batches and alone changes the run's counters, its step name and the output
 * buffer. GGTabellenpass goes over the tables twice: the first pass collects which tables hold
 * line objects, and the second reads just those again and writes them.
 */
#include "ggtabellenpass.h"

#include "exchange/nasexport/ggcode.h"
#include "ggleser.h"
#include "ggnebenlaeufig.h"
#include "ggtexte.h"

#include "common/nebenlaeufig.h"
#include "database/dao.h"
#include "exchange/grafbat_datei.h"

#include <QHash>
#include <chrono>
#include <utility>

namespace {

using Uhr = std::chrono::steady_clock;

double Sekunden(Uhr::time_point von) { return std::chrono::duration<double>(Uhr::now() - von).count(); }

// A step's time, summed when asked for.
template <typename F>
void Messen(bool an, double& summe, F&& schritt)
{
    // Without measuring, the clock is not read at all. A step that throws adds nothing to its sum.
    if (!an) {
        schritt();
        return;
    }
    const Uhr::time_point a = Uhr::now();
    schritt();
    summe += Sekunden(a);
}

// The connections of the reading stages: two of their own where the machine has the cores
// and the database is a file that holds everything committed and opens a second time; else
// the run's own, and then the stages run one batch after the other as the writing takes them.
struct Verbindungen
{
    bool nebeneinander = false;
    Datenbank leser, zweite;

    Verbindungen(Datenbank& nas, bool erlaubt)
    {
        // Another connection would not see the rows of an open transaction, and a database in
        // memory or without a path cannot be reached by a second one.
        if (erlaubt && NebeneinanderMöglich() && nas.TransaktionsTiefe() == 0 && !nas.Pfad().isEmpty() &&
            nas.Pfad() != QLatin1String(":memory:")) {
            try {
                leser = Öffnen(nas.Pfad());
                zweite = Öffnen(nas.Pfad());
                nebeneinander = true;
                return;
            } catch (const DBFehler&) {
                // The first connection may already be open when the second fails. Both are
                // dropped, so that the stages share the run's connection below.
                leser = zweite = Datenbank();
            }
        }
        leser = zweite = nas;
    }
    static Datenbank Öffnen(const QString& pfad)
    {
        Datenbank db = Datenbank::Öffnen(pfad, true);
        // The stages walk the tables once and seek labels: a small cache serves them.
        db.Ausführen(QStringLiteral("PRAGMA cache_size = -1024"));
        return db;
    }
};

// The reading stages, each on a band of its own.
class Lesestufe
{
public:
    // The bands' functions capture this object and use the members set up before them, so it must
    // stay where it is while they run. Both bands get the same choice of running side by side or
    // on demand.
    Lesestufe(Datenbank& nas, const QStringList& tabellen, GGLeserOptionen o, bool messen, bool nebeneinander)
        : verbindungen_(nas, nebeneinander),
          leser_(verbindungen_.leser, tabellen, std::move(o)),
          erste_(leser_.Db(), leser_.Tabellen(), leser_.Optionen()),
          zweite_(verbindungen_.zweite, leser_.Tabellen(), leser_.Optionen()),
          lesen_(
              [this, messen](GGStapel& s) {
                  const Uhr::time_point a = Uhr::now();
                  const bool mehr = leser_.Füllen(s);
                  if (mehr)
                      erste_.Vorbereiten(s, true);
                  if (messen)
                      lesezeit_ += ::Sekunden(a);
                  return mehr;
              },
              verbindungen_.nebeneinander),
          vorbereiten_(
              [this, messen](GGStapel& ziel) {
                  // No batch from the first band means the tables are finished, and this band ends
                  // in turn.
                  GGStapel* s = lesen_.Nehmen();
                  if (!s)
                      return false;
                  // The swap hands the filled batch on without copying its records and leaves the
                  // old one in the first band, where its buffers can be filled again.
                  std::swap(*s, ziel);
                  const Uhr::time_point a = Uhr::now();
                  zweite_.Vorbereiten(ziel, false);
                  if (messen)
                      vorbereitungszeit_ += ::Sekunden(a);
                  return true;
              },
              verbindungen_.nebeneinander)
    {
    }
    GGStapel* Nehmen() { return vorbereiten_.Nehmen(); }
    // The stages' own times; valid once the bands have ended.
    double Lesezeit() const { return lesezeit_; }
    double Vorbereitungszeit() const { return vorbereitungszeit_; }

private:
    // Has to stay the first member: the reader and the second preparation are built on its
    // connections.
    Verbindungen verbindungen_;
    GGLeser leser_;
    // Each stage prepares its share of a batch's records, the first one beside its reading
    // and on its connection.
    GGVorbereitung erste_, zweite_;
    double lesezeit_ = 0, vorbereitungszeit_ = 0;
    // Declared last on purpose: the bands are built after all they use and destroyed before it, so
    // no band outlives the reader, the preparations or the times.
    GGFließband<GGStapel> lesen_, vorbereiten_;
};

// The writing stage: numbers the records in their order, writes them and shows the progress.
class Schreibstufe
{
public:
    // Options, run, file and times are held by reference and must outlive this object.
    Schreibstufe(const GGTabellenpassOptionen& o, GGLauf& l, GrafbatDatei& datei, GGTabellenpassZeiten& z)
        : o_(o), l_(l), datei_(datei), z_(z), schraffur_(o.ggText, o.werteart, o.dxf, o.zone)
    {
    }
    void Tabellen(Datenbank& nas, const QStringList& tabellen, const GGPunktIndex& punkte);
    // The lines of the records without a ring, after every table.
    void Linienobjekte(Datenbank& nas, const GGPunktIndex& punkte);

private:
    void Status()
    {
        if (o_.status)
            o_.status(l_.Zusammenfassung());
    }
    void Leeren()
    {
        // The buffer goes to the file in one piece together with its line count. It is emptied
        // only after success; a failed write throws with the file's own error number and text.
        if (aus_.anzahl > 0 && !datei_.Roh(aus_.bytes.data(), qsizetype(aus_.bytes.size()), aus_.anzahl))
            throw DBFehler(datei_.FehlerNummer(), datei_.Fehlerbeschreibung());
        aus_.Leeren();
    }
    void PunkteSchreiben()
    {
        // Asked at every record, but it acts at the first one only.
        if (!punkteOffen_)
            return;
        // Lines gathered so far go out first, so that they stay ahead of anything the callback
        // writes. The callback is not tested as status is, so the options have to supply it.
        Leeren();
        o_.punkteSchreiben();
        punkteOffen_ = false;
    }
    GGStapel* Nehmen(Lesestufe& stufe)
    {
        if (!o_.schritteMessen)
            return stufe.Nehmen();
        // Measures how long the writing is held up. When the stages run on demand, their whole
        // work happens inside this call and counts as waiting too.
        const Uhr::time_point a = Uhr::now();
        GGStapel* s = stufe.Nehmen();
        z_.warten += ::Sekunden(a);
        return s;
    }
    void Tabelle(const QString& name);
    void Satz(const GGSatz& satz);

    const GGTabellenpassOptionen& o_;
    GGLauf& l_;
    GrafbatDatei& datei_;
    GGTabellenpassZeiten& z_;
    GGZeilen aus_;
    bool punkteOffen_ = true;
    GGSchraffurSchritt schraffur_;
    GGAusrichtung ausrichtung_;
    std::vector<QString> linienobjektTabellen_;   // tables holding records without a ring drawn from their position
    // The current table: its name, record counter and codes.
    QString name_;
    std::string tabelle_, linienCode_, objektCode_, textCode_;
    // Counts the current table's records and restarts in Tabelle; at 1 Satz looks up the table's
    // codes, and every tenth shows the progress.
    qint64 zähler_ = 0;
    bool texte_ = false;
    QHash<QByteArray, std::string> grenzCodes_;   // the line code of each boundary kind text
    // Filled by GGLinienSchreiben. The object, land-use and hatch steps of the same record read
    // their line range and outline from it.
    GGLinien li_;
    GGUmrisstexte umriss_;
    std::string eintrag_;
};

// The id is cleared so that a message does not name a record of the table before.
void Schreibstufe::Tabelle(const QString& name)
{
    name_ = name;
    l_.tabelle = name;
    l_.id.clear();
    zähler_ = 0;
    texte_ = false;
    tabelle_.clear();
    GGAnsiAnhängen(tabelle_, name);
}

// Writes one record in a fixed order: lines, object, land-use object, hatch, text. The later steps
// refer to the line numbers the first one hands out. Each step sets l_.schritt, which names the
// place if it throws.
void Schreibstufe::Satz(const GGSatz& satz)
{
    const QString& name = name_;
    ++zähler_;
    l_.schritt = QStringLiteral("PA/Ebene Zuordnung");
    PunkteSchreiben();
    // A hatch row that cannot be read names its step; the step before goes on afterwards.
    auto schraffurZeile = [&](const auto& lesen) {
        QString vorher = std::exchange(l_.schritt, QStringLiteral("Schraffur"));
        lesen();
        l_.schritt = std::move(vorher);
    };
    if (zähler_ == 1) {
        l_.obj.textCode = GGCode(QStringLiteral("TE"), 0, name, o_.ggText);
        linienCode_ = GGWertBytes(GGCode(QStringLiteral("LI"), 0, name, o_.ggText));
        objektCode_ = GGWertBytes(GGCode(QStringLiteral("O"), 0, name, o_.ggText));
        // Buildings are left out because their hatch row depends on the function and is chosen for
        // each record below.
        if (o_.schraffur && name != QLatin1String("AX_Gebaeude"))
            schraffurZeile([&] { schraffur_.ParameterTabelle(name, o_.auslassung); });
        texte_ = name == QLatin1String("AP_PTO");
        textCode_ = GGWertBytes(l_.obj.textCode);
    }
    if (o_.schraffur && name == QLatin1String("AX_Gebaeude")) {
        // A failure from the reading stage surfaces here, before any line of this record is
        // written, and only when hatching is on.
        if (satz.gebäude.fehler)
            satz.gebäude.fehler.Werfen();
        schraffurZeile([&] { schraffur_.ParameterGebaeude(satz.gebäude.funktion, satz.gebäude.richtung, o_.auslassung); });
    }
    const std::string* code = &linienCode_;
    // This table's line code depends on the boundary kind of the single record, so the table's
    // common code does not serve. Each kind is looked up once.
    if (name == QLatin1String("AX_BesondereFlurstuecksgrenze")) {
        const std::string& art = satz.felder[GGFeldname::grenzart].text;
        const QByteArray schlüssel(art.data(), qsizetype(art.size()));
        auto it = grenzCodes_.find(schlüssel);
        if (it == grenzCodes_.end())
            it = grenzCodes_.insert(schlüssel,
                                    GGWertBytes(GGCode(QStringLiteral("LI"), GGGrenzart(GGText(art)), name, o_.ggText)));
        // The pointer into the hash holds because nothing is inserted until the next record.
        code = &*it;
    }
    const bool messen = o_.schritteMessen;
    // Has to come first, as it fills li_. Line objects are left out here and follow in
    // Linienobjekte after all tables.
    Messen(messen, z_.linien, [&] {
        GGLinienSchreiben(satz.linien, tabelle_, *code, GGLinienTeil::OhneLinienobjekt, &l_.linienNr, aus_, &l_.schritt, li_);
    });
    // Comparing with the last entry is enough, since a table's records arrive in one run: records
    // of A, A and B leave A and B.
    if (satz.linien.linienobjekt && (linienobjektTabellen_.empty() || linienobjektTabellen_.back() != name))
        linienobjektTabellen_.push_back(name);
    Messen(messen, z_.objekte, [&] {
        GGObjektSchreiben(name, tabelle_, satz.objekt, objektCode_, li_.von, li_.anzahl, l_.obj, aus_, &l_.schritt);
    });
    Messen(messen, z_.nutzung, [&] {
        schraffur_.Nutzungsobjekt(name, tabelle_, satz.nutzung, li_.von, li_.anzahl, l_.obj, aus_, &l_.schritt);
        // Leaves only this step; the text step and the progress below still follow.
        if (!o_.schraffur)
            return;
        // The outline is made into text anew for each record, in buffers that keep their capacity.
        umriss_.Leeren();
        for (const GGUmrissEintrag& e : li_.umriss) {
            eintrag_.clear();
            GGUmrissText(satz.linien, e, eintrag_);
            umriss_.Anhängen(eintrag_);
        }
        schraffur_.Schraffur(name, tabelle_, umriss_, &l_.schraffurNr, aus_, &l_.schritt);
    });
    if (texte_)
        Messen(messen, z_.texte, [&] {
            GGTextSchreiben(satz.texte, textCode_, o_.zone, ausrichtung_, &l_.obj.textNr, l_.obj.texte, aus_, &l_.schritt);
        });
    if (zähler_ % 10 == 0)
        Status();
    // Writes out from 1 MiB (1048576 bytes) on. The test comes after a complete record, so the
    // buffer can exceed that by one record's lines.
    if (aus_.bytes.size() >= (std::size_t(1) << 20))
        Leeren();
}

// The record an error message names: its id, made a text only when there is a failure.
QString Kennung(const GGSatz& satz)
{
    const GGFeld& id = satz.felder[GGFeldname::id];
    return id.vorhanden ? GGText(id.text) : QString();
}

// Draws batches until the stages have no more. punkte is passed on by address and must live as
// long as the stages do.
void Schreibstufe::Tabellen(Datenbank& nas, const QStringList& tabellen, const GGPunktIndex& punkte)
{
    GGLeserOptionen lo;
    lo.punkte = &punkte;
    lo.schraffur = o_.schraffur;
    lo.werteart = o_.werteart;
    Lesestufe stufe(nas, tabellen, lo, o_.schritteMessen, o_.nebeneinander);
    qint64 tabellenZähler = 1;
    std::size_t bisTabelle = 0;   // the tables whose bar step is shown
    // Catches up on tables that gave no batch: if only the first table is shown and a batch of the
    // fourth arrives, the steps 2, 3 and 4 are shown at once.
    auto balkenBis = [&](std::size_t t) {
        for (; bisTabelle <= t && bisTabelle < std::size_t(tabellen.size()); ++bisTabelle)
            GGBalken(o_.fortschritt, 1, -1, tabellenZähler++);
    };
    // No table has this index, so the first batch opens its table.
    std::size_t aktuelle = std::size_t(-1);
    while (GGStapel* s = Nehmen(stufe)) {
        balkenBis(s->tabelle);
        // A table may span several batches. Tabelle runs only on a change, or the counter would
        // restart and the codes be looked up again.
        if (s->tabelle != aktuelle) {
            aktuelle = s->tabelle;
            Tabelle(tabellen[qsizetype(s->tabelle)]);
        }
        // A record without position (a link table's) goes straight to its end, which shows
        // the progress every tenth record.
        for (qint64 k = 0; k < s->ohnePosition; ++k) {
            ++zähler_;
            l_.schritt = QStringLiteral("PA/Ebene Zuordnung");
            PunkteSchreiben();
            if (zähler_ % 10 == 0)
                Status();
        }
        for (std::size_t i = 0; i < s->anzahl; ++i) {
            try {
                Satz(s->sätze[i]);
            } catch (...) {
                // Only a failing record pays for the conversion of its id; the exception goes on
                // unchanged.
                l_.id = Kennung(s->sätze[i]);
                throw;
            }
        }
    }
    Leeren();
    // The index lies past the last table, so the remaining steps are shown even when the last
    // tables gave no batch.
    balkenBis(std::size_t(tabellen.size()));
    z_.lesen = stufe.Lesezeit();
    z_.vorbereiten = stufe.Vorbereitungszeit();
}

// Reads the tables noted by Tabellen a second time, so it must run after it. The line numbers go
// on from where the first pass stopped.
void Schreibstufe::Linienobjekte(Datenbank& nas, const GGPunktIndex& punkte)
{
    if (linienobjektTabellen_.empty())
        return;
    GGLeserOptionen lo;
    lo.punkte = &punkte;
    lo.teil = GGLinienTeil::NurLinienobjekt;
    QStringList namen;
    for (const QString& t : linienobjektTabellen_)
        namen << t;
    const Uhr::time_point anfang = Uhr::now();
    Lesestufe stufe(nas, namen, lo, o_.schritteMessen, o_.nebeneinander);
    std::size_t aktuelle = std::size_t(-1);
    std::string code;
    while (GGStapel* s = Nehmen(stufe)) {
        if (s->tabelle != aktuelle) {
            aktuelle = s->tabelle;
            Tabelle(namen[qsizetype(s->tabelle)]);
            // Looked up here because Tabelle resets the name and counter but not the codes, which
            // Satz would set and which is not called in this pass.
            code = GGWertBytes(GGCode(QStringLiteral("LI"), 0, name_, o_.ggText));
        }
        for (std::size_t i = 0; i < s->anzahl; ++i) {
            const GGSatz& satz = s->sätze[i];
            try {
                GGLinienSchreiben(satz.linien, tabelle_, code, GGLinienTeil::NurLinienobjekt, &l_.linienNr, aus_,
                                  &l_.schritt, li_);
            } catch (...) {
                l_.id = Kennung(satz);
                throw;
            }
            // Only records with a line object count here: of 30 records with 10 such objects the
            // progress is shown once.
            if (satz.linien.linienobjekt && ++zähler_ % 10 == 0)
                Status();
            if (aus_.bytes.size() >= (std::size_t(1) << 20))
                Leeren();
        }
    }
    Leeren();
    // The time spans the whole pass, including waiting and reading, so it overlaps with the
    // reading time added below.
    if (o_.schritteMessen)
        z_.linienobjekte = ::Sekunden(anfang);
    z_.lesen += stufe.Lesezeit();
}

}  // namespace

// One Schreibstufe serves both passes, because the second needs the table list the first
// collected. The times are handed out only when both have succeeded.
void GGTabellenpass(Datenbank& nas, const QStringList& tabellen, const GGPunktIndex& punkte, const GGTabellenpassOptionen& o,
                    GGLauf& l, GrafbatDatei& datei, GGTabellenpassZeiten* zeiten)
{
    GGTabellenpassZeiten z;
    Schreibstufe schreiben(o, l, datei, z);
    schreiben.Tabellen(nas, tabellen, punkte);
    schreiben.Linienobjekte(nas, punkte);
    if (zeiten)
        *zeiten = z;
}

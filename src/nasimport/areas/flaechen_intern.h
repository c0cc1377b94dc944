#pragma once
// Internals of the area computation shared by its files.
#include "nasimport/areas/flaechen.h"
#include "nasimport/zusammenstellung.h"

#include "database/dao.h"

#include <QElapsedTimer>
#include <QHash>
#include "common/zahl.h"
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace flaechen {

// One area feature of a class table, read once per run, with its check fields as the run
// keeps them until they are written back at its end.
struct Fläche
{
    std::int64_t rowid = 0;
    long long nr = 0;                 // running number: position in table order, from 1
    KoordRinge aussen, innen;
    std::array<double, 6> fl{};       // area and extent
    std::array<double, 4> eckpunkte{};   // see Eckpunktumfang
    double gesamt = 0;                // own area rounded to 2 decimals
    double gesamt1 = 0;               // ... and that rounded to 1 decimal (the used-up test)
    double summe1 = 0;                // checkAlkisSummeTeilFlaechen rounded to 1 decimal
    // The values of the attribute fields its table has (Null read as empty text), at the
    // positions that `stellen` gives for the entries of the attribute list (-1: no field).
    std::vector<QString> attribute;
    const std::vector<int>* stellen = nullptr;

    // Check fields: Null until the run writes them.
    std::optional<QString> checkFullNA;
    std::optional<double> checkAlkisGesamtFlaeche;
    std::optional<double> checkAlkisSummeTeilFlaechen;
    bool geändert = false;
    bool unlesbar = false;            // its outline could not be read
    std::size_t nachgeholt = 0;       // visits of the class already applied (index search)

    Wert Attribut(const QString& feld) const;
    void SummeSetzen(double s)
    {
        checkAlkisSummeTeilFlaechen = s;
        summe1 = RundenGerade(s, 1);
        geändert = true;
    }
    // The booked pieces equal the own area (both to one decimal).
    bool Ausgeschöpft() const { return checkAlkisSummeTeilFlaechen && gesamt1 == summe1; }
    bool Verbraucht() const { return checkFullNA && checkFullNA->startsWith(QLatin1String("True")); }
};

void Verschneidungslauf(struct Lauf& l);

// The attribute fields of the area tables that the result steps read.
const QStringList& Attributfelder();

// The areas of one class table.
struct Klasse
{
    QString name;
    bool vorhanden = false;
    bool hatFunktion = false, hatVegetation = false;
    std::vector<Fläche> flächen;
    std::vector<int> attributStellen;   // per entry of the attribute list, see Fläche
    const std::vector<QString>* kennzeichen = nullptr;   // the run's parcel keys in table order
    // The index search: per visit of a chosen parcel the parcel key and, for land-order
    // law, the running number of the area that gave the parcel its special area (areas
    // after it were passed without being examined); 0 when none did.
    struct Besuch
    {
        std::uint32_t flurstück = 0;   // position in `kennzeichen`
        std::int32_t sonderNr = 0;
    };
    const QString& Kennzeichen(std::size_t besuch) const { return (*kennzeichen)[besuche[besuch].flurstück]; }
    std::vector<Besuch> besuche;
    // The spatial index: the areas' positions in packing order, and per level the boxes of
    // the groups of `Zweige` consecutive entries of the level below (level 0: of `baum`).
    std::vector<int> baum;
    std::vector<std::vector<std::array<double, 4>>> ebenen;
};

// The result fields of a parcel: AlkisFlaeche, then those of Ergebnisfelder() in its order.
namespace feld {
enum : int { AlkisFlaeche, AlkisNA, AlkisOriNA, AlkisNaFlaeche, AlkisNaBeschreibung, AlkisOriNaFlaeche, BS_Bodenschaetzung, BS_Flaeche, BS_GesamtFlaeche, BS_bodenart, BS_kulturart, BS_zustandsstufeOderBodenstufe, BS_entstehungsartOderKlimastufeWasserverhaeltnisse, BS_bodenzahlOderGruenlandgrundzahl, BS_ackerzahlOderGruenlandzahl, BS_Ertragsmesszahl, BS_GesamtErtragsmesszahl, BS_AzMittel, BS_sonstigeAngaben, KL_bodenart, KL_entstehungsartOderKlimastufeWasserverhaeltnisse, KL_funktion, KL_kulturart, KL_vegetationsmerkmal, KL_zustandsstufeOderBodenstufe, INFO_BauRaumOderBodenordnungsrecht, Anzahl };
}

// The current parcel and what has been written for it.
struct Flurstück
{
    std::int64_t rowid = 0;
    QString fkz;
    KoordRinge aussen, innen;
    std::array<double, 6> fl{};
    std::array<double, 4> eckpunkte{};   // see Eckpunktumfang
    double fläche = 0;                // rounded to 2 decimals
    std::array<QString, feld::Anzahl> felder;   // result fields as text, by feld::
    bool ergebnis = false;            // parcel result flag
    bool sonderfläche = false;        // INFO_BauRaumOderBodenordnungsrecht is set (never empty then)
    const QString& F(int n) const { return felder[static_cast<std::size_t>(n)]; }
};

// The five code texts of a soil-estimation area.
struct Bodentexte
{
    QString bodenart, kulturart, zustand, entstehung, sonstige;
};

// The state of one run.
struct Lauf
{
    Datenbank* db = nullptr;
    ALKISZusammenstellungFenster* f = nullptr;
    double minFläche = 0.005;
    QString werteart, nutzungsart;
    QString klassenText;
    long long k = 0, N = 0;
    double schätzung = 360000;
    // The land-use entry of the last lookup: description and key text (kept from lookup to
    // lookup; every class has a class-level line, so each lookup sets both).
    QString nutzungBeschreibung, nutzungSchlüssel;
    QString zuletztBeschrieben;       // the description the result steps produced last
    QString zeichnungsOrdner;
    QElapsedTimer anzeige, ereignisse;   // last update of the label, last yield
    // Catalogue answers by key and column: the catalogues do not change during a run.
    QHash<QString, QString> katalogAntworten;
    // ... and so the texts of each soil-estimation area, which is cut into several pieces.
    QHash<const Fläche*, Bodentexte> bodentexte;
    QString Prozent() const;          // k * 100 / N in "000.0"
};

// The result fields of AX_Flurstueck that a chosen parcel gets emptied, in table order.
const QStringList& Ergebnisfelder();

void Schritt(const QString& marke);
// A protocol line of the run (time, blank, date and the text); the text is only made when
// the protocol is written.
bool ProtokollAn();
void ProtokollZeile(const QString& text);
template <class F>
void Zeile(F&& text)
{
    if (ProtokollAn())
        ProtokollZeile(text());
}
void LogZeile(const QString& text);

// Result steps for one piece or whole-parcel case.
void TeilflächeBuchen(Lauf& l, Flurstück& p, Klasse& c, Fläche& a, double& stück);
void FlächengleichheitPrüfen(Lauf& l, Flurstück& p, Klasse& c, Fläche& a, double stück);
void UmringGleichÜbernehmen(Lauf& l, Flurstück& p, Klasse& c, Fläche& a);
// The land-use entry of an area; `ganz` for the whole-parcel case (its own step marks).
void NutzungsartTextSuchen(Lauf& l, const Klasse& c, const Fläche& a, bool ganz);

// The smallest and largest easting and northing of all points of the rings, each rounded as
// the outline comparison writes a corner (three decimals). Outlines whose values differ here
// cannot have the same corners.
std::array<double, 4> Eckpunktumfang(const KoordRinge& ringe);

// The piece of one candidate (0 when there is none), with its drawing and lines.
double StückBerechnen(Lauf& l, const Flurstück& p, const Klasse& c, const Fläche& a);

// The spatial index over the extents of a class's areas.
void IndexBauen(Klasse& c);
// The positions (ascending, i.e. table order) of the areas whose extent meets the box
// (touching counts).
std::vector<int> IndexSuchen(const Klasse& c, double emin, double nmin, double emax, double nmax);

// The drawings of this instance's earlier run go while `lauf` draws the new ones. They leave
// the drawing folder in one step before `lauf` begins: the folder is renamed aside
// ("na-zeichnungen-<Kennung>-alt<n>", the first name free; one of before that still holds
// something stays; the exit and a later start remove them by the process rule, as they do
// the drawing folder itself), and the drawings there are removed on a thread of their own
// while `lauf` runs on the calling thread, whose end then waits for what is left. Where the
// folder cannot be renamed, its drawings are removed where they are before `lauf` begins,
// never while it writes its own. Only the program's drawings ("*.svg"; a link goes as a link)
// are removed, and never through a link to a folder; the folder goes with them when nothing
// else is left in it. While the calling thread waits, `warten` gets the count removed so far
// about every 20 ms (the progress, the window's events).
void AlteZeichnungenEntfernen(const QString& zeichnungsOrdner, const std::function<void()>& lauf,
                              const std::function<void(long long entfernt)>& warten);

}  // namespace flaechen

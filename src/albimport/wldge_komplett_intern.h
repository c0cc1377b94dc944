#pragma once
// The working parts of the complete WLDGE import, shared by its files: the rows being
// built, the reading state and the statements on the temporary database.
#include "albimport/alb_einlesen.h"
#include "albimport/wldge_komplett.h"
#include "common/datagrid_speicher.h"
#include "database/dao.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class DataGrid;

// Field numbers of tblFlurstück (0-based, table order).
namespace FS {
enum : int {
    Aktualitätsnummer, Amtsgericht, Amtsgerichtsschlüssel, Angaben_Klassifizierung, Anliegervermerk,
    Name_ausführende_Stelle, Schlüssel_ausführende_Stelle, Baublock, Bemerkung_zum_Verfahren,
    Bemerkung_zum_Verfahren_Schlüssel, Bezeichnung_Buchungsart, Bezeichnung_Hinweis_Flurstück,
    Bezeichnung_Klassifizierung, Blattnummer, sonstigesBOV, Buchungsart, BVNR, Entstehung, Finanzamt,
    Finanzamtsschlüssel, Flur, Flurstück, Fläche, Forstamt, Forstamtsschlüssel, Text_frei, Gemarkung,
    Gemarkungsschlüssel, Gemeinde, Gemeindeschlüssel, Grundbuchbezirk, Grundbuchbezirkschlüssel,
    Grundbuchblatt, Hausnummer, IDKeyFlst, IDKeyGb, IDlfd_Nr, Karte, Katasteramt,
    Schlüssel_Klassifizierung, Klassifizierung, Lagebezeichnung, Land, Landkreis, FF_letzte,
    Flurstück_Nachfolger, Flurstück_Vorgänger, Nummer_Verfahren, Nutzungsart, Prüfzeichen,
    Prüfzeichen_Bestand, Schlüssel_Bezeichnung_Hinweis_Flurstück, Status, Straßenschlüsselname,
    Straßenschlüssel, Nutzung_tatsächlich, Rechtswert, Hochwert, Flurstück_Zähler, Flurstück_Nenner,
    BZ, AZ, BZ_AZ_Fläche, Schätzung, EMZ, NA_Klassifizierung, NA_Fläche, AZ_Mittel, EMZ_Summe,
    Anzahl
};
}

// Field numbers of tblBestand and tblAdresse.
namespace FB {
enum : int {
    Land, Grundbuchbezirk, Grundbuchbezirkschlüssel, Grundbuchblatt_Bestand, Anredekennung,
    Namensnummer, Name, Vorname_sonstiges, Zusatz, Geburtsdatum, Namenszusatz, Straße, Ort,
    Eigentümerartschlüssel, Eigentümerart, Anteilsverhältnis, Nummer_Bestand, Prüfzeichen_Bestand,
    Eigentümerzusatz, Anteil_Grundstück, Aufteilungsplannummer, Sondereigentum, Eigentümerposition,
    IDKeyGb, IDlfd_Nr, Anzahl
};
}

// A row being built: the text fields (a field never set is Null) and the running number.
template <int N>
struct WLDGEZeile
{
    std::array<QString, N> wert;
    std::bitset<N> gesetzt;
    double lfdNr = 0;

    void Setzen(int i, const QString& v)
    {
        wert[size_t(i)] = v;
        gesetzt.set(size_t(i));
    }
    const QString& Text(int i) const { return wert[size_t(i)]; }   // Null reads as empty
    bool Leer(int i) const { return !gesetzt.test(size_t(i)) || wert[size_t(i)].isEmpty(); }
    // Appends v with the separator; a field that is empty (or Null) becomes v. In place, so
    // that a parcel of many such lines costs what its lines hold.
    void Anhängen(int i, const QString& v, const QString& trenner)
    {
        if (Leer(i)) {
            Setzen(i, v);
            return;
        }
        QString& w = wert[size_t(i)];
        w += trenner;
        w += v;
    }
    // Appends v to what the field holds (Null reads as empty), in place.
    void Anfügen(int i, QStringView v)
    {
        wert[size_t(i)] += v;
        gesetzt.set(size_t(i));
    }
};
using FlurstücksZeile = WLDGEZeile<FS::Anzahl>;
using BestandsZeile = WLDGEZeile<FB::Anzahl>;

// The fields that key records append their names to (7E, 9C to 9G) hold at most this many
// characters: a file whose tables name the same rows again and again, each time with
// another name, would otherwise let every such cell grow by the whole table (and the grid,
// the database and every export with it). What would go beyond is cut off, and the read
// names the parcels it cut.
inline constexpr qsizetype WLDGEAnhangGrenze = 32000;
// Appends `name` to `text`, which follows `davor` characters of the field held elsewhere
// (negative: of whose characters the limit leaves -davor uncounted), up to the limit;
// answers true when something of the name was cut off.
bool BegrenztAnhängen(QString& text, qsizetype davor, const QString& name);
// Whether key records append to the field.
bool AnhangFeld(int feld);
// A parcel key (IDKeyFlst) as the parcel's lines write it ("120100-001-00012/000").
QString FlurstücksBezeichnung(const QString& idKeyFlst);

// The lists whose items the key records look for by containment, each with its own
// number in the item table.
enum class Liste : int { Straßenschlüssel = 1, Nutzungsart = 2, Klassifizierung = 3, Hinweis = 4 };
using Listenmenge = std::bitset<5>;   // some lists, by their number

// Whether a key lies in a list exactly when it equals one of the list's items (or the
// list is listed under "*"), so that its rows can be found through the items; a key
// for which that does not hold is tested against every row.
bool ÜberEinträge(Liste liste, const QString& schlüssel);
// The items of a row's lists as the item table holds them, in list order.
template <class F>
void ListenEinträge(const FlurstücksZeile& z, F&& eintragen);
// The items of a piece of a street, land-use or classification list (its whole text, or
// what a line appended after the "; "), in order: the street keys as they stand, the
// entries of the other lists by their code. An entry with a "-" elsewhere than in a code
// makes its list irregular (`regelmäßig` turns false).
template <class F>
void ListenStück(Liste liste, const QString& stück, bool& regelmäßig, F&& eintragen);

// What a key record names: its kind, its key, the name, and two further values (7B: the
// municipality and the court key; 7E: the municipality key; 9Z: the two counts in
// `schlüssel` and `name`).
enum class SchlüsselArt : int {
    Keine, Katasteramt, Gemarkung, Landkreis, Gemeinde, Straße, Amtsgericht, Eigentümerart, Buchungsart,
    Forstamt, Finanzamt, Hinweis, Nutzung, Klassifizierung, Stelle, Verfahren, Zähler, Anzahl
};
struct SchlüsselEintrag
{
    SchlüsselArt art = SchlüsselArt::Keine;
    QString schlüssel, name, wert2, wert3;
    // A repeated appending record (see WLDGEWiederholungen): it appends nothing; a 9G
    // record still sets sonstigesBOV.
    bool wiederholt = false;
};

// The appending records (7E, 9C to 9G) write their name after what a field holds. A record
// identical to an earlier one finds the same rows, as long as no row was stored or changed
// in between and no 7B record moved rows to another municipality (which the street
// records look for): its name is already there, and it adds nothing. Without this a file
// that repeats its tables lets each cell grow by the whole table every time.
class WLDGEWiederholungen
{
public:
    // Marks `e` as repeated when it is; a 7B record forgets every record seen.
    void Prüfen(SchlüsselEintrag& e);
    // Rows were stored or changed: every record may reach other rows now.
    void Leeren() { gesehen.clear(); }

private:
    QSet<QString> gesehen;
};
// One key line read (a street name's text collects over its lines in `straßenText`).
SchlüsselEintrag SchlüsselsatzLesen(std::string_view z, QString& straßenText);
// What a record writes into a parcel row it reaches, as its statement writes it;
// `anhängen(feld)` appends its name to an appending field.
void SchlüsselSchreiben(const SchlüsselEintrag& e, FlurstücksZeile& f, const std::function<void(int feld)>& anhängen);
// The field a kind of record finds its rows by, by equality; -1 for the other kinds.
int WLDGESchlüsselfeld(SchlüsselArt art);
// instr(feld, schlüssel) > 0: Null contains nothing, every text the empty key.
inline bool WLDGEEnthält(const FlurstücksZeile& f, int feld, const QString& schlüssel)
{
    return f.gesetzt.test(size_t(feld)) && f.Text(feld).contains(schlüssel);
}

// The key records of a file whose key tables all come after its holdings and parcels,
// kept in memory and applied to each row as it is stored: every record in file order, as
// the statements would have reached the row (7B changes the municipality and court keys
// that later records look for). Equality compares as the NOCASE columns do (ASCII letters
// folded), the municipality prefix and the district byte for byte, and lists by
// containment.
class WLDGESchlüsseltabellen
{
public:
    void Hinzufügen(SchlüsselEintrag e);
    // Answers the fields whose text reached the limit and lost something of a name.
    std::bitset<FS::Anzahl> Anwenden(FlurstücksZeile& f);
    void Anwenden(BestandsZeile& b) const;
    void Leeren() { *this = WLDGESchlüsseltabellen(); }

private:
    static constexpr int Arten = int(SchlüsselArt::Anzahl);
    std::vector<SchlüsselEintrag> sätze;
    std::array<std::vector<int>, Arten> alle;            // every record of a kind
    std::array<QHash<QString, std::vector<int>>, Arten> nach;   // by (folded) key
    std::array<std::vector<int>, Arten> unregelmäßig;    // list keys tested on every row
    QHash<QString, QString> eigentümerart;               // folded key -> last name
    bool namenszusatz = false;
    WLDGEWiederholungen wiederholungen;

    // The names that hints, land-use and classification names and executing offices append
    // depend on the row only through the field their records look at (which no record
    // changes) and what the field held before: every row with the same two gets the same
    // text, made once and shared (QString shares its data), so a file whose tables name many
    // parcels costs one text per key, not one per parcel.
    struct Gemerkt
    {
        bool gesetzt = false;   // false: no record reached the row, the field stays as it was
        QString text;
        bool gekürzt = false;
    };
    static constexpr int GemerkteArten = 4;
    std::array<QHash<QString, Gemerkt>, GemerkteArten> gemerkt;
    qsizetype gemerkteZeichen = 0;

    bool Trifft(const SchlüsselEintrag& e, const FlurstücksZeile& f) const;
    // Answers the field whose name was cut off at the limit, else -1.
    static int Setzen(const SchlüsselEintrag& e, FlurstücksZeile& f);
};

// The progress points of the import (every 20th line, every key record, every 20th grid
// row) show their text and yield at most every WLDGEFortschrittAbstand ms (the first point
// of each stage at once): on a county the points come far more often than a window can
// repaint.
class Fortschrittstakt
{
public:
    Fortschrittstakt() { uhr.start(); }
    bool Fällig()
    {
        if (erster || uhr.elapsed() >= WLDGEFortschrittAbstand) {
            erster = false;
            uhr.restart();
            return true;
        }
        return false;
    }

private:
    QElapsedTimer uhr;
    bool erster = true;
};

// An import ended on purpose (the request record of another format): no error report.
struct WLDGEFrühesEnde {};

// By statements, the current parcel row stays in memory until it is finished (stored at the
// next parcel, at a further booking, or after the last line), and a key record between its
// lines changes it there as its statement changes a stored row: storing it for each such
// record and reading it back at its next line would cost the whole row every time. What the
// row needs beside its fields for that.
struct WLDGEZwischenstand
{
    // The items of its street, land-use and classification lists (see ListenEinträge), taken
    // from what each field gained since they were last asked for: while the row is current,
    // a list only grows, by "; " and an entry.
    struct Einträge
    {
        qsizetype bis = 0;   // the characters of the field taken
        QSet<QString> menge;
        bool regelmäßig = true;
    };
    std::array<Einträge, 3> listen;
    // The fields the key records appended to since the row's last line, and those of them
    // whose name was cut. A stored row's names wait beside it, and the limit counts what
    // the table's length() counts of its field: the characters before the first NUL. The
    // table's field would be the row's field as it was when the first of these names came;
    // `ungezählt` holds how many characters length() left out of it then.
    std::bitset<FS::Anzahl> angehängt, gekürzt;
    std::array<qsizetype, FS::Anzahl> ungezählt{};
    std::array<qsizetype, FS::Anzahl> erstesNul;   // where a field's first NUL stands, -1: none
    // The lists whose items the table gave up for a cut name since the row's last line.
    Listenmenge ohneEinträge;

    WLDGEZwischenstand() { erstesNul.fill(-1); }
    // A line of the row: the names before it are part of its fields now.
    void ZeileGelesen()
    {
        angehängt.reset();
        gekürzt.reset();
        ohneEinträge.reset();
    }
};

class WLDGEKomplettImport
{
public:
    WLDGEKomplettImport(Datenbank& db, const AlbUmgebung& u) : db(db), u(u) {}

    // --- reading (the pre-pass and the main pass) ---
    void Vorlauf(const QString& datei);
    // One line of the main pass; throws DBFehler on a failure, WLDGEFrühesEnde to stop.
    void Zeile(std::string_view z);
    // After the last line: the pending rows are stored.
    void Abschluss();

    // --- the key records (classes 7, 8, 9) ---
    void Schlüsselsatz(std::string_view z);

    // Whether the key records are applied from memory as rows are stored (decided by the
    // pre-pass: no holding or parcel line after the first key line) or by statements.
    bool schlüsselImSpeicher = false;
    // Whether each finished parcel row is joined at once with the owners of its sheet (the
    // key tables in memory and no holding line after the first parcel line, so every
    // owner is stored before the first parcel): the joined rows, in the order they were
    // made, with the rowids of their owner and parcel rows, by which the join of the
    // tables orders them.
    bool direktVerbinden = false;
    struct Verbundzeile
    {
        qint64 bestand, flurstück;
        std::uint32_t zeile;
    };
    DataGridSpeicher verbund;
    std::vector<Verbundzeile> verbundOrdnung;

    // State the course reads.
    double zeilenGesamt = 0;
    double zeilenGelesen = 0;
    QString anzahlFlurstücke, anzahlBestände;
    // The fields cut at the limit, with the parcel, each pair once, in the order met.
    std::vector<std::pair<int, QString>> gekürzt;
    // The land-use and classification names of the pre-pass (Code, Nutzung).
    std::vector<std::pair<QString, QString>> nutzungen;
    // The lines skipped for a kind that is not defined: all counted, the first few kept
    // with their line number, and reported in one box, however many there are.
    qint64 übersprungenAnzahl = 0;
    std::vector<std::pair<qint64, QString>> übersprungen;   // line number, "Satzart ... nicht definiert!"
    void ÜbersprungeneMelden();

private:
    Datenbank& db;
    const AlbUmgebung& u;

    // Reading state.
    double lfdNrAdresse = 0;
    double eigentümerPos = 0;
    QString bestandAktuell, eigentümerzusatzText, sondereigentumText;
    double lfdNrFlurstück = 0;
    bool erstesFlurstück = true;
    bool buchungGelesen = false;

    // The owner rows of the holding in the staging table, and which of them is current.
    std::vector<BestandsZeile> adresse;
    int aktuellerEigentümer = -1;
    // What the holding's lines of kinds 2, 5 and 8 give every owner read before them, set on
    // the owners only when these are stored: a holding of many owners and many such lines
    // costs what its lines hold, not their product. The last line decides (it reaches the
    // most owners); a running text of kinds 2 and 8 is named by its length, as it only
    // grows until a line "01" starts it anew.
    struct FürAlle
    {
        std::size_t bis = 0;     // the owners it reaches
        QString wert;
        qsizetype länge = -1;    // >= 0: the first `länge` characters of the running text
    };
    FürAlle zusatzFürAlle, anteilFürAlle, planFürAlle, sonderFürAlle;
    void Vormerken(FürAlle& f, const QString& wert, qsizetype länge = -1);
    void FürAlleAnwenden();
    // The current parcel row, not stored yet (see WLDGEZwischenstand).
    FlurstücksZeile flurstück;
    bool flurstückDa = false;
    WLDGEZwischenstand zwischen;
    // Whether a line of kind M of class 32 came for the parcel: the mean of its ratios and the
    // sum of its yields are then written with the row.
    bool bodenschätzung = false;
    // Whether the row's classification names are reduced as a whole (see
    // KlassifizierungsnameAnhängen).
    bool klassifizierungReduziert = false;

    QHash<QString, int> nutzungErste;   // every beginning of a code -> first row of `nutzungen` with it
    QString straßenText;
    WLDGEWiederholungen wiederholungen;
    Fortschrittstakt takt;
    QSet<QString> schlüsselIndexe;
    WLDGESchlüsseltabellen schlüssel;
    QByteArray bindePuffer;
    std::array<std::string_view, FS::Anzahl> flurstückFelder;   // the stored row as UTF-8

    // The join's owner rows stay in the table: one statement, prepared once, finds a sheet's
    // rows through an index on their 13-character key. The rows of the last sheet asked for
    // are kept as UTF-8 cells (consecutive parcels mostly share a sheet), so the read's
    // memory does not grow with the file.
    struct BlattEigentümer
    {
        bool geladen = false;
        std::string schlüssel;                  // the folded sheet key asked for
        std::string text;                       // the cells' bytes, one after another
        std::vector<std::int64_t> rowids;       // of its owner rows, in rowid order
        std::vector<std::pair<std::uint32_t, std::int32_t>> zellen;   // start in `text`, length (-1 Null)
    };
    Anweisung eigentümerAbfrage;
    BlattEigentümer blattEigentümer;
    std::string gefaltetesBlatt;

    void BlattEigentümerLaden(std::string_view blatt);
    void Verbinden(const FlurstücksZeile& f, qint64 rowid);

    void Fortschritt(std::string_view z);
    void Bestand(std::string_view z);
    void Flurstück(std::string_view z);
    void AdresseVerschieben();
    BestandsZeile& AktuellerEigentümer();
    FlurstücksZeile& AktuellesFlurstück();
    void FlurstückSpeichern();
    // The items of the row's lists into the item table, but those of the lists `ohne`.
    void ListenEintragen(qint64 rowid, const FlurstücksZeile& z, Listenmenge ohne);
    void SchlüsselIndex(const char* name, const char* ausdruck, const char* tabelle = "tblFlurstück");
    QString NACodeSuchen(const QString& code) const;
    void KlassifizierungsnameAnhängen(FlurstücksZeile& f, const QString& name);
    void Ausführen(const QString& sql, const std::vector<Wert>& werte);
    void ListenAnhängen(int anFeld, Liste liste, const QString& feld, const QString& schlüssel, const QString& name,
                        const QString& zusatzBedingung = QString(), const std::vector<Wert>& zusatzWerte = {});

    QSet<QString> gekürztGesehen;
    void GekürztMelden(int feld, const QString& flurstück);
    void Undefiniert(std::string_view z, const char* wo);

    // By statements, the names that key records append to stored rows wait here, per row and
    // field (and, when they hold much, in the table of pieces tblAnhang), and the rows take
    // them in one piece after the last line.
    struct Anhang
    {
        QString text;            // still to be appended in the table
        qsizetype davor = 0;     // characters the table's field holds
        bool offen = false;      // not written yet (an empty name still turns Null into '')
        bool gekürzt = false;
    };
    std::unordered_map<std::int64_t, Anhang> anhänge;
    qsizetype anhangZeichen = 0;
    bool stückeAbgelegt = false;
    std::array<Anweisung, FS::Anzahl> längeAbfragen;   // length(field) of a row, per field
    static std::int64_t AnhangSchlüssel(qint64 rowid, int feld) { return rowid * FS::Anzahl + feld; }
    // Appends the name to field `feld` of every stored parcel row the condition finds. A row
    // whose field was cut leaves the items of `liste`, which serve only records appending
    // to that field: they find nothing more there.
    void ZeilenAnhängen(int feld, const QString& bedingung, const std::vector<Wert>& werte, const QString& name,
                        std::optional<Liste> liste = std::nullopt);
    void AnhängeAblegen();
    // Every row takes its waiting names (after the last line).
    void AnhängeSchreiben();

    // By statements, a key record on the current row (see WLDGEZwischenstand), after its
    // statement reached the stored rows.
    void ZwischenAnwenden(const SchlüsselEintrag& e);
    bool ZwischenTrifft(const SchlüsselEintrag& e);
    // instr(list, key) > 0 on the current row (`feld` the list's field), through its items
    // where they answer it.
    bool ZwischenListeEnthält(Liste liste, int feld, const QString& schlüssel);
    void ZwischenAnhängen(int feld, const QString& name, std::optional<Liste> liste);
    // The stored row's count of the names since its last line goes on beside the table.
    void ZwischenWeitergeben(qint64 rowid);
};

// The message on the cut fields, naming the parcels.
QString WLDGEGekürztMeldung(const std::vector<std::pair<int, QString>>& gekürzt);

// The one message on the skipped lines: one line's own text, or the count and the first
// lines each with its number.
QString WLDGEÜbersprungenMeldung(qint64 anzahl, const std::vector<std::pair<qint64, QString>>& erste);

// ASCII letters folded, as the NOCASE collation compares.
QString NocaseGefaltet(const QString& t);

// A number as ZahlText writes it, into `puffer` (the running numbers of the joined rows).
std::string_view WLDGEZahltext(double wert, char (&puffer)[32]);

// Blank runs reduced to one blank and the ends trimmed.
QString Reduziert(const QString& text);

template <class F>
void ListenStück(Liste liste, const QString& stück, bool& regelmäßig, F&& eintragen)
{
    // A list's items split at every "; ": those of a text and "; " and a piece are the
    // text's and then the piece's, so a list that grows piece by piece has the items of its
    // pieces.
    for (const QString& t : stück.split(QStringLiteral("; "))) {
        if (liste == Liste::Straßenschlüssel) {
            eintragen(t);
            continue;
        }
        const qsizetype strich = t.indexOf(QLatin1Char('-'));
        if ((strich >= 0 && strich != 2) || t.indexOf(QLatin1Char('-'), 3) >= 0)
            regelmäßig = false;
        eintragen(t.left(6));
    }
}

template <class F>
void ListenEinträge(const FlurstücksZeile& z, F&& eintragen)
{
    // Street keys: the items as they were appended.
    bool regelmäßig = true;
    if (!z.Leer(FS::Straßenschlüssel))
        ListenStück(Liste::Straßenschlüssel, z.Text(FS::Straßenschlüssel), regelmäßig,
                    [&](const QString& t) { eintragen(Liste::Straßenschlüssel, t); });
    // Land-use and classification entries: the code of each item. A list with a "-"
    // elsewhere than in a code could hold a code across its items; such a row is listed
    // under "*" and always tested.
    for (auto [liste, feld] : {std::pair{Liste::Nutzungsart, int(FS::Nutzungsart)},
                               std::pair{Liste::Klassifizierung, int(FS::Klassifizierung)}}) {
        if (z.Leer(feld))
            continue;
        regelmäßig = true;
        QStringList codes;
        ListenStück(liste, z.Text(feld), regelmäßig, [&](const QString& c) { codes << c; });
        if (!regelmäßig)
            eintragen(liste, QStringLiteral("*"));
        else
            for (const QString& c : codes)
                eintragen(liste, c);
    }
    // Hint keys: the whole text (the empty one too: it holds the empty key), tested by
    // containment within the few rows that have one.
    if (z.gesetzt.test(size_t(FS::Schlüssel_Bezeichnung_Hinweis_Flurstück)))
        eintragen(Liste::Hinweis, z.Text(FS::Schlüssel_Bezeichnung_Hinweis_Flurstück));
}

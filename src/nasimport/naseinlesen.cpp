#include "nasimport/naseinlesen.h"

#include "common/codepage.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/katalog.h"
#include "common/markup.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "database/nasdb.h"
#include "nasimport/nashelfer.h"
#include "nasimport/naspfad.h"
#include "nasimport/nasstatus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <chrono>
#include <exception>
#include <functional>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

const QString Titel = QStringLiteral("DAO_ALKISEinlesen");
const char* const Wurzelname = "AX_Bestandsdatenauszug";
constexpr std::size_t Probengröße = 1000000;
// An object larger than this is not held in memory; it is skipped as broken.
constexpr std::size_t ObjektHöchstgröße = std::size_t(512) * 1024 * 1024;

// An error that ends the import, with the number its message is chosen by.
struct NasFehler : std::runtime_error
{
    NasFehler(int nr, const QString& text) : std::runtime_error(text.toStdString()), nummer(nr), beschreibung(text) {}
    int nummer;
    QString beschreibung;
};

// An early stop with its message already shown.
struct FrüherAbbruch
{
};

std::string_view Sicht(const std::string& s) { return {s.data(), s.size()}; }
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string U(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

bool Enthält(std::string_view text, std::string_view teil) { return text.find(teil) != std::string_view::npos; }

// Apostrophe after every lower-case letter, so that identifiers that differ only in case
// stay distinct in the case-blind tables.
void IdMarkieren(std::string_view wert, std::string& ziel)
{
    ziel.clear();
    ziel.reserve(wert.size() * 2);
    for (char c : wert) {
        ziel += c;
        if (c >= 'a' && c <= 'z')
            ziel += '\'';
    }
}

bool IstGültigesUtf8(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int folge = 0;
        if (c >= 0xC2 && c <= 0xDF)
            folge = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            folge = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            folge = 3;
        else
            return false;
        for (int k = 1; k <= folge; ++k) {
            if (i + k >= n)
                return false;
            const unsigned char f = static_cast<unsigned char>(s[i + k]);
            if ((f & 0xC0) != 0x80)
                return false;
        }
        i += folge + 1;
    }
    return true;
}

// The geometry texts are compared piece by piece later (an arc's text inside a ring's
// text): every run of white space becomes one blank in both.
void LeerraumVereinheitlichen(std::string& s)
{
    std::size_t j = 0;
    bool blank = false;
    for (char c : s) {
        const bool ws = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (ws) {
            if (!blank && j > 0)
                s[j++] = ' ';
            blank = true;
        } else {
            s[j++] = c;
            blank = false;
        }
    }
    while (j > 0 && s[j - 1] == ' ')
        --j;
    s.resize(j);
}

// RundenGerade for the progress in per cent, asked after every object: away from a half the
// nearest whole number is the same, and much cheaper.
int Prozent(double x)
{
    const double ganz = std::floor(x);
    const double rest = x - ganz;
    if (std::fabs(rest - 0.5) > 1e-6)
        return static_cast<int>(rest < 0.5 ? ganz : ganz + 1);
    return static_cast<int>(RundenGerade(x));
}

QString Uhrzeit() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

QString Bez(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// A statement of the SQLite API, finalised when it ends.
struct Stmt
{
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt()
    {
        if (s)
            sqlite3_finalize(s);
    }
};

struct FeldSpez
{
    enum class Art { Id, Verweis, Geometrie, Feld };
    Art art = Art::Feld;
    QString angabe;            // as written in the node file
    std::string pfad;        // the path below the object element (prefix applied)
    std::string name;        // geometry: the element name searched at any depth
    std::string relation;    // reference: relation name, attribute, target column
    QString relationQ, ziel;
    QString linkTabelle;
    int spalte = -1;         // index into the row's values (ordinary and geometry)
    bool kennzeichen = false;
    bool lineString = false, arc = false, fachdaten = false;
    bool srsName = false;
    int link = -1;           // index of the link table's statement
    bool sammeln = false;    // later references of the relation are collected with "; "
    bool ersetzen = false;   // later references replace the earlier one
};

struct LinkTabelle
{
    QString name, ziel;
    std::unique_ptr<Stmt> einfügen;
};

struct Tabelle
{
    QString name;            // the table (type name without root prefix)
    int nummer = -1;         // number of the SQL table (two entries of one type share it)
    std::string typName;     // root prefix + name
    bool ohneTrenner = false;    // the entry had no "|"
    int teile = 0;               // number of field angaben after splitting at ";"
    std::vector<FeldSpez> felder;
    QStringList spalten;         // the row's columns after id
    QString name6;               // the name's first six characters (progress label)
    std::string objektPfad;      // the path of the type's objects in the parsed document
    std::unique_ptr<Stmt> einfügen;
    std::vector<char> leerGebunden;   // per column: "" is bound to the statement now
    bool srsNameVorhanden = false;
    bool srsNameGeprüft = false;
};

// A blocked Bloom filter of fixed size over 64-bit hashes: memory does not grow with the
// file; a hit may be false (rarely), a miss is certain.
class IdFilter
{
public:
    // 8 MB; each block of eight words is one cache line
    IdFilter() : wörter_(Wörter + 8, 0)
    {
        const auto adresse = reinterpret_cast<std::uintptr_t>(wörter_.data());
        basis_ = wörter_.data() + ((64 - adresse % 64) % 64) / sizeof(std::uint64_t);
    }
    // The block of a hash is fetched ahead: asked one by one, each would wait for memory.
    void Vorladen(std::uint64_t h) const { __builtin_prefetch(Block(h), 1); }
    // True when the hash may have been added before; adds it.
    bool PrüfenUndSetzen(std::uint64_t h)
    {
        std::uint64_t* b = Block(h);
        std::uint64_t g = h * 0x9E3779B97F4A7C15ull;
        bool alle = true;
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t bit = std::uint64_t(1) << ((g >> (i * 6)) & 63);
            std::uint64_t& w = b[i];
            alle = alle && (w & bit);
            w |= bit;
        }
        return alle;
    }

private:
    static constexpr std::size_t Wörter = std::size_t(1) << 20;
    std::uint64_t* Block(std::uint64_t h) const { return basis_ + (h % (Wörter / 8)) * 8; }
    std::vector<std::uint64_t> wörter_;
    std::uint64_t* basis_ = nullptr;
};

// A table name as SQLite compares it (ASCII letters folded).
QString SqlNamensSchlüssel(const QString& name)
{
    QString s = name;
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return s;
}

// Hash of an id as SQLite's NOCASE sees it (ASCII letters folded), within a table.
std::uint64_t IdHash(int tabelle, std::string_view id)
{
    std::uint64_t h = 0xcbf29ce484222325ull ^ (static_cast<std::uint64_t>(tabelle) * 0x100000001b3ull);
    for (char c : id) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z')
            u = static_cast<unsigned char>(u - 32);
        h = (h ^ u) * 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

class NasLeser
{
public:
    NasLeser(const NasImportOptionen& o, NasImportErgebnis& e) : opt_(o), erg_(e) {}
    bool Ausführen();

private:
    const NasImportOptionen& opt_;
    NasImportErgebnis& erg_;

    QString nasPfad_, configOrdner_, knotenPfad_, dbPfad_, epsgText_;
    std::string probe_;
    QString wurzelPräfix_;
    std::string präfix_;     // UTF-8 form
    QString objektPfad_;
    std::string objektPfadU_;
    std::vector<Tabelle> tabellen_;
    std::vector<LinkTabelle> links_;
    struct NamensHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<int>, NamensHash, std::equal_to<>> typIndex_;   // type name -> tables
    std::string wrapperStart_, wrapperEnde_, wurzelEnde_;
    std::string docKopf_, docFuß_;
    sqlite3* db_ = nullptr;

    // The id indexes are built after the object loop. Until then a doubled gml:id is found
    // by a filter of fixed size over (table, id): a hit makes the table's unique index be
    // built at once, so that SQLite itself refuses the doubled row as it would have with
    // the index in place from the start.
    std::vector<NasIndex> indexe_;
    std::vector<char> indexVorhanden_;   // per SQL table number
    IdFilter idFilter_;
    void TabellenNummernVergeben();
    void IndexeAnlegen();

    // state for messages
    QString aktTabelle_, aktFeld_;
    std::string aktWert_;
    long long zeile_ = 0;
    double dateiGröße_ = 0;
    long long gelesen_ = 0;
    int prozent_ = 0, nächsterProzent_ = 1;
    QString tabelleZuletzt_;
    bool mehrereSysteme_ = false;
    QString abweichendesSystem_;
    QString epsgCacheSchlüssel_, epsgCacheWert_;
    bool epsgCacheGültig_ = false;
    QElapsedTimer uhr_;
    qint64 letzteEreignisse_ = 0;
    std::map<QString, long long> übersprungen_;

    QString tabelleZuletzt6_;             // its first six characters
    std::vector<int> fehlerhafteTabellen_;   // entries without "|" or without fields
    std::vector<std::string> srsWerte_;      // the row's reference-system values by column
    std::vector<int> srsGesetzt_;            // the columns set in srsWerte_ for the row

    struct Stück
    {
        std::size_t off = 0, len = 0;
    };
    // One thing an object asks of the main thread, in the original order.
    struct Schritt
    {
        enum class Art : std::uint8_t { Tabelle, Label, Link, Srs, Zeile, Fehler };
        Art art = Art::Tabelle;
        int tabelle = -1, feld = -1, feldTabelle = -1, link = -1, nummer = 0;
        bool feldGesetzt = false, wertGesetzt = false;   // else the messages keep the earlier ones
        Stück aktWert, a, b;    // Link: id, target; Zeile: id; Fehler: text
        std::size_t werte = 0;  // Zeile: first of the row's values
        std::uint64_t hash = 0; // Zeile: IdHash of the row's table and id
    };
    struct ObjektErgebnis
    {
        enum class Art : std::uint8_t { Nichts, Ladefehler, Knotenfehler, Übersprungen, Zeilen };
        Art art = Art::Nichts;
        long long startZeile = 0, endZeile = 0, gelesen = 0;
        bool bekannt = false;      // Ladefehler: an object of a known type
        long long dokZeile = 0;
        int knotenfehler = 0;      // 0: entry without "|", 1: entry without fields
        bool hatName = false;      // Übersprungen: the type is known
        std::string text;          // the texts the steps point into; Ladefehler: the reason;
                                   // Übersprungen: the type
        std::vector<Stück> werte;
        std::vector<std::uint8_t> srs;   // per value: set by a reference-system field
        std::vector<Schritt> schritte;
        void Leeren()
        {
            art = Art::Nichts;
            bekannt = hatName = false;
            text.clear();
            werte.clear();
            srs.clear();
            schritte.clear();
        }
    };
    struct ArbeitsFehler
    {
        int nummer;
        std::string text;
    };
    // The scratch of one worker.
    struct Arbeitskontext
    {
        pugi::xml_document doc;
        std::string docText;
        std::vector<pugi::xml_node> elemente;
        std::vector<naspfad::Knoten> knoten, objekte;
        std::vector<int> treffer;
        std::vector<std::string> werte;
        std::vector<std::uint8_t> srs;
        std::string wert, liste, tmp, markiert, id;
        // what the messages would name now
        bool feldGesetzt = false, wertGesetzt = false;
        int tabelle = -1, feld = -1;
        std::string aktWert;
    };
    class Fließband;

    void Log(const QString& text)
    {
        const QString zeile = Uhrzeit() + text + QStringLiteral("\r\n");
        erg_.log += zeile;
        if (opt_.anzeige.protokoll)
            opt_.anzeige.protokoll(zeile);
    }
    void Label1(const QString& t) { if (opt_.anzeige.label1) opt_.anzeige.label1(t); }
    void LabelWarten(const QString& t) { if (opt_.anzeige.labelBitteWarten) opt_.anzeige.labelBitteWarten(t); }
    void Balken1(int w, int m) { if (opt_.anzeige.balken1) opt_.anzeige.balken1(w, m); }
    void Balken2(int w, int m) { if (opt_.anzeige.balken2) opt_.anzeige.balken2(w, m); }
    void Ereignisse(bool sofort = false)
    {
        const qint64 t = uhr_.elapsed();
        if (sofort || t - letzteEreignisse_ >= 50) {
            letzteEreignisse_ = t;
            DoEvents();
        }
    }

    void Vorbereiten();
    void KnotendateiLesen();
    void Objektschleife();
    void Lesen(Fließband& band, std::FILE* f);
    // the object's result, in file order on the main thread
    void Nachverarbeiten(ObjektErgebnis& r);
    void SchritteAusführen(ObjektErgebnis& r);
    void ZustandÜbernehmen(const ObjektErgebnis& r, const Schritt& s);
    void ZustandFesthalten(const ObjektErgebnis& r);
    const Schritt* feldSchritt_ = nullptr;   // the last step that named a field
    const Schritt* wertSchritt_ = nullptr;   // ... and a value
    // the pure part, on any thread
    void Vorverarbeiten(Arbeitskontext& k, std::string_view objekt, ObjektErgebnis& r) const;
    void VorverarbeitenIntern(Arbeitskontext& k, std::string_view objekt, ObjektErgebnis& r) const;
    void ZeileVorbereiten(Arbeitskontext& k, ObjektErgebnis& r, int tabelle, pugi::xml_node objekt) const;
    void FeldVorbereiten(Arbeitskontext& k, ObjektErgebnis& r, int tabelle, const FeldSpez& f, pugi::xml_node objekt) const;
    static Stück Ablegen(ObjektErgebnis& r, std::string_view text);
    static void SchrittZustand(Arbeitskontext& k, ObjektErgebnis& r, Schritt& s);
    QString SrsNameWert();
    std::string SrsNameWertUtf8();
    std::array<QString, 6> srsZustand_;
    std::string srsGemerkt_;
    bool srsGemerktGültig_ = false, srsGefragt_ = false;
    void Einfügen(Tabelle& t, std::string_view id, const ObjektErgebnis& r, std::size_t werte, std::uint64_t hash);
    void LinkEinfügen(LinkTabelle& l, std::string_view id, std::string_view ziel);
    void Prüfen(int rc, const QString& was);

    // the completion passes
    void WerteArtenErgänzen();
    void PunktortErgänzen(const QString& tabelle, int nummer);
    void FlurstueckErgänzen();
    void GebaeudeErgänzen();
    void GemeindeErgänzen();
    void GemarkungErgänzen();
    void AntragsbeschreibungErgänzen();
    void Ende();
    void Fehlerbehandlung(int nummer, const QString& beschreibung);
};

void NasLeser::Prüfen(int rc, const QString& was)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return;
    const int basis = rc & 0xFF;
    const QString meldung = QString::fromUtf8(sqlite3_errmsg(db_));
    if (basis == SQLITE_CONSTRAINT)
        throw NasFehler(3022, QStringLiteral("Der Wert kommt im eindeutigen Index doppelt vor (") + meldung +
                                  QStringLiteral("), ") + was);
    throw NasFehler(rc, meldung + QStringLiteral(", ") + was);
}

// ---------------------------------------------------------------------------------
// Checks and preparation

void NasLeser::Vorbereiten()
{
    nasPfad_ = opt_.nasDatei;
    configOrdner_ = opt_.configOrdner.isEmpty() ? ProgrammOrdner + QStringLiteral("/config") : opt_.configOrdner;
    while (configOrdner_.endsWith(QLatin1Char('/')))
        configOrdner_.chop(1);
    knotenPfad_ = configOrdner_ + QStringLiteral("/ALKIS_Knoten.dat");
    QString arbeit = opt_.arbeitsverzeichnis.isEmpty() ? tempArbeitsverzeichnis : opt_.arbeitsverzeichnis;
    if (!arbeit.isEmpty() && !arbeit.endsWith(QLatin1Char('/')))
        arbeit += QLatin1Char('/');
    QString dbDatei = opt_.datenbankDatei;
    if (dbDatei.isEmpty())
        dbDatei = ALKISDatenbankDatei;
    if (dbDatei.isEmpty())
        dbDatei = QStringLiteral("_tmpDAOdbFile") + ZeitStempel() + QStringLiteral(".sqlite");
    ALKISDatenbankDatei = dbDatei;
    dbPfad_ = arbeit + dbDatei;
    erg_.datenbankPfad = dbPfad_;

    // 1-3: busy state, start of the protocol
    mehrereSysteme_ = false;
    EPSGAuswahl.clear();
    EPSGAuswahlBezeichnung.clear();
    // a declaration of an earlier file must not reach this one
    EPSGNeu.clear();
    EPSG.clear();
    KoordinatenreferenzsystemLage.clear();
    Label1(QStringLiteral("vorarbeiten Datenbank erstellen"));
    const QString dateiZeile = QStringLiteral(", Datei: \"") + QFileInfo(nasPfad_).fileName() + QLatin1Char('"');
    Log(dateiZeile);
    Log(QStringLiteral(", Datenbank erstellen..."));
    if (!nasPfad_.isEmpty())
        DateiAnhängen(nasPfad_ + QStringLiteral(".prn"), Uhrzeit() + dateiZeile, opt_.protokollNichtSchreiben ? 1 : 0);

    // 4: the reference systems
    epsgText_ = DateiLesen(configOrdner_ + QStringLiteral("/ALKIS_EPSG.dat"));
    Ereignisse(true);

    // 5: the sample
    QFile f(nasPfad_);
    if (nasPfad_.isEmpty() || !QFileInfo(nasPfad_).isFile() || !f.open(QIODevice::ReadOnly)) {
        Meldung(QStringLiteral("Fehler: [Die NAS-Datei \"") + nasPfad_ +
                    QStringLiteral("\" wurde nicht gefunden oder kann nicht gelesen werden.]\nAbbruch Funktion!   "),
                Titel, Symbol::Fehler);
        Log(QStringLiteral(", Fehler: NAS-Datei nicht lesbar, Import abgebrochen..."));
        throw FrüherAbbruch{};
    }
    dateiGröße_ = static_cast<double>(f.size());
    const QByteArray probe = f.read(static_cast<qint64>(Probengröße));
    f.close();
    probe_.assign(probe.constData(), static_cast<std::size_t>(probe.size()));

    // 6
    LabelWarten(QStringLiteral("Bitte haben Sie einen Augenblick Geduld..."));
    NASImportSonderfall = false;
    Ereignisse(true);

    // 12: the root element
    const std::size_t wurzelPos = probe_.find(Wurzelname);
    if (wurzelPos == std::string::npos) {
        Meldung(QStringLiteral("ERR: Knoten AX_Bestandsdatenauszug nicht vorhanden!   \nAbbruch Funktion!   "), Titel,
                Symbol::Fehler);
        Log(QStringLiteral(", Fehler: [keine NAS-Datei, Knoten AX_Bestandsdatenauszug nicht vorhanden], Import abgebrochen..."));
        throw FrüherAbbruch{};
    }
    // Entities are never expanded: a file that declares any is refused.
    if (Enthält(Sicht(probe_), "<!DOCTYPE") || Enthält(Sicht(probe_), "<!ENTITY")) {
        Meldung(QStringLiteral("Fehler: [Die NAS-Datei enthält eine DOCTYPE- oder ENTITY-Deklaration. Solche Dateien "
                               "werden nicht eingelesen.]\nAbbruch Funktion!   "),
                Titel, Symbol::Fehler);
        Log(QStringLiteral(", Fehler: [DOCTYPE/ENTITY-Deklaration in der NAS-Datei], Import abgebrochen..."));
        throw FrüherAbbruch{};
    }
    // 13: root prefix = text between the last "<" before the root name and the name
    {
        const std::size_t lt = probe_.rfind('<', wurzelPos);
        std::string p = lt == std::string::npos ? std::string() : probe_.substr(lt + 1, wurzelPos - lt - 1);
        wurzelPräfix_ = TrimZeichen(Q(p), QStringLiteral(" "));
        präfix_ = U(wurzelPräfix_);
    }
    Log(QStringLiteral(", Daten einlesen..."));
    Ereignisse(true);

    // 14-16: the node file
    if (!QFileInfo(knotenPfad_).isFile()) {
        Meldung(QStringLiteral("ERR: Knotendatei ") + KnotenDatei + QStringLiteral(" nicht vorhanden!\nAbbruch Funktion!   "),
                Titel, Symbol::Fehler);
        Log(QStringLiteral(", Fehler: Knotendatei nicht vorhanden, Import abgebrochen..."));
        throw FrüherAbbruch{};
    }
    KnotendateiLesen();
    NASMitPolygonPatches = Enthält(Sicht(probe_), U(QStringLiteral("<") + GMLPräfix + QStringLiteral(":polygonPatches>")));
    probe_.clear();
    probe_.shrink_to_fit();

    // 17-18: the working database
    Ereignisse(true);
    DAOProtokollSetzen([this](const QString& zeile) {
        erg_.log += zeile;
        if (opt_.anzeige.protokoll)
            opt_.anzeige.protokoll(zeile);
    });
    bool gebaut = false;
    try {
        QDir().mkpath(QFileInfo(dbPfad_).absolutePath());
        gebaut = DAO_CreateDB(ALKISDatenbank, dbPfad_, knotenPfad_, &indexe_);
    } catch (const DBFehler& e) {
        Log(QStringLiteral(", ERR: ") + e.beschreibung);
        gebaut = false;
    }
    if (!gebaut) {
        Meldung(QStringLiteral("Datenbank konnte nicht erstellt werden!   "), QStringLiteral("Katavo"), Symbol::Warnung);
        throw FrüherAbbruch{};
    }
    ALKISDatenbank = Datenbank::Öffnen(dbPfad_);
    ALKISDatenbank.Arbeitsmodus();
    // The working database is new and is rebuilt from the NAS file whenever something goes
    // wrong, so the import needs no crash safety: no rollback journal (a journal in memory
    // would hold every page the completion passes change, growing with the file), and a
    // page cache of fixed size. The reader never rolls back; the usual working settings
    // come back at the end for the later users of the database.
    ALKISDatenbank.Ausführen(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA cache_size = -16384"));
    db_ = ALKISDatenbank.Handle();
    TabellenNummernVergeben();

    // 20-22
    Balken1(0, 100);
    Balken2(0, 100);
    Label1(QStringLiteral("lese ALKIS-Objekte"));
    Ereignisse(true);
    InKoordinatenreferenzsystemangaben = false;
    nächsterProzent_ = 1;

    const std::string wurzel = präfix_ + Wurzelname;
    const std::string w = U(XMLObjektElement);
    wrapperStart_ = "<" + w + ">";
    wrapperEnde_ = "</" + w + ">";
    wurzelEnde_ = "</" + wurzel + ">";
    docKopf_ = "<" + wurzel + "><" + w + ">";
    docFuß_ = "</" + w + "></" + wurzel + ">";
}

// Prepares the lines of the node file as the reader reads them: wrapper alternatives,
// object path, and the table list (type name "|" field angaben joined by ";").
void NasLeser::KnotendateiLesen()
{
    QFile f(knotenPfad_);
    if (!f.open(QIODevice::ReadOnly))
        throw NasFehler(53, QStringLiteral("Datei nicht gefunden: ") + knotenPfad_);
    const QString text = VonAnsi(f.readAll());
    QString liste;
    bool erste = true;
    for (QString zeile : text.split(QLatin1Char('\n'))) {
        if (zeile.endsWith(QLatin1Char('\r')))
            zeile.chop(1);
        zeile = KnotenZeileVorbereiten(zeile);
        if (zeile.isEmpty() || zeile.startsWith(QLatin1Char('*')))
            continue;
        if (zeile.startsWith(QStringLiteral("XMLBaumTree ="))) {
            const QString wert = TrimZeichen(zeile.section(QLatin1Char('='), 1, 1), QStringLiteral(" "));
            for (const QString& alt : wert.split(QLatin1Char(';'))) {
                const QString a = alt.trimmed();
                if (!a.isEmpty() && Enthält(Sicht(probe_), U(a))) {
                    XMLObjektElement = a;
                    GMLPräfix = a.section(QLatin1Char(':'), 0, 0);
                    break;
                }
            }
        } else if (zeile.startsWith(QStringLiteral("XMLBaum ="))) {
            const QString wert = TrimZeichen(zeile.section(QLatin1Char('='), 1, 1), QStringLiteral(" "));
            objektPfad_ = KnotenObjektPfad(wert, XMLObjektElement, wurzelPräfix_);
        } else if (zeile.startsWith(QLatin1Char('<'))) {
            if (!erste)
                liste += QStringLiteral("\r\n");
            erste = false;
            liste += TrimZeichen(zeile.mid(1), QStringLiteral(" ")) + QLatin1Char('|');
        } else {
            const int gleich = zeile.indexOf(QLatin1Char('='));
            const QString angabe = (gleich >= 0 ? zeile.left(gleich) : zeile).trimmed();
            liste += QLatin1Char(';') + angabe;
        }
    }
    liste.replace(QStringLiteral("|;"), QStringLiteral("|"));
    objektPfadU_ = U(objektPfad_);

    std::map<QString, int> linkNummer;
    for (const QString& eintrag : liste.split(QStringLiteral("\r\n"))) {
        if (eintrag.isEmpty())
            continue;
        Tabelle t;
        const QStringList teile = eintrag.split(QLatin1Char('|'));
        if (teile.size() < 2) {
            t.ohneTrenner = true;
            t.name = eintrag;
            tabellen_.push_back(std::move(t));
            continue;
        }
        t.name = teile[0];
        t.typName = präfix_ + U(t.name);
        const QStringList angaben = teile[1].split(QLatin1Char(';'));
        t.teile = static_cast<int>(angaben.size());
        std::map<QString, int> spaltenNr;
        for (const QString& angabeRoh : angaben) {
            FeldSpez fs;
            fs.angabe = angabeRoh;
            const QString angabe = angabeRoh.trimmed();
            if (angabe == t.name + QStringLiteral("@gml:id")) {
                fs.art = FeldSpez::Art::Id;
            } else if (angabe.contains(QLatin1Char('@'))) {
                fs.art = FeldSpez::Art::Verweis;
                const QStringList p = angabe.split(QLatin1Char('@'));
                fs.relationQ = p.value(0).trimmed();
                const QString attr = p.value(1).trimmed();
                fs.ziel = p.value(2).trimmed();
                fs.pfad = präfix_ + U(fs.relationQ) + "/@" + U(attr);
                fs.relation = U(fs.relationQ);
                fs.linkTabelle = t.name + QLatin1Char('_') + fs.relationQ + QLatin1Char('#') + fs.ziel;
                auto it = linkNummer.find(fs.linkTabelle);
                if (it == linkNummer.end()) {
                    LinkTabelle l;
                    l.name = fs.linkTabelle;
                    l.ziel = fs.ziel;
                    links_.push_back(std::move(l));
                    it = linkNummer.emplace(fs.linkTabelle, static_cast<int>(links_.size()) - 1).first;
                }
                fs.link = it->second;
                if (fs.relationQ != QStringLiteral("istGebucht")) {
                    if (t.name == QStringLiteral("AX_LagebezeichnungOhneHausnummer"))
                        fs.sammeln = true;
                    else if (t.name == QStringLiteral("AX_Buchungsstelle"))
                        fs.sammeln = fs.linkTabelle == QStringLiteral("AX_Buchungsstelle_an#ori_Buchungsstelle");
                    else if (t.name == QStringLiteral("AX_Flurstueck"))
                        fs.sammeln = fs.linkTabelle == QStringLiteral("AX_Flurstueck_weistAuf#ori_LagebezeichnungMitHausnummer") ||
                                     fs.linkTabelle == QStringLiteral("AX_Flurstueck_zeigtAuf#ori_LagebezeichnungOhneHausnummer");
                    else if (t.name == QStringLiteral("AX_Person") && fs.linkTabelle == QStringLiteral("AX_Person_hat#AX_Anschrift"))
                        // A person may have several addresses; replacing would lose the earlier
                        // ones before the compilation can choose the first.
                        fs.sammeln = true;
                    else
                        fs.ersetzen = true;
                }
            } else {
                const bool geo = angabe.contains(QStringLiteral("exterior")) || angabe.contains(QStringLiteral("interior")) ||
                                 angabe.contains(QStringLiteral("gml:LineStringSegment")) ||
                                 angabe.contains(QStringLiteral("gml:Arc"));
                fs.art = geo ? FeldSpez::Art::Geometrie : FeldSpez::Art::Feld;
                QString spalte = angabe;
                if (!wurzelPräfix_.isEmpty())
                    spalte.remove(wurzelPräfix_);
                // The root prefix goes before every element step of the path that has no
                // prefix of its own (in a file written with "adv:" every member is "adv:...").
                std::string pfad;
                for (const QString& schritt : angabe.split(QLatin1Char('/'))) {
                    if (!pfad.empty())
                        pfad += '/';
                    if (!schritt.isEmpty() && !schritt.startsWith(QLatin1Char('@')) && !schritt.contains(QLatin1Char(':')))
                        pfad += präfix_;
                    pfad += U(schritt);
                }
                fs.pfad = pfad;
                fs.name = U(angabe);
                fs.kennzeichen = angabe.contains(QStringLiteral("flurstueckskennzeichen"));
                fs.lineString = angabe.contains(QStringLiteral("LineStringSegment"));
                fs.arc = !fs.lineString && angabe.contains(QStringLiteral("Arc"));
                fs.fachdaten = !fs.lineString && !fs.arc &&
                               angabe.contains(QStringLiteral("zeigtAufExternes/AA_Fachdatenverbindung/fachdatenobjekt"));
                fs.srsName = spalte.contains(QStringLiteral("srsName"));
                auto it = spaltenNr.find(spalte.toLower());
                if (it == spaltenNr.end()) {
                    t.spalten << spalte;
                    it = spaltenNr.emplace(spalte.toLower(), static_cast<int>(t.spalten.size()) - 1).first;
                }
                fs.spalte = it->second;
            }
            t.felder.push_back(std::move(fs));
        }
        tabellen_.push_back(std::move(t));
    }
    for (int i = 0; i < static_cast<int>(tabellen_.size()); ++i) {
        Tabelle& t = tabellen_[static_cast<std::size_t>(i)];
        if (!t.ohneTrenner) {
            typIndex_[t.typName].push_back(i);
            t.name6 = t.name.left(6);
            t.objektPfad = objektPfadU_ + t.typName + "[0]";
        }
        if (t.ohneTrenner || t.teile == 1)
            fehlerhafteTabellen_.push_back(i);
    }
}

QString NasWrapperKopfIntern(const QString& präfix, const QString& element)
{
    const QString nas6 = QStringLiteral("http://www.adv-online.de/namespaces/adv/gid/6.0");
    QString k = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
    k += QLatin1Char('<') + präfix + QStringLiteral("AX_Bestandsdatenauszug ");
    const QStringList ns = {
        QStringLiteral("xmlns=\"") + nas6 + QLatin1Char('"'),
        QStringLiteral("xmlns:adv=\"") + nas6 + QLatin1Char('"'),
        QStringLiteral("xmlns:gco=\"http://www.isotc211.org/2005/gco\""),
        QStringLiteral("xmlns:gmd=\"http://www.isotc211.org/2005/gmd\""),
        QStringLiteral("xmlns:gml=\"http://www.opengis.net/gml/3.2\""),
        QStringLiteral("xmlns:ows=\"http://www.opengis.net/ows\""),
        QStringLiteral("xmlns:wfs=\"http://www.adv-online.de/namespaces/adv/gid/wfs\""),
        QStringLiteral("xmlns:wfsext=\"http://www.adv-online.de/namespaces/adv/gid/wfsext\""),
        QStringLiteral("xmlns:xlink=\"http://www.w3.org/1999/xlink\""),
        QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""),
        QStringLiteral("xmlns:ogc=\"http://www.adv-online.de/namespaces/adv/gid/ogc\""),
        QStringLiteral("xmlns:gds=\"http://www.adv-online.de/namespaces/adv/gid/5.1.1\""),
    };
    for (const QString& n : ns)
        k += n + QLatin1Char(' ');
    k += QStringLiteral("xsi:schemaLocation=\"") + nas6 + QStringLiteral(" NAS-Operationen.xsd\"> ");
    k += QStringLiteral("\r\n<") + element + QStringLiteral(">\r\n");
    return k;
}

// ---------------------------------------------------------------------------------
// The object loop

namespace {

// Number of line feeds in [p, e).
std::size_t Zeilenvorschübe(const char* p, const char* e)
{
    std::size_t n = 0;
#ifdef __SSE2__
    const __m128i nl = _mm_set1_epi8('\n');
    while (e - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        n += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)))));
        p += 16;
    }
#endif
    for (; p < e; ++p)
        n += *p == '\n';
    return n;
}

// The markers a line of the NAS file is looked at for. Every marker begins with "<"; a line
// holding none of them changes nothing but the line count, so the loop passes over such
// lines in one go and looks at the others one by one, exactly as before. Up to eight
// bytes of each marker are compared at every "<" (a match is only a candidate: the line
// is then examined in full).
class Markenfilter
{
public:
    void Setzen(const std::vector<std::string_view>& marken)
    {
        anzahl_ = 0;
        for (std::string_view m : marken) {
            if (m.empty() || anzahl_ == std::size(wert_))
                continue;
            const std::size_t n = std::min<std::size_t>(m.size(), 8);
            std::uint64_t w = 0, maske = 0;
            std::memcpy(&w, m.data(), n);
            std::memset(&maske, 0xFF, n);
            wert_[anzahl_] = w;
            maske_[anzahl_] = maske;
            ++anzahl_;
        }
    }
    // The first "<" in [p, e) at which a marker may begin, or e. Eight bytes after e must
    // be readable.
    const char* Suchen(const char* p, const char* e) const
    {
#ifdef __SSE2__
        const __m128i lt = _mm_set1_epi8('<');
        while (e - p >= 16) {
            unsigned m = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lt)));
            while (m) {
                const char* q = p + __builtin_ctz(m);
                if (Passt(q))
                    return q;
                m &= m - 1;
            }
            p += 16;
        }
#endif
        for (; p < e; ++p)
            if (*p == '<' && Passt(p))
                return p;
        return e;
    }

    // Which markers may occur in the line [p, e): bit i for marker i of Setzen. A marker
    // whose bit is clear surely does not occur.
    unsigned Maske(const char* p, const char* e) const
    {
        unsigned maske = 0;
        for (const char* q = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(e - p))); q;
             q = static_cast<const char*>(std::memchr(q + 1, '<', static_cast<std::size_t>(e - q - 1)))) {
            std::uint64_t w;
            std::memcpy(&w, q, 8);
            for (std::size_t i = 0; i < anzahl_; ++i)
                if ((w & maske_[i]) == wert_[i])
                    maske |= 1u << i;
            if (q + 1 >= e)
                break;
        }
        return maske;
    }

private:
    bool Passt(const char* q) const
    {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        bool ja = false;
        for (std::size_t i = 0; i < anzahl_; ++i)
            ja |= (w & maske_[i]) == wert_[i];
        return ja;
    }
    std::uint64_t wert_[8] = {}, maske_[8] = {};
    std::size_t anzahl_ = 0;
};

}  // namespace

// The file is read and cut into objects on a thread of its own; the objects go to worker
// threads in packets, and their results are carried out on the main thread strictly in
// file order, together with what the reading thread asks of the main thread (messages,
// questions, the declared system) at its place in that order. Packets are reused and
// their number is bounded, so the memory does not grow with the file.
class NasLeser::Fließband
{
public:
    explicit Fließband(NasLeser& l) : l_(l)
    {
        const unsigned kerne = std::thread::hardware_concurrency();
        const unsigned arbeiter = kerne > 2 ? std::min(kerne - 2, 6u) : 0u;
        höchstens_ = 4 * arbeiter + 6;
        for (unsigned i = 0; i < arbeiter; ++i)
            threads_.emplace_back([this] { Arbeiten(); });
    }
    ~Fließband()
    {
        Anhalten();
        if (leser_.joinable())
            leser_.join();
        for (std::thread& t : threads_)
            t.join();
    }
    Fließband(const Fließband&) = delete;
    Fließband& operator=(const Fließband&) = delete;

    // The reading thread runs `lesen`; this thread carries out the results until it ends.
    template <class F>
    void Ausführen(F lesen)
    {
        leser_ = std::thread([this, lesen]() mutable {
            std::exception_ptr fehler;
            try {
                lesen();
                Abgeben();
            } catch (const Angehalten&) {
            } catch (...) {
                fehler = std::current_exception();
            }
            Auftrag a;
            a.ende = true;
            a.fehler = fehler;
            Einreihen(std::move(a));
        });
        try {
            Hauptschleife();
        } catch (...) {
            Anhalten();
            leser_.join();
            throw;
        }
        leser_.join();
    }

    // Reading thread: one object.
    void Objekt(std::string_view text, long long start, long long ende, long long gelesen)
    {
        if (text.size() > GroßesObjekt) {
            // a very large object is not copied: it is worked there while this thread waits
            AufHauptWarten([&] {
                ObjektErgebnis& e = einzeln_;
                e.Leeren();
                Eintragen(e, start, ende, gelesen);
                l_.Vorverarbeiten(kontextHaupt_, text, e);
                l_.Nachverarbeiten(e);
            });
            return;
        }
        if (!aktuell_)
            aktuell_ = NeuesPaket();
        Paket& p = *aktuell_;
        if (p.anzahl == p.einträge.size())
            p.einträge.emplace_back();
        Paket::Eintrag& e = p.einträge[p.anzahl++];
        e.off = p.text.size();
        e.len = text.size();
        p.text.append(text);
        e.ergebnis.Leeren();
        Eintragen(e.ergebnis, start, ende, gelesen);
        if (p.text.size() >= PaketGröße || p.anzahl >= 512)
            Abgeben();
    }
    // Reading thread: `f` runs on the main thread after every object given so far.
    void AufHaupt(std::function<void()> f)
    {
        Abgeben();
        Auftrag a;
        a.f = std::move(f);
        Einreihen(std::move(a));
    }
    // ... and this thread waits until it has run.
    void AufHauptWarten(std::function<void()> f)
    {
        Abgeben();
        bool erledigt = false;
        Auftrag a;
        a.f = std::move(f);
        a.erledigt = &erledigt;
        Einreihen(std::move(a));
        std::unique_lock<std::mutex> g(m_);
        fertig_.wait(g, [&] { return erledigt || angehalten_; });
        if (!erledigt)
            throw Angehalten{};
    }

private:
    static constexpr std::size_t PaketGröße = std::size_t(128) * 1024;
    static constexpr std::size_t GroßesObjekt = std::size_t(4) << 20;
    struct Angehalten
    {
    };
    struct Paket
    {
        struct Eintrag
        {
            std::size_t off = 0, len = 0;
            ObjektErgebnis ergebnis;
        };
        std::string text;
        std::vector<Eintrag> einträge;
        std::size_t anzahl = 0;
        bool fertig = false;
    };
    struct Auftrag
    {
        Paket* paket = nullptr;
        std::function<void()> f;
        bool* erledigt = nullptr;
        bool ende = false;
        std::exception_ptr fehler;
    };

    static void Eintragen(ObjektErgebnis& e, long long start, long long ende, long long gelesen)
    {
        e.startZeile = start;
        e.endZeile = ende;
        e.gelesen = gelesen;
    }
    void Bearbeiten(Arbeitskontext& k, Paket& p) const
    {
        for (std::size_t i = 0; i < p.anzahl; ++i) {
            Paket::Eintrag& e = p.einträge[i];
            l_.Vorverarbeiten(k, std::string_view(p.text).substr(e.off, e.len), e.ergebnis);
        }
    }
    void Arbeiten()
    {
        Arbeitskontext k;
        for (;;) {
            Paket* p = nullptr;
            {
                std::unique_lock<std::mutex> g(m_);
                arbeit_.wait(g, [&] { return ende_ || !warteschlange_.empty(); });
                if (ende_)
                    return;
                p = warteschlange_.front();
                warteschlange_.pop_front();
            }
            Bearbeiten(k, *p);
            {
                std::lock_guard<std::mutex> g(m_);
                p->fertig = true;
            }
            fertig_.notify_all();
        }
    }
    void Vorladen(const ObjektErgebnis& e) const
    {
        for (const Schritt& s : e.schritte)
            if (s.art == Schritt::Art::Zeile && s.hash)
                l_.idFilter_.Vorladen(s.hash);
    }
    void Anhalten()
    {
        {
            std::lock_guard<std::mutex> g(m_);
            ende_ = true;
            angehalten_ = true;
            warteschlange_.clear();
        }
        arbeit_.notify_all();
        fertig_.notify_all();
        frei_cv_.notify_all();
    }
    void Einreihen(Auftrag a)
    {
        {
            std::lock_guard<std::mutex> g(m_);
            reihe_.push_back(std::move(a));
        }
        reihe_cv_.notify_one();
    }
    // Reading thread: a packet to fill, waiting while all are in use.
    Paket* NeuesPaket()
    {
        Paket* p = nullptr;
        {
            std::unique_lock<std::mutex> g(m_);
            if (frei_.empty() && alle_.size() < höchstens_) {
                alle_.push_back(std::make_unique<Paket>());
                p = alle_.back().get();
            } else {
                frei_cv_.wait(g, [&] { return !frei_.empty() || angehalten_; });
                if (angehalten_)
                    throw Angehalten{};
                p = frei_.back();
                frei_.pop_back();
            }
        }
        p->text.clear();
        p->anzahl = 0;
        p->fertig = false;
        return p;
    }
    // Reading thread: the packet being filled goes to the workers and into the order.
    void Abgeben()
    {
        if (!aktuell_)
            return;
        Paket* p = aktuell_;
        aktuell_ = nullptr;
        if (p->anzahl == 0) {
            std::lock_guard<std::mutex> g(m_);
            frei_.push_back(p);
            return;
        }
        if (threads_.empty()) {
            Bearbeiten(kontextLeser_, *p);
            std::lock_guard<std::mutex> g(m_);
            p->fertig = true;
        } else {
            {
                std::lock_guard<std::mutex> g(m_);
                warteschlange_.push_back(p);
            }
            arbeit_.notify_one();
        }
        Auftrag a;
        a.paket = p;
        Einreihen(std::move(a));
    }
    // Main thread: everything in file order, until the reading thread ends.
    void Hauptschleife()
    {
        for (;;) {
            Auftrag a;
            {
                std::unique_lock<std::mutex> g(m_);
                while (reihe_.empty()) {
                    g.unlock();
                    l_.Ereignisse();
                    g.lock();
                    reihe_cv_.wait_for(g, std::chrono::milliseconds(50), [&] { return !reihe_.empty(); });
                }
                a = std::move(reihe_.front());
                reihe_.pop_front();
            }
            if (a.ende) {
                if (a.fehler)
                    std::rethrow_exception(a.fehler);
                return;
            }
            if (a.paket) {
                Paket* p = a.paket;
                {
                    std::unique_lock<std::mutex> g(m_);
                    while (!p->fertig) {
                        g.unlock();
                        l_.Ereignisse();
                        g.lock();
                        fertig_.wait_for(g, std::chrono::milliseconds(50), [&] { return p->fertig; });
                    }
                }
                constexpr std::size_t Voraus = 8;
                for (std::size_t i = 0; i < std::min(Voraus, p->anzahl); ++i)
                    Vorladen(p->einträge[i].ergebnis);
                for (std::size_t i = 0; i < p->anzahl; ++i) {
                    if (i + Voraus < p->anzahl)
                        Vorladen(p->einträge[i + Voraus].ergebnis);
                    l_.Nachverarbeiten(p->einträge[i].ergebnis);
                }
                {
                    std::lock_guard<std::mutex> g(m_);
                    frei_.push_back(p);
                }
                frei_cv_.notify_one();
                l_.Ereignisse();
                continue;
            }
            a.f();
            if (a.erledigt) {
                {
                    std::lock_guard<std::mutex> g(m_);
                    *a.erledigt = true;
                }
                fertig_.notify_all();
            }
        }
    }

    NasLeser& l_;
    std::vector<std::thread> threads_;
    std::thread leser_;
    std::mutex m_;
    std::condition_variable arbeit_, fertig_, frei_cv_, reihe_cv_;
    std::deque<Paket*> warteschlange_;   // waiting for a worker
    std::deque<Auftrag> reihe_;          // for the main thread, in file order
    std::vector<std::unique_ptr<Paket>> alle_;
    std::vector<Paket*> frei_;
    Paket* aktuell_ = nullptr;           // reading thread
    std::size_t höchstens_ = 3;
    bool ende_ = false, angehalten_ = false;
    Arbeitskontext kontextLeser_, kontextHaupt_;
    ObjektErgebnis einzeln_;
};

void NasLeser::Objektschleife()
{
    std::FILE* f = std::fopen(QFile::encodeName(nasPfad_).constData(), "rb");
    if (!f)
        throw NasFehler(53, QStringLiteral("Datei nicht gefunden: ") + nasPfad_);
    struct Schließer
    {
        std::FILE* f;
        ~Schließer() { std::fclose(f); }
    } schließer{f};

    Fließband band(*this);
    band.Ausführen([&] { Lesen(band, f); });
    // 27
    Balken1(0, 100);
    Balken2(100, 100);
    Label1(QStringLiteral("Import: Abbruch mit [ESC], lese ALKIS-Objekte... ") + QString::number(prozent_) +
           QStringLiteral("% eingelesen"));
    Ereignisse(true);
}

// On the reading thread: the lines of the file, cut into objects. What belongs to the main
// thread goes there through the band, in file order.
void NasLeser::Lesen(Fließband& band, std::FILE* f)
{
    // The file is read into one buffer; an object's lines stay in place there until the
    // object ends (the buffer grows only for an object larger than itself).
    constexpr std::size_t Rand = 64;   // readable bytes after the data
    std::size_t kapazität = std::size_t(4) << 20;
    std::vector<char> puffer(kapazität + Rand, 0);
    long long basis = 0;               // file offset of puffer[0]
    std::size_t länge = 0, pos = 0;    // valid bytes; start of the next line
    bool dateiEnde = false;
    bool imObjekt = false, objektZuGroß = false;
    std::size_t objektAnfang = 0;      // buffer index of the object's first line
    long long objektStart = 0;
    bool wurzelGeschlossen = false, vorErstemObjekt = true;
    const std::string_view crsMarke = "href=\"urn:adv:crs:";
    QString crsKandidat;
    bool standardGefunden = false;
    QString epsg = EPSGNeu;   // the declared system as the main thread will have it

    long long zeilen = 0;   // lines read (zeile_ follows the objects carried out)
    // the markers of a line, looked for once per line
    enum : unsigned { MAA = 1, MPunkt = 2, MDoctype = 4, MEntity = 8, MStart = 16, MWurzelEnde = 32, MEnde = 64 };
    Markenfilter zeilenMarken;
    zeilenMarken.Setzen({"<AA_Koordinatenreferenzsystemangaben>", "<gml:Point srsName=", "<!DOCTYPE", "<!ENTITY",
                         Sicht(wrapperStart_), Sicht(wurzelEnde_), Sicht(wrapperEnde_)});
    Markenfilter filter;
    bool filterGültig = false;
    auto filterSetzen = [&] {
        std::vector<std::string_view> m = {Sicht(wrapperStart_), Sicht(wrapperEnde_), "<AA_Koordinatenreferenzsystemangaben>"};
        if (!wurzelGeschlossen)
            m.push_back(Sicht(wurzelEnde_));
        if (!mehrereSysteme_)
            m.push_back("<gml:Point srsName=");
        if (vorErstemObjekt) {
            m.push_back("<!DOCTYPE");
            m.push_back("<!ENTITY");
        }
        filter.Setzen(m);
        filterGültig = true;
    };

    auto größePrüfen = [&](std::size_t bis) {
        if (imObjekt && !objektZuGroß && bis - objektAnfang > ObjektHöchstgröße)
            objektZuGroß = true;
    };

    // One line [a, nl) that may hold a marker (nl: its line feed, or the end of the data).
    auto zeileVerarbeiten = [&](std::size_t a, std::size_t nl) {
        // 2
        ++zeilen;
        std::string_view z(puffer.data() + a, nl - a);
        if (!z.empty() && z.back() == '\r')
            z.remove_suffix(1);
        const unsigned marken = zeilenMarken.Maske(z.data(), z.data() + z.size());
        auto hat = [&](unsigned bit, std::string_view marke) { return (marken & bit) && Enthält(z, marke); };
        // what changes the declared system applies to the objects after this line only
        const bool imBlock = InKoordinatenreferenzsystemangaben || hat(MAA, "<AA_Koordinatenreferenzsystemangaben>");
        bool epsgNeu = false;
        const bool vorher[3] = {wurzelGeschlossen, mehrereSysteme_, vorErstemObjekt};
        // 4: the declared reference system
        // Once a block marked as the standard has named the system, a later block (the
        // height system, not the standard) no longer replaces it.
        if (hat(MAA, "<AA_Koordinatenreferenzsystemangaben>")) {
            InKoordinatenreferenzsystemangaben = true;
            crsKandidat.clear();
        }
        if (InKoordinatenreferenzsystemangaben) {
            const std::size_t p = z.find(crsMarke);
            if (p != std::string_view::npos) {
                const std::size_t an = p + crsMarke.size();
                const std::size_t e = z.find('"', an);
                crsKandidat = Q(z.substr(an, e == std::string_view::npos ? std::string_view::npos : e - an));
                if (!standardGefunden) {
                    epsg = crsKandidat;
                    epsgNeu = true;
                }
            }
            if (Enthält(z, "<standard>true</standard>")) {
                InKoordinatenreferenzsystemangaben = false;
                if (!crsKandidat.isEmpty()) {
                    epsg = crsKandidat;
                    epsgNeu = true;
                }
                standardGefunden = true;
            }
        }
        if (imBlock)
            band.AufHaupt([this, zeilen, epsgNeu, epsg] {
                zeile_ = zeilen;
                if (epsgNeu) {
                    EPSGNeu = epsg;
                    epsgCacheGültig_ = false;
                }
            });
        // 5: points in another system
        if (!mehrereSysteme_ && (marken & MPunkt)) {
            const std::size_t p = z.find("<gml:Point srsName=");
            if (p != std::string_view::npos) {
                const std::size_t m = z.find("urn:adv:crs:", p);
                if (m != std::string_view::npos) {
                    const std::size_t an = m + 12;
                    const std::size_t e = z.find('"', an);
                    const QString name = Q(z.substr(an, e == std::string_view::npos ? std::string_view::npos : e - an));
                    if (name != epsg && !name.contains(QStringLiteral("dhhn"), Qt::CaseInsensitive)) {
                        abweichendesSystem_ = name;
                        mehrereSysteme_ = true;
                    }
                }
            }
        }
        // Declarations before the first object are refused (entities are never expanded).
        if (vorErstemObjekt && (hat(MDoctype, "<!DOCTYPE") || hat(MEntity, "<!ENTITY"))) {
            band.AufHauptWarten([this, zeilen] {
                zeile_ = zeilen;
                Meldung(QStringLiteral("Fehler: [Die NAS-Datei enthält eine DOCTYPE- oder ENTITY-Deklaration. Solche "
                                       "Dateien werden nicht eingelesen.]\nAbbruch Funktion!   "),
                        Titel, Symbol::Fehler);
                Log(QStringLiteral(", Fehler: [DOCTYPE/ENTITY-Deklaration in der NAS-Datei], Import abgebrochen..."));
                throw FrüherAbbruch{};
            });
        }
        // 6-8: the object's lines
        const bool start = hat(MStart, wrapperStart_);
        if (start) {
            vorErstemObjekt = false;
            imObjekt = true;
            objektZuGroß = false;
            objektAnfang = a;
            objektStart = zeilen;
        }
        const std::size_t ende = nl < länge ? nl + 1 : nl;
        if (imObjekt)
            größePrüfen(ende);
        else if (!wurzelGeschlossen && hat(MWurzelEnde, wurzelEnde_))
            wurzelGeschlossen = true;
        if (imObjekt && hat(MEnde, wrapperEnde_)) {
            imObjekt = false;
            if (objektZuGroß) {
                band.AufHaupt([this, zeilen, objektStart] {
                    zeile_ = zeilen;
                    Log(QStringLiteral(", Fehler: Objekt ab Zeile ") + QString::number(objektStart) +
                        QStringLiteral(" ist zu groß und wird übersprungen..."));
                });
            } else {
                band.Objekt(std::string_view(puffer.data() + objektAnfang, ende - objektAnfang), objektStart, zeilen,
                            basis + static_cast<long long>(ende));
            }
            if (hat(MWurzelEnde, wurzelEnde_))
                wurzelGeschlossen = true;
        }
        if (vorher[0] != wurzelGeschlossen || vorher[1] != mehrereSysteme_ || vorher[2] != vorErstemObjekt)
            filterGültig = false;
    };

    bool abbrechen = false;
    auto abbruchPrüfen = [&]() -> bool {
        // 1: the cancel request
        if (!AbbruchAngefordert())
            return false;
        bool ja = false;
        band.AufHauptWarten([&] {
            zeile_ = zeilen;
            Ereignisse(true);
            ja = Frage(QStringLiteral("Wollen Sie den Import wirklich abbrechen?   "), QStringLiteral("Import"), true);
            AbbruchAnfordern(false);
            if (ja) {
                Log(QStringLiteral(", Abbruch DAO_ALKISEinlesen"));
                erg_.abgebrochen = true;
            }
        });
        abbrechen = ja;
        return abbrechen;
    };

    while (!abbrechen) {
        // the complete lines in the buffer: [pos, bis)
        std::size_t bis = pos;
        if (länge > pos) {
            const void* letzte = memrchr(puffer.data() + pos, '\n', länge - pos);
            if (letzte)
                bis = static_cast<std::size_t>(static_cast<const char*>(letzte) - puffer.data()) + 1;
        }
        while (pos < bis) {
            if (abbruchPrüfen())
                break;
            if (!filterGültig)
                filterSetzen();
            std::size_t kandidat;
            if (InKoordinatenreferenzsystemangaben) {
                kandidat = pos;   // every line of the block is looked at
            } else {
                kandidat = static_cast<std::size_t>(filter.Suchen(puffer.data() + pos, puffer.data() + bis) - puffer.data());
                // the lines before the candidate's line hold no marker: only counted
                std::size_t zeilenAnfang = pos;
                if (kandidat > pos) {
                    const void* v = memrchr(puffer.data() + pos, '\n', kandidat - pos);
                    if (v)
                        zeilenAnfang = static_cast<std::size_t>(static_cast<const char*>(v) - puffer.data()) + 1;
                }
                zeilen += static_cast<long long>(Zeilenvorschübe(puffer.data() + pos, puffer.data() + zeilenAnfang));
                pos = zeilenAnfang;
                größePrüfen(pos);
                if (kandidat >= bis)
                    break;
            }
            const std::size_t nl = static_cast<std::size_t>(
                static_cast<const char*>(std::memchr(puffer.data() + kandidat, '\n', bis - kandidat)) - puffer.data());
            zeileVerarbeiten(pos, nl);
            pos = nl + 1;
        }
        if (abbrechen)
            break;
        if (dateiEnde) {
            // the last line without a line feed
            if (pos < länge && !abbruchPrüfen())
                zeileVerarbeiten(pos, länge);
            pos = länge;
            break;
        }
        // refill: the unfinished line, and the object's lines while they are kept
        const std::size_t behalten = imObjekt && !objektZuGroß ? std::min(objektAnfang, pos) : pos;
        if (behalten > 0) {
            std::memmove(puffer.data(), puffer.data() + behalten, länge - behalten);
            länge -= behalten;
            pos -= behalten;
            if (imObjekt && !objektZuGroß)
                objektAnfang -= behalten;
            basis += static_cast<long long>(behalten);
        }
        if (länge == kapazität) {
            kapazität *= 2;
            puffer.resize(kapazität + Rand, 0);
        }
        const std::size_t n = std::fread(puffer.data() + länge, 1, kapazität - länge, f);
        länge += n;
        std::memset(puffer.data() + länge, 0, Rand);
        if (n == 0)
            dateiEnde = true;
    }
    // a file that ends inside an object, or without the end of its root element
    band.AufHaupt([this, zeilen, imObjekt, wurzelGeschlossen, objektStart] {
        zeile_ = zeilen;
        if (!erg_.abgebrochen && (imObjekt || !wurzelGeschlossen)) {
            erg_.unvollständig = true;
            const QString wo = imObjekt ? QStringLiteral("das Objekt ab Zeile ") + QString::number(objektStart) +
                                              QStringLiteral(" ist nicht abgeschlossen")
                                        : QStringLiteral("das Ende des Elements AX_Bestandsdatenauszug fehlt");
            Log(QStringLiteral(", Fehler: Datei unvollständig, ") + wo + QStringLiteral("..."));
            Meldung(QStringLiteral("Fehler: [Die NAS-Datei ist unvollständig: ") + wo +
                        QStringLiteral(".]\nEs wurden nur die vollständigen Objekte eingelesen. Bitte überprüfen Sie die Datei!   "),
                    Titel, Symbol::Warnung);
        }
    });
}

// ---------------------------------------------------------------------------------
// One object: the pure part (parsing, the values of its rows) runs on worker threads and
// writes down in order what the object asks of the database and the messages; the main
// thread then carries that out object by object in file order.

namespace {
// What the messages name at a point: the field and value of the object just worked on.
void WertMerken(std::string& ziel, std::string_view wert)
{
    // the messages show characters 2 to 61 of the value: 256 bytes are always enough
    ziel.assign(wert.data(), std::min<std::size_t>(wert.size(), 256));
}
}  // namespace

NasLeser::Stück NasLeser::Ablegen(ObjektErgebnis& r, std::string_view text)
{
    Stück s{r.text.size(), text.size()};
    r.text.append(text);
    return s;
}

void NasLeser::SchrittZustand(Arbeitskontext& k, ObjektErgebnis& r, Schritt& s)
{
    s.feldGesetzt = k.feldGesetzt;
    s.feldTabelle = k.tabelle;
    s.feld = k.feld;
    s.wertGesetzt = k.wertGesetzt;
    if (k.wertGesetzt)
        s.aktWert = Ablegen(r, k.aktWert);
}

void NasLeser::Vorverarbeiten(Arbeitskontext& k, std::string_view objekt, ObjektErgebnis& r) const
{
    k.feldGesetzt = k.wertGesetzt = false;
    k.tabelle = k.feld = -1;
    try {
        VorverarbeitenIntern(k, objekt, r);
    } catch (const ArbeitsFehler& e) {
        Schritt s;
        s.art = Schritt::Art::Fehler;
        s.nummer = e.nummer;
        SchrittZustand(k, r, s);
        s.a = Ablegen(r, e.text);
        r.art = ObjektErgebnis::Art::Zeilen;
        r.schritte.push_back(s);
    } catch (const std::exception& e) {
        Schritt s;
        s.art = Schritt::Art::Fehler;
        s.nummer = 5;
        SchrittZustand(k, r, s);
        s.a = Ablegen(r, e.what());
        r.art = ObjektErgebnis::Art::Zeilen;
        r.schritte.push_back(s);
    }
}

void NasLeser::VorverarbeitenIntern(Arbeitskontext& k, std::string_view objekt, ObjektErgebnis& r) const
{
    // 11: the content between the wrapper's start and end, trimmed of blanks
    std::string_view inhalt = objekt;
    {
        const std::size_t a = inhalt.find(wrapperStart_);
        if (a == std::string_view::npos)
            return;
        inhalt.remove_prefix(a + wrapperStart_.size());
        const std::size_t zweite = inhalt.find(wrapperStart_);
        if (zweite != std::string_view::npos)
            inhalt = inhalt.substr(0, zweite);
        const std::size_t e = inhalt.find(wrapperEnde_);
        if (e != std::string_view::npos)
            inhalt = inhalt.substr(0, e);
        while (!inhalt.empty() && inhalt.front() == ' ')
            inhalt.remove_prefix(1);
        while (!inhalt.empty() && inhalt.back() == ' ')
            inhalt.remove_suffix(1);
    }
    std::string& docText = k.docText;
    docText.clear();
    docText.reserve(docKopf_.size() + inhalt.size() + docFuß_.size() + 1);
    docText += docKopf_;
    const std::size_t inhaltAnfang = docText.size();
    bool hoch = false;
    for (char c : inhalt)
        if (static_cast<unsigned char>(c) >= 0x80) {
            hoch = true;
            break;
        }
    if (hoch && !IstGültigesUtf8(inhalt)) {
        // a file saved in Windows-1252
        const QString t = VonAnsi(inhalt.data(), static_cast<qsizetype>(inhalt.size()));
        docText += U(t);
    } else {
        docText.append(inhalt);
    }
    docText += docFuß_;

    // Which tables are met: the document is parsed once, each element name looked up.
    const unsigned flags = pugi::parse_default & ~pugi::parse_doctype;
    const pugi::xml_parse_result pr = k.doc.load_buffer_inplace(docText.data(), docText.size(), flags, pugi::encoding_utf8);
    if (!pr) {
        r.art = ObjektErgebnis::Art::Ladefehler;
        // Only an object of a known type is reported (the others are not read at all).
        for (const Tabelle& t : tabellen_)
            if (!t.ohneTrenner && Enthält(inhalt, t.typName)) {
                r.bekannt = true;
                break;
            }
        if (!r.bekannt)
            return;
        long long dokZeile = 4;
        const std::size_t bis = pr.offset > static_cast<std::ptrdiff_t>(inhaltAnfang) ? static_cast<std::size_t>(pr.offset)
                                                                                      : inhaltAnfang;
        for (std::size_t i = inhaltAnfang; i < bis && i < docText.size(); ++i)
            if (docText[i] == '\n')
                ++dokZeile;
        r.dokZeile = dokZeile;
        r.text = pr.description();
        return;
    }

    // Tables named by an element of the object, in the node file's order.
    naspfad::AlleElemente(k.doc, k.elemente);
    std::vector<int>& treffer = k.treffer;
    treffer.clear();
    for (const pugi::xml_node& e : k.elemente) {
        auto it = typIndex_.find(std::string_view(e.name()));
        if (it != typIndex_.end())
            for (int i : it->second)
                treffer.push_back(i);
    }
    // a table whose entry is faulty stops the reader when its name occurs in the text
    for (int i : fehlerhafteTabellen_) {
        const Tabelle& t = tabellen_[static_cast<std::size_t>(i)];
        if (t.ohneTrenner) {
            r.art = ObjektErgebnis::Art::Knotenfehler;
            r.knotenfehler = 0;
            return;
        }
        if (t.teile == 1 && Enthält(inhalt, t.typName)) {
            r.art = ObjektErgebnis::Art::Knotenfehler;
            r.knotenfehler = 1;
            return;
        }
    }
    if (treffer.empty()) {
        // a feature type without a table: no row; counted for the closing log line
        r.art = ObjektErgebnis::Art::Übersprungen;
        pugi::xml_node w = k.doc.first_child().first_child();
        pugi::xml_node o = w.first_child();
        while (o && o.type() != pugi::node_element)
            o = o.next_sibling();
        if (o) {
            r.hatName = true;
            r.text = o.name();
        }
        return;
    }
    r.art = ObjektErgebnis::Art::Zeilen;
    std::sort(treffer.begin(), treffer.end());
    treffer.erase(std::unique(treffer.begin(), treffer.end()), treffer.end());
    for (int i : treffer) {
        const Tabelle& t = tabellen_[static_cast<std::size_t>(i)];
        Schritt anfang;
        anfang.art = Schritt::Art::Tabelle;
        anfang.tabelle = i;
        r.schritte.push_back(anfang);
        std::size_t anzahl = 0;
        for (const pugi::xml_node& e : k.elemente)
            if (t.typName == e.name())
                ++anzahl;
        naspfad::Auswählen(k.doc, t.objektPfad, k.objekte);
        for (std::size_t n = 0; n < anzahl; ++n) {
            if (n >= k.objekte.size())
                throw ArbeitsFehler{91, "Objektvariable oder With-Blockvariable nicht festgelegt (" + U(t.name) +
                                            " steht nicht unter " + objektPfadU_ + ")"};
            if (n == 0) {
                Schritt l;
                l.art = Schritt::Art::Label;
                l.tabelle = i;
                r.schritte.push_back(l);
            }
            ZeileVorbereiten(k, r, i, k.objekte[n].element);
        }
    }
}

void NasLeser::ZeileVorbereiten(Arbeitskontext& k, ObjektErgebnis& r, int tabelle, pugi::xml_node objekt) const
{
    const Tabelle& t = tabellen_[static_cast<std::size_t>(tabelle)];
    const std::size_t n = static_cast<std::size_t>(t.spalten.size());
    if (k.werte.size() < n)
        k.werte.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        k.werte[i].clear();
    k.srs.assign(n, 0);
    k.id.clear();
    for (std::size_t f = 0; f < t.felder.size(); ++f) {
        k.tabelle = tabelle;
        k.feld = static_cast<int>(f);
        k.feldGesetzt = true;
        FeldVorbereiten(k, r, tabelle, t.felder[f], objekt);
    }
    Schritt z;
    z.art = Schritt::Art::Zeile;
    SchrittZustand(k, r, z);
    z.tabelle = tabelle;
    z.a = Ablegen(r, k.id);
    if (t.nummer >= 0)
        z.hash = IdHash(t.nummer, k.id);
    z.werte = r.werte.size();
    for (std::size_t i = 0; i < n; ++i) {
        r.werte.push_back(Ablegen(r, k.werte[i]));
        r.srs.push_back(k.srs[i]);
    }
    r.schritte.push_back(z);
}

void NasLeser::FeldVorbereiten(Arbeitskontext& k, ObjektErgebnis& r, int tabelle, const FeldSpez& f,
                               pugi::xml_node objekt) const
{
    switch (f.art) {
    case FeldSpez::Art::Id: {
        const pugi::xml_attribute a = objekt.attribute("gml:id");
        if (!a)
            throw ArbeitsFehler{91, "Objektvariable oder With-Blockvariable nicht festgelegt (gml:id fehlt)"};
        IdMarkieren(a.value(), k.id);
        WertMerken(k.aktWert, k.id);
        k.wertGesetzt = true;
        return;
    }
    case FeldSpez::Art::Verweis: {
        naspfad::Auswählen(objekt, f.pfad, k.knoten);
        bool offen = false;   // a link row of this angabe waits to be saved
        std::string& ziel = k.liste;
        ziel.clear();
        auto linkRow = [&] {
            Schritt s;
            s.art = Schritt::Art::Link;
            s.link = f.link;
            SchrittZustand(k, r, s);
            s.tabelle = tabelle;
            s.a = Ablegen(r, k.id);
            s.b = Ablegen(r, ziel);
            r.schritte.push_back(s);
        };
        for (const naspfad::Knoten& kn : k.knoten) {
            k.wert = naspfad::ErsterKindText(kn);
            const std::size_t dp = k.wert.rfind(':');
            std::string_view w = Sicht(k.wert);
            if (dp != std::string::npos)
                w.remove_prefix(dp + 1);
            IdMarkieren(w, k.markiert);
            WertMerken(k.aktWert, k.markiert);
            k.wertGesetzt = true;
            if (offen && !k.id.empty() && (f.sammeln || f.ersetzen)) {
                if (f.sammeln) {
                    ziel += "; ";
                    ziel += k.markiert;
                } else {
                    ziel = k.markiert;
                }
                continue;
            }
            if (offen)
                linkRow();
            ziel = k.markiert;
            offen = true;
        }
        if (offen)
            linkRow();
        return;
    }
    case FeldSpez::Art::Geometrie:
    case FeldSpez::Art::Feld: {
        if (f.art == FeldSpez::Art::Geometrie) {
            k.knoten.clear();
            for (const pugi::xml_node& e : k.elemente)
                if (f.name == e.name())
                    k.knoten.push_back(naspfad::Knoten{e, {}});
        } else {
            naspfad::Auswählen(objekt, f.pfad, k.knoten);
        }
        std::string& liste = k.liste;
        liste.clear();
        k.wert.clear();
        for (const naspfad::Knoten& kn : k.knoten) {
            k.tmp.clear();
            naspfad::TextAnhängen(kn, k.tmp);
            if (!k.tmp.empty())
                k.wert = naspfad::ErsterKindText(kn);
            if (!NASMitPolygonPatches) {
                if (f.lineString) {
                    try {
                        k.wert = posUmring(Sicht(k.tmp));
                    } catch (const PosUmringFehler&) {
                        throw ArbeitsFehler{9, "Index außerhalb des gültigen Bereichs (ungerade Anzahl von Koordinaten)"};
                    }
                } else if (f.arc) {
                    k.wert = k.tmp;
                } else if (f.fachdaten) {
                    const QString feld = TextFeld(Q(k.tmp), 4, QStringLiteral(":"));
                    IdMarkieren(Sicht(U(feld)), k.wert);
                }
            }
            liste += ';';
            liste += k.wert;
        }
        if (f.kennzeichen)
            for (char& c : liste)
                if (c == '_')
                    c = '0';
        std::string& ziel = k.werte[static_cast<std::size_t>(f.spalte)];
        if (liste.empty())
            ziel.clear();
        else
            ziel.assign(liste, 1, std::string::npos);
        if (f.art == FeldSpez::Art::Geometrie)
            LeerraumVereinheitlichen(ziel);
        WertMerken(k.aktWert, ziel);
        k.wertGesetzt = true;
        k.srs[static_cast<std::size_t>(f.spalte)] = f.srsName ? 1 : 0;
        if (f.srsName) {
            Schritt s;
            s.art = Schritt::Art::Srs;
            SchrittZustand(k, r, s);
            s.tabelle = tabelle;
            s.link = f.spalte;
            r.schritte.push_back(s);
        }
        return;
    }
    }
}

void NasLeser::ZustandÜbernehmen(const ObjektErgebnis&, const Schritt& s)
{
    // only noted here; the texts are taken when an object's steps end (or fail)
    if (s.feldGesetzt)
        feldSchritt_ = &s;
    if (s.wertGesetzt)
        wertSchritt_ = &s;
}

void NasLeser::ZustandFesthalten(const ObjektErgebnis& r)
{
    if (feldSchritt_) {
        const QString& angabe = tabellen_[static_cast<std::size_t>(feldSchritt_->feldTabelle)]
                                    .felder[static_cast<std::size_t>(feldSchritt_->feld)]
                                    .angabe;
        if (!aktFeld_.isSharedWith(angabe))
            aktFeld_ = angabe;
    }
    if (wertSchritt_)
        aktWert_.assign(r.text, wertSchritt_->aktWert.off, wertSchritt_->aktWert.len);
    feldSchritt_ = wertSchritt_ = nullptr;
}

void NasLeser::Nachverarbeiten(ObjektErgebnis& r)
{
    zeile_ = r.endZeile;
    gelesen_ = r.gelesen;
    // 10: progress
    if (dateiGröße_ > 0) {
        prozent_ = Prozent(static_cast<double>(gelesen_) * 100.0 / dateiGröße_);
        if (prozent_ == nächsterProzent_) {
            Label1(QStringLiteral("Import: Abbruch mit [ESC], lese ALKIS-Objekte... ") + QString::number(prozent_) +
                   QStringLiteral("% eingelesen, ") + tabelleZuletzt_);
            Balken1(prozent_, 100);
            Balken2(prozent_, 100);
            Ereignisse(true);
            ++nächsterProzent_;
        }
    }
    switch (r.art) {
    case ObjektErgebnis::Art::Nichts:
        return;
    case ObjektErgebnis::Art::Ladefehler:
        if (!r.bekannt)
            return;
        Meldung(QStringLiteral("Fehler beim Laden des Dokumentes. Der Fehler wird ignoriert!\r\n\r\nGrund: ") +
                    QString::fromUtf8(r.text.data(), static_cast<qsizetype>(r.text.size())) + QStringLiteral("\r\nZeile: ") +
                    QString::number(r.dokZeile),
                QStringLiteral("Fehler"), Symbol::Warnung);
        Log(QStringLiteral(", Fehler beim Laden des Dokumentes (Objekt ab Zeile ") + QString::number(r.startZeile) +
            QStringLiteral("): ") + QString::fromUtf8(r.text.data(), static_cast<qsizetype>(r.text.size())) +
            QStringLiteral(", Objekt übersprungen..."));
        return;
    case ObjektErgebnis::Art::Knotenfehler:
        Meldung(r.knotenfehler == 0 ? QStringLiteral("ERR: sVKnoten = 0!\nAbbruch Funktion!   ")
                                    : QStringLiteral("ERR: sVChild = 0!\nAbbruch Funktion!   "),
                Titel, Symbol::Fehler);
        throw FrüherAbbruch{};
    case ObjektErgebnis::Art::Übersprungen:
        if (r.hatName)
            ++übersprungen_[QString::fromUtf8(r.text.data(), static_cast<qsizetype>(r.text.size()))];
        return;
    case ObjektErgebnis::Art::Zeilen:
        break;
    }
    feldSchritt_ = wertSchritt_ = nullptr;
    try {
        SchritteAusführen(r);
    } catch (...) {
        ZustandFesthalten(r);
        throw;
    }
    ZustandFesthalten(r);
}

void NasLeser::SchritteAusführen(ObjektErgebnis& r)
{
    for (const Schritt& s : r.schritte) {
        switch (s.art) {
        case Schritt::Art::Tabelle: {
            // the same text again for most objects: no copy then (a copy costs two atomic counts)
            const QString& name = tabellen_[static_cast<std::size_t>(s.tabelle)].name;
            if (!aktTabelle_.isSharedWith(name))
                aktTabelle_ = name;
            break;
        }
        case Schritt::Art::Label: {
            // 21
            const Tabelle& t = tabellen_[static_cast<std::size_t>(s.tabelle)];
            if (t.name6 != tabelleZuletzt6_) {
                if (opt_.anzeige.label1) {
                    Balken1(prozent_, 100);
                    Balken2(prozent_, 100);
                    Label1(QStringLiteral("Import: Abbruch mit [ESC], lese ALKIS-Objekte... ") + QString::number(prozent_) +
                           QStringLiteral("% eingelesen, ") + t.name);
                }
                tabelleZuletzt_ = t.name;
                tabelleZuletzt6_ = t.name6;
                Ereignisse();
            }
            break;
        }
        case Schritt::Art::Link:
            ZustandÜbernehmen(r, s);
            LinkEinfügen(links_[static_cast<std::size_t>(s.link)], std::string_view(r.text).substr(s.a.off, s.a.len),
                         std::string_view(r.text).substr(s.b.off, s.b.len));
            break;
        case Schritt::Art::Srs: {
            ZustandÜbernehmen(r, s);
            Tabelle& t = tabellen_[static_cast<std::size_t>(s.tabelle)];
            if (!t.srsNameGeprüft) {
                t.srsNameVorhanden = DAO_FieldExists(ALKISDatenbank, t.name, t.spalten[s.link]);
                t.srsNameGeprüft = true;
            }
            if (t.srsNameVorhanden) {
                if (srsWerte_.size() < static_cast<std::size_t>(t.spalten.size()))
                    srsWerte_.resize(static_cast<std::size_t>(t.spalten.size()));
                srsWerte_[static_cast<std::size_t>(s.link)] = SrsNameWertUtf8();
                srsGesetzt_.push_back(s.link);
            }
            break;
        }
        case Schritt::Art::Zeile:
            ZustandÜbernehmen(r, s);
            Einfügen(tabellen_[static_cast<std::size_t>(s.tabelle)], std::string_view(r.text).substr(s.a.off, s.a.len), r,
                     s.werte, s.hash);
            srsGesetzt_.clear();
            ++erg_.objekte;
            break;
        case Schritt::Art::Fehler:
            ZustandÜbernehmen(r, s);
            srsGesetzt_.clear();
            throw NasFehler(s.nummer, QString::fromUtf8(r.text.data() + s.a.off, static_cast<qsizetype>(s.a.len)));
        }
    }
}

// SrsNameWert for every row: once a call leaves the reference-system state as it found it
// (and asked nothing), a call from that same state gives the same text and changes
// nothing, so the text is kept while the state stays so.
std::string NasLeser::SrsNameWertUtf8()
{
    const std::array<QString, 6> vorher = {EPSGNeu, EPSG, EPSGAuswahl, EPSGAuswahlBezeichnung, KoordinatenreferenzsystemLage,
                                           epsgCacheGültig_ ? epsgCacheSchlüssel_ : QString()};
    if (srsGemerktGültig_ && vorher == srsZustand_)
        return srsGemerkt_;
    srsGefragt_ = false;
    const std::string wert = U(SrsNameWert());
    const std::array<QString, 6> nachher = {EPSGNeu, EPSG, EPSGAuswahl, EPSGAuswahlBezeichnung, KoordinatenreferenzsystemLage,
                                            epsgCacheGültig_ ? epsgCacheSchlüssel_ : QString()};
    srsGemerktGültig_ = !srsGefragt_ && epsgCacheGültig_ && nachher == vorher;
    if (srsGemerktGültig_) {
        srsZustand_ = vorher;
        srsGemerkt_ = wert;
    }
    return wert;
}

QString NasLeser::SrsNameWert()
{
    KoordinatenreferenzsystemLage = EPSGNeu;
    if (!epsgCacheGültig_ || epsgCacheSchlüssel_ != EPSGNeu) {
        epsgCacheSchlüssel_ = EPSGNeu;
        epsgCacheWert_ = ZuordnungWert(1, EPSGNeu, QStringLiteral("="), 2, epsgText_);
        epsgCacheGültig_ = true;
    }
    EPSG = epsgCacheWert_;
    if (EPSG.isEmpty() && EPSGAuswahlBezeichnung.isEmpty()) {
        EPSGAuswahl.clear();
        srsGefragt_ = true;
        if (opt_.epsgWählen) {
            EPSGAuswahl = opt_.epsgWählen();
        } else {
            bool abgebrochen = false;
            const QString antwort = Meldungen().Eingabe(
                QStringLiteral("Das Koordinatenreferenzsystem der NAS-Daten (\"") + EPSGNeu +
                    QStringLiteral("\") ist nicht bekannt.\nBitte geben Sie den EPSG-Code mit Zone an (z.B. 25833_33):   "),
                QStringLiteral("Koordinatenreferenzsystem"), QString(), &abgebrochen);
            if (!abgebrochen)
                EPSGAuswahl = antwort.trimmed();
        }
        EPSG = EPSGAuswahl;
        EPSGAuswahlBezeichnung = ZuordnungWert(2, EPSG, QStringLiteral("="), 1, epsgText_);
        // without a choice the column names the declared system ("Bez: " + name)
        if (!EPSG.isEmpty())
            KoordinatenreferenzsystemLage = EPSGAuswahlBezeichnung;
    } else {
        if (!EPSGAuswahl.isEmpty() && KoordinatenreferenzsystemLage.isEmpty()) {
            EPSG = EPSGAuswahl;
            KoordinatenreferenzsystemLage = EPSGAuswahlBezeichnung;
        }
        if (!EPSG.isEmpty()) {
            EPSGAuswahl = EPSG;
            EPSGAuswahlBezeichnung = KoordinatenreferenzsystemLage;
        }
    }
    return !EPSG.isEmpty() ? EPSG : QStringLiteral("Bez: ") + KoordinatenreferenzsystemLage;
}

void NasLeser::Einfügen(Tabelle& t, std::string_view id, const ObjektErgebnis& r, std::size_t werte, std::uint64_t hash)
{
    if (!t.einfügen) {
        QString sql = QStringLiteral("INSERT INTO ") + Bez(t.name) + QStringLiteral(" (\"id\"");
        QString werte = QStringLiteral("?");
        for (const QString& s : t.spalten) {
            sql += QStringLiteral(", ") + Bez(s);
            werte += QStringLiteral(", ?");
        }
        sql += QStringLiteral(") VALUES (") + werte + QLatin1Char(')');
        t.einfügen = std::make_unique<Stmt>();
        t.leerGebunden.assign(static_cast<std::size_t>(t.spalten.size()), 0);
        const QByteArray s = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(db_, s.constData(), static_cast<int>(s.size()), SQLITE_PREPARE_PERSISTENT,
                                          &t.einfügen->s, nullptr);
        if (rc != SQLITE_OK) {
            ZustandFesthalten(r);
            aktFeld_.clear();
            t.einfügen.reset();
            Prüfen(rc, QStringLiteral("Tabelle ") + t.name);
        }
    }
    if (t.nummer >= 0 && !indexVorhanden_[static_cast<std::size_t>(t.nummer)] &&
        idFilter_.PrüfenUndSetzen(hash)) {
        // maybe doubled: from now on the table's unique index decides
        indexVorhanden_[static_cast<std::size_t>(t.nummer)] = 1;
        for (const NasIndex& i : indexe_)
            if (i.primär && SqlNamensSchlüssel(i.tabelle) == SqlNamensSchlüssel(t.name))
                DAO_CreateDBIndexe(ALKISDatenbank, {i});
    }
    sqlite3_stmt* s = t.einfügen->s;
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    const std::size_t n = static_cast<std::size_t>(t.spalten.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Stück& w = r.werte[werte + i];
        const char* text = r.text.data() + w.off;
        int länge = static_cast<int>(w.len);
        if (r.srs[werte + i] && std::find(srsGesetzt_.begin(), srsGesetzt_.end(), static_cast<int>(i)) != srsGesetzt_.end()) {
            text = srsWerte_[i].data();
            länge = static_cast<int>(srsWerte_[i].size());
        }
        // Most fields of a row are empty: an empty text stays bound from the row before
        // (bindings outlive the reset; "" is static), only the others are bound anew.
        if (länge == 0) {
            if (!t.leerGebunden[i]) {
                sqlite3_bind_text(s, static_cast<int>(i) + 2, "", 0, SQLITE_STATIC);
                t.leerGebunden[i] = 1;
            }
        } else {
            sqlite3_bind_text(s, static_cast<int>(i) + 2, text, länge, SQLITE_STATIC);
            t.leerGebunden[i] = 0;
        }
    }
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        Prüfen(rc, QStringLiteral("gml:id ") + Q(id));
}

void NasLeser::LinkEinfügen(LinkTabelle& l, std::string_view id, std::string_view ziel)
{
    if (!l.einfügen) {
        const QString sql = QStringLiteral("INSERT INTO ") + Bez(l.name) + QStringLiteral(" (\"id\", ") + Bez(l.ziel) +
                            QStringLiteral(") VALUES (?, ?)");
        l.einfügen = std::make_unique<Stmt>();
        const QByteArray s = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(db_, s.constData(), static_cast<int>(s.size()), SQLITE_PREPARE_PERSISTENT,
                                          &l.einfügen->s, nullptr);
        if (rc != SQLITE_OK) {
            l.einfügen.reset();
            Prüfen(rc, QStringLiteral("Tabelle ") + l.name);
        }
    }
    sqlite3_stmt* s = l.einfügen->s;
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, ziel.data(), static_cast<int>(ziel.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        Prüfen(rc, QStringLiteral("Tabelle ") + l.name);
}

// ---------------------------------------------------------------------------------
// The reader as a whole

bool NasLeser::Ausführen()
{
    uhr_.start();
    erg_ = NasImportErgebnis();
    bool ergebnis = false;
    try {
        Vorbereiten();
        ALKISDatenbank.TransaktionBeginnen();
        Objektschleife();
        IndexeAnlegen();
        ALKISDatenbank.TransaktionBestätigen();
        // the completion passes
        ALKISDatenbank.TransaktionBeginnen();
        WerteArtenErgänzen();
        PunktortErgänzen(QStringLiteral("AX_PunktortAG"), 1);
        PunktortErgänzen(QStringLiteral("AX_PunktortAU"), 2);
        PunktortErgänzen(QStringLiteral("AX_PunktortTA"), 3);
        FlurstueckErgänzen();
        GebaeudeErgänzen();
        GemeindeErgänzen();
        GemarkungErgänzen();
        AntragsbeschreibungErgänzen();
        ALKISDatenbank.TransaktionBestätigen();
        Ende();
        ergebnis = !erg_.unvollständig;
    } catch (const FrüherAbbruch&) {
        ergebnis = false;
    } catch (const NasFehler& e) {
        Fehlerbehandlung(e.nummer, e.beschreibung);
    } catch (const DBFehler& e) {
        Fehlerbehandlung((e.nummer & 0xFF) == SQLITE_CONSTRAINT ? 3022 : e.nummer, e.beschreibung);
    } catch (const std::exception& e) {
        Fehlerbehandlung(5, QString::fromUtf8(e.what()));
    }
    // nothing written so far is lost: an open transaction is kept
    if (ALKISDatenbank.IstOffen() && db_ == ALKISDatenbank.Handle()) {
        try {
            IndexeAnlegen();
            while (ALKISDatenbank.TransaktionsTiefe() > 0)
                ALKISDatenbank.TransaktionBestätigen();
        } catch (...) {
        }
        try {
            ALKISDatenbank.Arbeitsmodus();
        } catch (...) {
        }
    }
    for (Tabelle& t : tabellen_)
        t.einfügen.reset();
    for (LinkTabelle& l : links_)
        l.einfügen.reset();
    DAOProtokollSetzen({});
    erg_.zeilen = zeile_;
    for (const auto& [name, n] : übersprungen_)
        erg_.übersprungeneObjektarten << name + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    erg_.ok = ergebnis;
    return ergebnis;
}

void NasLeser::TabellenNummernVergeben()
{
    std::map<QString, int> nummern;   // SQL table names are case-blind
    for (Tabelle& t : tabellen_) {
        if (t.ohneTrenner)
            continue;
        const QString schlüssel = SqlNamensSchlüssel(t.name);
        auto it = nummern.find(schlüssel);
        if (it == nummern.end())
            it = nummern.emplace(schlüssel, static_cast<int>(nummern.size())).first;
        t.nummer = it->second;
    }
    indexVorhanden_.assign(nummern.size(), 0);
}

void NasLeser::IndexeAnlegen()
{
    if (indexe_.empty())
        return;
    Ereignisse(true);
    DAO_CreateDBIndexe(ALKISDatenbank, indexe_);
    indexe_.clear();
    std::fill(indexVorhanden_.begin(), indexVorhanden_.end(), 1);
}

void NasLeser::Fehlerbehandlung(int nummer, const QString& beschreibung)
{
    QString text;
    switch (nummer) {
    case 3022:
        text = QStringLiteral("Err: DAO_ALKISEinlesen ERROR: 3022, Zeile: ") + QString::number(zeile_) +
               QStringLiteral("\nXML-Daten eventuell nicht korrekt! Bitte führen Sie eine Prüfung der XML-Datei durch! Abbruch...");
        break;
    case 62:
        text = QStringLiteral("Err: DAO_ALKISEinlesen ") + beschreibung + QStringLiteral(", XML-Datei defekt? ... und Abbruch...");
        break;
    case 91:
        text = QStringLiteral("Err: DAO_ALKISEinlesen ") + beschreibung +
               QStringLiteral(", Fehler im XMLBaum oder Knotennamen ... und Abbruch...");
        break;
    default:
        text = QStringLiteral("Err: DAO_ALKISEinlesen Error: ") + QString::number(nummer) + QStringLiteral(", ") +
               beschreibung + QStringLiteral("\nTabellenname: [") + aktTabelle_ + QStringLiteral("], Feldname: [") +
               aktFeld_ + QStringLiteral("]\nAbbruch...");
    }
    erg_.fehler = text;
    Meldung(text, QStringLiteral("Katavo"), Symbol::Fehler);
    Log(QStringLiteral(", ERR: ") + beschreibung + QStringLiteral(", Zeile: ") + QString::number(zeile_) +
        QStringLiteral(", Tabellenname: ") + aktTabelle_ + QStringLiteral(", Feldname: ") + aktFeld_ +
        QStringLiteral(", Inhalt: ") + Q(aktWert_).mid(1, 60));
    Balken1(0, 100);
    Balken2(0, 100);
    Label1(QStringLiteral("Abbruch einlesen..."));
}

}  // namespace

QString NasWrapperKopf(const QString& wurzelPräfix, const QString& objektElement)
{
    return NasWrapperKopfIntern(wurzelPräfix, objektElement);
}

bool DAO_ALKISEinlesen(const NasImportOptionen& optionen, NasImportErgebnis* ergebnis)
{
    NasImportErgebnis eigenes;
    NasImportErgebnis& e = ergebnis ? *ergebnis : eigenes;
    NasLeser leser(optionen, e);
    return leser.Ausführen();
}

#include "nasimport/nasergaenzen.inc"

#pragma once
// The NAS reader's own class and the helpers its parts share: the object cutting
// (objekte_schneiden.cpp), the object parsing on the workers (objekt_lesen.cpp), the rows
// written in file order (zeilen_schreiben.cpp), the completion passes (ergaenzen.cpp) and
// the preparation and run as a whole (naseinlesen.cpp). Not for callers outside the reader.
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
#include "nasimport/reader/positionsdimension.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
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

#include <pugixml.hpp>

namespace nasleser {


inline const QString Titel = QStringLiteral("DAO_ALKISEinlesen");
inline const char* const Wurzelname = "AX_Bestandsdatenauszug";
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

inline std::string_view Sicht(const std::string& s) { return {s.data(), s.size()}; }
inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string U(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

inline bool Enthält(std::string_view text, std::string_view teil) { return text.find(teil) != std::string_view::npos; }

// Apostrophe after every lower-case letter, so that identifiers that differ only in case
// stay distinct in the case-blind tables.
inline void IdMarkieren(std::string_view wert, std::string& ziel)
{
    ziel.clear();
    ziel.reserve(wert.size() * 2);
    for (char c : wert) {
        ziel += c;
        if (c >= 'a' && c <= 'z')
            ziel += '\'';
    }
}

inline bool IstGültigesUtf8(std::string_view s)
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
inline void LeerraumVereinheitlichen(std::string& s)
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
inline int Prozent(double x)
{
    const double ganz = std::floor(x);
    const double rest = x - ganz;
    if (std::fabs(rest - 0.5) > 1e-6)
        return static_cast<int>(rest < 0.5 ? ganz : ganz + 1);
    return static_cast<int>(RundenGerade(x));
}

inline QString Uhrzeit() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

inline QString Bez(const QString& name)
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

// A blocked Bloom filter over 64-bit hashes, sized once by the file's length (one byte of
// filter per byte of file, at most 8 MB): memory does not grow while the file is read; a
// hit may be false (rarely), a miss is certain. Every object is tens of bytes at least, so
// even the smallest size leaves hundreds of bits for each id.
class IdFilter
{
public:
    // Each block of eight words is one cache line.
    void Anlegen(double dateiLänge)
    {
        std::size_t wörter = MindestWörter;
        while (wörter < HöchstWörter && static_cast<double>(wörter * sizeof(std::uint64_t)) < dateiLänge)
            wörter *= 2;
        blöcke_ = wörter / 8;
        wörter_.assign(wörter + 8, 0);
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
    static constexpr std::size_t MindestWörter = 512;                  // 4 kB
    static constexpr std::size_t HöchstWörter = std::size_t(1) << 20;  // 8 MB
    std::uint64_t* Block(std::uint64_t h) const { return basis_ + (h % blöcke_) * 8; }
    std::vector<std::uint64_t> wörter_;
    std::uint64_t* basis_ = nullptr;
    std::size_t blöcke_ = 0;
};

// A table name as SQLite compares it (ASCII letters folded).
inline QString SqlNamensSchlüssel(const QString& name)
{
    QString s = name;
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return s;
}

// Hash of an id as SQLite's NOCASE sees it (ASCII letters folded), within a table.
inline std::uint64_t IdHash(int tabelle, std::string_view id)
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
    // The reading thread's own: a position in another system was seen (the line search for
    // it ends there).
    bool mehrereSysteme_ = false;
    // The main thread's, in file order: such a position lies in what the import read before
    // any stop; only then does its end warn of several systems.
    bool mehrereSystemeGelesen_ = false;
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
        Positionsdimensionen dimensionen;   // the srsDimension at the object's positions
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
    void DatenbankAnlegen();
    bool Abschließen(bool ergebnis);   // the statements finished, the result filled in
    void KnotendateiLesen();
    QString ErstesImRest(const QStringList& namen);
    void Objektschleife();
    // On the main thread, where it stands in the file: a stop asked for with ESC is put to the
    // user here, before anything else of the import asks or writes. "Ja" ends the import at
    // this point: nothing after it is written, and the reading thread ends its loop. True
    // once the import is stopped.
    bool StoppFragen();
    std::atomic<bool> gestoppt_{false};
    // Where in the file the reading thread looks for the stop, and where it was when the stop
    // was answered: the result says how far the reading went on behind the stop.
    std::atomic<long long> stelle_{0};
    long long stelleBeimStopp_ = 0;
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
    std::string EigenesSystem(std::string_view systeme);
    std::array<QString, 6> srsZustand_;
    std::string srsGemerkt_;
    bool srsGemerktGültig_ = false, srsGefragt_ = false;
    bool epsgGefragt_ = false;   // the user was asked for the file's system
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
    void Reorganisieren();
    void Ende();
    void ProtokollZeile(const QString& zeile);
    void Fehlerbehandlung(int nummer, const QString& beschreibung);
};

QString NasWrapperKopfIntern(const QString& präfix, const QString& element);
// The first reference system named by a srsName of a GML element in the line (on the
// geometry or on its gml:pos/gml:posList) that is neither the declared one nor a height
// system; empty when there is none.
QString AbweichendesSystem(std::string_view zeile, const QString& deklariert);

}  // namespace nasleser

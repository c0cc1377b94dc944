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
#include <QTime>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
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
    std::string typName;     // root prefix + name
    bool ohneTrenner = false;    // the entry had no "|"
    int teile = 0;               // number of field angaben after splitting at ";"
    std::vector<FeldSpez> felder;
    QStringList spalten;         // the row's columns after id
    std::unique_ptr<Stmt> einfügen;
    bool srsNameVorhanden = false;
    bool srsNameGeprüft = false;
};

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
    std::unordered_map<std::string, std::vector<int>> typIndex_;   // type name -> tables
    std::string wrapperStart_, wrapperEnde_, wurzelEnde_;
    std::string docKopf_, docFuß_;
    sqlite3* db_ = nullptr;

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

    pugi::xml_document doc_;
    std::string docText_;
    std::vector<pugi::xml_node> elemente_;
    std::vector<naspfad::Knoten> knoten_, objekte_;
    std::vector<std::string> werte_;
    std::string wert_, liste_, tmp_, markiert_;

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
    void ObjektVerarbeiten(const std::string& objekt, long long startZeile);
    void ZeileSchreiben(Tabelle& t, pugi::xml_node objekt);
    void FeldWert(Tabelle& t, FeldSpez& f, pugi::xml_node objekt, std::string& id);
    QString SrsNameWert();
    void Einfügen(Tabelle& t, const std::string& id);
    void LinkEinfügen(LinkTabelle& l, const std::string& id, const std::string& ziel);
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
        gebaut = DAO_CreateDB(ALKISDatenbank, dbPfad_, knotenPfad_);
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
    db_ = ALKISDatenbank.Handle();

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
    for (int i = 0; i < static_cast<int>(tabellen_.size()); ++i)
        if (!tabellen_[i].ohneTrenner)
            typIndex_[tabellen_[i].typName].push_back(i);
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

    std::vector<char> puffer(std::size_t(1) << 20);
    std::size_t pufferLänge = 0, pufferPos = 0;
    bool dateiEnde = false;
    std::string zeile, objekt;
    bool imObjekt = false, objektZuGroß = false;
    long long objektStart = 0;
    bool wurzelGeschlossen = false, vorErstemObjekt = true;
    const std::string_view crsMarke = "href=\"urn:adv:crs:";
    QString crsKandidat;
    bool standardGefunden = false;

    auto zeileLesen = [&](std::string& z) -> bool {
        z.clear();
        for (;;) {
            if (pufferPos == pufferLänge) {
                if (dateiEnde)
                    return !z.empty();
                pufferLänge = std::fread(puffer.data(), 1, puffer.size(), f);
                pufferPos = 0;
                if (pufferLänge == 0) {
                    dateiEnde = true;
                    return !z.empty();
                }
            }
            const char* anfang = puffer.data() + pufferPos;
            const void* nl = std::memchr(anfang, '\n', pufferLänge - pufferPos);
            if (nl) {
                const std::size_t n = static_cast<const char*>(nl) - anfang;
                z.append(anfang, n);
                pufferPos += n + 1;
                gelesen_ += static_cast<long long>(n + 1);
                if (!z.empty() && z.back() == '\r')
                    z.pop_back();
                return true;
            }
            z.append(anfang, pufferLänge - pufferPos);
            gelesen_ += static_cast<long long>(pufferLänge - pufferPos);
            pufferPos = pufferLänge;
        }
    };

    while (zeileLesen(zeile)) {
        // 1: the cancel request
        if (AbbruchAngefordert()) {
            Ereignisse(true);
            const bool ja = Frage(QStringLiteral("Wollen Sie den Import wirklich abbrechen?   "), QStringLiteral("Import"), true);
            AbbruchAnfordern(false);
            if (ja) {
                Log(QStringLiteral(", Abbruch DAO_ALKISEinlesen"));
                erg_.abgebrochen = true;
                break;
            }
        }
        // 2
        ++zeile_;
        const std::string_view z = Sicht(zeile);
        // 4: the declared reference system
        // Once a block marked as the standard has named the system, a later block (the
        // height system, not the standard) no longer replaces it.
        if (Enthält(z, "<AA_Koordinatenreferenzsystemangaben>")) {
            InKoordinatenreferenzsystemangaben = true;
            crsKandidat.clear();
        }
        if (InKoordinatenreferenzsystemangaben) {
            const std::size_t p = z.find(crsMarke);
            if (p != std::string_view::npos) {
                const std::size_t a = p + crsMarke.size();
                const std::size_t e = z.find('"', a);
                crsKandidat = Q(z.substr(a, e == std::string_view::npos ? std::string_view::npos : e - a));
                if (!standardGefunden) {
                    EPSGNeu = crsKandidat;
                    epsgCacheGültig_ = false;
                }
            }
            if (Enthält(z, "<standard>true</standard>")) {
                InKoordinatenreferenzsystemangaben = false;
                if (!crsKandidat.isEmpty()) {
                    EPSGNeu = crsKandidat;
                    epsgCacheGültig_ = false;
                }
                standardGefunden = true;
            }
        }
        // 5: points in another system
        if (!mehrereSysteme_) {
            const std::size_t p = z.find("<gml:Point srsName=");
            if (p != std::string_view::npos) {
                const std::size_t m = z.find("urn:adv:crs:", p);
                if (m != std::string_view::npos) {
                    const std::size_t a = m + 12;
                    const std::size_t e = z.find('"', a);
                    const QString name = Q(z.substr(a, e == std::string_view::npos ? std::string_view::npos : e - a));
                    if (name != EPSGNeu && !name.contains(QStringLiteral("dhhn"), Qt::CaseInsensitive)) {
                        abweichendesSystem_ = name;
                        mehrereSysteme_ = true;
                    }
                }
            }
        }
        // Declarations before the first object are refused (entities are never expanded).
        if (vorErstemObjekt && (Enthält(z, "<!DOCTYPE") || Enthält(z, "<!ENTITY"))) {
            Meldung(QStringLiteral("Fehler: [Die NAS-Datei enthält eine DOCTYPE- oder ENTITY-Deklaration. Solche "
                                   "Dateien werden nicht eingelesen.]\nAbbruch Funktion!   "),
                    Titel, Symbol::Fehler);
            Log(QStringLiteral(", Fehler: [DOCTYPE/ENTITY-Deklaration in der NAS-Datei], Import abgebrochen..."));
            throw FrüherAbbruch{};
        }
        // 6-8: collecting the object's lines
        const bool start = Enthält(z, wrapperStart_);
        if (start) {
            vorErstemObjekt = false;
            imObjekt = true;
            objektZuGroß = false;
            objekt.clear();
            objektStart = zeile_;
        }
        if (imObjekt) {
            if (!objektZuGroß) {
                objekt.append(zeile);
                objekt.append("\r\n");
                if (objekt.size() > ObjektHöchstgröße) {
                    objektZuGroß = true;
                    objekt.clear();
                    objekt.shrink_to_fit();
                }
            }
        } else if (!wurzelGeschlossen && Enthält(z, wurzelEnde_)) {
            wurzelGeschlossen = true;
        }
        if (imObjekt && Enthält(z, wrapperEnde_)) {
            imObjekt = false;
            if (objektZuGroß) {
                Log(QStringLiteral(", Fehler: Objekt ab Zeile ") + QString::number(objektStart) +
                    QStringLiteral(" ist zu groß und wird übersprungen..."));
            } else {
                ObjektVerarbeiten(objekt, objektStart);
            }
            if (Enthält(z, wurzelEnde_))
                wurzelGeschlossen = true;
        }
        if ((zeile_ & 1023) == 0)
            Ereignisse();
    }
    // a file that ends inside an object, or without the end of its root element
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
    // 27
    Balken1(0, 100);
    Balken2(100, 100);
    Label1(QStringLiteral("Import: Abbruch mit [ESC], lese ALKIS-Objekte... ") + QString::number(prozent_) +
           QStringLiteral("% eingelesen"));
    Ereignisse(true);
}

void NasLeser::ObjektVerarbeiten(const std::string& objekt, long long startZeile)
{
    // 10: progress
    if (dateiGröße_ > 0) {
        prozent_ = static_cast<int>(RundenGerade(static_cast<double>(gelesen_) * 100.0 / dateiGröße_));
        if (prozent_ == nächsterProzent_) {
            Label1(QStringLiteral("Import: Abbruch mit [ESC], lese ALKIS-Objekte... ") + QString::number(prozent_) +
                   QStringLiteral("% eingelesen, ") + tabelleZuletzt_);
            Balken1(prozent_, 100);
            Balken2(prozent_, 100);
            Ereignisse(true);
            ++nächsterProzent_;
        }
    }
    // 11: the content between the wrapper's start and end, trimmed of blanks
    std::string_view inhalt = Sicht(objekt);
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
    docText_.clear();
    docText_.reserve(docKopf_.size() + inhalt.size() + docFuß_.size() + 1);
    docText_ += docKopf_;
    const std::size_t inhaltAnfang = docText_.size();
    bool hoch = false;
    for (char c : inhalt)
        if (static_cast<unsigned char>(c) >= 0x80) {
            hoch = true;
            break;
        }
    if (hoch && !IstGültigesUtf8(inhalt)) {
        // a file saved in Windows-1252
        const QString t = VonAnsi(inhalt.data(), static_cast<qsizetype>(inhalt.size()));
        docText_ += U(t);
    } else {
        docText_.append(inhalt);
    }
    docText_ += docFuß_;

    // Which tables are met: the document is parsed once, each element name looked up.
    const unsigned flags = pugi::parse_default & ~pugi::parse_doctype;
    const pugi::xml_parse_result r =
        doc_.load_buffer_inplace(docText_.data(), docText_.size(), flags, pugi::encoding_utf8);
    if (!r) {
        // Only an object of a known type is reported (the others are not read at all).
        bool bekannt = false;
        for (const Tabelle& t : tabellen_)
            if (!t.ohneTrenner && Enthält(inhalt, t.typName)) {
                bekannt = true;
                break;
            }
        if (!bekannt)
            return;
        long long dokZeile = 4;
        const std::size_t bis = r.offset > static_cast<std::ptrdiff_t>(inhaltAnfang)
                                    ? static_cast<std::size_t>(r.offset)
                                    : inhaltAnfang;
        for (std::size_t i = inhaltAnfang; i < bis && i < docText_.size(); ++i)
            if (docText_[i] == '\n')
                ++dokZeile;
        // the buffer was changed by the parser in place; the line count is taken before
        Meldung(QStringLiteral("Fehler beim Laden des Dokumentes. Der Fehler wird ignoriert!\r\n\r\nGrund: ") +
                    QString::fromUtf8(r.description()) + QStringLiteral("\r\nZeile: ") + QString::number(dokZeile),
                QStringLiteral("Fehler"), Symbol::Warnung);
        Log(QStringLiteral(", Fehler beim Laden des Dokumentes (Objekt ab Zeile ") + QString::number(startZeile) +
            QStringLiteral("): ") + QString::fromUtf8(r.description()) + QStringLiteral(", Objekt übersprungen..."));
        return;
    }

    // Tables named by an element of the object, in the node file's order.
    naspfad::AlleElemente(doc_, elemente_);
    std::vector<int> treffer;
    for (const pugi::xml_node& e : elemente_) {
        auto it = typIndex_.find(e.name());
        if (it != typIndex_.end())
            for (int i : it->second)
                treffer.push_back(i);
    }
    // a table whose entry is faulty stops the reader when its name occurs in the text
    for (int i = 0; i < static_cast<int>(tabellen_.size()); ++i) {
        const Tabelle& t = tabellen_[i];
        if (t.ohneTrenner) {
            Meldung(QStringLiteral("ERR: sVKnoten = 0!\nAbbruch Funktion!   "), Titel, Symbol::Fehler);
            throw FrüherAbbruch{};
        }
        if (t.teile == 1 && Enthält(inhalt, t.typName)) {
            Meldung(QStringLiteral("ERR: sVChild = 0!\nAbbruch Funktion!   "), Titel, Symbol::Fehler);
            throw FrüherAbbruch{};
        }
    }
    if (treffer.empty()) {
        // a feature type without a table: no row; counted for the closing log line
        pugi::xml_node w = doc_.first_child().first_child();
        pugi::xml_node o = w.first_child();
        while (o && o.type() != pugi::node_element)
            o = o.next_sibling();
        if (o)
            ++übersprungen_[QString::fromUtf8(o.name())];
        return;
    }
    std::sort(treffer.begin(), treffer.end());
    treffer.erase(std::unique(treffer.begin(), treffer.end()), treffer.end());
    for (int i : treffer) {
        Tabelle& t = tabellen_[i];
        aktTabelle_ = t.name;
        std::size_t anzahl = 0;
        for (const pugi::xml_node& e : elemente_)
            if (t.typName == e.name())
                ++anzahl;
        naspfad::Auswählen(doc_, objektPfadU_ + t.typName + "[0]", objekte_);
        for (std::size_t k = 0; k < anzahl; ++k) {
            if (k >= objekte_.size())
                throw NasFehler(91, QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt (") + t.name +
                                        QStringLiteral(" steht nicht unter ") + objektPfad_ + QLatin1Char(')'));
            // 21
            if (t.name.left(6) != tabelleZuletzt_.left(6)) {
                if (opt_.anzeige.label1) {
                    Balken1(prozent_, 100);
                    Balken2(prozent_, 100);
                    Label1(QStringLiteral("Import: Abbruch mit [ESC], lese ALKIS-Objekte... ") + QString::number(prozent_) +
                           QStringLiteral("% eingelesen, ") + t.name);
                }
                tabelleZuletzt_ = t.name;
                Ereignisse();
            }
            ZeileSchreiben(t, objekte_[k].element);
        }
    }
}

void NasLeser::ZeileSchreiben(Tabelle& t, pugi::xml_node objekt)
{
    werte_.assign(static_cast<std::size_t>(t.spalten.size()), std::string());
    std::string id;
    for (FeldSpez& f : t.felder) {
        aktFeld_ = f.angabe;
        FeldWert(t, f, objekt, id);
    }
    Einfügen(t, id);
    ++erg_.objekte;
}

void NasLeser::FeldWert(Tabelle& t, FeldSpez& f, pugi::xml_node objekt, std::string& id)
{
    switch (f.art) {
    case FeldSpez::Art::Id: {
        const pugi::xml_attribute a = objekt.attribute("gml:id");
        if (!a)
            throw NasFehler(91, QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt (gml:id fehlt)"));
        IdMarkieren(a.value(), id);
        aktWert_ = id;
        return;
    }
    case FeldSpez::Art::Verweis: {
        naspfad::Auswählen(objekt, f.pfad, knoten_);
        LinkTabelle& l = links_[static_cast<std::size_t>(f.link)];
        bool offen = false;   // a link row of this angabe waits to be saved
        std::string& ziel = liste_;
        ziel.clear();
        for (const naspfad::Knoten& k : knoten_) {
            wert_ = naspfad::ErsterKindText(k);
            const std::size_t dp = wert_.rfind(':');
            std::string_view w = Sicht(wert_);
            if (dp != std::string::npos)
                w.remove_prefix(dp + 1);
            IdMarkieren(w, markiert_);
            aktWert_ = markiert_;
            if (offen && !id.empty() && (f.sammeln || f.ersetzen)) {
                if (f.sammeln) {
                    ziel += "; ";
                    ziel += markiert_;
                } else {
                    ziel = markiert_;
                }
                continue;
            }
            if (offen)
                LinkEinfügen(l, id, ziel);
            ziel = markiert_;
            offen = true;
        }
        if (offen)
            LinkEinfügen(l, id, ziel);
        return;
    }
    case FeldSpez::Art::Geometrie:
    case FeldSpez::Art::Feld: {
        if (f.art == FeldSpez::Art::Geometrie) {
            knoten_.clear();
            for (const pugi::xml_node& e : elemente_)
                if (f.name == e.name())
                    knoten_.push_back(naspfad::Knoten{e, {}});
        } else {
            naspfad::Auswählen(objekt, f.pfad, knoten_);
        }
        liste_.clear();
        wert_.clear();
        for (const naspfad::Knoten& k : knoten_) {
            tmp_.clear();
            naspfad::TextAnhängen(k, tmp_);
            if (!tmp_.empty())
                wert_ = naspfad::ErsterKindText(k);
            if (!NASMitPolygonPatches) {
                if (f.lineString) {
                    try {
                        wert_ = posUmring(Sicht(tmp_));
                    } catch (const PosUmringFehler&) {
                        throw NasFehler(9, QStringLiteral("Index außerhalb des gültigen Bereichs (ungerade Anzahl von Koordinaten)"));
                    }
                } else if (f.arc) {
                    wert_ = tmp_;
                } else if (f.fachdaten) {
                    const QString feld = TextFeld(Q(tmp_), 4, QStringLiteral(":"));
                    IdMarkieren(Sicht(U(feld)), wert_);
                }
            }
            liste_ += ';';
            liste_ += wert_;
        }
        if (f.kennzeichen)
            for (char& c : liste_)
                if (c == '_')
                    c = '0';
        std::string& ziel = werte_[static_cast<std::size_t>(f.spalte)];
        ziel.assign(liste_.empty() ? std::string() : liste_.substr(1));
        if (f.art == FeldSpez::Art::Geometrie)
            LeerraumVereinheitlichen(ziel);
        aktWert_ = ziel;
        if (f.srsName) {
            if (!t.srsNameGeprüft) {
                t.srsNameVorhanden = DAO_FieldExists(ALKISDatenbank, t.name, t.spalten[f.spalte]);
                t.srsNameGeprüft = true;
            }
            if (t.srsNameVorhanden)
                ziel = U(SrsNameWert());
        }
        return;
    }
    }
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

void NasLeser::Einfügen(Tabelle& t, const std::string& id)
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
        const QByteArray s = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(db_, s.constData(), static_cast<int>(s.size()), SQLITE_PREPARE_PERSISTENT,
                                          &t.einfügen->s, nullptr);
        if (rc != SQLITE_OK) {
            aktFeld_.clear();
            t.einfügen.reset();
            Prüfen(rc, QStringLiteral("Tabelle ") + t.name);
        }
    }
    sqlite3_stmt* s = t.einfügen->s;
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    for (std::size_t i = 0; i < werte_.size(); ++i)
        sqlite3_bind_text(s, static_cast<int>(i) + 2, werte_[i].data(), static_cast<int>(werte_[i].size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        Prüfen(rc, QStringLiteral("gml:id ") + Q(id));
}

void NasLeser::LinkEinfügen(LinkTabelle& l, const std::string& id, const std::string& ziel)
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
    if (ALKISDatenbank.IstOffen()) {
        try {
            while (ALKISDatenbank.TransaktionsTiefe() > 0)
                ALKISDatenbank.TransaktionBestätigen();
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

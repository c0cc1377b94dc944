#include "mainwindow/start.h"
#include "common/zitat.h"

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/geteiltesprotokoll.h"
#include "common/datei.h"
#include "common/einstellungen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahlenformat.h"
#include "mainwindow/hauptzustand.h"
#include "nasimport/nasstatus.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTime>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Titel = QStringLiteral("Katavo");

QString MitSchrägstrich(QString pfad)
{
    if (!pfad.endsWith(QLatin1Char('/')))
        pfad += QLatin1Char('/');
    return pfad;
}

bool OrdnerKopieren(const QString& von, const QString& nach)
{
    if (!QDir().mkpath(nach))
        return false;
    const QDir quelle(von);
    for (const QFileInfo& fi : quelle.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString ziel = nach + QLatin1Char('/') + fi.fileName();
        if (fi.isDir()) {
            if (!OrdnerKopieren(fi.filePath(), ziel))
                return false;
        } else if (!QFile::exists(ziel) && !QFile::copy(fi.filePath(), ziel)) {
            return false;
        } else {
            QFile::setPermissions(ziel, QFile::permissions(ziel) | QFileDevice::WriteOwner);
        }
    }
    return true;
}

// The general stop of the start-up: an error that no step reports itself.
void AllgemeinerFehler(int nummer, const QString& beschreibung)
{
    Meldungen().Zeigen(QStringLiteral("ERROR: ") + QString::number(nummer) + QStringLiteral(", ") + beschreibung +
                           QStringLiteral("\nBitte installieren Sie den Katavo neu oder wenden sich an Ihren "
                                          "Systemadministrator!   \nAbbruch!   "),
                       QStringLiteral("Katavo FormDatenbank"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
}

// Puts the usage line in front of "katavo_statistik.dat" in the usage-log folder, a folder
// that the users of an installation share: the file may be another user's, and it keeps his
// lines. Answers a line for the start's protocol when the line could not be put there (what
// stood at the name is then left as it was, or is said to be changed); else the empty text.
QString Nutzungszeile(const QString& ordnerEinstellung)
{
    if (ordnerEinstellung.isEmpty())
        return QString();
    const QString ordner = MitSchrägstrich(PfadNormalisieren(ordnerEinstellung));
    if (!QFileInfo(ordner).isDir())
        return QString();
    const QString datei = ordner + QStringLiteral("katavo_statistik.dat");
    const QString zeile = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") +
                          QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(", ") +
                          Computername();
    bool verändert = false;
    const QString grund = GeteiltVoranstellen(datei, NachAnsi(zeile), &verändert);
    if (grund.isEmpty())
        return QString();
    return QStringLiteral("Nutzungszeile: ") + PfadZitat(datei) +
           (verändert ? QStringLiteral(" hält seine alten Zeilen, eine Stelle doppelt")
                      : QStringLiteral(" bleibt unverändert")) +
           QStringLiteral(", die Zeile dieses Starts fehlt darin (") + grund + QStringLiteral(").");
}

}  // namespace

// ---- lock ------------------------------------------------------------------------------------

bool ArbeitsverzeichnisSperre::Sperren(const QString& o)
{
    Freigeben();
    ordner = MitSchrägstrich(o);
    return sperre.Nehmen(ordner);
}

bool ArbeitsverzeichnisSperre::AndereInstanzAktiv() const
{
    if (ordner.isEmpty())
        return false;
    Sperrprüfung prüfung(ordner);
    const QString eigene = sperre.Datei();
    for (const QString& name : QDir(ordner).entryList({QStringLiteral("katavo-*.lock")}, QDir::Files | QDir::System)) {
        const qint64 kennung = SperrdateiKennung(name);
        if (kennung < 0 || ordner + name == eigene)
            continue;
        if (prüfung.Stand(kennung) != Prozessstand::Beendet)
            return true;
    }
    return false;
}

ArbeitsverzeichnisSperre& InstanzSperre()
{
    static ArbeitsverzeichnisSperre s;
    return s;
}

// ---- steps -----------------------------------------------------------------------------------

QString KatavoFensterTitel()
{
    return QStringLiteral("Katavo V%1.%2 (%3)").arg(KatavoVersionHaupt).arg(KatavoVersionNeben).arg(KatavoVersionRevision);
}

QString ProgrammOrdnerBestimmen(const QString& programmOrdner, const QString& benutzerOrdner)
{
    const QString config = programmOrdner + QStringLiteral("/config");
    if (!QFileInfo(config).isDir())
        return programmOrdner;
    // A test file of this process's own: another instance starting beside it removes only its own.
    if (SchreibrechtPrüfen(ProzessArbeitsname(config, QStringLiteral("#prüfe_schreibrecht#"), QStringLiteral(".dat"))))
        return programmOrdner;
    const QString benutzer = benutzerOrdner.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                       QStringLiteral("/Katavo")
                                 : benutzerOrdner;
    const QString kopie = benutzer + QStringLiteral("/config");
    if (!QFileInfo(kopie + QStringLiteral("/Katavo.dat")).isFile() && !OrdnerKopieren(config, kopie))
        return programmOrdner;
    return benutzer;
}

namespace {

// The work files whose name carries the number of the process that made them: the NAS
// window's working database, the complete WLDGE read's database, the GEOgraf and DXF
// exports' databases, the GRAFBAT drawing's staging database, the tile table, the write
// test, every work file made through
// ArbeitsDateiAnlegen ("#katavo_<process>_<id>...", the DXF job's intermediate GRAFBAT
// file among them), and those of the interactive features: the place search's answer and
// its database (also of the parcel list's lookups), the map print's pictures, the copy
// under which a NAS database comes into the working folder, the point window's working
// copies and the answers of the manual service requests. Each with the journals SQLite
// keeps beside a database; the hidden temporary under which such a file was being written
// (TemporärenNamenLesen) is read by ArbeitsdateiProzess.
const QRegularExpression& ProzessDateiMuster()
{
    static const QRegularExpression muster(QStringLiteral(
        "^\\.?(?:_tmpDAOdbFile\\d+_(\\d+)(?:_\\d+)?\\.sqlite"
        "|_tmp_katavo_\\d+_(\\d+)(?:_\\d+)?\\.sqlite"
        "|_tmp_DAO_ALKISout_\\d+_(\\d+)\\.sqlite(?:\\.punkte)?"
        "|tmp_dao_dxf_export_\\d+_(\\d+)_[0-9a-f]+\\.sqlite"
        "|tmp_dao_GGVis_(\\d+)\\.sqlite"
        "|_tmp_DAO_Kachel\\d+_(\\d+)\\.sqlite"
        "|###schreibrecht###_(\\d+)"
        "|#katavo_(\\d+)_[0-9a-f]{16}.*?"
        "|tmp_dao_Gaz(?:Koo)?_(\\d+)\\.(?:xml|sqlite)"
        "|#MapSpeichernAsBitmap[1-3]?#_(\\d+)\\.(?:png|jpg|bmp)"
        "|_tmp_kopie_\\d+_(\\d+)_.+?"
        "|_tmp_DAODB_QGIS_\\d+_(\\d+)(?:_\\d+)?\\.sqlite"
        "|WebServiceAnfrage_(\\d+)\\.(?:dat|html))"
        "(?:-journal|-wal|-shm)?$"));
    return muster;
}

// The answers of the manual service requests are handed to the desktop to be shown: a
// viewer may still be reading this process's own when it ends, so its exit leaves them.
// A later start removes them once their process has ended, as a next request of that
// process would have replaced them.
bool DemDesktopÜbergeben(const QString& name)
{
    static const QRegularExpression muster(QStringLiteral("^WebServiceAnfrage_\\d+\\.(?:dat|html)$"));
    return muster.match(name).hasMatch();
}

// The beginnings of those names, as name filters of a directory listing (the working
// folder also holds the map cache, which need not be read for this).
const QStringList& ProzessDateiFilter()
{
    static const QStringList filter = [] {
        QStringList l;
        for (const char* anfang : {"_tmpDAOdbFile", "_tmp_katavo_", "_tmp_DAO_ALKISout_", "tmp_dao_dxf_export_",
                                   "tmp_dao_GGVis_", "_tmp_DAO_Kachel", "###schreibrecht###_",
                                   "#katavo_", "tmp_dao_Gaz", "#MapSpeichernAsBitmap", "_tmp_kopie_",
                                   "_tmp_DAODB_QGIS_", "WebServiceAnfrage_"})
            l << QString::fromLatin1(anfang) + u'*' << u'.' + QString::fromLatin1(anfang) + u'*';
        return l;
    }();
    return filter;
}

// The drawing folder of the area computation, "na-zeichnungen-<Kennung>", or one of its
// earlier runs put aside, "na-zeichnungen-<Kennung>-alt<n>", and its process.
qint64 ZeichnungsordnerProzess(const QString& name)
{
    static const QRegularExpression muster(QStringLiteral("^na-zeichnungen-(\\d{1,18})(?:-alt\\d{1,9})?$"));
    const QRegularExpressionMatch m = muster.match(name);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// The entries of the folder that carry a process: the work files by ProzessDateiFilter, the
// drawing folders (and whatever else lies at such a name, a link too).
QFileInfoList ProzessEinträge(const QString& o)
{
    const QDir dir(o);
    QFileInfoList l = dir.entryInfoList(ProzessDateiFilter(), QDir::Files | QDir::Hidden | QDir::System);
    l += dir.entryInfoList({QStringLiteral("na-zeichnungen-*")},
                           QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    return l;
}

// The process of such an entry; -1 for one that only looks like it (a folder under a work
// file's name, a file under the drawing folder's name is still the drawing folder's).
qint64 EintragProzess(const QFileInfo& fi)
{
    const bool ordner = fi.isDir() && !fi.isSymLink();
    const qint64 zeichnungen = ZeichnungsordnerProzess(fi.fileName());
    if (zeichnungen >= 0 || ordner)
        return zeichnungen;
    return ArbeitsdateiProzess(fi.fileName());
}

// Removes the folder `name` in the folder open as `oben` with everything in it, never
// following a link (a link inside goes as a link).
bool OrdnerEntfernen(int oben, const char* name, int tiefe)
{
    if (tiefe > 32)
        return false;
    const int d = ::openat(oben, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (d < 0)
        return false;
    DIR* inhalt = ::fdopendir(d);
    if (!inhalt) {
        ::close(d);
        return false;
    }
    while (const dirent* e = ::readdir(inhalt)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(d, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            OrdnerEntfernen(d, e->d_name, tiefe + 1);
        else
            ::unlinkat(d, e->d_name, 0);
    }
    ::closedir(inhalt);
    return ::unlinkat(oben, name, AT_REMOVEDIR) == 0;
}

bool EintragEntfernen(const QString& o, const QFileInfo& fi)
{
    const QByteArray name = QFile::encodeName(fi.fileName());
    const int d = ::open(QFile::encodeName(o).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0)
        return false;
    struct stat st;
    bool weg = false;
    if (::fstatat(d, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        weg = S_ISDIR(st.st_mode) ? OrdnerEntfernen(d, name.constData(), 0) : ::unlinkat(d, name.constData(), 0) == 0;
    ::close(d);
    return weg;
}

}  // namespace

qint64 ArbeitsdateiProzess(const QString& name)
{
    const auto prozess = [](const QString& n) -> qint64 {
        const QRegularExpressionMatch m = ProzessDateiMuster().match(n);
        if (!m.hasMatch())
            return -1;
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            if (m.capturedLength(i) > 0)
                return m.captured(i).toLongLong();
        return -1;
    };
    // The temporary under which a work file was being written belongs to the work file's process.
    QString datei;
    if (TemporärenNamenLesen(name, &datei)) {
        const qint64 k = prozess(datei);
        if (k >= 0)
            return k;
    }
    return prozess(name);
}

int TemporäreDateienLöschen(const QString& ordner, const QStringList& namen, const QStringList& muster)
{
    if (ordner.isEmpty() || InstanzSperre().AndereInstanzAktiv())
        return 0;
    int n = 0;
    for (const QString& name : namen) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            continue;
        const QString pfad = ordner + name;
        if (DateiVorhanden(pfad) && QFile::remove(pfad))
            ++n;
    }
    // A name that carries its process is that process's, whoever runs beside: it goes only
    // by the process rule (ProzessDateienLöschen).
    if (!muster.isEmpty())
        for (const QString& name : QDir(ordner).entryList(muster, QDir::Files | QDir::Hidden | QDir::System))
            if (ArbeitsdateiProzess(name) < 0 && QFile::remove(ordner + name))
                ++n;
    return n;
}

int ProzessDateienLöschen(const QString& ordner, bool eigene)
{
    if (ordner.isEmpty())
        return 0;
    const qint64 selbst = ProzessKennung();
    const QString o = MitSchrägstrich(ordner);
    // Holds the locks of the ended instances until their files and lock files are gone.
    Sperrprüfung prüfung(o);
    QSet<qint64> übrig;   // ended instances of which something stays
    int n = 0;
    for (const QFileInfo& fi : ProzessEinträge(o)) {
        const qint64 kennung = EintragProzess(fi);
        if (kennung < 0 || (!fi.isSymLink() && fi.ownerId() != ::geteuid()))
            continue;
        if (kennung == selbst ? !eigene || DemDesktopÜbergeben(fi.fileName())
                              : prüfung.Stand(kennung) != Prozessstand::Beendet)
            continue;
        if (EintragEntfernen(o, fi))
            ++n;
        else
            übrig.insert(kennung);
    }
    // The lock file of an ended instance goes with the last of its files, those it left
    // beside the outputs it was writing elsewhere included (the folders its lock file
    // names); one that left none goes too.
    // Each folder is cleaned up once for all the instances that noted it: many ended instances
    // that wrote into one folder cost one pass over it, not one each.
    QList<qint64> beendete;
    QHash<QString, QSet<qint64>> außen;
    QStringList reihenfolge;   // the folders in the order they were first noted
    for (const QString& name : QDir(o).entryList({QStringLiteral("katavo-*.lock")}, QDir::Files | QDir::System)) {
        const qint64 kennung = SperrdateiKennung(name);
        if (kennung <= 0 || kennung == selbst || übrig.contains(kennung) ||
            prüfung.Stand(kennung) != Prozessstand::Beendet)
            continue;
        beendete << kennung;
        for (const QString& ordner : prüfung.VermerkteOrdner(kennung)) {
            QSet<qint64>& dort = außen[ordner];
            if (dort.isEmpty())
                reihenfolge << ordner;
            dort.insert(kennung);
        }
    }
    QSet<qint64> rest;
    for (const QString& ordner : reihenfolge)
        n += ZurückgelasseneTemporäreLöschen(ordner, prüfung, außen.value(ordner), &rest);
    for (const qint64 kennung : beendete)
        if (!rest.contains(kennung))
            prüfung.SperrdateiEntfernen(kennung);
    // At the exit: what this process left beside its outputs (and an ended instance of the
    // same number before it).
    if (eigene && InstanzSperre().Genommen())
        for (const QString& außen : InstanzSperre().VermerkteOrdner())
            n += ZurückgelasseneTemporäreLöschen(außen, &prüfung, selbst);
    return n;
}

void ArbeitsverzeichnisSperre::Freigeben()
{
    if (!sperre.Genommen())
        return;
    const qint64 selbst = ProzessKennung();
    bool eigenesÜbrig = false;
    for (const QFileInfo& fi : ProzessEinträge(ordner))
        eigenesÜbrig = eigenesÜbrig || EintragProzess(fi) == selbst;
    sperre.Freigeben(!eigenesÜbrig);
}

StartErgebnis StartAusführen(const StartUmgebung& u, StartFenster& fenster)
{
    StartErgebnis r;
    auto stopp = [&r] {
        r.ok = false;
        r.exitCode = 1;
        return r;
    };
    auto schritt = [&r](const char* name) { r.schritte << QString::fromUtf8(name); };

    // 2-3: no system beep is ever switched; the settings file beside the program or its copy.
    SetBeep(0);
    ProgrammOrdner = ProgrammOrdnerBestimmen(u.programmOrdner, u.benutzerOrdner);
    EinstellungenCacheLeeren();
    schritt("Programmordner");

    // 4-5
    MapGeöffnet = false;
    XMLDatenLädt = false;
    BeendenNachfrage = true;
    StartDateiLaden = false;
    DateiDialogFilterIndex = 3;
    DezimalpunktMeldung = false;
    ZahlenformatPrüfen();
    schritt("Zahlenformat");

    // 6-8: working directory, lock and write test.
    // The folder holds owner data: it must be the user's own (created 0700), never one
    // that another user made, may write into or replaced by a link.
    QString temp = Einstellung(QStringLiteral("tempArbeitsverzeichnis"));
    const bool standardOrdner = temp.isEmpty();
    temp = standardOrdner ? StandardArbeitsverzeichnis() : PfadNormalisieren(temp);
    tempArbeitsverzeichnis = MitSchrägstrich(temp);
    QString grund;
    if (!OrdnerVorhanden(tempArbeitsverzeichnis) &&
        !EigenenOrdnerAnlegen(tempArbeitsverzeichnis, standardOrdner, &grund) &&
        !OrdnerVorhanden(tempArbeitsverzeichnis)) {
        AllgemeinerFehler(76, QStringLiteral("Pfad nicht gefunden: ") + PfadText(tempArbeitsverzeichnis));
        return stopp();
    }
    if (!EigenerOrdner(tempArbeitsverzeichnis, &grund)) {
        Meldungen().Zeigen(QStringLiteral("Das Arbeitsverzeichnis: \"") + PfadText(tempArbeitsverzeichnis) +
                               QStringLiteral("\" kann nicht genutzt werden.\n\n") + grund +
                               QStringLiteral("\n\nBitte legen Sie ein eigenes Arbeitsverzeichnis fest,\noder informieren "
                                              "Ihren System-Administrator!\n\nAbbruch!   "),
                           Titel, Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return stopp();
    }
    // The write test's file is this process's own: two instances starting together would
    // otherwise remove each other's test file and each take the other's folder for read-only.
    if (!SchreibrechtPrüfen(ProzessArbeitsname(tempArbeitsverzeichnis, QStringLiteral("###schreibrecht###"), QString())) ||
        !InstanzSperre().Sperren(tempArbeitsverzeichnis)) {
        Meldungen().Zeigen(QStringLiteral("Das Arbeitsverzeichnis: \"") + PfadText(tempArbeitsverzeichnis) +
                               QStringLiteral("\" konnte nicht erstellt werden.\n\nBitte prüfen Sie Ihre Lese- und "
                                              "Schreibrechte,\noder informieren Ihren System-Administrator!\n\nAbbruch!   "),
                           Titel, Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return stopp();
    }
    schritt("Arbeitsverzeichnis");

    // 9: left-overs of earlier runs (never while another instance works there).
    TemporäreDateienLöschen(tempArbeitsverzeichnis,
                            {ALKISDatenbankDatei, ALKISCsvDatei, KachelDatenbankDatei,
                             QStringLiteral("tmp_dao_Gaz.xml"), QStringLiteral("tmp_dao_Gaz.mdb"),
                             QStringLiteral("tmp_dao_Gaz.sqlite"), QStringLiteral("tmp_dao_GGVis.mdb"),
                             QStringLiteral("tmp_dao_GGVis.sqlite"), QStringLiteral("tmp_dao_GGVis.out"),
                             QStringLiteral("tmp_dao_GGVis.out.prn"), QStringLiteral("###schreibrecht###"),
                             // left by versions whose interactive work files had fixed names
                             QStringLiteral("tmp_dao_GazKoo.xml"), QStringLiteral("tmp_dao_GazKoo.sqlite"),
                             QStringLiteral("#MapSpeichernAsBitmap#.png"), QStringLiteral("#MapSpeichernAsBitmap#.jpg"),
                             QStringLiteral("#MapSpeichernAsBitmap#.bmp"), QStringLiteral("#MapSpeichernAsBitmap1#.png"),
                             QStringLiteral("#MapSpeichernAsBitmap2#.png"), QStringLiteral("#MapSpeichernAsBitmap3#.png"),
                             QStringLiteral("WebServiceAnfrage.dat"), QStringLiteral("WebServiceAnfrage.html")},
                            {QStringLiteral("_tmpDAOdbFile*"), QStringLiteral("_tmp_katavo_*"), QStringLiteral("tmp_dao_GGVis_*"),
                             QStringLiteral("#katavo_*"), QStringLiteral(".#katavo_*")});
    // The folder of the file named on the command line: what runs that ended there (a killed
    // one too) left beside the outputs they were writing. Before the working folder's clean-up,
    // which removes the lock files that tell those runs have ended.
    const QString arbeitsordner = u.arbeitsordner.isEmpty() ? QDir::currentPath() : u.arbeitsordner;
    r.befehlszeile = BefehlszeileAuswerten(u.argumente, arbeitsordner, u.argumentBytes, u.arbeitsordnerBytes);
    EingabedateiPrüfen(r.befehlszeile);
    {
        // What the clean-up took back of killed runs, in all the folders it visits, is said in
        // one message and goes into the start's protocol (in an unattended run the message
        // itself goes to the error output).
        RückwegMeldungen zurückgenommen;
        if (!r.befehlszeile.NurMapModus && !r.befehlszeile.DialogOrdner.isEmpty())
            ZurückgelasseneTemporäreLöschen(r.befehlszeile.DialogOrdner);
        ProzessDateienLöschen(tempArbeitsverzeichnis, false);
        for (const QString& text : zurückgenommen.Zeigen()) {
            r.protokoll << text;
            if (!r.befehlszeile.BatchStill)
                qWarning().noquote() << text;
        }
    }
    schritt("Aufräumen");

    // 10-13
    fenster.FensterTitel(KatavoFensterTitel());
    fenster.ZwischenablageZeigen();
    ALBKomplett = 0;
    GridSpaltenFlag = false;
    XMLAnfügenFragen = false;
    GGAlsStempel = true;
    GGAusgabeArt = 0;
    GGEbene = 0;
    GGArt = 1;
    fenster.MenüFarben();
    fenster.Statusleiste();
    schritt("Fenster");

    // 14: the view names; the text after the last line break is no line.
    SpaltenansichtTeile.clear();
    SpaltenansichtAnzahl = 0;
    QStringList namen;
    const QString ansichten = ProgrammOrdner + QStringLiteral("/config/ALB_DatenbankSpalten.dat");
    if (DateiVorhanden(ansichten)) {
        SpaltenansichtTeile = DateiLesen(ansichten).split(QStringLiteral("\r\n"));
        for (SpaltenansichtAnzahl = 0; SpaltenansichtAnzahl < SpaltenansichtTeile.size() - 1; ++SpaltenansichtAnzahl)
            namen << TextFeld(SpaltenansichtTeile[SpaltenansichtAnzahl], 1, QStringLiteral("="));
    }
    fenster.Spaltenansichten(namen);
    schritt("Spaltenansichten");

    // 15-16
    fenster.HilfsGrids();
    if (u.mitWfs) {
        WfsSpeicherOrt ort = u.wfs;
        ort.configOrdner = ProgrammOrdner + QStringLiteral("/config");
        WfsZugangDaten daten;
        QString fehler;
        if (!WfsZugangLaden(ort, &daten, &fehler))
            Meldungen().Zeigen(fehler, Titel, Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        fenster.WfsZugang(daten);
    }
    schritt("WFS-Zugang");

    // 17-19
    const QString nutzung = Nutzungszeile(Einstellung(QStringLiteral("StatistikOrdner")));
    if (!nutzung.isEmpty()) {
        r.protokoll << nutzung;
        qWarning().noquote() << nutzung;
    }
    schritt("Nutzungszeile");
    ProtokollMapAnfrage = Einstellung(QStringLiteral("ProtokollMapAnfrage")) == QLatin1String("ja") ? 1 : 0;
    ProtokollMapAnfrage2 = ProtokollMapAnfrage;
    KatavoSpaltenanzeige = Einstellung(QStringLiteral("KatavoSpaltenanzeige"));
    if (KatavoSpaltenanzeige.isEmpty())
        KatavoSpaltenanzeige = QStringLiteral("Kataster ALKIS");

    // 20
    fenster.GridsEinrichten();
    DoEvents();
    schritt("Grids");

    // 21: the service list.
    WebServiceBenutzerDatei.clear();
    const QString entwicklung = Einstellung(QStringLiteral("EntwicklungsOrdner"));
    const QString benutzerListen = Einstellung(QStringLiteral("WebServiceBenutzerOrdner"));
    const QString dienstListe = ProgrammOrdner + QStringLiteral("/config/WebService.fil");
    const bool entwicklungsOrdner =
        !entwicklung.isEmpty() && QDir::cleanPath(PfadNormalisieren(entwicklung)) == QDir::cleanPath(ProgrammOrdner);
    if (entwicklungsOrdner) {
        // the development folder: no test
    } else if (!benutzerListen.isEmpty() && QFileInfo(PfadNormalisieren(benutzerListen)).isDir()) {
        const QString liste = MitSchrägstrich(PfadNormalisieren(benutzerListen)) + Computername() + QStringLiteral(".fil");
        QString fehler;
        if (!DateiVorhanden(liste)) {
            const QString vorlage = PfadNormalisieren(Einstellung(QStringLiteral("WebServiceVorlage")));
            DateiKopieren(!vorlage.isEmpty() && DateiVorhanden(vorlage) ? vorlage : dienstListe, liste, &fehler);
        }
        if (DateiVorhanden(liste)) {
            WebServiceBenutzerDatei = liste;
        } else {
            // Without its own copy this computer works on the program's list, when there is one.
            Meldungen().Zeigen(QStringLiteral("Fehler: [Die Web-Service-Liste ") + PfadText(liste) +
                                   QStringLiteral(" konnte nicht angelegt werden: ") + fehler + QStringLiteral("]"),
                               QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        }
    }
    if (!entwicklungsOrdner && WebServiceBenutzerDatei.isEmpty() && !DateiVorhanden(dienstListe)) {
        Meldungen().Zeigen(QStringLiteral("Katavo nicht korrekt installiert! Abbruch!   "), QStringLiteral("Tessaro"),
                           Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return stopp();
    }
    schritt("Dienstliste");

    // 22: the command line (read once already, before the clean-up of step 9).
    for (const BefehlszeilenMeldung& m : r.befehlszeile.meldungen)
        Meldungen().Zeigen(m.text, m.titel, Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    if (r.befehlszeile.Abbruch)
        return stopp();
    BefehlszeileÜbernehmen(r.befehlszeile);
    fenster.Befehlszeile(r.befehlszeile);
    schritt("Befehlszeile");
    if (r.befehlszeile.NurMapModus)
        return r;

    // 23
    fenster.Abschluss();
    DoEvents();
    schritt("Abschluss");
    return r;
}

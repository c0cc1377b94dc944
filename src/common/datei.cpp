#include "common/datei.h"
#include "common/zitat.h"
#include "common/meldung.h"
#include "common/dienste/adresse.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

DateiFehler::DateiFehler(const QString& beschreibung, int code)
    : std::runtime_error(beschreibung.toStdString()), text(beschreibung), code(code)
{
}

namespace {
thread_local int letzterFehler = 0;

// The codes the callers test for, from the errno of an open attempt.
int FehlercodeVon(int fehler, const QString& pfad)
{
    switch (fehler) {
    case ENOENT: {
        // a missing folder on the way is "path not found", a missing file in an existing
        // folder "not present"
        QFileInfo info(pfad);
        QFileInfo ordner(info.absolutePath());
        return ordner.isDir() ? 2 : 3;
    }
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5;
    case ETXTBSY:
    case EWOULDBLOCK:
        return 32;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return 53;
    case ENODEV:
    case ENXIO:
        return 67;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
    case ELOOP:
        return 123;
    default:
        return 1000 + fehler;
    }
}

QString StatusText(int code)
{
    switch (code) {
    case 2: return QStringLiteral("ER:Nicht vorhanden");
    case 3: return QStringLiteral("ER:Pfad nicht gefunden");
    case 5: return QStringLiteral("ER:Zugriff verweigert");
    case 32: return QStringLiteral("ER:In Bearbeitung");
    case 53: return QStringLiteral("ER:Netzwerkpfad nicht gefunden");
    case 67: return QStringLiteral("ER:Ungültiger Netzwerkname");
    case 123: return QStringLiteral("ER:Pfad-/Dateinamensyntax nicht korrekt");
    default: return QStringLiteral("ER:Unbekannter Ein-/Ausgaberfehler");
    }
}

// Another open of the file holds a lock on it (flock or POSIX record lock).
bool AndererHältSperre(int fd)
{
    struct flock sperre = {};
    sperre.l_type = F_WRLCK;
    sperre.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &sperre) == 0 && sperre.l_type != F_UNLCK)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    flock(fd, LOCK_UN);
    return false;
}

// Windows-like mask: "*" and "?" as wildcards, case-blind, a closing ".*" optional.
bool MaskePasst(const QString& name, const QString& maske)
{
    auto passt = [&](const QString& m) {
        QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                  m, QRegularExpression::UnanchoredWildcardConversion),
                              QRegularExpression::CaseInsensitiveOption);
        re.setPattern(QStringLiteral("\\A(?:") + re.pattern() + QStringLiteral(")\\z"));
        return re.match(name).hasMatch();
    };
    if (passt(maske))
        return true;
    if (maske.endsWith(QStringLiteral(".*")) && !name.contains(u'.'))
        return passt(maske.left(maske.size() - 2));
    return false;
}
}

QString DateiStatus(const QString& pfad, int* fehlercode)
{
    int code = 0;
    QString text;
    if (pfad.isEmpty()) {
        code = 3;
    } else {
        QByteArray lokal = QFile::encodeName(pfad);
        int fd = ::open(lokal.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            code = FehlercodeVon(errno, pfad);
        } else {
            struct stat st = {};
            if (fstat(fd, &st) != 0) {
                code = FehlercodeVon(errno, pfad);
            } else if (S_ISDIR(st.st_mode)) {
                // a folder cannot be opened as a file
                code = 5;
            } else if (AndererHältSperre(fd)) {
                code = 32;
            } else {
                bool nurLesen = (st.st_mode & S_IWUSR) == 0;
                bool system = !S_ISREG(st.st_mode);
                bool versteckt = QFileInfo(pfad).fileName().startsWith(u'.');
                bool normal = !nurLesen && !system && !versteckt;
                text = QStringLiteral("OK:");
                text += normal ? u'N' : u'n';
                text += u'c';
                text += u'a';
                text += nurLesen ? u'R' : u'r';
                text += system ? u'S' : u's';
                text += versteckt ? u'H' : u'h';
            }
            ::close(fd);
        }
    }
    if (code != 0)
        text = StatusText(code);
    letzterFehler = code;
    if (fehlercode)
        *fehlercode = code;
    return text;
}

int LetzterDateiFehler() { return letzterFehler; }

bool DateiVorhanden(const QString& pfad)
{
    if (pfad.isEmpty())
        return false;
    QFileInfo info(pfad);
    return info.exists() && info.isFile();
}

double DateiGröße(const QString& pfad)
{
    QFileInfo info(pfad);
    if (pfad.isEmpty() || !info.exists() || !info.isFile())
        throw DateiFehler(QStringLiteral("Datei nicht gefunden: ") + PfadText(pfad), 53);
    return static_cast<double>(info.size());
}

bool OrdnerVorhanden(const QString& pfad)
{
    if (pfad.isEmpty())
        return false;
    return QFileInfo::exists(pfad);
}

int DateienZählen(const QString& ordner, const QString& maske)
{
    QString ganz = ordner + maske;
    int schnitt = ganz.lastIndexOf(u'/');
    QString verzeichnis = schnitt < 0 ? QStringLiteral(".") : ganz.left(schnitt + 1);
    QString muster = ganz.mid(schnitt + 1);
    QDir dir(verzeichnis);
    if (!dir.exists())
        return 0;
    int n = 0;
    const QStringList namen = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : namen)
        if (MaskePasst(name, muster))
            ++n;
    return n;
}

namespace {
// The message of a document the desktop did not open: where the file lies, so the user can
// open it by hand.
void NichtGeöffnet(const QUrl& url, const QString& text)
{
    if (url.isLocalFile())
        Meldung(QStringLiteral("Die Datei kann nicht angezeigt werden: für ihren Dateityp ist kein Programm "
                               "eingerichtet, oder es ließ sich nicht starten.\n\nDatei: ") +
                    PfadText(url.toLocalFile()),
                QStringLiteral("Katavo"), Symbol::Warnung);
    else
        // A login or key written into the address is not shown.
        Meldung(QStringLiteral("Die Adresse kann nicht geöffnet werden: es ist kein Browser eingerichtet, oder er "
                               "ließ sich nicht starten.\n\nAdresse: ") +
                    AdresseMaskieren(text),
                QStringLiteral("Katavo"), Symbol::Warnung);
}

// Hands local files to "xdg-open" and watches its exit code. A launcher still running when
// the program ends (some wait for the viewer) is let go: only the launcher ends, the viewer
// it started stays open.
class DesktopStarter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopStarter() override
    {
        for (QProcess* p : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
            p->disconnect(this);
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(1000);
            }
        }
    }
    Q_INVOKABLE void Starten(const QUrl& url)
    {
        const QString programm = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (programm.isEmpty()) {
            NichtGeöffnet(url, url.toString());
            return;
        }
        auto* p = new QProcess(this);
        p->setProgram(programm);
        // Absolute, so that no name is ever read as an option of the launcher.
        p->setArguments({QFileInfo(url.toLocalFile()).absoluteFilePath()});
        p->setStandardInputFile(QProcess::nullDevice());
        // What the launcher says goes to the program's streams, as with Qt's own launch.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        connect(p, &QProcess::finished, this, [p, url](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0)
                NichtGeöffnet(url, url.toString());
            p->deleteLater();
        });
        connect(p, &QProcess::errorOccurred, this, [p, url](QProcess::ProcessError fehler) {
            if (fehler != QProcess::FailedToStart)
                return;
            NichtGeöffnet(url, url.toString());
            p->deleteLater();
        });
        p->start();
    }
};
}  // namespace

void DateiExternÖffnen(const QString& pfadOderAdresse)
{
    QString t = pfadOderAdresse.trimmed();
    if (t.isEmpty())
        return;
    QUrl url;
    static const QRegularExpression schema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (schema.match(t).hasMatch())
        url = QUrl(t);
    else
        url = QUrl::fromLocalFile(QFileInfo(QString(t).replace(u'\\', u'/')).absoluteFilePath());
    // False when no launcher could be started (or the platform has none, as offscreen).
    if (!QDesktopServices::openUrl(url))
        NichtGeöffnet(url, t);
}

void DesktopStarterEinrichten()
{
    static DesktopStarter* starter = new DesktopStarter(QCoreApplication::instance());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), starter, "Starten");
}

void DesktopStarterEntfernen()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QString DateinameAusPfad(const QString& pfad) { return pfad.mid(pfad.lastIndexOf(u'/') + 1); }

QString DateiendungSetzen(const QString& name, const QString& endung)
{
    const qsizetype schnitt = name.lastIndexOf(u'/');
    QString ordner = name.left(schnitt + 1);
    QString datei = name.mid(schnitt + 1);
    if (!datei.contains(u'.'))
        return name + u'.' + endung;
    QString teil = datei.left(datei.indexOf(u'.'));
    teil.remove(u'\t');
    qsizetype a = 0, e = teil.size();
    while (a < e && teil.at(a) == u' ')
        ++a;
    while (e > a && teil.at(e - 1) == u' ')
        --e;
    return ordner + teil.mid(a, e - a) + u'.' + endung;
}

QString Computername() { return QSysInfo::machineHostName(); }

QString ZeitStempel()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyHHmmss"));
}

namespace {
// The format without the parts named by the letter `zeichen` (outside quoted text), and the
// blanks left at its ends.
QString OhneTeil(const QString& format, QChar zeichen)
{
    QString aus;
    bool zitat = false;
    for (QChar c : format) {
        if (c == u'\'')
            zitat = !zitat;
        if (zitat || c != zeichen)
            aus += c;
    }
    return aus.trimmed();
}

// Two-digit years ("yy") of the format in four digits.
QString VierstelligesJahr(const QString& format)
{
    QString aus;
    bool zitat = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'')
            zitat = !zitat;
        if (zitat || c != u'y') {
            aus += c;
            ++i;
            continue;
        }
        qsizetype n = 0;
        while (i + n < format.size() && format.at(i + n) == u'y')
            ++n;
        aus += n == 2 ? QStringLiteral("yyyy") : QString(n, u'y');
        i += n;
    }
    return aus;
}

// A locale name that names no language: "C", "POSIX", "C.UTF-8" (and empty).
bool OhneSprache(const QByteArray& name)
{
    return name.isEmpty() || name == "C" || name == "POSIX" || name.startsWith("C.") || name.startsWith("C@");
}
}  // namespace

QString SystemDatum(const QDate& datum, const QLocale& ort)
{
    return ort.toString(datum, VierstelligesJahr(ort.dateFormat(QLocale::ShortFormat)));
}

QString SystemUhrzeit(const QTime& zeit, const QLocale& ort)
{
    return ort.toString(zeit, OhneTeil(ort.timeFormat(QLocale::LongFormat), u't'));
}

bool DeutschesGebietsschemaVorgeben()
{
    const QByteArray alle = qgetenv("LC_ALL");
    QByteArray zeit = alle;
    if (zeit.isEmpty())
        zeit = qgetenv("LC_TIME");
    if (zeit.isEmpty())
        zeit = qgetenv("LANG");
    if (!OhneSprache(zeit))
        return false;
    static const char deutsch[] = "de_DE.UTF-8";
    const locale_t probe = newlocale(LC_TIME_MASK, deutsch, locale_t(0));
    const bool bekannt = probe != locale_t(0);
    if (bekannt)
        freelocale(probe);
    // The variables as they were, for the case that only Qt may see the German name.
    struct Vorher
    {
        const char* name;
        QByteArray wert;
        bool gesetzt;
    };
    std::vector<Vorher> vorher;
    const auto merken = [&vorher](const char* n) { vorher.push_back({n, qgetenv(n), qEnvironmentVariableIsSet(n)}); };
    if (!alle.isEmpty()) {
        // LC_ALL overrides every category: it goes, and each other category keeps its value.
        for (const char* k : {"LC_CTYPE", "LC_NUMERIC", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES", "LC_PAPER",
                              "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"}) {
            merken(k);
            qputenv(k, alle);
        }
        merken("LC_ALL");
        qunsetenv("LC_ALL");
    }
    merken("LC_TIME");
    qputenv("LC_TIME", deutsch);
    // Qt reads the system's locale from the environment once, at the first use of any locale
    // (the default set below is one, the application object another), and its file dialog
    // writes dates by it: the environment names German dates before that.
    (void)QLocale::system();
    if (!bekannt) {
        // A name the C library does not know would make the application's setlocale fail for
        // every category, and the program would lose its UTF-8 character type: Qt has read
        // it, the C library never sees it.
        for (auto v = vorher.rbegin(); v != vorher.rend(); ++v) {
            if (v->gesetzt)
                qputenv(v->name, v->wert);
            else
                qunsetenv(v->name);
        }
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return true;
}

namespace {
QString Benutzername()
{
    QString benutzer;
    if (struct passwd* pw = getpwuid(geteuid()))
        benutzer = QString::fromLocal8Bit(pw->pw_name);
    if (benutzer.isEmpty())
        benutzer = QString::number(geteuid());
    return benutzer;
}

// The path without closing "/": lstat of "dir/" would follow a link named dir.
QByteArray OhneSchrägstrich(const QString& pfad)
{
    QString p = pfad;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return QFile::encodeName(p);
}
}  // namespace

QString StandardArbeitsverzeichnis()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir::isAbsolutePath(cache))
        return cache + QStringLiteral("/katavo/");
    return QDir::tempPath() + QStringLiteral("/katavo-") + Benutzername() + u'/';
}

namespace {
QString Fehlertext(int nummer) { return QString::fromLocal8Bit(std::strerror(nummer)); }

// Why a co-user can change which entry the way takes from the folder `d` (named `text`):
// `e` is that entry, nullptr when it is missing. Empty when no one else can.
QString SchrittGrund(const struct stat& d, const QString& text, const struct stat* e, const QString& eText)
{
    const uid_t ich = ::geteuid();
    if (d.st_uid != ich && d.st_uid != 0)
        return QStringLiteral("Der Ordner \"") + text + QStringLiteral("\" auf dem Pfad gehört einem anderen Benutzer.");
    if (!(d.st_mode & (S_IWGRP | S_IWOTH)))
        return QString();
    if (!(d.st_mode & S_ISVTX))
        return QStringLiteral("In den Ordner \"") + text + QStringLiteral("\" auf dem Pfad dürfen andere Benutzer schreiben.");
    if (!e)
        return QStringLiteral("\"") + eText + QStringLiteral("\" ist nicht vorhanden.");
    if (e->st_uid != ich && e->st_uid != 0)
        return QStringLiteral("\"") + eText + QStringLiteral("\" gehört einem anderen Benutzer.");
    return QString();
}

QString Verbunden(const QString& ordner, const QString& teil)
{
    return ordner.endsWith(u'/') ? ordner + teil : ordner + u'/' + teil;
}
}  // namespace

PfadWeg::PfadWeg(const QString& pfad)
{
    QString absolut = pfad;
    if (!absolut.startsWith(u'/'))
        absolut = QDir::currentPath() + u'/' + absolut;
    QStringList rest = absolut.split(u'/', Qt::SkipEmptyParts);
    name = rest.isEmpty() ? QStringLiteral(".") : rest.takeLast();
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QString text = QStringLiteral("/");
    QString erster;   // the first reason found: it stays, the walk goes on to reach the folder
    auto abbrechen = [&](const QString& warum) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        grund = warum;
    };
    if (fd < 0)
        abbrechen(Fehlertext(errno));
    int links = 0;
    while (fd >= 0 && !rest.isEmpty()) {
        const QString teil = rest.takeFirst();
        if (teil == QLatin1String("."))
            continue;
        const QByteArray roh = QFile::encodeName(teil);
        struct stat d;
        if (::fstat(fd, &d) != 0) {
            abbrechen(Fehlertext(errno));
            break;
        }
        if (teil == QLatin1String("..")) {
            const int oben = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = oben;
            text = text == QLatin1String("/") ? text : QFileInfo(text).path();
            if (fd < 0)
                abbrechen(Fehlertext(errno));
            continue;
        }
        const int nächster = ::openat(fd, roh.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        const QString nächsterText = Verbunden(text, teil);
        struct stat e;
        if (nächster < 0 || ::fstat(nächster, &e) != 0) {
            const int nummer = errno;
            if (nächster >= 0)
                ::close(nächster);
            abbrechen(QStringLiteral("\"") + nächsterText + QStringLiteral("\": ") + Fehlertext(nummer));
            break;
        }
        if (erster.isEmpty())
            erster = SchrittGrund(d, text, &e, nächsterText);
        if (S_ISLNK(e.st_mode)) {
            char ziel[4096];
            const ssize_t n = ++links > 40 ? -1 : ::readlinkat(nächster, "", ziel, sizeof ziel);
            const int nummer = links > 40 ? ELOOP : errno;
            ::close(nächster);
            if (n < 0 || n >= ssize_t(sizeof ziel)) {
                abbrechen(QStringLiteral("\"") + nächsterText + QStringLiteral("\": ") + Fehlertext(n < 0 ? nummer : ENAMETOOLONG));
                break;
            }
            const QString wohin = QFile::decodeName(QByteArray(ziel, int(n)));
            rest = wohin.split(u'/', Qt::SkipEmptyParts) + rest;
            if (wohin.startsWith(u'/')) {
                ::close(fd);
                fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                text = QStringLiteral("/");
                if (fd < 0)
                    abbrechen(Fehlertext(errno));
            }
            continue;
        }
        ::close(fd);
        fd = nächster;
        text = nächsterText;
        if (!S_ISDIR(e.st_mode))
            abbrechen(QStringLiteral("\"") + text + QStringLiteral("\" ist kein Ordner."));
    }
    if (fd < 0)
        return;
    ordner = fd;
    // The last step: the entry is looked up, not followed.
    struct stat d, e;
    const bool da = ::fstatat(fd, QFile::encodeName(name).constData(), &e, AT_SYMLINK_NOFOLLOW) == 0;
    if (erster.isEmpty() && ::fstat(fd, &d) == 0)
        erster = SchrittGrund(d, text, da ? &e : nullptr, Verbunden(text, name));
    grund = erster;
}

PfadWeg::~PfadWeg()
{
    if (ordner >= 0)
        ::close(ordner);
}

bool EigenerOrdner(const QString& ordner, QString* grund)
{
    auto nein = [grund](const QString& t) {
        if (grund)
            *grund = t;
        return false;
    };
    // Judged through the folder above, as the walk reached it: the checks below and the
    // judgement of the way refer to the same folders.
    const PfadWeg weg(QFile::decodeName(OhneSchrägstrich(ordner)));
    struct stat st;
    if (weg.Ordner() < 0 ||
        ::fstatat(weg.Ordner(), QFile::encodeName(weg.Name()).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return nein(QStringLiteral("Der Ordner ist nicht vorhanden (") +
                    (weg.Ordner() < 0 ? weg.Grund() : Fehlertext(errno)) + QStringLiteral(")."));
    if (S_ISLNK(st.st_mode))
        return nein(QStringLiteral("Der Ordner ist eine Verknüpfung (symbolischer Link)."));
    if (!S_ISDIR(st.st_mode))
        return nein(QStringLiteral("Der Pfad ist kein Ordner."));
    if (st.st_uid != geteuid())
        return nein(QStringLiteral("Der Ordner gehört einem anderen Benutzer."));
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return nein(QStringLiteral("Andere Benutzer dürfen in den Ordner schreiben."));
    if (!weg.Geschützt())
        return nein(weg.Grund() + QStringLiteral(" Andere Benutzer können den Ordner dort durch einen anderen ersetzen."));
    return true;
}

namespace {
// Creates the folder (0700) when nothing is at its name, with `mitEltern` also the missing
// folders above it. Judges nothing: the caller judges the whole path once it is there.
bool OrdnerAnlegen(const QByteArray& p, bool mitEltern, QString* grund)
{
    struct stat st;
    if (lstat(p.constData(), &st) == 0)
        return true;
    if (mitEltern) {
        const QString eltern = QFileInfo(QFile::decodeName(p)).absolutePath();
        if (!QFileInfo(eltern).isDir() && !OrdnerAnlegen(OhneSchrägstrich(eltern), true, grund))
            return false;
    }
    if (mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
        if (grund)
            *grund = QStringLiteral("Der Ordner kann nicht angelegt werden (") + Fehlertext(errno) + QStringLiteral(").");
        return false;
    }
    return true;
}
}  // namespace

bool EigenenOrdnerAnlegen(const QString& ordner, bool mitEltern, QString* grund)
{
    return OrdnerAnlegen(OhneSchrägstrich(ordner), mitEltern, grund) && EigenerOrdner(ordner, grund);
}

int NurBenutzerDateiAnlegen(const QString& pfad)
{
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The umask may only take rights away; make sure no more than 0600 is left.
    if (fd >= 0)
        fchmod(fd, 0600);
    return fd;
}

bool NurBenutzerRechte(const QString& pfad)
{
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    const bool gut = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fchmod(fd, 0600) == 0;
    ::close(fd);
    return gut;
}

#include "datei.moc"

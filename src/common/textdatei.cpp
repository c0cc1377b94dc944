/*
 * Reads, writes and searches text files and waits for other processes, converting between QString
 * and the ANSI bytes on disk at the edge. Whole-file writes such as DateiSchreiben go through
 * BytesSchreiben, which replaces the file via AtomarDatei, while appends go through BytesAnhängen,
 * which writes into the existing file after EigeneDateiÖffnen has checked it. DateiAnfangLesen,
 * DateiZeileN and the searches read through ZeilenLeser. A missing file gives these readers an
 * empty or default result, whereas a failed write or append leaves as a DateiFehler. Long searches
 * and waits call DoEvents, so other code of the program can run in between.
 */
#include "common/textdatei.h"
#include "common/zitat.h"
#include "common/atomar.h"
#include "common/codepage.h"
#include "common/datei.h"
#include "common/einstellungen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/schreibstand.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <string>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QByteArray CrLf("\r\n");

[[noreturn]] void Fehler(const QString& was, const QString& pfad, const QString& grund)
{
    throw DateiFehler(was + QStringLiteral(" ") + PfadText(pfad) + QStringLiteral(": ") + grund, 75);
}

void BytesSchreiben(const QString& pfad, const QByteArray& bytes)
{
    AtomarDatei f(pfad);
    if (!f.open(QIODevice::WriteOnly))
        Fehler(QStringLiteral("Datei kann nicht geschrieben werden:"), pfad, f.errorString());
    if (f.write(bytes) != bytes.size())
        Fehler(QStringLiteral("Datei kann nicht geschrieben werden:"), pfad, f.errorString());
    if (!f.commit())
        Fehler(QStringLiteral("Datei kann nicht geschrieben werden:"), pfad, f.errorString());
}

}  // namespace

// Judges a stat result; an empty answer means accepted. The link case comes from lstat, as fstat
// describes the file behind an ordinary open descriptor. A link count of 0, a file already deleted
// but still open, is refused like a second name.
QString FremdeDateiGrund(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("ein Link, keine eigene Datei");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("keine gewöhnliche Datei");
    if (st.st_uid != geteuid())
        return QStringLiteral("die Datei gehört einem anderen Benutzer");
    if (st.st_nlink != 1)
        return QStringLiteral("die Datei hat weitere Namen");
    return QString();
}

int EigeneDateiÖffnen(const QString& pfad, int flags, QString* grund, int* nummer, struct stat* stand, int ordner)
{
    // O_NOFOLLOW refuses a link as the last part of the path; links among the folders are still
    // followed. O_NONBLOCK keeps the open of a FIFO from waiting for its other end. `ordner`
    // counts only for a relative path, and the umask narrows the 0666 of a new file.
    const int fd = ::openat(ordner, QFile::encodeName(pfad).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (nummer)
            *nummer = errno;
        *grund = errno == ELOOP ? QStringLiteral("ein Link, keine eigene Datei")
                                : QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat st;
    *grund = fstat(fd, &st) != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : FremdeDateiGrund(st);
    // The check ran on the open descriptor, so it concerns the very file the caller will use,
    // whatever happens to the name.
    if (!grund->isEmpty()) {
        ::close(fd);
        // 0 marks a file that opened but was refused, as opposed to the errno of a failed open;
        // BytesVoranstellen relies on the difference.
        if (nummer)
            *nummer = 0;
        return -1;
    }
    if (stand)
        *stand = st;
    return fd;
}

namespace {
// A protocol is appended only to a regular file of the user's own, opened without following
// a link: in a shared folder a co-user could have planted a link (to a file the user later
// runs), a FIFO or a second name of another file there. The caller then puts its protocol
// elsewhere. A new file gets the mode of any new file of the user.
// A file the program made and means to remove again learns what each append left (see
// common/schreibstand), also of a write cut short.
void BytesAnhängen(const QString& pfad, const QByteArray& bytes)
{
    QString grund;
    struct stat vorher;
    const int fd = EigeneDateiÖffnen(pfad, O_WRONLY | O_APPEND | O_CREAT, &grund, nullptr, &vorher);
    if (fd < 0)
        Fehler(QStringLiteral("Datei kann nicht geöffnet werden:"), pfad, grund);
    schreibstand::VorDemSchreiben(vorher);
    for (qsizetype geschrieben = 0; geschrieben < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + geschrieben, size_t(bytes.size() - geschrieben));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved at once, since the two calls below can change errno. A write of 0 bytes sets
            // no errno and is reported as a full disk.
            const int nummer = n < 0 ? errno : ENOSPC;
            schreibstand::NachDemSchreiben(fd);
            ::close(fd);
            Fehler(QStringLiteral("Datei kann nicht geschrieben werden:"), pfad, QString::fromLocal8Bit(std::strerror(nummer)));
        }
        geschrieben += n;
    }
    schreibstand::NachDemSchreiben(fd);
    if (::close(fd) != 0)
        Fehler(QStringLiteral("Datei kann nicht geschrieben werden:"), pfad, QString::fromLocal8Bit(std::strerror(errno)));
}

bool IstLeer(const QString& zeile)
{
    for (QChar c : zeile)
        if (c != u' ')
            return false;
    return true;
}
}

// Takes bytes from `puffer`, refills it in blocks of up to 64 KB and collects in `roh` a line that
// spans blocks. CR LF, a lone CR and a lone LF all end a line. `puffer`, `pos`, `crOffen` and
// `ende` carry the position over to the next call.
bool ZeilenLeser::Zeile(QString* zeile)
{
    QByteArray roh;
    for (;;) {
        if (pos >= puffer.size()) {
            if (ende)
                break;
            puffer = quelle.read(1 << 16);
            pos = 0;
            if (puffer.isEmpty()) {
                ende = true;
                break;
            }
        }
        // A CR has already ended the previous line, so an LF right behind it is swallowed, even
        // when the block boundary lies between them. The continue is needed because the LF may
        // have been the last byte of the block.
        if (crOffen) {
            crOffen = false;
            if (puffer.at(pos) == '\n') {
                ++pos;
                continue;
            }
        }
        const char* anfang = puffer.constData() + pos;
        qsizetype rest = puffer.size() - pos;
        qsizetype i = 0;
        while (i < rest && anfang[i] != '\r' && anfang[i] != '\n')
            ++i;
        roh.append(anfang, i);
        if (i < rest) {
            crOffen = anfang[i] == '\r';
            pos += i + 1;
            *zeile = VonAnsi(roh);
            return true;
        }
        pos = puffer.size();
    }
    // "a\n" therefore gives one line and "a\nb" two, the last without a line end.
    if (roh.isEmpty())
        return false;
    *zeile = VonAnsi(roh);
    return true;
}

QString DateiLesen(const QString& pfad)
{
    QFile f(pfad);
    if (pfad.isEmpty() || !QFileInfo(pfad).isFile() || !f.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = f.readAll();
    // readAll reports no failure itself, so a broken read is recognised by the error state and
    // gives nothing instead of a part.
    if (f.error() != QFileDevice::NoError)
        return QString();
    return VonAnsi(bytes);
}

QStringList DateiZeilenLesen(const QString& pfad)
{
    QFile f(pfad);
    if (pfad.isEmpty() || !QFileInfo(pfad).isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {};
    QStringList zeilen;
    qsizetype anfang = 0;
    for (;;) {
        // Unlike ZeilenLeser this splits at LF alone, and a lone CR stays in the line.
        // "a\r\nb\r\n" gives "a", "b" and an empty last element; an empty file gives one empty
        // element, an unreadable one none.
        qsizetype lf = bytes.indexOf('\n', anfang);
        if (lf < 0) {
            zeilen.append(VonAnsi(bytes.constData() + anfang, bytes.size() - anfang));
            break;
        }
        qsizetype ende = (lf > anfang && bytes.at(lf - 1) == '\r') ? lf - 1 : lf;
        zeilen.append(VonAnsi(bytes.constData() + anfang, ende - anfang));
        anfang = lf + 1;
    }
    return zeilen;
}

QString PfadNormalisieren(const QString& pfad)
{
    QString p = pfad;
    p.replace(u'\\', u'/');
    QString umleitungen;
    try {
        umleitungen = DateiWertLesen(KatavoDatPfad(), QStringLiteral("PfadUmleitungen"));
    } catch (const DateiFehler&) {
        // an unreadable settings file means no redirections
    }
    if (umleitungen.isEmpty())
        return p;
    const QStringList paare = umleitungen.split(u';', Qt::SkipEmptyParts);
    // The pairs `von|nach` apply in order, each to the result of the one before, and anywhere in
    // the path. With "X:\Daten|/srv/daten" the path "x:\daten\a.txt" becomes "x:/daten/a.txt" and
    // then "/srv/daten/a.txt".
    for (const QString& paar : paare) {
        int strich = paar.indexOf(u'|');
        if (strich <= 0)
            continue;
        QString von = paar.left(strich).trimmed().replace(u'\\', u'/');
        QString nach = paar.mid(strich + 1).trimmed().replace(u'\\', u'/');
        if (!von.isEmpty())
            p.replace(von, nach, Qt::CaseInsensitive);
    }
    return p;
}

void DateiSchreiben(const QString& pfad, const QString& text, int unterdrücken)
{
    if (unterdrücken == 1)
        return;
    BytesSchreiben(pfad, NachAnsi(text) + CrLf);
}

void LogDateiSchreiben(const QString& pfad, const QString& text) { BytesSchreiben(pfad, NachAnsiMitReferenzen(text) + CrLf); }

QString DateiNeuSchreiben(const QString& stamm, const QString& endung, const QString& text)
{
    QString fehler;
    const QString name = NeueDateiSchreiben(stamm, endung, NachAnsi(text) + CrLf, &fehler);
    if (name.isEmpty())
        throw DateiFehler(fehler, 75);
    return name;
}

void DateiAnhängen(const QString& pfad, const QString& text, int unterdrücken)
{
    // An empty path quietly means no protocol, here and in the other two append functions.
    if (unterdrücken == 1 || pfad.isEmpty())
        return;
    BytesAnhängen(pfad, NachAnsi(text) + CrLf);
}

void ListeAnDateiAnhängen(const QString& pfad, const QStringList& einträge, int unterdrücken)
{
    if (unterdrücken == 1 || pfad.isEmpty())
        return;
    BytesAnhängen(pfad, ListeAlsAnsi(einträge));
}

QByteArray ListeAlsAnsi(const QStringList& einträge)
{
    qsizetype länge = 0;
    for (const QString& e : einträge)
        länge += e.size() + 2;
    QByteArray bytes;
    bytes.reserve(länge);
    for (const QString& e : einträge) {
        NachAnsiAnhängen(e, bytes);
        bytes += CrLf;
    }
    return bytes;
}

void BytesAnDateiAnhängen(const QString& pfad, const QByteArray& bytes, int unterdrücken)
{
    if (unterdrücken == 1 || pfad.isEmpty())
        return;
    BytesAnhängen(pfad, bytes);
}

void DateiTextVoranstellen(const QString& pfad, const QString& text, int unterdrücken, QString* verworfen)
{
    if (unterdrücken == 1)
        return;
    BytesVoranstellen(pfad, NachAnsi(text), verworfen);
}

void BytesVoranstellen(const QString& pfad, const QByteArray& zeile, QString* verworfen)
{
    // The old content is read only from a regular file of the user's own with one name: in
    // a shared folder a link to a private file (or a second name of one) would otherwise
    // have its content copied into the protocol, and a FIFO would hang the read. Anything
    // else at the name is replaced by a new file that holds only the new line.
    QByteArray alt;
    QString grund;
    int nummer = 0;
    const int fd = EigeneDateiÖffnen(pfad, O_RDONLY, &grund, &nummer);
    if (fd >= 0) {
        QFile f;
        // On success QFile owns the descriptor and closes it; on failure it is still ours, hence
        // the explicit close.
        if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            Fehler(QStringLiteral("Datei kann nicht gelesen werden:"), pfad, f.errorString());
        }
        alt = f.readAll();
        if (f.error() != QFileDevice::NoError)
            Fehler(QStringLiteral("Datei kann nicht gelesen werden:"), pfad, f.errorString());
        f.close();
        // The write below puts a CR LF behind the old content, and content from an earlier call
        // ends in one itself. Collapsing the pair keeps the file from gaining an empty line with
        // each call; empty lines inside the old content shrink as well.
        alt.replace("\r\n\r\n", "\r\n");
    } else if (nummer == ENOENT) {
        grund.clear();
    } else if (nummer != 0 && nummer != ELOOP) {
        // There, but not to be opened: the user's own file stays as it is (the error reaches the
        // caller); anything else, another user's private file among it, is named by what it is.
        struct stat st;
        if (::lstat(QFile::encodeName(pfad).constData(), &st) == 0) {
            const QString art = FremdeDateiGrund(st);
            if (art.isEmpty())
                Fehler(QStringLiteral("Datei kann nicht gelesen werden:"), pfad, grund);
            grund = art;
        }
    }
    // Empty when the old content was kept or there was none, otherwise the reason it was left out.
    if (verworfen)
        *verworfen = grund;
    if (VoranstellenZwischenschritt)
        VoranstellenZwischenschritt(pfad);
    // The new file takes the name's place in one step: whatever stands there by now, a link
    // among it, is replaced, never written through.
    BytesSchreiben(pfad, zeile + CrLf + alt + CrLf);
}

bool EigeneDatei(const QString& pfad, QString* grund, struct stat* stand)
{
    // lstat looks at the name without opening it, so a file the user may not read is judged too.
    // `stand` is filled only for an accepted file.
    struct stat st;
    QString g;
    if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0)
        g = QString::fromLocal8Bit(std::strerror(errno));
    else
        g = FremdeDateiGrund(st);
    if (grund)
        *grund = g;
    if (stand && g.isEmpty())
        *stand = st;
    return g.isEmpty();
}

QString DateiAnfangLesen(const QString& pfad, qint64 zeilen)
{
    if (!QFileInfo(pfad).isFile())
        return QString();
    Sanduhr sanduhr;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        Fehler(QStringLiteral("Datei kann nicht gelesen werden:"), pfad, f.errorString());
    ZeilenLeser leser(f);
    QString ergebnis, zeile;
    for (qint64 i = 0; i < zeilen && leser.Zeile(&zeile); ++i)
        ergebnis += zeile;
    return ergebnis;
}

QString DateiZeileN(const QString& pfad, qint64 n)
{
    if (n < 1 || !QFileInfo(pfad).isFile())
        return QString();
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        Fehler(QStringLiteral("Datei kann nicht gelesen werden:"), pfad, f.errorString());
    ZeilenLeser leser(f);
    QString zeile;
    for (qint64 i = 1; leser.Zeile(&zeile); ++i)
        if (i == n)
            return zeile;
    return QString();
}

QString LeerzeilenEntfernen(const QString& text)
{
    QString ergebnis;
    const QStringList zeilen = text.split(QStringLiteral("\r\n"));
    // "a\r\n \r\nb" becomes "a\r\nb\r\n": the last line gains a line end if it had none, and the
    // empty piece after a final CR LF drops out.
    for (const QString& z : zeilen)
        if (!IstLeer(z))
            ergebnis += z + QStringLiteral("\r\n");
    return ergebnis;
}

namespace {
// Reads the file line by line until `prüfen` answers true; yields every 100000 lines.
// False when the file is missing or unreadable.
template <typename F>
bool ZeilenDurchsuchen(const QString& pfad, qint64 grenze, F prüfen)
{
    if (!QFileInfo(pfad).isFile())
        return false;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    ZeilenLeser leser(f);
    QString zeile;
    // The line is tested before the limit, so line number `grenze` is still examined; 0 or less
    // means no limit. True does not mean a match, so the callers take the hit from their captured
    // variable.
    for (qint64 n = 1; leser.Zeile(&zeile); ++n) {
        if (prüfen(zeile))
            return true;
        if (grenze > 0 && n >= grenze)
            break;
        if (n % 100000 == 0)
            DoEvents();
    }
    return true;
}
}

QString DateiSucheListenelement(const QString& pfad, const QString& liste, qint64 zeilenGrenze)
{
    // Empty entries go out here because an empty text is contained in any line and would end the
    // search at once.
    const QStringList einträge = liste.split(u',', Qt::SkipEmptyParts);
    QString gefunden;
    ZeilenDurchsuchen(pfad, zeilenGrenze, [&](const QString& zeile) {
        for (const QString& e : einträge)
            if (zeile.contains(e)) {
                gefunden = e;
                return true;
            }
        return false;
    });
    return gefunden;
}

QString DateiSucheZeile(const QString& pfad, const QString& suchtext, int länge, qint64 zeilenGrenze)
{
    QString gefunden = QStringLiteral("ohne");
    ZeilenDurchsuchen(pfad, zeilenGrenze, [&](const QString& zeile) {
        qsizetype p = zeile.indexOf(suchtext);
        if (p < 0)
            return false;
        // mid takes a negative length as the whole rest, so it is raised to 0 and gives an empty
        // text.
        gefunden = zeile.mid(p, std::max(länge, 0));
        return true;
    });
    return gefunden;
}

QString DateiKopfLesen(const QString& pfad)
{
    constexpr int Länge = 64000;
    QFile f(pfad);
    if (!QFileInfo(pfad).isFile() || !f.open(QIODevice::ReadOnly))
        return QString();
    // The limit counts bytes at the read and characters at the padding: a text of 10 characters is
    // filled up with 63990 blanks.
    QString kopf = VonAnsi(f.read(Länge));
    if (kopf.size() < Länge)
        kopf += QString(Länge - kopf.size(), u' ');
    return kopf;
}

void ProzessAbwarten(QProcess& prozess)
{
    while (prozess.state() != QProcess::NotRunning) {
        DoEvents();
        prozess.waitForFinished(100);
    }
}

namespace {
// A process that is not our child: running while it exists and is not a zombie waiting
// for a parent that does not reap it.
bool Läuft(qint64 prozessId)
{
    // Signal 0 delivers nothing and just tests for existence; an error other than ESRCH, such as
    // EPERM for another user's process, is not taken as its end.
    if (::kill(static_cast<pid_t>(prozessId), 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(prozessId));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    QByteArray zeile = stat.readAll();
    // The program name stands in brackets and may hold brackets or blanks itself, so the last ")"
    // is the mark to go by; in "12 (a b) Z 1" the state stands two characters behind it.
    qsizetype klammer = zeile.lastIndexOf(')');
    return !(klammer > 0 && klammer + 2 < zeile.size() && zeile.at(klammer + 2) == 'Z');
}
}

void ProzessAbwarten(qint64 prozessId)
{
    // waitpid reads 0 and negative numbers as groups of children and could reap one that other
    // code is waiting for.
    if (prozessId <= 0)
        return;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(static_cast<pid_t>(prozessId), &status, WNOHANG);
        if (r == static_cast<pid_t>(prozessId))
            return;                               // our child, now reaped
        if (r < 0 && errno == ECHILD && !Läuft(prozessId))
            return;                               // not ours, and ended
        DoEvents();
        QThread::msleep(100);
    }
}

int ProgrammAusführen(const QString& programm, const QStringList& argumente, const QString& arbeitsordner)
{
    QProcess p;
    if (!arbeitsordner.isEmpty())
        p.setWorkingDirectory(arbeitsordner);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(programm, argumente);
    if (!p.waitForStarted(30000))
        return -1;
    ProzessAbwarten(p);
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

QStringList VerzeichnisListe(const QString& ordner)
{
    QDir dir(ordner);
    QStringList namen;
    if (dir.exists())
        namen = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // The list always has an element: a missing or empty folder gives a single empty text.
    if (namen.isEmpty())
        namen.append(QString());
    return namen;
}

bool SchreibrechtPrüfen(const QString& pfad)
{
    const QByteArray p = QFile::encodeName(pfad);
    struct stat st;
    // The path must name a file that may be lost: an own regular file there is deleted before the
    // trial. A link, a folder or another user's file is left alone and gives false.
    if (lstat(p.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || unlink(p.constData()) != 0)
            return false;
    }
    const int fd = NurBenutzerDateiAnlegen(pfad);
    if (fd < 0)
        return false;
    const bool geschrieben = ::write(fd, "test", 4) == 4;
    const bool geschlossen = ::close(fd) == 0;
    // The results are collected first and unlink stands first in the chain, so the trial file is
    // closed and removed even after a failed write.
    return unlink(p.constData()) == 0 && geschrieben && geschlossen;
}

QString DateinameBereinigen(const QString& name, const QString& ersatz)
{
    static const QString verboten = QStringLiteral("\\/:?*^\"<>|");
    QString ergebnis;
    ergebnis.reserve(name.size());
    for (QChar c : name) {
        if (verboten.contains(c))
            ergebnis += ersatz;
        else
            ergebnis += c;
    }
    return ergebnis;
}

bool RohzeilenLesen(QIODevice& f, const std::function<void(std::string_view)>& zeile)
{
    // At most 1 MB a block, and no more than the rest of the file needs: a small file is read
    // without setting aside the room of a large one.
    qint64 block = 1 << 20;
    // A file of 100 bytes gets the minimum of 65536, one with 300000 bytes left gets 300001. A
    // sequential device has no size to go by and keeps the 1 MB.
    if (!f.isSequential())
        block = std::clamp<qint64>(f.size() - f.pos() + 1, 1 << 16, block);
    std::string puffer;
    std::string rest;
    puffer.resize(size_t(block));
    bool crOffen = false;
    for (;;) {
        const qint64 n = f.read(puffer.data(), block);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const char* p = puffer.data();
        const char* ende = p + n;
        if (crOffen && *p == '\n')
            ++p;
        crOffen = false;
        while (p < ende) {
            const char* q = p;
            while (q < ende && *q != '\r' && *q != '\n')
                ++q;
            if (q == ende) {
                rest.append(p, size_t(q - p));
                break;
            }
            if (rest.empty()) {
                // The view points into `puffer`, or below into `rest`, and holds only during the
                // call; a callback that keeps a line must copy it.
                zeile(std::string_view(p, size_t(q - p)));
            } else {
                rest.append(p, size_t(q - p));
                zeile(rest);
                rest.clear();
            }
            if (*q == '\r') {
                if (q + 1 < ende) {
                    if (q[1] == '\n')
                        ++q;
                } else {
                    crOffen = true;
                }
            }
            p = q + 1;
        }
    }
    if (!rest.empty())
        zeile(rest);
    return true;
}

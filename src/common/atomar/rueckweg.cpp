// The note of a run's held outputs and their taking back: after a failure in the run, and
// at the next start after a run that was killed while it placed them.
#include "common/atomar/rueckweg.h"

#include "common/atomar.h"
#include "common/atomar/intern.h"
#include "common/ereignisse.h"
#include "common/meldung.h"
#include "common/prozesssperre.h"
#include "common/textdatei.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace atomar;

const QByteArray kRückwegKopf = "katavo-rueckweg 2";

namespace {

bool IstHex(const QByteArray& t)
{
    for (const char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A file name of one folder, as the note writes it (its bytes in hex); empty for anything else.
QString NameLesen(const QByteArray& hex)
{
    if (hex.isEmpty() || hex.size() % 2 != 0 || hex.size() > 2 * 255 || !IstHex(hex))
        return QString();
    const QByteArray name = QByteArray::fromHex(hex);
    if (name.contains('/') || name.contains('\0') || name == "." || name == "..")
        return QString();
    // A name the program's texts cannot hold byte for byte (bytes that are no UTF-8) was
    // never written by it, and would name another file once written again.
    const QString text = QFile::decodeName(name);
    if (QFile::encodeName(text) != name)
        return QString();
    return text;
}

QByteArray NameSchreiben(const QString& pfad) { return QFile::encodeName(QFileInfo(pfad).fileName()).toHex(); }

// A number of at most `grenze`; the digits are bounded before they become one.
bool ZahlLesen(const QByteArray& t, qulonglong* wert, qulonglong grenze = ~0ull)
{
    if (t.isEmpty() || t.size() > 20)
        return false;
    for (const char c : t)
        if (c < '0' || c > '9')
            return false;
    bool ok = false;
    *wert = t.toULongLong(&ok);
    return ok && *wert <= grenze;
}

// The new file of `r` as it was complete: the same file, written by nobody since.
bool IstNeu(const struct stat& st, const Rückweg& r)
{
    return st.st_dev == r.neuGerät && st.st_ino == r.neuKnoten && schreibstand::WieAbgedruckt(r.neuStand, st);
}

bool IstNeu(const QByteArray& pfad, const Rückweg& r)
{
    struct stat st;
    return ::lstat(pfad.constData(), &st) == 0 && IstNeu(st, r);
}

// A hidden temporary of the process `kennung`.
bool VersteckterName(const QString& name, qint64 kennung)
{
    qint64 k = -1;
    return TemporärenNamenLesen(name, nullptr, &k) && k == kennung;
}

// The entry at `b` is a second name or a copy of the entry at `a`: the same file, two links
// that lead to the same place, or two regular files of the same bytes.
bool Abbild(const QByteArray& a, const QByteArray& b)
{
    struct stat sa, sb;
    if (::lstat(a.constData(), &sa) != 0 || ::lstat(b.constData(), &sb) != 0)
        return false;
    if (Gleich(sa, sb))
        return true;
    if (S_ISLNK(sa.st_mode) && S_ISLNK(sb.st_mode)) {
        char wa[4096], wb[4096];
        const ssize_t na = ::readlink(a.constData(), wa, sizeof wa), nb = ::readlink(b.constData(), wb, sizeof wb);
        return na >= 0 && na == nb && na < ssize_t(sizeof wa) && std::equal(wa, wa + na, wb);
    }
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    const int fa = ::open(a.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    const int fb = ::open(b.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    bool gleich = fa >= 0 && fb >= 0;
    char pa[1 << 15], pb[1 << 15];
    while (gleich) {
        const ssize_t na = ::read(fa, pa, sizeof pa);
        ssize_t nb = 0;
        while (nb < na) {
            const ssize_t n = ::read(fb, pb + nb, size_t(na - nb));
            if (n <= 0)
                break;
            nb += n;
        }
        if (na < 0 || nb != na || !std::equal(pa, pa + na, pb))
            gleich = false;
        else if (na == 0)
            break;
    }
    if (gleich) {
        char rest;
        gleich = ::read(fb, &rest, 1) == 0;
    }
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return gleich;
}

// Takes the lock on a note, the open file description's own (it holds between processes and
// goes when the last descriptor of it closes, a kill included). False with errno.
bool NotizSperren(int fd)
{
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

QString NotizName(const QString& ordner)
{
    return ordner + QStringLiteral("/.katavo.") + QString::number(ProzessKennung()) + QLatin1Char('.') + Eindeutig() +
           QStringLiteral(".rueckweg");
}

}  // namespace

const QByteArray& RückwegInstanz()
{
    static const QByteArray mark = Eindeutig().toLatin1();
    return mark;
}

QByteArray RückwegText(const QByteArray& instanz, const std::vector<Rückweg>& wege)
{
    QByteArray t = kRückwegKopf + '\n' + instanz + '\n';
    for (const Rückweg& r : wege) {
        if (r.Ausgabe())
            t += "A " + NameSchreiben(r.ziel) + ' ' + NameSchreiben(r.neu) + ' ' + NameSchreiben(r.alt) + ' ' +
                 QByteArray::number(qulonglong(r.neuGerät)) + ' ' + QByteArray::number(qulonglong(r.neuKnoten)) + ' ' +
                 QByteArray::number(qlonglong(r.neuStand.größe)) + ' ' +
                 QByteArray::number(qlonglong(r.neuStand.geändert.tv_sec)) + ' ' +
                 QByteArray::number(qlonglong(r.neuStand.geändert.tv_nsec)) + '\n';
        else
            t += "E " + NameSchreiben(r.ziel) + ' ' + NameSchreiben(r.alt) + '\n';
    }
    return t;
}

std::optional<Rückwegvermerk> RückwegLesen(const QByteArray& text, const QString& ordner, qint64 kennung)
{
    if (text.size() > kRückwegGrenze || !text.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> zeilen = text.left(text.size() - 1).split('\n');
    if (zeilen.size() < 2 || zeilen[0] != kRückwegKopf || zeilen[1].size() != 16 || !IstHex(zeilen[1]))
        return std::nullopt;
    Rückwegvermerk v;
    v.instanz = zeilen[1];
    const QString o = ordner.endsWith(QLatin1Char('/')) ? ordner : ordner + QLatin1Char('/');
    for (qsizetype i = 2; i < zeilen.size(); ++i) {
        const QList<QByteArray> f = zeilen[i].split(' ');
        Rückweg r;
        QString ziel, neu, alt;
        if (f.size() == 9 && f[0] == "A") {
            qulonglong gerät = 0, knoten = 0, größe = 0, sekunden = 0, nano = 0;
            ziel = NameLesen(f[1]);
            neu = NameLesen(f[2]);
            alt = NameLesen(f[3]);
            if (!ZahlLesen(f[4], &gerät) || !ZahlLesen(f[5], &knoten) || !ZahlLesen(f[6], &größe, qulonglong(LLONG_MAX)) ||
                !ZahlLesen(f[7], &sekunden, qulonglong(LLONG_MAX)) || !ZahlLesen(f[8], &nano, 999999999) ||
                !VersteckterName(neu, kennung))
                return std::nullopt;
            r.neu = o + neu;
            r.neuGerät = dev_t(gerät);
            r.neuKnoten = ino_t(knoten);
            r.neuStand.größe = off_t(größe);
            r.neuStand.geändert.tv_sec = time_t(sekunden);
            r.neuStand.geändert.tv_nsec = long(nano);
        } else if (f.size() == 3 && f[0] == "E") {
            ziel = NameLesen(f[1]);
            alt = NameLesen(f[2]);
        } else {
            return std::nullopt;
        }
        if (ziel.isEmpty() || !VersteckterName(alt, kennung) || VersteckterName(ziel, kennung))
            return std::nullopt;
        r.ziel = o + ziel;
        r.alt = o + alt;
        v.wege.push_back(r);
    }
    return v;
}

qint64 RückwegKennung(const QString& name)
{
    static const QRegularExpression muster(QStringLiteral("^\\.katavo\\.(\\d{1,18})\\.[0-9a-f]{16}\\.rueckweg$"));
    const QRegularExpressionMatch m = muster.match(name);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

bool Rückwegvermerke::Schreiben(const std::vector<Rückweg>& wege, QString* grund)
{
    // One note in each folder, with that folder's outputs in their order.
    std::vector<std::pair<QString, std::vector<Rückweg>>> ordner;
    for (const Rückweg& r : wege) {
        const QString o = QFileInfo(r.ziel).absolutePath();
        auto it = std::find_if(ordner.begin(), ordner.end(), [&](const auto& e) { return e.first == o; });
        if (it == ordner.end())
            it = ordner.insert(ordner.end(), {o, {}});
        it->second.push_back(r);
    }
    for (const auto& [o, teil] : ordner) {
        const QString pfad = NotizName(o);
        const QByteArray text = RückwegText(RückwegInstanz(), teil);
        AtomarDatei d(pfad);
        d.NurFürBenutzer();
        QString warum;
        struct stat st;
        int halt = -1;
        if (text.size() > kRückwegGrenze) {
            warum = QStringLiteral("zu viele Ausgaben");
        } else if (!d.open(QIODevice::WriteOnly) || d.write(text) != text.size()) {
            warum = d.errorString();
        } else {
            // The lock is taken before the note has its name and held while the run lives: a
            // later start knows by it alone whether the run has ended, wherever its lock file is.
            halt = ::fcntl(d.handle(), F_DUPFD_CLOEXEC, 0);
            if (halt >= 0 && !NotizSperren(halt)) {
                ::close(halt);
                halt = -1;
            }
            if (!d.commit())
                warum = d.errorString();
            else if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0)
                warum = Grund(errno);
        }
        if (!warum.isEmpty()) {
            if (halt >= 0)
                ::close(halt);
            d.cancelWriting();
            Entfernen();
            *grund = QStringLiteral("Der Vermerk ") + pfad + QStringLiteral(" kann nicht geschrieben werden: ") + warum;
            return false;
        }
        vermerke.push_back({pfad, st.st_dev, st.st_ino, halt});
    }
    return true;
}

bool Rückwegvermerke::Entfernen()
{
    bool alle = true;
    std::vector<Vermerk> bleiben;
    for (const Vermerk& v : vermerke) {
        struct stat st {};
        st.st_dev = v.gerät;
        st.st_ino = v.knoten;
        const QByteArray p = QFile::encodeName(v.pfad);
        if (IstDatei(p, st) && ::unlink(p.constData()) != 0) {
            alle = false;
            bleiben.push_back(v);
        } else if (v.halt >= 0) {
            ::close(v.halt);
        }
    }
    vermerke.swap(bleiben);
    return alle;
}

Rückwegvermerke::~Rückwegvermerke()
{
    for (const Vermerk& v : vermerke)
        if (v.halt >= 0)
            ::close(v.halt);
}

bool Zurücklegen(const Rückweg& r, QStringList* gerettet)
{
    const QByteArray z = QFile::encodeName(r.ziel), n = QFile::encodeName(r.neu), a = QFile::encodeName(r.alt);
    bool ganz = true;
    const auto retten = [&](const QByteArray& versteckt) {
        int nummer = 0;
        const QString g = Retten(versteckt, r.ziel, &nummer);
        if (!g.isEmpty()) {
            if (gerettet)
                *gerettet << g;
        } else if (nummer != ENOENT) {
            ganz = false;
        }
    };
    struct stat st;
    // A reservation of the target's name that a process killed in the middle of giving it left.
    if (::lstat(z.constData(), &st) == 0 && IstReservierung(st))
        ::unlink(z.constData());
    if (!r.Ausgabe()) {
        // A removed file comes back while its name is free; a file that took the name meanwhile stays.
        if (::lstat(a.constData(), &st) != 0)
            return true;
        Moment(Einsetzmoment::VorDemBlick);
        const int e = NeuBenennen(a, z);
        if (e != 0 && e != ENOENT)
            retten(a);
        return ganz;
    }
    struct stat neuSt {};
    neuSt.st_dev = r.neuGerät;
    neuSt.st_ino = r.neuKnoten;
    Moment(Einsetzmoment::VorDemBlick);
    // Only the new file as it was complete goes: one written since at the target (in place, or
    // a new file that got the freed inode) is the user's and stays.
    if (IstNeu(z, r)) {
        // The earlier file waits under the new file's hidden name once the names were
        // exchanged, else under its second place; without one, none stood at the target.
        QByteArray früher;
        if (::lstat(n.constData(), &st) == 0 && !Gleich(st, neuSt))
            früher = n;
        else if (::lstat(a.constData(), &st) == 0)
            früher = a;
        if (früher.isEmpty()) {
            QString g;
            if (!EntfernenWennDatei(r.ziel, neuSt, &g, &r.neuStand))
                ganz = false;
            if (!g.isEmpty() && gerettet)
                *gerettet << g;
        } else {
            Moment(Einsetzmoment::VorDemTausch);
            if (::renameat2(AT_FDCWD, früher.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE) == 0) {
                Moment(Einsetzmoment::NachDemTausch);
                // Another file had taken the target's name between the look and the exchange (or
                // the new file was written meanwhile): it gets it back, and the earlier file a
                // visible name below.
                if (::lstat(früher.constData(), &st) == 0 && !IstNeu(st, r))
                    ::renameat2(AT_FDCWD, früher.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE);
            } else if (OhneTausch(errno) && IstNeu(z, r)) {
                // A file system that cannot exchange names: the last look and the rename are two steps.
                std::rename(früher.constData(), z.constData());
            }
        }
    }
    // What is left under the hidden names: the new file goes, and a second name or copy of
    // what stands at the target (made before a replacement where names cannot be exchanged);
    // anything else is not the program's to remove and gets a visible name.
    for (const QByteArray& h : {n, a}) {
        if (::lstat(h.constData(), &st) != 0)
            continue;
        if (IstNeu(st, r) || (h == a && Abbild(z, a)))
            ::unlink(h.constData());
        else
            retten(h);
    }
    return ganz && !IstNeu(z, r);
}

namespace {

// A note as a start finds it: opened as the user's own, or refused with the reason.
struct Notiz
{
    QString name;
    qint64 kennung = -1;
    int fd = -1;          // open while its lock is held
    struct stat st {};
    QString grund;        // why it is no note to read; empty for one that is read
    std::optional<Rückwegvermerk> vermerk;
};

enum class Sperrlage
{
    Frei,        // nobody held it: now this process holds it
    Gehalten,    // a running writer holds it
    Ungeprüft,   // the note cannot be locked (another file system, no note opened)
};

Sperrlage NotizSperrlage(int fd)
{
    if (fd < 0)
        return Sperrlage::Ungeprüft;
    if (NotizSperren(fd))
        return Sperrlage::Frei;
    return errno == EAGAIN || errno == EACCES ? Sperrlage::Gehalten : Sperrlage::Ungeprüft;
}

// Opens and reads the note `name` of `ordner`, judged by its descriptor.
Notiz NotizÖffnen(const QString& ordner, const QString& o, const QString& name, qint64 kennung, Sperrlage* lage)
{
    Notiz n;
    n.name = name;
    n.kennung = kennung;
    n.fd = EigeneDateiÖffnen(o + name, O_RDWR | O_NOCTTY, &n.grund, nullptr, &n.st);
    *lage = NotizSperrlage(n.fd);
    if (n.fd < 0 || *lage == Sperrlage::Gehalten)
        return n;
    QByteArray text;
    if ((n.st.st_mode & 07777) != 0600) {
        n.grund = QStringLiteral("die Datei hat nicht die Rechte eines Vermerks");
    } else if (n.st.st_size > kRückwegGrenze) {
        n.grund = QStringLiteral("die Datei ist zu groß");
    } else {
        QFile f;
        if (f.open(n.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            text = f.read(kRückwegGrenze + 1);
        n.vermerk = RückwegLesen(text, ordner, kennung);
        if (!n.vermerk)
            n.grund = text.startsWith(kRückwegKopf + '\n')
                          ? QStringLiteral("er ist unvollständig oder beschädigt")
                          : QStringLiteral("er ist leer, beschädigt oder von einer anderen Version");
    }
    return n;
}

// Says once, when the taking back of many notes in one folder works long, that it does: on the
// error output and in the run's protocol, with the wait cursor on the program's own thread.
class Dauer
{
public:
    Dauer() { uhr.start(); }
    void Prüfen(const QString& ordner, size_t übrig);

private:
    QElapsedTimer uhr;
    bool gesagt = false;
    std::optional<Sanduhr> sanduhr;
};

QMutex& BerichtSperre()
{
    static QMutex m;
    return m;
}

QStringList& Berichte()
{
    static QStringList b;
    return b;
}

// Keeps a text for the run's protocol; a window that never writes one keeps the latest few.
void Berichten(const QString& text)
{
    QMutexLocker halten(&BerichtSperre());
    if (Berichte().size() >= 64)
        Berichte().removeFirst();
    Berichte() << text;
}

// Whether this runs on the program's own thread, where messages and the cursor may be shown.
bool AufDemProgrammfaden()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Says `text` through the message service where the program's own thread runs this, else on
// the error output, and keeps it for the run's protocol.
void Sagen(const QString& text)
{
    Berichten(text);
    if (AufDemProgrammfaden())
        Meldungen().Zeigen(text, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

void Dauer::Prüfen(const QString& ordner, size_t übrig)
{
    if (gesagt || uhr.elapsed() < 1000)
        return;
    gesagt = true;
    const QString text = QStringLiteral("In ") + ordner + QStringLiteral(" werden abgebrochene Läufe zurückgenommen (") +
                         QString::number(qulonglong(übrig)) +
                         QStringLiteral(" Vermerke stehen noch aus); das dauert einen Moment.");
    Berichten(text);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (AufDemProgrammfaden())
        sanduhr.emplace();
}

QStringList RückwegBerichteNehmen()
{
    QMutexLocker halten(&BerichtSperre());
    QStringList b;
    b.swap(Berichte());
    return b;
}

void RückwegeZurücklegen(const QString& ordner, const QStringList& namen, Sperrprüfung& prüfung,
                         const QSet<qint64>* nur, QSet<QString>* behalten, QSet<qint64>* übrig)
{
    const bool amEnde = nur && nur->contains(ProzessKennung());   // this process's exit
    const qint64 selbst = ProzessKennung();
    const QString o = ordner.endsWith(QLatin1Char('/')) ? ordner : ordner + QLatin1Char('/');
    QStringList gerettet;
    QHash<qint64, std::vector<Notiz>> abgelehnt;   // notes of ended runs that cannot be read, by Kennung
    QSet<qint64> gesperrt;                          // Kennungen whose note's lock is held
    QSet<QString> bleibt;                           // the hidden names of notes that stay
    QStringList zurück, unentschieden;              // the targets taken back; the notes that stay
    // The notes of the folder, in one pass over its names.
    std::vector<std::pair<const QString*, qint64>> notizen;
    for (const QString& name : namen) {
        const qint64 kennung = RückwegKennung(name);
        if (kennung > 0 && (!nur || nur->contains(kennung)))
            notizen.push_back({&name, kennung});
    }
    Dauer dauer;
    for (size_t i = 0; i < notizen.size(); ++i) {
        const QString& name = *notizen[i].first;
        const qint64 kennung = notizen[i].second;
        dauer.Prüfen(ordner, notizen.size() - i);
        Sperrlage lage;
        Notiz n = NotizÖffnen(ordner, o, name, kennung, &lage);
        const auto schließen = [&n] {
            if (n.fd >= 0)
                ::close(n.fd);
            n.fd = -1;
        };
        // Has its run ended? Not while anybody holds the note's lock or the run's lock; a note
        // that cannot be locked needs the run's lock file to say so. A free lock on a note of
        // the user's own says it even when that note cannot be read: its writer held the lock
        // from before the note had its name.
        bool beendet = false;
        if (lage == Sperrlage::Gehalten) {
            gesperrt.insert(kennung);   // its run lives: nothing of its Kennung goes
        } else if (kennung == selbst) {
            // A note of this process's Kennung is this instance's own (taken back only at its
            // exit), or one of an instance before it that ended: this one holds that Kennung's
            // lock now.
            beendet = amEnde || (n.vermerk && n.vermerk->instanz != RückwegInstanz() &&
                                        prüfung.Stand(selbst) == Prozessstand::Läuft);
        } else {
            const Prozessstand p = prüfung.Stand(kennung);
            beendet = p == Prozessstand::Beendet ||
                      (lage == Sperrlage::Frei && p == Prozessstand::Unbekannt);
        }
        if (!beendet) {
            schließen();
            continue;
        }
        if (!n.vermerk) {
            abgelehnt[kennung].push_back(n);   // its descriptor stays open: the lock is held
            continue;
        }
        bool ganz = true;
        for (auto i = n.vermerk->wege.rbegin(); i != n.vermerk->wege.rend(); ++i)
            ganz = Zurücklegen(*i, &gerettet) && ganz;
        const QByteArray pfad = QFile::encodeName(o + name);
        if (ganz && IstDatei(pfad, n.st) && ::unlink(pfad.constData()) == 0) {
            for (const Rückweg& r : n.vermerk->wege)
                zurück << r.ziel;
        } else {
            if (übrig)
                übrig->insert(kennung);
            unentschieden << o + name;
            for (const Rückweg& r : n.vermerk->wege)
                bleibt << QFileInfo(r.neu).fileName() << QFileInfo(r.alt).fileName();
        }
        schließen();
    }
    if (!zurück.isEmpty())
        Sagen(QStringLiteral("Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ") +
              zurück.join(QStringLiteral(", ")));
    if (!unentschieden.isEmpty())
        Sagen(QStringLiteral("Ein abgebrochener Lauf kann noch nicht ganz zurückgenommen werden; seine verborgenen "
                             "Dateien bleiben, bis ein späterer Start es kann. Vermerk: ") +
              unentschieden.join(QStringLiteral(", ")));
    if (!gerettet.isEmpty())
        Sagen(QStringLiteral("Ein abgebrochener Lauf hatte Ausgaben ersetzt. Was nicht an seinen Namen "
                             "zurückgelegt werden konnte (dort steht inzwischen eine andere Datei), liegt "
                             "jetzt unter:\n") +
              gerettet.join(QLatin1Char('\n')) + QStringLiteral("   "));
    if (!abgelehnt.isEmpty() || !gesperrt.isEmpty()) {
        // Nothing of a run whose note cannot be read is removed: what it left under hidden names
        // may be an earlier output. Every hidden file of its Kennung gets a visible name, and
        // those of a run that holds its note stay, in one pass over the folder.
        QHash<qint64, QStringList> sichtbar;
        QSet<qint64> unvollständig;
        for (const QString& name : namen) {
            QString datei;
            qint64 kennung = -1;
            if (!TemporärenNamenLesen(name, &datei, &kennung))
                continue;
            if (gesperrt.contains(kennung))
                bleibt << name;
            if (!abgelehnt.contains(kennung) || bleibt.contains(name))
                continue;
            const QByteArray h = QFile::encodeName(o + name);
            struct stat st;
            if (::lstat(h.constData(), &st) != 0 || st.st_uid != ::geteuid() || S_ISDIR(st.st_mode))
                continue;
            int nummer = 0;
            const QString g = Retten(h, o + datei, &nummer);
            if (!g.isEmpty()) {
                sichtbar[kennung] << g;
            } else if (nummer != ENOENT) {
                unvollständig.insert(kennung);
                bleibt << name;
                if (übrig)
                    übrig->insert(kennung);
            }
        }
        for (auto it = abgelehnt.begin(); it != abgelehnt.end(); ++it) {
            for (Notiz& n : it.value()) {
                const QByteArray pfad = QFile::encodeName(o + n.name);
                struct stat st;
                // The note goes once nothing of its run stays hidden; another user's file stays.
                bool weg = false;
                if (!unvollständig.contains(it.key()) && ::lstat(pfad.constData(), &st) == 0 &&
                    (st.st_uid == ::geteuid() || S_ISLNK(st.st_mode)) && !S_ISDIR(st.st_mode))
                    weg = ::unlink(pfad.constData()) == 0;
                if (n.fd >= 0)
                    ::close(n.fd);
                if (!weg && übrig)
                    übrig->insert(it.key());
                const QStringList& g = sichtbar.value(it.key());
                if (g.isEmpty() && !weg)
                    continue;
                QString text = QStringLiteral("Der Vermerk ") + o + n.name +
                               QStringLiteral(" eines abgebrochenen Laufs kann nicht gelesen werden (") + n.grund +
                               QStringLiteral("). Nichts davon wurde entfernt");
                text += g.isEmpty() ? QStringLiteral(".")
                                    : QStringLiteral("; seine verborgenen Dateien liegen jetzt unter:\n") +
                                          g.join(QLatin1Char('\n'));
                if (unvollständig.contains(it.key()))
                    text += QStringLiteral("\nWeitere verborgene Dateien und der Vermerk bleiben, bis sie einen Namen "
                                           "bekommen können.");
                Sagen(text + QStringLiteral("   "));
                sichtbar.remove(it.key());   // said once, with the first note of that Kennung
            }
        }
    }
    if (übrig)
        *übrig += gesperrt;
    if (behalten)
        *behalten += bleibt;
}

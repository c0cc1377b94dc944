// The note of a run's held outputs and their taking back: after a failure in the run, and
// at the next start after a run that was killed while it placed them.
#include "common/atomar/rueckweg.h"

#include "common/atomar.h"
#include "common/atomar/intern.h"
#include "common/meldung.h"
#include "common/prozesssperre.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace atomar;

namespace {

const QByteArray kKopf = "katavo-rueckweg 1";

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

bool ZahlLesen(const QByteArray& t, qulonglong* wert)
{
    if (t.isEmpty() || t.size() > 20)
        return false;
    for (const char c : t)
        if (c < '0' || c > '9')
            return false;
    bool ok = false;
    *wert = t.toULongLong(&ok);
    return ok;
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

QString NotizName(const QString& ordner)
{
    return ordner + QStringLiteral("/.katavo.") + QString::number(ProzessKennung()) + QLatin1Char('.') + Eindeutig() +
           QStringLiteral(".rueckweg");
}

// Says which files could not come back to their names, through the message service where the
// program's own thread runs this, else on the error output.
void Melden(const QStringList& gerettet)
{
    if (gerettet.isEmpty())
        return;
    const QString text = QStringLiteral("Ein abgebrochener Lauf hatte Ausgaben ersetzt. Was nicht an seinen Namen "
                                        "zurückgelegt werden konnte (dort steht inzwischen eine andere Datei), liegt "
                                        "jetzt unter:\n") +
                         gerettet.join(QLatin1Char('\n')) + QStringLiteral("   ");
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        Meldungen().Zeigen(text, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

const QByteArray& RückwegInstanz()
{
    static const QByteArray mark = Eindeutig().toLatin1();
    return mark;
}

QByteArray RückwegText(const QByteArray& instanz, const std::vector<Rückweg>& wege)
{
    QByteArray t = kKopf + '\n' + instanz + '\n';
    for (const Rückweg& r : wege) {
        if (r.Ausgabe())
            t += "A " + NameSchreiben(r.ziel) + ' ' + NameSchreiben(r.neu) + ' ' + NameSchreiben(r.alt) + ' ' +
                 QByteArray::number(qulonglong(r.neuGerät)) + ' ' + QByteArray::number(qulonglong(r.neuKnoten)) + '\n';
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
    if (zeilen.size() < 2 || zeilen[0] != kKopf || zeilen[1].size() != 16 || !IstHex(zeilen[1]))
        return std::nullopt;
    Rückwegvermerk v;
    v.instanz = zeilen[1];
    const QString o = ordner.endsWith(QLatin1Char('/')) ? ordner : ordner + QLatin1Char('/');
    for (qsizetype i = 2; i < zeilen.size(); ++i) {
        const QList<QByteArray> f = zeilen[i].split(' ');
        Rückweg r;
        QString ziel, neu, alt;
        if (f.size() == 6 && f[0] == "A") {
            qulonglong gerät = 0, knoten = 0;
            ziel = NameLesen(f[1]);
            neu = NameLesen(f[2]);
            alt = NameLesen(f[3]);
            if (!ZahlLesen(f[4], &gerät) || !ZahlLesen(f[5], &knoten) || !VersteckterName(neu, kennung))
                return std::nullopt;
            r.neu = o + neu;
            r.neuGerät = dev_t(gerät);
            r.neuKnoten = ino_t(knoten);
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
        if (text.size() > kRückwegGrenze)
            warum = QStringLiteral("zu viele Ausgaben");
        else if (!d.open(QIODevice::WriteOnly) || d.write(text) != text.size() || !d.commit())
            warum = d.errorString();
        else if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0)
            warum = Grund(errno);
        if (!warum.isEmpty()) {
            d.cancelWriting();
            Entfernen();
            *grund = QStringLiteral("Der Vermerk ") + pfad + QStringLiteral(" kann nicht geschrieben werden: ") + warum;
            return false;
        }
        vermerke.push_back({pfad, st.st_dev, st.st_ino});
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
        }
    }
    vermerke.swap(bleiben);
    return alle;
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
    if (IstDatei(z, neuSt)) {
        // The earlier file waits under the new file's hidden name once the names were
        // exchanged, else under its second place; without one, none stood at the target.
        QByteArray früher;
        if (::lstat(n.constData(), &st) == 0 && !Gleich(st, neuSt))
            früher = n;
        else if (::lstat(a.constData(), &st) == 0)
            früher = a;
        if (früher.isEmpty()) {
            QString g;
            if (!EntfernenWennDatei(r.ziel, neuSt, &g))
                ganz = false;
            if (!g.isEmpty() && gerettet)
                *gerettet << g;
        } else {
            Moment(Einsetzmoment::VorDemTausch);
            if (::renameat2(AT_FDCWD, früher.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE) == 0) {
                Moment(Einsetzmoment::NachDemTausch);
                // Another file had taken the target's name between the look and the exchange: it
                // gets it back, and the earlier file a visible name below.
                if (::lstat(früher.constData(), &st) == 0 && !Gleich(st, neuSt))
                    ::renameat2(AT_FDCWD, früher.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE);
            } else if (OhneTausch(errno) && IstDatei(z, neuSt)) {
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
        if (Gleich(st, neuSt) || (h == a && Abbild(z, a)))
            ::unlink(h.constData());
        else
            retten(h);
    }
    return ganz && !IstDatei(z, neuSt);
}

void RückwegeZurücklegen(const QString& ordner, const QStringList& namen, Sperrprüfung& prüfung, qint64 nur,
                         QSet<QString>* behalten, bool* übrig)
{
    const qint64 selbst = ProzessKennung();
    const QString o = ordner.endsWith(QLatin1Char('/')) ? ordner : ordner + QLatin1Char('/');
    QStringList gerettet;
    for (const QString& name : namen) {
        const qint64 kennung = RückwegKennung(name);
        if (kennung <= 0 || (nur >= 0 && kennung != nur))
            continue;
        if (kennung != selbst && prüfung.Stand(kennung) != Prozessstand::Beendet)
            continue;
        // Only the user's own regular file, never through a link, and only what fits a note.
        const QByteArray pfad = QFile::encodeName(o + name);
        const int fd = ::open(pfad.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st;
        QByteArray text;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size <= kRückwegGrenze) {
            QFile f;
            if (f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
                text = f.read(kRückwegGrenze + 1);
        }
        ::close(fd);
        const std::optional<Rückwegvermerk> v = RückwegLesen(text, ordner, kennung);
        if (!v)
            continue;
        // A note of this process's Kennung is this instance's own (taken back only at its exit),
        // or one of an instance before it that ended: this one holds that Kennung's lock now.
        if (kennung == selbst && nur != selbst &&
            (v->instanz == RückwegInstanz() || prüfung.Stand(selbst) != Prozessstand::Läuft))
            continue;
        bool ganz = true;
        for (auto i = v->wege.rbegin(); i != v->wege.rend(); ++i)
            ganz = Zurücklegen(*i, &gerettet) && ganz;
        if (ganz && IstDatei(pfad, st) && ::unlink(pfad.constData()) == 0)
            continue;
        if (übrig)
            *übrig = true;
        if (behalten)
            for (const Rückweg& r : v->wege)
                *behalten << QFileInfo(r.neu).fileName() << QFileInfo(r.alt).fileName();
    }
    Melden(gerettet);
}

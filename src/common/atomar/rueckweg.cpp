// The note of a run's held outputs: its text, its reading, and the notes a run writes before
// its first output takes its place.
#include "common/atomar/rueckweg.h"

#include "common/atomar.h"
#include "common/atomar/intern.h"
#include "common/atomar/rueckwegbericht.h"
#include "common/prozesssperre.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace atomar;

const QByteArray kRückwegKopf = "katavo-rueckweg 4";

namespace {
const QByteArray kRückwegKopfDavor = "katavo-rueckweg 3";
const QByteArray kRückwegKopfErster = "katavo-rueckweg 2";

// The place of a placement's change time: seconds and nanoseconds of fixed width, dashes until
// it is done, "?" in a note written again from one of an earlier version.
constexpr qsizetype kPlatzBreite = 29;

bool PlatzLesen(const QByteArray& t, Rückweg* r)
{
    if (t == "?") {
        r->platz = Rückweg::Platz::Ungeprüft;
        return true;
    }
    if (t.size() != kPlatzBreite)
        return false;
    if (t == QByteArray(kPlatzBreite, '-')) {
        r->platz = Rückweg::Platz::Offen;
        return true;
    }
    if (t[19] != '.')
        return false;
    const QByteArray s = t.left(19), n = t.mid(20);
    for (const char c : s + n)
        if (c < '0' || c > '9')
            return false;
    // 19 digits may exceed the seconds' range; 9 digits of nanoseconds never do.
    const qulonglong sekunden = s.toULongLong(), nano = n.toULongLong();
    if (sekunden > qulonglong(LLONG_MAX))
        return false;
    r->platz = Rückweg::Platz::Gesetzt;
    r->platzVerändert.tv_sec = time_t(sekunden);
    r->platzVerändert.tv_nsec = long(nano);
    return true;
}
}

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

// A hidden temporary of the process `kennung`.
bool VersteckterName(const QString& name, qint64 kennung)
{
    qint64 k = -1;
    return TemporärenNamenLesen(name, nullptr, &k) && k == kennung;
}

// What stood at an output's target: "-" none, "?" not known, else the file's device, inode,
// size and modification time.
QByteArray VorherSchreiben(const Rückweg& r)
{
    switch (r.vorher) {
    case Rückweg::Vorher::Keine: return "-";
    case Rückweg::Vorher::Unbekannt: return "?";
    case Rückweg::Vorher::Datei: break;
    }
    return QByteArray::number(qulonglong(r.vorherGerät)) + ' ' + QByteArray::number(qulonglong(r.vorherKnoten)) + ' ' +
           QByteArray::number(qlonglong(r.vorherStand.größe)) + ' ' +
           QByteArray::number(qlonglong(r.vorherStand.geändert.tv_sec)) + ' ' +
           QByteArray::number(qlonglong(r.vorherStand.geändert.tv_nsec));
}

// The digest of the new file's content: "-" where its times tell.
QByteArray InhaltSchreiben(const Rückweg& r) { return r.inhalt.isEmpty() ? QByteArray("-") : r.inhalt.toHex(); }

bool InhaltLesen(const QByteArray& t, Rückweg* r)
{
    if (t == "-")
        return true;
    if (t.size() != 64 || !IstHex(t))
        return false;
    r->inhalt = QByteArray::fromHex(t);
    return true;
}

QString NotizName(const QString& ordner)
{
    return ordner + QStringLiteral("/.katavo.") + QString::number(ProzessKennung()) + QLatin1Char('.') + Eindeutig() +
           QStringLiteral(".rueckweg");
}

}  // namespace

bool atomar::NotizSperren(int fd)
{
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

bool RückwegKopfBekannt(const QByteArray& text)
{
    return text.startsWith(kRückwegKopf + '\n') || text.startsWith(kRückwegKopfDavor + '\n') ||
           text.startsWith(kRückwegKopfErster + '\n');
}

const QByteArray& RückwegInstanz()
{
    static const QByteArray mark = Eindeutig().toLatin1();
    return mark;
}

void Rückweg::VorherFesthalten()
{
    struct stat st;
    if (::lstat(QFile::encodeName(ziel).constData(), &st) == 0) {
        vorher = Vorher::Datei;
        vorherGerät = st.st_dev;
        vorherKnoten = st.st_ino;
        vorherStand = schreibstand::AbdruckVon(st);
    } else {
        vorher = errno == ENOENT ? Vorher::Keine : Vorher::Unbekannt;
    }
}

void Rücknahme::NachherFesthalten()
{
    struct stat st;
    nachherFrei = ::lstat(QFile::encodeName(ziel).constData(), &st) != 0;
    if (!nachherFrei) {
        nachherGerät = st.st_dev;
        nachherKnoten = st.st_ino;
        nachherStand = schreibstand::AbdruckVon(st);
    }
}

bool Rücknahme::NochWieNachher() const
{
    struct stat st;
    if (::lstat(QFile::encodeName(ziel).constData(), &st) != 0)
        return nachherFrei && errno == ENOENT;
    return !nachherFrei && st.st_dev == nachherGerät && st.st_ino == nachherKnoten &&
           schreibstand::WieAbgedruckt(nachherStand, st);
}

QByteArray PlatzText(const Rückweg& r)
{
    switch (r.platz) {
    case Rückweg::Platz::Ungeprüft: return "?";
    case Rückweg::Platz::Offen: return QByteArray(kPlatzBreite, '-');
    case Rückweg::Platz::Gesetzt: break;
    }
    return QByteArray::number(qlonglong(r.platzVerändert.tv_sec)).rightJustified(19, '0') + '.' +
           QByteArray::number(qlonglong(r.platzVerändert.tv_nsec)).rightJustified(9, '0');
}

QByteArray RückwegText(const QByteArray& instanz, const std::vector<Rückweg>& wege, std::vector<qsizetype>* felder)
{
    QByteArray t = kRückwegKopf + '\n' + instanz + '\n';
    for (const Rückweg& r : wege) {
        if (r.Ausgabe()) {
            t += "A " + NameSchreiben(r.ziel) + ' ' + NameSchreiben(r.neu) + ' ' + NameSchreiben(r.alt) + ' ' +
                 QByteArray::number(qulonglong(r.neuGerät)) + ' ' + QByteArray::number(qulonglong(r.neuKnoten)) + ' ' +
                 QByteArray::number(qlonglong(r.neuStand.größe)) + ' ' +
                 QByteArray::number(qlonglong(r.neuStand.geändert.tv_sec)) + ' ' +
                 QByteArray::number(qlonglong(r.neuStand.geändert.tv_nsec)) + ' ' + VorherSchreiben(r) + ' ' +
                 InhaltSchreiben(r) + ' ';
            if (felder)
                felder->push_back(t.size());
            t += PlatzText(r) + '\n';
        } else {
            if (felder)
                felder->push_back(-1);
            t += "E " + NameSchreiben(r.ziel) + ' ' + NameSchreiben(r.alt) + '\n';
        }
    }
    return t;
}

std::optional<Rückwegvermerk> RückwegLesen(const QByteArray& text, const QString& ordner, qint64 kennung)
{
    if (text.size() > kRückwegGrenze || !text.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> zeilen = text.left(text.size() - 1).split('\n');
    // the records a note of an earlier version lacks: of the placement (the one before), and of
    // what stood at the target too (the one before that)
    const bool erster = zeilen.value(0) == kRückwegKopfErster;
    const bool ohnePlatz = erster || zeilen.value(0) == kRückwegKopfDavor;
    if (zeilen.size() < 2 || (zeilen[0] != kRückwegKopf && !ohnePlatz) || zeilen[1].size() != 16 || !IstHex(zeilen[1]))
        return std::nullopt;
    Rückwegvermerk v;
    v.instanz = zeilen[1];
    const QString o = ordner.endsWith(QLatin1Char('/')) ? ordner : ordner + QLatin1Char('/');
    for (qsizetype i = 2; i < zeilen.size(); ++i) {
        const QList<QByteArray> f = zeilen[i].split(' ');
        Rückweg r;
        QString ziel, neu, alt;
        // the record of what stood at the target (1 or 5 fields), then the new file's content and
        // its placement
        const qsizetype vorher = erster ? 0 : f.size() - 9 - (ohnePlatz ? 0 : 2);
        if (f.size() >= 9 && f[0] == "A" && (erster ? f.size() == 9 : vorher == 1 || vorher == 5)) {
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
            if (vorher == 1 && (f[9] == "-" || f[9] == "?")) {
                r.vorher = f[9] == "-" ? Rückweg::Vorher::Keine : Rückweg::Vorher::Unbekannt;
            } else if (vorher == 5) {
                if (!ZahlLesen(f[9], &gerät) || !ZahlLesen(f[10], &knoten) || !ZahlLesen(f[11], &größe, qulonglong(LLONG_MAX)) ||
                    !ZahlLesen(f[12], &sekunden, qulonglong(LLONG_MAX)) || !ZahlLesen(f[13], &nano, 999999999))
                    return std::nullopt;
                r.vorher = Rückweg::Vorher::Datei;
                r.vorherGerät = dev_t(gerät);
                r.vorherKnoten = ino_t(knoten);
                r.vorherStand.größe = off_t(größe);
                r.vorherStand.geändert.tv_sec = time_t(sekunden);
                r.vorherStand.geändert.tv_nsec = long(nano);
            } else if (vorher != 0) {
                return std::nullopt;
            }
            if (!ohnePlatz && (!InhaltLesen(f[9 + vorher], &r) || !PlatzLesen(f[10 + vorher], &r)))
                return std::nullopt;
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

void SpätereZieleBeachten(std::vector<Rückweg>& wege)
{
    QSet<QString> später;
    for (size_t i = wege.size(); i-- > 0;) {
        if (später.contains(wege[i].ziel) && wege[i].platz == Rückweg::Platz::Gesetzt)
            wege[i].platz = Rückweg::Platz::Ungeprüft;
        später.insert(wege[i].ziel);
    }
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
    felder.assign(wege.size(), {0, -1});
    for (const auto& [o, teil] : ordner) {
        const QString pfad = NotizName(o);
        std::vector<qsizetype> stellen;
        const QByteArray text = RückwegText(RückwegInstanz(), teil, &stellen);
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
            // The same descriptor later writes each placement into the note.
            halt = ::fcntl(d.handle(), F_DUPFD_CLOEXEC, 0);
            if (halt >= 0)
                NotizSperren(halt);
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
            *grund = QStringLiteral("Der Vermerk ") + Namenstext(pfad) + QStringLiteral(" kann nicht geschrieben werden: ") +
                     warum;
            return false;
        }
        // each output of this folder, found in `wege` by its order there
        size_t k = 0;
        for (size_t i = 0; i < wege.size(); ++i)
            if (QFileInfo(wege[i].ziel).absolutePath() == o)
                felder[i] = {vermerke.size(), stellen[k++]};
        vermerke.push_back({pfad, st.st_dev, st.st_ino, halt});
    }
    return true;
}

void Rückwegvermerke::Platziert(size_t i, const Rückweg& r)
{
    if (i >= felder.size() || felder[i].second < 0 || felder[i].first >= vermerke.size())
        return;
    const Vermerk& v = vermerke[felder[i].first];
    const QByteArray t = PlatzText(r);
    if (v.halt >= 0 && t.size() == kPlatzBreite)
        ::pwrite(v.halt, t.constData(), size_t(t.size()), off_t(felder[i].second));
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

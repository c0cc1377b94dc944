// The held runs of ended processes in one folder, taken back by their notes: which note is the
// program's own and whose run has ended, the taking back of each output it names, and what
// becomes of the hidden files of a note that cannot be read.
#include "common/atomar.h"
#include "common/atomar/intern.h"
#include "common/atomar/rueckweg.h"
#include "common/atomar/rueckwegbericht.h"
#include "common/ausgabekanal.h"
#include "common/ereignisse.h"
#include "common/prozesssperre.h"
#include "common/textdatei.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace atomar;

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
    void Schließen()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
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
            n.grund = RückwegKopfBekannt(text)
                          ? QStringLiteral("er ist unvollständig oder beschädigt")
                          : QStringLiteral("er ist leer, beschädigt oder von einer anderen Version");
    }
    return n;
}

// Has the run of note `n` ended? Not while anybody holds the note's lock or the run's lock; a
// note that cannot be locked needs the run's lock file to say so. A free lock on a note of the
// user's own says it even when that note cannot be read: its writer held the lock from before
// the note had its name.
bool Beendet(const Notiz& n, Sperrlage lage, Sperrprüfung& prüfung, bool amEnde)
{
    if (lage == Sperrlage::Gehalten)
        return false;
    const qint64 selbst = ProzessKennung();
    if (n.kennung == selbst)
        // A note of this process's Kennung is this instance's own (taken back only at its exit),
        // or one of an instance before it that ended: this one holds that Kennung's lock now.
        return amEnde ||
               (n.vermerk && n.vermerk->instanz != RückwegInstanz() && prüfung.Stand(selbst) == Prozessstand::Läuft);
    const Prozessstand p = prüfung.Stand(n.kennung);
    return p == Prozessstand::Beendet || (lage == Sperrlage::Frei && p == Prozessstand::Unbekannt);
}

std::function<long long()>& Uhr()
{
    static std::function<long long()> uhr;
    return uhr;
}

long long Jetzt()
{
    if (Uhr())
        return Uhr()();
    static QElapsedTimer seit = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return seit.elapsed();
}

// Says once, when the taking back of many notes in one folder works long, that it does: on the
// error output and in the run's protocol, with the wait cursor on the program's own thread.
class Dauer
{
public:
    Dauer() : anfang(Jetzt()) {}
    void Prüfen(const QString& ordner, size_t übrig)
    {
        if (gesagt || Jetzt() - anfang < 1000)
            return;
        gesagt = true;
        const QString text = QStringLiteral("In ") + Namenstext(ordner) +
                             QStringLiteral(" werden abgebrochene Läufe zurückgenommen (") +
                             (übrig == 1 ? QStringLiteral("1 Vermerk steht")
                                         : QString::number(qulonglong(übrig)) + QStringLiteral(" Vermerke stehen")) +
                             QStringLiteral(" noch aus); das dauert einen Moment.");
        RückwegBerichten(text);
        FehlerausgabeZeile(text);
        if (AufDemProgrammfaden())
            sanduhr.emplace();
    }

private:
    long long anfang;
    bool gesagt = false;
    std::optional<Sanduhr> sanduhr;
};

// The notes of ended runs that cannot be read, of the Kennungen `abgelehnt`: nothing of such a
// run is removed, as what it left under hidden names may be an earlier output. Every hidden
// file of its Kennung gets a visible name (beside its target, byte for byte, also where that
// name is no UTF-8), those of a Kennung in `gesperrt` (its run holds its note) stay, and each
// such note goes once nothing of its run stays hidden, in one pass over the folder's `namen`.
void UnlesbareAufdecken(const QString& o, const QList<QByteArray>& namen, QHash<qint64, std::vector<Notiz>>& abgelehnt,
                        const QSet<qint64>& gesperrt, QSet<QByteArray>& bleibt, QSet<qint64>* übrig,
                        Rückwegbericht& bericht)
{
    const QByteArray ob = QFile::encodeName(o);
    QHash<qint64, QList<QByteArray>> sichtbar;
    QSet<qint64> unvollständig;
    for (const QByteArray& name : namen) {
        QByteArray datei;
        qint64 kennung = -1;
        if (!TemporärenNamenLesen(name, &datei, &kennung))
            continue;
        if (gesperrt.contains(kennung))
            bleibt << name;
        if (!abgelehnt.contains(kennung) || bleibt.contains(name))
            continue;
        const QByteArray h = ob + name;
        struct stat st;
        if (::lstat(h.constData(), &st) != 0 || st.st_uid != ::geteuid() || S_ISDIR(st.st_mode))
            continue;
        int nummer = 0;
        const QByteArray g = Retten(h, ob + datei, &nummer);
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
            // The note goes once nothing of its run stays hidden; another user's file stays,
            // and of a link only the link goes.
            Vermerkverbleib verbleib = Vermerkverbleib::Bleibt;
            if (!unvollständig.contains(it.key()) && ::lstat(pfad.constData(), &st) == 0 &&
                (st.st_uid == ::geteuid() || S_ISLNK(st.st_mode)) && !S_ISDIR(st.st_mode) &&
                ::unlink(pfad.constData()) == 0)
                verbleib = S_ISLNK(st.st_mode) ? Vermerkverbleib::VerknüpfungEntfernt : Vermerkverbleib::Entfernt;
            n.Schließen();
            if (verbleib == Vermerkverbleib::Bleibt && übrig)
                übrig->insert(it.key());
            const QList<QByteArray> g = sichtbar.take(it.key());   // said once, with the first note of that Kennung
            if (!g.isEmpty() || verbleib != Vermerkverbleib::Bleibt)
                bericht.Unlesbar(o + n.name, n.grund, g, verbleib, unvollständig.contains(it.key()));
        }
    }
}

// How many notes of ended runs one folder's take-back holds open at once.
constexpr size_t kZugleich = 256;

// Takes back the runs of the notes `lesbar` (read, of ended runs, their locks held) and removes
// each note once all it names is taken back. The outputs of all of them at one target are taken
// back together, the last of each note first; a file left there as the user's gets one second
// name however many notes name it. `danach` notes wait beyond these.
void Zurücknehmen(const QString& ordner, const QString& o, std::vector<Notiz>& lesbar, Dauer& dauer, size_t danach,
                  Rückwegbericht& bericht, QSet<QByteArray>& bleibt, QSet<qint64>* übrig)
{
    std::vector<std::vector<Rücknahme>> rücknahmen(lesbar.size());
    std::vector<bool> ganz(lesbar.size(), true);
    for (size_t i = 0; i < lesbar.size(); ++i)
        rücknahmen[i].resize(lesbar[i].vermerk->wege.size());
    // Each output's group, by target: (note, way) of every output there.
    QHash<QString, std::vector<std::pair<size_t, size_t>>> gruppen;
    for (size_t i = 0; i < lesbar.size(); ++i) {
        const std::vector<Rückweg>& wege = lesbar[i].vermerk->wege;
        for (size_t w = 0; w < wege.size(); ++w)
            if (wege[w].Ausgabe())
                gruppen[wege[w].ziel].push_back({i, w});
    }
    std::vector<std::pair<Rücknahme, std::vector<std::pair<size_t, size_t>>>> erledigt;   // each group once
    for (size_t i = 0; i < lesbar.size(); ++i) {
        dauer.Prüfen(ordner, lesbar.size() - i + danach);
        const std::vector<Rückweg>& wege = lesbar[i].vermerk->wege;
        // The last output first: the note names them in the order they took their places, and
        // the start says them in that order.
        for (size_t w = wege.size(); w-- > 0;) {
            if (!wege[w].Ausgabe()) {
                rücknahmen[i][w] = Zurücklegen(wege[w]);
                ganz[i] = ganz[i] && rücknahmen[i][w].art != Rücknahmeart::Offen;
                erledigt.push_back({rücknahmen[i][w], {{i, w}}});
                continue;
            }
            const auto it = gruppen.find(wege[w].ziel);
            if (it == gruppen.end())
                continue;   // taken back with an earlier note's
            std::vector<Rückweg> gruppe;
            for (const auto& [k, v] : it.value())
                gruppe.push_back(lesbar[k].vermerk->wege[v]);
            const Rücknahme t = Zurücklegen(gruppe);
            for (const auto& [k, v] : it.value()) {
                rücknahmen[k][v] = t;
                ganz[k] = ganz[k] && t.art != Rücknahmeart::Offen;
            }
            erledigt.push_back({t, it.value()});
            gruppen.erase(it);
        }
    }
    // Said to stay the user's: it gets a second name, which no later run's output takes, once
    // all is taken back.
    for (auto& [t, glieder] : erledigt) {
        if (t.art != Rücknahmeart::Behalten || (t.belegung != Belegung::EigeneDatei && t.belegung != Belegung::Verknüpfung))
            continue;
        t.zweiter = BelassenVermerken(t.ziel, &t.ohneZweiten);
        for (const auto& [k, v] : glieder)
            rücknahmen[k][v] = t;
    }
    for (size_t i = 0; i < lesbar.size(); ++i) {
        Notiz& n = lesbar[i];
        const QString lauf = QString::number(n.kennung) + QLatin1Char('.') + QString::fromLatin1(n.vermerk->instanz);
        for (const Rücknahme& t : rücknahmen[i])
            bericht.Aufnehmen(lauf, t);
        const QByteArray pfad = QFile::encodeName(o + n.name);
        if (!ganz[i] || !IstDatei(pfad, n.st) || ::unlink(pfad.constData()) != 0) {
            if (übrig)
                übrig->insert(n.kennung);
            bericht.Offen(o + n.name);
            for (const Rückweg& r : n.vermerk->wege)
                bleibt << QFile::encodeName(QFileInfo(r.neu).fileName()) << QFile::encodeName(QFileInfo(r.alt).fileName());
        }
        n.Schließen();
    }
}

}  // namespace

void RückwegUhrSetzen(std::function<long long()> uhr) { Uhr() = std::move(uhr); }

void RückwegeZurücklegen(const QString& ordner, const QList<QByteArray>& namen, Sperrprüfung& prüfung,
                         const QSet<qint64>* nur, QSet<QByteArray>* behalten, QSet<qint64>* übrig)
{
    const bool amEnde = nur && nur->contains(ProzessKennung());   // this process's exit
    const QString o = ordner.endsWith(QLatin1Char('/')) ? ordner : ordner + QLatin1Char('/');
    Rückwegbericht bericht;
    QHash<qint64, std::vector<Notiz>> abgelehnt;   // notes of ended runs that cannot be read, by Kennung
    QSet<qint64> gesperrt;                          // Kennungen whose note's lock is held
    QSet<QByteArray> bleibt;                        // the hidden names of notes that stay
    // The notes of the folder, in one pass over its names (a note's name is ASCII).
    std::vector<std::pair<QString, qint64>> notizen;
    for (const QByteArray& name : namen) {
        const QString text = QString::fromLatin1(name);
        const qint64 kennung = RückwegKennung(text);
        if (kennung > 0 && (!nur || nur->contains(kennung)))
            notizen.push_back({text, kennung});
    }
    Dauer dauer;
    for (size_t i = 0; i < notizen.size();) {
        // The notes of ended runs that can be read, a bounded number at a time (each holds its
        // lock until its take-back is done): runs side by side on one target are taken back
        // together, whatever their notes' order.
        std::vector<Notiz> lesbar;
        for (; i < notizen.size() && lesbar.size() < kZugleich; ++i) {
            Sperrlage lage;
            Notiz n = NotizÖffnen(ordner, o, notizen[i].first, notizen[i].second, &lage);
            if (lage == Sperrlage::Gehalten)
                gesperrt.insert(n.kennung);   // its run lives: nothing of its Kennung goes
            if (!Beendet(n, lage, prüfung, amEnde)) {
                n.Schließen();
                continue;
            }
            if (!n.vermerk) {
                abgelehnt[n.kennung].push_back(n);   // its descriptor stays open: the lock is held
                continue;
            }
            SpätereZieleBeachten(n.vermerk->wege);
            lesbar.push_back(n);
        }
        Zurücknehmen(ordner, o, lesbar, dauer, notizen.size() - i, bericht, bleibt, übrig);
    }
    if (!abgelehnt.isEmpty() || !gesperrt.isEmpty())
        UnlesbareAufdecken(o, namen, abgelehnt, gesperrt, bleibt, übrig, bericht);
    RückwegMelden(bericht);
    if (übrig)
        *übrig += gesperrt;
    if (behalten)
        *behalten += bleibt;
}

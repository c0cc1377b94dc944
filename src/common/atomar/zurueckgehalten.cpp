// The outputs of a run that stand only with its success: all of them or none, also across a
// kill. Their way back is noted before the first takes its place (rueckweg.h).
#include "common/atomar.h"
#include "common/atomar/intern.h"
#include "common/atomar/rueckweg.h"
#include "common/atomar/rueckwegbericht.h"

#include "common/prozesssperre.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace atomar;

namespace {

// Where the file that stood at the target waits until every output of the run stands: under
// a hidden name of this process (so that a run killed after its outputs stood leaves nothing
// a later start does not remove), to go once all stand.
struct Früher
{
    QString pfad;   // empty: none stood there
    struct stat st {};
};

// For a file system that cannot exchange names: the entry at `ziel` (`st`, a link is not
// followed) is kept under its second place `alt` before it is replaced: a second name of the
// same file, else a copy (a link: a new link to the same place), which takes that name only
// once it is whole. False with *grund.
bool Behalten(const QString& ziel, const struct stat& st, const QString& alt, QString* grund)
{
    const QByteArray z = QFile::encodeName(ziel), a = QFile::encodeName(alt);
    if (::linkat(AT_FDCWD, z.constData(), AT_FDCWD, a.constData(), 0) == 0)
        return true;
    int nummer = errno;
    if (nummer != EEXIST && S_ISLNK(st.st_mode)) {
        QByteArray wohin(PATH_MAX, '\0');
        const ssize_t n = ::readlink(z.constData(), wohin.data(), size_t(wohin.size()));
        if (n < 0 || n >= wohin.size()) {
            nummer = n < 0 ? errno : ENAMETOOLONG;
        } else {
            wohin.truncate(n);
            if (::symlink(wohin.constData(), a.constData()) == 0)
                return true;
            nummer = errno;
        }
    } else if (nummer != EEXIST && S_ISREG(st.st_mode)) {
        QString kopie;
        if (!KopieBeimZiel(ziel, ziel, &kopie, grund))
            return false;
        const QByteArray k = QFile::encodeName(kopie);
        nummer = Verstecken(k, a);
        if (nummer == 0)
            return true;
        ::unlink(k.constData());
    }
    *grund = Grund(nummer);
    return false;
}

// Puts the finished file `r.neu` in place of `r.ziel` so that what stood there can come back
// until the run's outputs all stand: the two names are exchanged in one step (the earlier
// file then lies under the new file's hidden name), or, where the file system cannot exchange
// names, the earlier file is kept under its second place first. A new name is taken only
// while it is free; a folder is never replaced. On failure `r.neu` still holds the new file.
bool Platzieren(const Rückweg& r, Früher* früher, QString* grund)
{
    const QByteArray t = QFile::encodeName(r.neu), z = QFile::encodeName(r.ziel);
    struct stat neuSt {};
    neuSt.st_dev = r.neuGerät;
    neuSt.st_ino = r.neuKnoten;
    if (!IstDatei(t, neuSt)) {
        *grund = QStringLiteral("die fertige Datei ist nicht mehr da");
        return false;
    }
    if (!BelasseneSichern(r.ziel, grund))
        return false;
    for (int versuch = 0; versuch < 16; ++versuch) {
        struct stat da;
        if (::lstat(z.constData(), &da) != 0) {
            if (errno != ENOENT) {
                *grund = Grund(errno);
                return false;
            }
            const int e = NeuBenennen(t, z);
            if (e == EEXIST)
                continue;   // a file came meanwhile
            if (e != 0) {
                *grund = Grund(e);
                return false;
            }
            return true;
        }
        if (S_ISDIR(da.st_mode)) {
            *grund = Grund(EISDIR);
            return false;
        }
        if (::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE) == 0) {
            if (::lstat(t.constData(), &früher->st) == 0 && !S_ISDIR(früher->st.st_mode)) {
                früher->pfad = r.neu;
                return true;
            }
            // A folder took the name meanwhile: it gets it back.
            ::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, z.constData(), RENAME_EXCHANGE);
            *grund = Grund(EISDIR);
            return false;
        }
        if (errno == ENOENT)
            continue;   // the earlier file went meanwhile
        if (!OhneTausch(errno)) {
            *grund = Grund(errno);
            return false;
        }
        if (!Behalten(r.ziel, da, r.alt, grund))
            return false;
        const QByteArray a = QFile::encodeName(r.alt);
        if (std::rename(t.constData(), z.constData()) != 0) {
            *grund = Grund(errno);
            ::unlink(a.constData());
            return false;
        }
        früher->pfad = r.alt;
        ::lstat(a.constData(), &früher->st);
        return true;
    }
    *grund = Grund(EEXIST);
    return false;
}

// A removal among the outputs: the earlier file, the one judged outdated, is only moved to its
// second place, so that it can come back. A file that took the name between the judgement and
// the move goes back. False when nothing was moved (the file then stays, as a removal that
// failed always left it).
bool Beiseitelegen(const Rückweg& r, const struct stat& geprüft, Früher* früher)
{
    const QByteArray z = QFile::encodeName(r.ziel), a = QFile::encodeName(r.alt);
    if (Verstecken(z, a) != 0 || ::lstat(a.constData(), &früher->st) != 0)
        return false;
    if (!Gleich(früher->st, geprüft)) {
        if (NeuBenennen(a, z) != 0)
            Retten(a, r.ziel);
        return false;
    }
    früher->pfad = r.alt;
    return true;
}

}  // namespace

ZurückgehalteneAusgaben::ZurückgehalteneAusgaben() = default;

ZurückgehalteneAusgaben::~ZurückgehalteneAusgaben() { Verwerfen(); }

void ZurückgehalteneAusgaben::Halten(std::unique_ptr<AtomarDatei> fertig)
{
    if (!fertig || !fertig->IstFertig())
        return;   // the destructor drops what never became whole
    const QString ziel = fertig->Ziel();
    ausgaben.push_back({ziel, std::move(fertig), nullptr});
}

void ZurückgehalteneAusgaben::EntfernenHalten(const QString& ziel, std::function<bool(const QString&)> veraltet)
{
    if (veraltet)
        ausgaben.push_back({ziel, nullptr, std::move(veraltet)});
}

bool ZurückgehalteneAusgaben::InhaltÖffnen(const QString& ziel, QFile& ein) const
{
    for (const Ausgabe& a : ausgaben)
        if (a.datei && a.ziel == ziel)
            return a.datei->InhaltÖffnen(ein);
    return false;
}

bool ZurückgehalteneAusgaben::Einsetzen(QString* fehler)
{
    // Taken out first: whatever happens below, nothing is placed twice.
    std::vector<Ausgabe> l;
    l.swap(ausgaben);
    if (l.empty())
        return true;
    const auto scheitern = [&](const QString& ziel, const QString& grund) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [") + Namenstext(ziel) + QStringLiteral(" kann nicht ersetzt werden: ") + grund +
                      QLatin1Char(']');
        return false;
    };
    // The way back of each, noted beside the outputs before the first of them takes its place.
    std::vector<Rückweg> wege;
    for (Ausgabe& a : l) {
        Rückweg r;
        r.ziel = a.ziel;
        r.alt = TemporärerName(a.ziel);
        if (a.datei) {
            struct stat st;
            if (!a.datei->Kennzeichen(&st))
                return scheitern(a.ziel, QStringLiteral("Die Datei ist nicht fertig geschrieben"));
            r.neu = a.datei->temp_;
            r.neuGerät = st.st_dev;
            r.neuKnoten = st.st_ino;
            r.neuStand = schreibstand::AbdruckVon(st);
            r.platz = Rückweg::Platz::Offen;
            // Its content, which proves a file at the target the run's where nothing else can:
            // until its placement is noted (a kill right after it took the name), once a later
            // placement moved it, and where the times cannot tell a write within the same second.
            r.inhalt = Inhaltssumme(a.datei->inhalt_);
            if (r.inhalt.isEmpty())
                return scheitern(a.ziel, QStringLiteral("Die fertige Datei kann nicht gelesen werden"));
            r.VorherFesthalten();
        }
        wege.push_back(r);
    }
    Rückwegvermerke vermerke;
    QString grund;
    if (!vermerke.Schreiben(wege, &grund)) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [") + grund + QLatin1Char(']');
        return false;
    }
    std::vector<std::pair<Rückweg, Früher>> gesetzt;
    // All or none: what was placed before goes back, the last first; the outputs not placed go
    // with `l`; the note goes once all is back.
    const auto zurücknehmen = [&](const QString& ziel, const QString& warum) {
        QStringList gerettet;
        bool ganz = true;
        for (auto i = gesetzt.rbegin(); i != gesetzt.rend(); ++i) {
            const Rücknahme t = Zurücklegen(i->first);
            ganz = t.art != Rücknahmeart::Offen && ganz;
            for (const QString& g : t.früher + t.andere)
                gerettet << Namenstext(g);
        }
        l.clear();
        if (ganz)
            vermerke.Entfernen();
        QString text = warum;
        if (!gerettet.isEmpty())
            text += QStringLiteral("; was nicht an seinen Namen zurück konnte, liegt jetzt unter ") +
                    gerettet.join(QStringLiteral(", "));
        return scheitern(ziel, text);
    };
    for (size_t i = 0; i < l.size(); ++i) {
        Ausgabe& a = l[i];
        const Rückweg& r = wege[i];
        Früher f;
        if (!a.datei) {
            struct stat geprüft;
            if (::lstat(QFile::encodeName(a.ziel).constData(), &geprüft) == 0 && a.veraltet(a.ziel) &&
                Beiseitelegen(r, geprüft, &f))
                gesetzt.push_back({r, f});
            continue;
        }
        AtomarDatei& d = *a.datei;
        grund = QStringLiteral("Die Datei ist nicht fertig geschrieben");
        if (d.fertig_ && Platzieren(r, &f, &grund)) {
            // The temporary's name now holds the earlier file, if any: it is no longer this file's.
            d.temp_.clear();
            d.fertig_ = false;
            d.InhaltSchließen();
            Moment(Einsetzmoment::NachDemPlatzieren);
            // Its change time at the target, which the placement set, goes into the note: a file
            // there with another one is not the run's.
            Rückweg gesetzter = r;
            struct stat da;
            if (::lstat(QFile::encodeName(r.ziel).constData(), &da) == 0 && da.st_dev == r.neuGerät &&
                da.st_ino == r.neuKnoten) {
                gesetzter.platz = Rückweg::Platz::Gesetzt;
                gesetzter.platzVerändert = da.st_ctim;
                vermerke.Platziert(i, gesetzter);
            }
            for (auto& [früherer, _] : gesetzt)
                if (früherer.ziel == r.ziel && früherer.platz == Rückweg::Platz::Gesetzt)
                    früherer.platz = Rückweg::Platz::Ungeprüft;   // moved by this placement
            gesetzt.push_back({gesetzter, f});
            continue;
        }
        d.Scheitern(grund);
        return zurücknehmen(a.ziel, grund);
    }
    // Every output stands: the note goes (from here on a kill leaves the outputs standing and
    // only hidden files that a later start removes), then the earlier files kept meanwhile. A
    // note that cannot go would take back a run that succeeded: then it is taken back now.
    if (!vermerke.Entfernen())
        return zurücknehmen(wege.front().ziel, QStringLiteral("der Vermerk der Ausgaben kann nicht entfernt werden"));
    for (const auto& [r, f] : gesetzt)
        if (!f.pfad.isEmpty() && IstDatei(QFile::encodeName(f.pfad), f.st))
            ::unlink(QFile::encodeName(f.pfad).constData());
    return true;
}

void ZurückgehalteneAusgaben::Verwerfen()
{
    std::vector<Ausgabe> l;
    l.swap(ausgaben);
}

ZurückgehalteneAusgaben& LaufAusgaben()
{
    static ZurückgehalteneAusgaben a;
    return a;
}

// The reader of the note that a run leaves beside its held outputs, on any bytes: what it
// takes names only entries of the note's own folder (the targets) and hidden temporaries of
// the note's process, records only what a file can have, and a note it takes and writes again
// reads back the same; the start's words about what it names hold no control character of a
// name. Anything else ends the run.
#include "common/atomar.h"
#include "common/atomar/rueckweg.h"
#include "common/atomar/rueckwegbericht.h"
#include "fuzzhilfe.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

void Prüfen(bool ok, const char* was)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_rueckweg: %s\n", was);
        std::abort();
    }
}

// No character of the words is one a screen would not show as itself.
bool Sichtbar(const QString& worte)
{
    for (const QChar c : worte)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

bool Versteckt(const QString& pfad, qint64 kennung)
{
    qint64 k = -1;
    return TemporärenNamenLesen(QFileInfo(pfad).fileName(), nullptr, &k) && k == kennung;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    const QByteArray b = fuzz::Bytes(daten, länge);
    const QString ordner = QStringLiteral("/ordner/der ausgaben");
    for (const qint64 kennung : {qint64(4711), qint64(1)}) {
        const std::optional<Rückwegvermerk> v = RückwegLesen(b, ordner, kennung);
        if (!v)
            continue;
        for (const Rückweg& r : v->wege) {
            Prüfen(QFileInfo(r.ziel).absolutePath() == ordner && !QFileInfo(r.ziel).fileName().isEmpty(),
                   "a target outside the note's folder");
            Prüfen(!Versteckt(r.ziel, kennung), "a target that is a hidden temporary");
            Prüfen(QFileInfo(r.alt).absolutePath() == ordner && Versteckt(r.alt, kennung),
                   "a second place that is no hidden temporary of the process");
            Prüfen(!r.Ausgabe() || (QFileInfo(r.neu).absolutePath() == ordner && Versteckt(r.neu, kennung)),
                   "a new file's place that is no hidden temporary of the process");
            Prüfen(!r.Ausgabe() || (r.neuStand.größe >= 0 && r.neuStand.geändert.tv_sec >= 0 &&
                                    r.neuStand.geändert.tv_nsec >= 0 && r.neuStand.geändert.tv_nsec < 1000000000),
                   "a record of the new file that no file can have");
            Prüfen(r.vorher != Rückweg::Vorher::Datei ||
                       (r.vorherStand.größe >= 0 && r.vorherStand.geändert.tv_sec >= 0 &&
                        r.vorherStand.geändert.tv_nsec >= 0 && r.vorherStand.geändert.tv_nsec < 1000000000),
                   "a record of the earlier file that no file can have");
            Prüfen((r.inhalt.isEmpty() || r.inhalt.size() == 32) &&
                       (r.platz != Rückweg::Platz::Gesetzt ||
                        (r.platzVerändert.tv_sec >= 0 && r.platzVerändert.tv_nsec >= 0 &&
                         r.platzVerändert.tv_nsec < 1000000000)),
                   "a record of the placed file that no file can have");
            // the placement's place, filled in, keeps the note's length
            Rückweg gesetzt = r;
            gesetzt.platz = Rückweg::Platz::Gesetzt;
            Rückweg offen = r;
            offen.platz = Rückweg::Platz::Offen;
            Prüfen(!r.Ausgabe() || PlatzText(gesetzt).size() == PlatzText(offen).size(),
                   "a placement that changes the note's length");
            Rücknahme t;
            t.ziel = r.ziel;
            t.art = Rücknahmeart::Behalten;
            t.früher = {r.alt};
            t.andere = {r.neu};
            Prüfen(Sichtbar(RücknahmeWorte(t)), "a control character of a name in the start's words");
        }
        const std::optional<Rückwegvermerk> wieder = RückwegLesen(RückwegText(v->instanz, v->wege), ordner, kennung);
        Prüfen(wieder && wieder->wege.size() == v->wege.size(), "the note written again does not read back");
        for (size_t i = 0; i < v->wege.size(); ++i) {
            const Rückweg &a = v->wege[i], &b = wieder->wege[i];
            Prüfen(a.ziel == b.ziel && a.neu == b.neu && a.alt == b.alt && a.neuGerät == b.neuGerät &&
                       a.neuKnoten == b.neuKnoten && a.neuStand.größe == b.neuStand.größe &&
                       a.neuStand.geändert.tv_sec == b.neuStand.geändert.tv_sec &&
                       a.neuStand.geändert.tv_nsec == b.neuStand.geändert.tv_nsec && a.vorher == b.vorher &&
                       a.vorherGerät == b.vorherGerät && a.vorherKnoten == b.vorherKnoten &&
                       a.vorherStand.größe == b.vorherStand.größe &&
                       a.vorherStand.geändert.tv_sec == b.vorherStand.geändert.tv_sec &&
                       a.vorherStand.geändert.tv_nsec == b.vorherStand.geändert.tv_nsec && a.inhalt == b.inhalt &&
                       a.platz == b.platz && a.platzVerändert.tv_sec == b.platzVerändert.tv_sec &&
                       a.platzVerändert.tv_nsec == b.platzVerändert.tv_nsec,
                   "the note written again reads back another way");
        }
    }
    RückwegKennung(QString::fromLatin1(b.left(300)));
    return 0;
}

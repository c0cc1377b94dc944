/*
 * Copies the descriptive lines and the record blocks of the wanted kinds out of a GRAFBAT file in
 * one pass. TxtSchraffPfad first settles the target, then the output is opened and the input
 * filtered line by line, after which the extract is placed or handed to the held-back outputs.
 * Failures go through `scheitern`, which logs them and fills *fehler.
 */
#include "exchange/txtschraff.h"

#include "common/atomar.h"
#include "common/ereignisse.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zitat.h"
#include "database/dao.h"
#include "exchange/grafbat_datei.h"

#include <QFile>

QString TxtSchraffPfad(const QString& datei)
{
    const qsizetype schnitt = datei.lastIndexOf(QLatin1Char('/'));
    // plan.out gives plan_TxtSchraff.out; plan.OUT gives an empty path.
    if (!datei.endsWith(QLatin1String(".out")) || datei.size() - 4 <= schnitt)
        return QString();
    return datei.left(datei.size() - 4) + QStringLiteral("_TxtSchraff.out");
}

bool DefAusgabeGGout(const QString& datei, const QString& arten, ZurückgehalteneAusgaben* zurückhalten,
                     QIODevice* quelle, QString* fehler)
{
    Sanduhr sanduhr;
    const QString ziel = TxtSchraffPfad(datei);
    // Each failure goes to the protocol and to the caller, naming the file and the reason.
    const auto scheitern = [&](const QString& text) {
        DAOProtokoll(QStringLiteral(", DefAusgabeGGout: ") + text);
        if (fehler)
            *fehler = text;
        return false;
    };
    if (ziel.isEmpty())
        return scheitern(PfadText(datei) + QStringLiteral(" endet nicht auf .out, kein Text-/Schraffurauszug geschrieben"));
    const auto nichtGeschrieben = [&](const QString& grund) {
        return scheitern(PfadText(ziel) + QStringLiteral(" kann nicht geschrieben werden: ") + grund);
    };
    const auto nichtGelesen = [&](const QString& grund) {
        return scheitern(PfadText(datei) + QStringLiteral(" kann nicht gelesen werden: ") + grund);
    };
    const QStringList einträge = TextTeilen(arten, QStringLiteral(";"));
    GrafbatDatei aus;
    // Placed at once, or finished and held back with the run's other outputs.
    auto abschließen = [&] {
        if (!zurückhalten)
            return aus.Abschließen();
        if (!aus.Fertigstellen())
            return false;
        zurückhalten->Halten(aus.Abgeben());
        return true;
    };
    if (!aus.Öffnen(ziel))
        return nichtGeschrieben(aus.Fehler());
    QFile eigene(datei);
    QIODevice& ein = quelle ? *quelle : eigene;
    // A passed `quelle` has to be open already; `datei` then serves only for the target path and
    // the messages.
    if (!quelle && !eigene.open(QIODevice::ReadOnly)) {
        const QString grund = eigene.errorString();
        if (!zurückhalten)
            abschließen();   // the extract exists, empty
        return nichtGelesen(grund);
    }
    ZeilenLeser leser(ein);
    QString zeile;
    auto getrimmt = [](const QString& z) { return TrimZeichen(z, QStringLiteral(" ")); };
    while (leser.Zeile(&zeile)) {
        const QString t = getrimmt(zeile);
        const QString klein = t.toLower();
        // The blank after the star matters: a line such as *x does not pass this test, though it
        // does end a block below.
        if (t.startsWith(QLatin1String("* ")) || klein.startsWith(QLatin1String("typ")) ||
            klein.startsWith(QLatin1String("blatt")) || klein.startsWith(QLatin1String("system")))
            aus.Zeile(zeile);
        bool ende = false;
        for (const QString& art : einträge) {
            if (!getrimmt(zeile).toLower().startsWith(art))
                continue;
            aus.Zeile(zeile);
            // `zeile` moves on through the block and ends on the comment line that closes it, so
            // the kinds still left in the list are compared with that line and not with the
            // record's first one.
            while (!getrimmt(zeile).startsWith(QLatin1Char('*'))) {
                // The input may end inside a block; then both loops stop and what was copied so
                // far stays in the extract.
                if (!leser.Zeile(&zeile)) {
                    ende = true;
                    break;
                }
                aus.Zeile(zeile);
            }
            if (ende)
                break;
        }
        if (ende)
            break;
    }
    // An input that breaks off gives a short extract: it is not placed.
    if (const auto* f = qobject_cast<const QFileDevice*>(&ein); f && f->error() != QFileDevice::NoError)
        return nichtGelesen(ein.errorString());
    if (!abschließen())
        return nichtGeschrieben(aus.Fehler());
    return true;
}

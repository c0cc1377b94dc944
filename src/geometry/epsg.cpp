/*
 * Reads the list of systems into display entries, takes the code out of a chosen entry and checks
 * the shape of a code text. An entry keeps its name and "=" while it is shown and is split only by
 * EPSGWertAusEintrag.
 */
#include "geometry/epsg.h"

#include <QFile>
#include <QRegularExpression>

#include "common/codepage.h"
#include "common/global.h"
#include "common/text.h"

QString EPSGDateiPfad() { return ProgrammOrdner + QStringLiteral("/config/ALKIS_EPSG.dat"); }

QStringList EPSGListeLesen(const QString& pfad)
{
    QStringList liste;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return liste;
    const QString text = VonAnsi(f.readAll());
    // Lines end with CR LF; a file with bare LF is read as well.
    for (QString zeile : text.split(QLatin1Char('\n'))) {
        // Splitting at LF leaves the CR of a CR LF file at the end of the line.
        if (zeile.endsWith(QLatin1Char('\r')))
            zeile.chop(1);
        zeile = TrimZeichen(zeile);
        if (zeile.isEmpty() || zeile.contains(QLatin1Char('*')))
            continue;
        liste << MehrfachLeerzeichenEntfernen(zeile);
    }
    return liste;
}

QString EPSGWertAusEintrag(const QString& eintrag)
{
    if (!eintrag.contains(QLatin1Char('=')))
        return {};
    return TextFeld(eintrag, 2, QStringLiteral("="));
}

bool IstEPSGCode(const QString& text)
{
    // The pattern must match the whole text, so "EPSG:25833" and the empty text are rejected.
    static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,10}(_[0-9]{1,3})?")));
    return code.match(text).hasMatch();
}

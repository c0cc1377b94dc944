/*
 * Builds the two head lines by joining fixed labels with words escaped through SatzText; only the
 * request number carries a length limit.
 */
#include "nasimport/kopftexte.h"

#include "common/zitat.h"

QString AntragKopfText(const QString& antragsnummer, qsizetype länge)
{
    return QStringLiteral("AntragsNr.: ") + SatzText(antragsnummer, länge);
}

QString SystemKopfText(const QString& lage, const QString& epsg, const QString& zone)
{
    return QStringLiteral("System: ") + SatzText(lage) + QStringLiteral(", EPSG: ") + SatzText(epsg) +
           QStringLiteral(" , MKZ: ") + SatzText(zone);
}

#pragma once
// A NAS file's position lists with heights: a third number after each place of every
// gml:posList (a point's gml:pos stays as it is), and srsDimension="3" on each list or on the
// geometry around it. Its places are the 2-D file's, so it must read as that file does.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "positionsformen.h"

enum class Dimensionsangabe
{
    AmPosList,      // srsDimension="3" on every gml:posList, its numbers on one line
    AnDerGeometrie, // on the gml:Surface or gml:LineString around it, its positions one a line
};

// The delivery with a height after each place of its position lists (the same everywhere;
// a point's gml:pos stays as it is) and srsDimension="3" where `angabe` says.
inline QByteArray Dreidimensional(const QByteArray& datei, Dimensionsangabe angabe)
{
    const QString text = QString::fromUtf8(datei);
    static const QRegularExpression liste(QStringLiteral("<(gml:posList)>([^<]*)</\\1>"));
    // one height for all: the segments of a ring meet in space, as a peer checks
    const QString z = QStringLiteral("41.25");
    QString aus = PositionenNeuSchreiben(text, liste, [&](const QString&, const QStringList& orte) {
        QStringList positionen;
        for (const QString& ort : orte)
            positionen << ort + QLatin1Char(' ') + z;
        return (angabe == Dimensionsangabe::AmPosList
                    ? QStringLiteral("<gml:posList srsDimension=\"3\">") + positionen.join(QLatin1Char(' '))
                    : QStringLiteral("<gml:posList>\n\t") + positionen.join(QStringLiteral("\n\t")) + QLatin1Char('\n')) +
               QStringLiteral("</gml:posList>");
    });
    if (angabe == Dimensionsangabe::AnDerGeometrie) {
        aus.replace(QStringLiteral("<gml:Surface "), QStringLiteral("<gml:Surface srsDimension=\"3\" "));
        aus.replace(QStringLiteral("<gml:LineString "), QStringLiteral("<gml:LineString srsDimension=\"3\" "));
    }
    return aus.toUtf8();
}


#pragma once
// A NAS file's positions with heights: a third number after each place of every gml:posList
// and every point's gml:pos, and srsDimension="3" on each position or on the geometry around
// it. Its places are the 2-D file's, so it must read as that file does.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "positionsformen.h"

enum class Dimensionsangabe
{
    AmPosList,      // srsDimension="3" on every gml:posList and gml:pos, its numbers on one line
    AnDerGeometrie, // on the gml:Surface, gml:LineString or gml:Point around it, a list's positions one a line
};

// The delivery with a height after each place of its positions (the same everywhere) and
// srsDimension="3" where `angabe` says.
inline QByteArray Dreidimensional(const QByteArray& datei, Dimensionsangabe angabe)
{
    const QString text = QString::fromUtf8(datei);
    static const QRegularExpression position(QStringLiteral("<(gml:posList|gml:pos)>([^<]*)</\\1>"));
    // one height for all: the segments of a ring meet in space, as a peer checks
    const QString z = QStringLiteral("41.25");
    QString aus = PositionenNeuSchreiben(text, position, [&](const QString& name, const QStringList& orte) {
        QStringList positionen;
        for (const QString& ort : orte)
            positionen << ort + QLatin1Char(' ') + z;
        const bool liste = name == QLatin1String("gml:posList");
        const QString anfang = QLatin1Char('<') + name +
                               (angabe == Dimensionsangabe::AmPosList ? QStringLiteral(" srsDimension=\"3\">") : QStringLiteral(">"));
        const QString inhalt = angabe == Dimensionsangabe::AnDerGeometrie && liste
                                   ? QStringLiteral("\n\t") + positionen.join(QStringLiteral("\n\t")) + QLatin1Char('\n')
                                   : positionen.join(QLatin1Char(' '));
        return anfang + inhalt + QStringLiteral("</") + name + QLatin1Char('>');
    });
    if (angabe == Dimensionsangabe::AnDerGeometrie)
        for (const char* geometrie : {"gml:Surface", "gml:LineString", "gml:Point"})
            aus.replace(QLatin1Char('<') + QLatin1String(geometrie) + QLatin1Char(' '),
                        QLatin1Char('<') + QLatin1String(geometrie) + QStringLiteral(" srsDimension=\"3\" "));
    return aus.toUtf8();
}

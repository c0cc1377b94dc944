#pragma once
// A NAS file's position lists with heights: a third number after each place of every
// gml:posList (a point's gml:pos stays as it is), and srsDimension="3" on each list or on the
// geometry around it. Its places are the 2-D file's, so it must read as that file does.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

enum class Dimensionsangabe
{
    AmPosList,      // srsDimension="3" on every gml:posList, its numbers on one line
    AnDerGeometrie, // on the gml:Surface or gml:LineString around it, its positions one a line
};

// The delivery with a height after each place of its position lists (the same everywhere;
// a point's gml:pos stays as it is) and srsDimension="3" where `angabe` says.
inline QByteArray Dreidimensional(const QByteArray& datei, Dimensionsangabe angabe)
{
    QString text = QString::fromUtf8(datei);
    static const QRegularExpression liste(QStringLiteral("<gml:posList>([^<]*)</gml:posList>"));
    QString aus;
    qsizetype bis = 0;
    // one height for all: the segments of a ring meet in space, as a peer checks
    const QString z = QStringLiteral("41.25");
    for (auto it = liste.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        aus += QStringView(text).mid(bis, m.capturedStart() - bis);
        bis = m.capturedEnd();
        const QStringList zahlen = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList positionen;
        for (qsizetype i = 0; i + 1 < zahlen.size(); i += 2)
            positionen << zahlen[i] + QLatin1Char(' ') + zahlen[i + 1] + QLatin1Char(' ') + z;
        aus += angabe == Dimensionsangabe::AmPosList
                   ? QStringLiteral("<gml:posList srsDimension=\"3\">") + positionen.join(QLatin1Char(' '))
                   : QStringLiteral("<gml:posList>\n\t") + positionen.join(QStringLiteral("\n\t")) + QLatin1Char('\n');
        aus += QStringLiteral("</gml:posList>");
    }
    aus += QStringView(text).mid(bis);
    if (angabe == Dimensionsangabe::AnDerGeometrie) {
        aus.replace(QStringLiteral("<gml:Surface "), QStringLiteral("<gml:Surface srsDimension=\"3\" "));
        aus.replace(QStringLiteral("<gml:LineString "), QStringLiteral("<gml:LineString srsDimension=\"3\" "));
    }
    return aus.toUtf8();
}


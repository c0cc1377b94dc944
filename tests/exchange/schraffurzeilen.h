#pragma once
// Hatch rows of ALKIS_GG.dat for one table, a good one and one for each of its numbers that
// is none, and the error an export names such a row by when it is the file's first line.
#include <QByteArray>
#include <QString>
#include <vector>

struct Schraffurzeile
{
    QByteArray zeile;
    QString feld;   // the field that is no number; empty: the row is good
    bool Gut() const { return feld.isEmpty(); }
    // The description of the export's error when the row is line 1 of the file.
    QString Grund() const
    {
        return QStringLiteral("Typen unverträglich (ALKIS_GG.dat, Zeile 1 \"") + QString::fromLatin1(zeile) +
               QStringLiteral("\": ") + feld + QStringLiteral(" ist keine Zahl)");
    }
};

inline std::vector<Schraffurzeile> Schraffurzeilen(const QByteArray& tabelle)
{
    return {{"SCH=0=0082.0001;x;50;1=" + tabelle, QStringLiteral("Abstand")},
            {"SCH=0=0082.0001;2.5;x;1=" + tabelle, QStringLiteral("Winkel")},
            {"SCH=0=0082.0001;2.5;50;x=" + tabelle, QStringLiteral("Schraffurtyp")},
            {"SCH=0=0082.0001;2.5;50;1=" + tabelle, QString()}};
}

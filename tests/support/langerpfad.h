#pragma once
// A folder of a long path below `basis`, made on disk: folders named "Flur_12_&_13_Nordfeld"
// and a last one filled up with "d", so that the folder's path, a "/" and `name` together
// have `länge` characters. Each "&" is shown as five ("&amp;"), so that the path's shown
// text is longer than the path.
#include <QDir>
#include <QString>

inline QString LangerOrdner(const QString& basis, qsizetype länge, const QString& name)
{
    const QString stufe = QStringLiteral("/Flur_12_&_13_Nordfeld");
    QString ordner = basis;
    while (ordner.size() + stufe.size() + 2 + 1 + name.size() <= länge)
        ordner += stufe;
    const qsizetype rest = länge - ordner.size() - 1 - name.size() - 1;
    if (rest > 0)
        ordner += QLatin1Char('/') + QString(rest, QLatin1Char('d'));
    QDir().mkpath(ordner);
    return ordner;
}

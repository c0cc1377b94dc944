// The hidden temporary beside a target, under which a process writes it: made and read back
// by one pair of functions, so that a later start tells whose it is.
#include "common/atomar.h"
#include "common/atomar/intern.h"

#include "common/prozesssperre.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>

QString TemporärerName(const QString& ziel)
{
    const QFileInfo z(ziel);
    const QString ordner = z.absolutePath() + QStringLiteral("/.");
    const QString rest = QLatin1Char('.') + QString::number(ProzessKennung()) + QLatin1Char('.') + atomar::Eindeutig() +
                         QStringLiteral(".tmp");
    // A long target name would make the temporary's name too long for the folder, and a deep
    // folder its path too long for the system, where the target's own still fits.
    const bool lang = QFile::encodeName(z.fileName()).size() > 200 ||
                      QFile::encodeName(ordner + z.fileName() + rest).size() >= PATH_MAX;
    return ordner + (lang ? QStringLiteral("katavo") : z.fileName()) + rest;
}

bool TemporärenNamenLesen(const QString& name, QString* datei, qint64* kennung)
{
    // The shortest file name that leaves a valid rest: a run of digits before the unique part
    // is the Kennung (earlier versions wrote none there).
    static const QRegularExpression muster(QStringLiteral("^\\.(.+?)\\.(?:(\\d{1,18})\\.)?[0-9a-f]{16}\\.tmp$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".tmp")))
        return false;
    const QRegularExpressionMatch m = muster.match(name);
    if (!m.hasMatch())
        return false;
    if (datei)
        *datei = m.captured(1);
    if (kennung)
        *kennung = m.capturedLength(2) > 0 ? m.captured(2).toLongLong() : 0;
    return true;
}

bool atomar::TemporärenNamenLesen(const QByteArray& name, QByteArray* datei, qint64* kennung)
{
    // Read one character per byte: the parts around the file name are ASCII, and the file
    // name comes back byte for byte, also where it is no UTF-8.
    QString d;
    if (!::TemporärenNamenLesen(QString::fromLatin1(name), datei ? &d : nullptr, kennung))
        return false;
    if (datei)
        *datei = d.toLatin1();
    return true;
}

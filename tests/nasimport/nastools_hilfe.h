#pragma once
// What the tests of the NAS file tools share: fixtures copied into a folder of the test's
// own (the inputs are compared afterwards), and the peers that check the outputs.
#include "nasimport/tools/naswerkzeuge.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace nastools_test {

inline QString Fixture(const QString& name) { return Testdaten("/nastools/") + name; }

inline QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Schreiben(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(inhalt);
}

// A fixture copied into `ordner` under `name` (by default its own).
inline QString Kopie(const QTemporaryDir& ordner, const QString& fixture, QString name = QString())
{
    if (name.isEmpty())
        name = fixture;
    const QString ziel = ordner.path() + QLatin1Char('/') + name;
    QFile::remove(ziel);
    EXPECT_TRUE(QFile::copy(Fixture(fixture), ziel)) << ziel.toStdString();
    QFile::setPermissions(ziel, QFile::ReadOwner | QFile::WriteOwner);
    return ziel;
}

struct Lauf
{
    int code = -1;
    QString ausgabe;
};

inline Lauf Starten(const QString& programm, const QStringList& argumente, const QString& ordner = QString())
{
    QProcess p;
    if (!ordner.isEmpty())
        p.setWorkingDirectory(ordner);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programm, argumente);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// xmllint's verdict on a file.
inline ::testing::AssertionResult Wohlgeformt(const QString& pfad)
{
    const Lauf l = Starten(QStringLiteral("xmllint"), {QStringLiteral("--noout"), pfad});
    if (l.code == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xmllint: " << l.ausgabe.toStdString();
}

// The features per type as GDAL's NAS driver counts them (relations left out). The file is
// read from a folder of its own, where GDAL may leave its schema file.
inline std::map<QString, int> GdalZählen(const QString& pfad)
{
    Testordner tmp;
    const QString kopie = tmp.path() + QStringLiteral("/gdal.xml");
    QFile::copy(pfad, kopie);
    const Lauf l = Starten(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"), kopie});
    EXPECT_EQ(l.code, 0) << l.ausgabe.toStdString();
    EXPECT_TRUE(l.ausgabe.contains(QStringLiteral("driver `NAS'"))) << l.ausgabe.toStdString();
    std::map<QString, int> n;
    QString layer;
    static const QRegularExpression name(QStringLiteral("^Layer name: (.*)$"));
    static const QRegularExpression zahl(QStringLiteral("^Feature Count: (\\d+)"));
    for (const QString& z : l.ausgabe.split(QLatin1Char('\n'))) {
        if (auto m = name.match(z); m.hasMatch())
            layer = m.captured(1).trimmed();
        else if (auto c = zahl.match(z); c.hasMatch() && layer != QStringLiteral("ALKIS_beziehungen"))
            n[layer] = c.captured(1).toInt();
    }
    return n;
}

}  // namespace nastools_test

#pragma once
// Shared helpers of the database tests: a fresh folder per test, the recording message
// service, and the sqlite3 command-line tool for the stored form.
#include "common/meldung.h"
#include "support/testhilfe.h"
#include "database/dao.h"
#include "support/testordner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class DbTest : public ::testing::Test
{
protected:
    Testordner ordner;
    void SetUp() override
    {
        Dienst().einträge.clear();
        Dienst().antworten.clear();
        DAOProtokollSetzen([this](const QString& z) { protokoll << z; });
    }
    void TearDown() override
    {
        DAO_CloseAll(true);
        DAOProtokollSetzen({});
    }
    QString Pfad(const QString& name) const { return ordner.path() + QLatin1Char('/') + name; }
    Datenbank Neu(const QString& name = QStringLiteral("t.sqlite"))
    {
        Datenbank db;
        DAO_NeueDatenbank(db, Pfad(name), true);
        return db;
    }
    QStringList protokoll;
};

// Output of the sqlite3 tool for one SQL text (run with an argument list).
inline QString Sqlite3(const QString& datei, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {datei, sql});
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}


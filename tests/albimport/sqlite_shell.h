#pragma once
// The sqlite3 shell's answer to SQL on a database file (list mode, "|" between values),
// for the tests that read the complete import's kept temporary database.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

inline QString Sqlite(const QString& db, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), db, sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    QString t = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    while (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t;
}

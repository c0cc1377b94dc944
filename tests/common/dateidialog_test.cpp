// The program's file dialog writes its date column German where the system names no locale,
// also when the C library has no German locale: shown by a program of its own (it decides
// the locale before its application object, as the program's start does) in a process with
// the locale in its environment.
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/pfade.h"
#include "support/testordner.h"

namespace {

struct Lauf
{
    int code = -1;
    QString datum;
};

Lauf DialogZeigen(const QString& ordner, const QStringList& ort)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* n : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_CTYPE", "LC_MESSAGES", "LANG", "LANGUAGE", "LOCPATH"})
        e.remove(QString::fromLatin1(n));
    for (const QString& v : ort)
        e.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(Binordner("/dateidialog_datum"), {ordner, QStringLiteral("plan.txt")});
    Lauf l;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return l;
    }
    l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    l.datum = QString::fromUtf8(p.readAllStandardOutput());
    return l;
}

}  // namespace

TEST(Dateidialog, DatumsspalteDeutschWoDasSystemKeinGebietsschemaNennt)
{
    Testordner dir;
    QFile f(dir.filePath(QStringLiteral("plan.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();   // written first: closing after a write would stamp the time anew
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 16), QTime(15, 15, 18)), QFileDevice::FileModificationTime));
    f.close();
    struct Fall
    {
        const char* was;
        QStringList ort;
        const char* datum;
    } fälle[] = {
        {"LANG=C", {QStringLiteral("LANG=C")}, "16.12.26 15:15"},
        {"nothing named", {}, "16.12.26 15:15"},
        {"LC_ALL=C over en_US", {QStringLiteral("LC_ALL=C"), QStringLiteral("LANG=en_US.UTF-8")}, "16.12.26 15:15"},
        // A C library without German locales: Qt's dialog is German all the same.
        {"LANG=C, no German in the C library", {QStringLiteral("LANG=C"), QStringLiteral("LOCPATH=/nonexistent")},
         "16.12.26 15:15"},
        // A locale the system names stays.
        {"en_US", {QStringLiteral("LANG=en_US.UTF-8")}, "12/16/26"},
    };
    for (const Fall& c : fälle) {
        SCOPED_TRACE(c.was);
        const Lauf l = DialogZeigen(dir.path(), c.ort);
        EXPECT_EQ(l.code, 0);
        EXPECT_TRUE(l.datum.startsWith(QString::fromUtf8(c.datum))) << l.datum.toStdString();
    }
}

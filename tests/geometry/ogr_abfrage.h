#pragma once
// Runs one SQL statement through GDAL's ogrinfo (SQLite dialect with its spatial functions)
// and answers the first column of the answer as a number. The statement must name its
// column "wert".
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

inline double OgrWert(const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral(":memory:"), QStringLiteral("-q"), QStringLiteral("-dialect"),
                                        QStringLiteral("SQLite"), QStringLiteral("-sql"), sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "ogrinfo failed: " << p.readAllStandardError().toStdString();
        return std::nan("");
    }
    const QString aus = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral(R"(wert \(Real\) = (\S+))")).match(aus);
    if (!m.hasMatch()) {
        ADD_FAILURE() << "no value in ogrinfo answer: " << aus.toStdString();
        return std::nan("");
    }
    return m.captured(1).toDouble();
}

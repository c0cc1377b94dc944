#pragma once
// The temporary folder of every test and benchmark: a QTemporaryDir below TMPDIR, removed
// with the object. When it cannot be made (a full disk, a folder without rights, a TMPDIR
// that is not there) its maker ends right there with the reason, as an exception, which
// Google Test reports as the test's failure. QTemporaryDir alone answers an empty path then,
// and every path built on it would land in "/" or in the working folder.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

class Testordner : public QTemporaryDir
{
public:
    Testordner() : QTemporaryDir(Vorlage(QString())) { Prüfen(QString()); }
    // `vorlage` as QTemporaryDir takes it: a path whose last part ends in "XXXXXX".
    explicit Testordner(const QString& vorlage) : QTemporaryDir(Vorlage(vorlage)) { Prüfen(vorlage); }

private:
    static QString Ort(const QString& vorlage)
    {
        return vorlage.isEmpty() ? qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp")) : QFileInfo(vorlage).absolutePath();
    }
    [[noreturn]] static void Scheitern(const QString& vorlage, const QString& grund)
    {
        throw std::runtime_error(
            QStringLiteral("Fehler: [kein temporärer Ordner in %1: %2]").arg(Ort(vorlage), grund).toStdString());
    }
    // The template, refused before anything is made when its folder would be "/": for a TMPDIR
    // that is not there QDir::tempPath() answers "", and QTemporaryDir's own template, like a
    // caller's QDir::tempPath() + "/name-XXXXXX", then names a folder in "/".
    static QString Vorlage(const QString& vorlage)
    {
        QString v = vorlage;
        if (v.isEmpty()) {
            const QString name = QCoreApplication::applicationName();
            v = QDir::tempPath() + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("qt_temp") : name) +
                QStringLiteral("-XXXXXX");
        }
        if (QFileInfo(v).absolutePath() == QLatin1String("/"))
            Scheitern(vorlage, QStringLiteral("der Ordner ist nicht da"));
        return v;
    }
    void Prüfen(const QString& vorlage) const
    {
        if (!isValid())
            Scheitern(vorlage, errorString());
    }
};

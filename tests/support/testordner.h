#pragma once
// The temporary folder of every test and benchmark: a QTemporaryDir below TMPDIR, removed
// with the object. When it cannot be made (a full disk, a folder without rights) its maker
// ends right there with the reason, as an exception, which Google Test reports as the
// test's failure. QTemporaryDir alone answers an empty path then, and every path built on
// it would land in "/" or in the working folder.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

class Testordner : public QTemporaryDir
{
public:
    Testordner() { Prüfen(); }
    // `vorlage` as QTemporaryDir takes it: a path whose last part ends in "XXXXXX".
    explicit Testordner(const QString& vorlage) : QTemporaryDir(vorlage) { Prüfen(); }

private:
    void Prüfen() const
    {
        if (!isValid())
            throw std::runtime_error(QStringLiteral("Fehler: [kein temporärer Ordner in %1: %2]")
                                         .arg(QDir::tempPath(), errorString())
                                         .toStdString());
    }
};

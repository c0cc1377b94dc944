// The shell script that exports several NAS files to GRAFBAT one after the other.
#include "nasimport/tools/werkzeug_intern.h"

#include "common/rohname.h"
#include "common/zitat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace naswerkzeuge {

// Lists a folder's XML files and writes a shell script that calls a program once for each file
// given. ShellWort quotes the program path and the file paths, so blanks and special characters
// reach the program unchanged: it's becomes 'it'\''s'. The script is built in memory, written
// through an Ausgabedatei, made executable and then put in place.
QString ShellWort(const QString& text)
{
    // inside single quotes nothing is special but the quote itself: it ends the word, is
    // given escaped and the word goes on
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QStringList XMLDateienImOrdner(const QString& ordner, QStringList* übergangen)
{
    const OrdnerDateien dateien = DateienImOrdner(ordner, "xml");
    if (übergangen)
        for (const QByteArray& n : dateien.ohneText)
            *übergangen << NamensZitat(n);
    QStringList namen;
    const QDir o(ordner);
    // The names come as raw bytes and are decoded here, since only those that are text get this
    // far.
    for (const QByteArray& n : dateien.text)
        namen << o.absoluteFilePath(QFile::decodeName(n));
    return namen;
}

Ergebnis GGOutBatchErstellen(const QString& ordner, const QStringList& dateien, const QString& programm)
{
    Ergebnis e;
    const QString ziel = QDir(ordner).absoluteFilePath(QStringLiteral("GG-Out-Batch.sh"));
    QByteArray text = "#!/bin/sh\n";
    // Absolute paths let the script run from any folder. encodeName turns them back into the bytes
    // the file system uses. An empty list gives a script with its first line only.
    for (const QString& d : dateien)
        text += QFile::encodeName(ShellWort(QFileInfo(programm).absoluteFilePath()) + QLatin1Char(' ') +
                                  ShellWort(QFileInfo(d).absoluteFilePath()) + QStringLiteral(" /ggout /still")) +
                '\n';
    Ausgabedatei aus;
    if (!aus.Öffnen(ziel, &e.fehler))
        return e;
    if (!aus.Schreiben(std::string_view(text.constData(), std::size_t(text.size())))) {
        e.fehler = QStringLiteral("Die Datei ") + PfadText(ziel) + QStringLiteral(" kann nicht geschrieben werden");
        return e;
    }
    // The file is made executable before it takes its final name. Ausführbar has no error
    // parameter, so a failure there leaves e.fehler empty and gets its text below.
    if (!aus.Ausführbar() || !aus.Übernehmen(&e.fehler)) {
        if (e.fehler.isEmpty())
            e.fehler = QStringLiteral("Die Datei ") + PfadText(ziel) + QStringLiteral(" kann nicht ausführbar gemacht werden");
        return e;
    }
    e.ok = true;
    e.ausgabe = ziel;
    e.objekte = dateien.size();
    return e;
}

}  // namespace naswerkzeuge

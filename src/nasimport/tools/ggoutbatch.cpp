// The shell script that exports several NAS files to GRAFBAT one after the other.
#include "nasimport/tools/werkzeug_intern.h"

#include "common/rohname.h"
#include "common/zitat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace naswerkzeuge {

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
    // The folder is read as bytes: Qt's listing gives a name that is no text with U+FFFD,
    // and that text names no file.
    QStringList namen;
    const int d = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* inhalt = d < 0 ? nullptr : ::fdopendir(d);
    if (!inhalt) {
        if (d >= 0)
            ::close(d);
        return namen;
    }
    while (const dirent* e = ::readdir(inhalt)) {
        const QByteArray name(e->d_name);
        // Files and links to files, no hidden ones, as the folder's listing shows them.
        struct stat st;
        if (name.startsWith('.') || !name.toLower().endsWith(".xml") || ::fstatat(d, e->d_name, &st, 0) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (!NameIstText(name)) {
            if (übergangen)
                *übergangen << NamensZitat(name);
            continue;
        }
        namen << QFile::decodeName(name);
    }
    ::closedir(inhalt);
    namen.sort();
    if (übergangen)
        übergangen->sort();
    const QDir o(ordner);
    for (QString& n : namen)
        n = o.absoluteFilePath(n);
    return namen;
}

Ergebnis GGOutBatchErstellen(const QString& ordner, const QStringList& dateien, const QString& programm)
{
    Ergebnis e;
    const QString ziel = QDir(ordner).absoluteFilePath(QStringLiteral("GG-Out-Batch.sh"));
    QByteArray text = "#!/bin/sh\n";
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

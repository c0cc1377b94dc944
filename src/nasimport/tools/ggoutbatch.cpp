// The shell script that exports several NAS files to GRAFBAT one after the other.
#include "nasimport/tools/werkzeug_intern.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace naswerkzeuge {

QString ShellWort(const QString& text)
{
    // inside single quotes nothing is special but the quote itself: it ends the word, is
    // given escaped and the word goes on
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QStringList XMLDateienImOrdner(const QString& ordner)
{
    QStringList namen;
    const QFileInfoList alle = QDir(ordner).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& i : alle)
        if (i.fileName().endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
            namen << i.absoluteFilePath();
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
        e.fehler = QStringLiteral("Die Datei ") + ziel + QStringLiteral(" kann nicht geschrieben werden");
        return e;
    }
    if (!aus.Ausführbar() || !aus.Übernehmen(&e.fehler)) {
        if (e.fehler.isEmpty())
            e.fehler = QStringLiteral("Die Datei ") + ziel + QStringLiteral(" kann nicht ausführbar gemacht werden");
        return e;
    }
    e.ok = true;
    e.ausgabe = ziel;
    e.objekte = dateien.size();
    return e;
}

}  // namespace naswerkzeuge

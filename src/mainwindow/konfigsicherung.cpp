#include "mainwindow/konfigsicherung.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <zip.h>

#include <sys/stat.h>

namespace {

const QString TitelErstellen = QStringLiteral("Fehler beim Zip-Datei erstellen!   ");
const QString TitelZusammenstellen = QStringLiteral("Fehler beim Daten zusammenstellen!   ");
const QString TitelSchreiben = QStringLiteral("Fehler beim Zip-Datei schreiben!   ");
const QString TitelÖffnen = QStringLiteral("Fehler beim Zip-Datei öffnen!   ");

SicherungsErgebnis Fehler(const QString& titel, const QString& text)
{
    SicherungsErgebnis e;
    e.titel = titel;
    e.text = text;
    return e;
}

QString ZipFehlerText(zip_t* z)
{
    return QString::fromLocal8Bit(zip_strerror(z));
}

QString ZipFehlerText(int code)
{
    zip_error_t f;
    zip_error_init_with_code(&f, code);
    const QString t = QString::fromLocal8Bit(zip_error_strerror(&f));
    zip_error_fini(&f);
    return t;
}

}  // namespace

bool ZipEintragSicher(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name[1] == QLatin1Char(':'))
        return false;
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& teil : n.split(QLatin1Char('/')))
        if (teil == QLatin1String(".."))
            return false;
    return !n.contains(QChar(0));
}

SicherungsErgebnis KonfigurationSichern(const QString& configOrdner, const QString& zipDatei)
{
    const QDir quelle(configOrdner);
    if (!quelle.exists())
        return Fehler(TitelZusammenstellen, QStringLiteral("Ordner nicht vorhanden: ") + configOrdner);
    const QString zielAbsolut = QFileInfo(zipDatei).absoluteFilePath();

    // The files first, so that the archive (when it lies in the folder) is not taken in.
    QStringList dateien;
    QDirIterator it(configOrdner, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pfad = it.next();
        if (QFileInfo(pfad).absoluteFilePath() != zielAbsolut && !QFileInfo(pfad).isSymLink())
            dateien << pfad;
    }
    dateien.sort();
    // An archive without entries would not even be written: that is no backup.
    if (dateien.isEmpty())
        return Fehler(TitelZusammenstellen, QStringLiteral("Keine Dateien im Ordner ") + configOrdner);

    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(zipDatei).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return Fehler(TitelErstellen, ZipFehlerText(code));
    SicherungsErgebnis e;
    for (const QString& pfad : dateien) {
        const QString name = quelle.relativeFilePath(pfad);
        zip_source_t* s = zip_source_file(z, QFile::encodeName(pfad).constData(), 0, -1);
        if (!s || zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (s)
                zip_source_free(s);
            const QString t = ZipFehlerText(z);
            zip_discard(z);
            return Fehler(TitelZusammenstellen, name + QStringLiteral(": ") + t);
        }
        ++e.dateien;
    }
    // libzip writes into a temporary file beside the target and renames it when complete,
    // so an old archive of that name stays intact until then.
    if (zip_close(z) != 0) {
        const QString t = ZipFehlerText(z);
        zip_discard(z);
        return Fehler(TitelSchreiben, t);
    }
    if (!QFileInfo(zipDatei).isFile())
        return Fehler(TitelSchreiben, QStringLiteral("Die Datei wurde nicht geschrieben: ") + zipDatei);
    e.ok = true;
    return e;
}

SicherungsErgebnis KonfigurationZurücklesen(const QString& zipDatei, const QString& configOrdner)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(zipDatei).constData(), ZIP_RDONLY, &code);
    if (!z)
        return Fehler(TitelÖffnen, ZipFehlerText(code) + QStringLiteral(": ") + zipDatei);
    struct Schließen
    {
        zip_t* z;
        ~Schließen() { zip_discard(z); }
    } schließen{z};

    const zip_int64_t anzahl = zip_get_num_entries(z, 0);
    // Every entry is checked before anything is written.
    for (zip_int64_t i = 0; i < anzahl; ++i) {
        const char* roh = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = roh ? QString::fromUtf8(roh) : QString();
        zip_uint8_t opsys = 0;
        zip_uint32_t attribute = 0;
        zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &opsys, &attribute);
        const bool verweis = opsys == ZIP_OPSYS_UNIX && S_ISLNK(attribute >> 16);
        if (!ZipEintragSicher(name) || verweis)
            return Fehler(TitelZusammenstellen,
                          QStringLiteral("Fehler: [unzulässiger Eintrag \"") + name +
                              QStringLiteral("\" in der Sicherung] Es wurde nichts zurückgelesen!   "));
    }

    SicherungsErgebnis e;
    const QDir ziel(configOrdner);
    for (zip_int64_t i = 0; i < anzahl; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        const QString pfad = ziel.absoluteFilePath(name);
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(pfad))
                return Fehler(TitelZusammenstellen, QStringLiteral("Ordner nicht anlegbar: ") + pfad);
            continue;
        }
        if (!QDir().mkpath(QFileInfo(pfad).absolutePath()))
            return Fehler(TitelZusammenstellen, QStringLiteral("Ordner nicht anlegbar: ") + QFileInfo(pfad).absolutePath());
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            return Fehler(TitelZusammenstellen, name + QStringLiteral(": ") + ZipFehlerText(z));
        QSaveFile aus(pfad);
        if (!aus.open(QIODevice::WriteOnly)) {
            zip_fclose(f);
            return Fehler(TitelZusammenstellen, pfad + QStringLiteral(": ") + aus.errorString());
        }
        char puffer[65536];
        zip_int64_t n;
        bool gut = true;
        while ((n = zip_fread(f, puffer, sizeof puffer)) > 0)
            if (aus.write(puffer, n) != n) {
                gut = false;
                break;
            }
        if (n < 0)
            gut = false;
        zip_fclose(f);
        if (!gut || !aus.commit())
            return Fehler(TitelZusammenstellen, pfad + QStringLiteral(": ") +
                                                    (gut ? aus.errorString() : QStringLiteral("Lesefehler im Archiv")));
        ++e.dateien;
    }
    e.ok = true;
    return e;
}

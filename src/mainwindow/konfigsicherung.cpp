/*
 * Packs a folder into a ZIP archive and restores one, reporting the first failing step in a
 * SicherungsErgebnis. Packing lists the files, lets libzip build the archive in a memory buffer,
 * reads that back with QuelleLesen and passes the bytes to NurBenutzerSchreiben. Restoring works
 * in three passes whose order must stay: check every entry, unpack into a staging folder, rename
 * into place. Small structs release the archive, the buffer and the staging folder in their
 * destructors, which covers the early returns.
 */
#include "mainwindow/konfigsicherung.h"
#include "common/zitat.h"

#include "common/datei.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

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

// Reads the error kept in the archive handle, so it must be called before zip_discard frees that
// handle.
QString ZipFehlerText(zip_t* z)
{
    return QString::fromLocal8Bit(zip_strerror(z));
}

// For zip_open, which leaves only a code when it fails. The text is copied before zip_error_fini,
// which may free it.
QString ZipFehlerText(int code)
{
    zip_error_t f;
    zip_error_init_with_code(&f, code);
    const QString t = QString::fromLocal8Bit(zip_error_strerror(&f));
    zip_error_fini(&f);
    return t;
}

// Writes `inhalt` into a new file beside `ziel` that only the user may read, and renames
// it over `ziel` when complete.
bool NurBenutzerSchreiben(const QString& ziel, const QByteArray& inhalt, QString* fehler)
{
    auto nein = [fehler](const QString& t) {
        *fehler = t;
        return false;
    };
    QString temp;
    int fd = -1;
    // A name already taken (EEXIST) leads to the next number, for example x.zip.tmp4711-0 and then
    // x.zip.tmp4711-1 in process 4711. Any other error ends the search, because a new name would
    // not cure it.
    for (int versuch = 0; versuch < 100 && fd < 0; ++versuch) {
        temp = ziel + QStringLiteral(".tmp") + QString::number(QCoreApplication::applicationPid()) +
               QLatin1Char('-') + QString::number(versuch);
        fd = NurBenutzerDateiAnlegen(temp);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return nein(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + ziel);
    const char* d = inhalt.constData();
    qint64 rest = inhalt.size();
    // write may take fewer bytes than offered: if 65536 of 100000 are accepted, the next round
    // offers the remaining 34464. Empty content skips the loop and gives an empty file.
    while (rest > 0) {
        const ssize_t n = ::write(fd, d, size_t(rest));
        if (n <= 0) {
            // Fetched first, because close and unlink may overwrite errno.
            const QString t = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(QFile::encodeName(temp).constData());
            return nein(t + QStringLiteral(": ") + ziel);
        }
        d += n;
        rest -= n;
    }
    // The data must reach the disk before the rename, otherwise a crash could leave the target
    // name on an incomplete file.
    const bool gut = ::fsync(fd) == 0 && ::close(fd) == 0;
    // Both names lie in the same folder, so rename swaps the file in one step and a reader sees
    // either the old archive or the new one.
    if (!gut || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(ziel).constData()) != 0) {
        const QString t = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(QFile::encodeName(temp).constData());
        return nein(t + QStringLiteral(": ") + ziel);
    }
    return true;
}

// Reads what a buffer source holds after its archive was closed.
bool QuelleLesen(zip_source_t* q, QByteArray* inhalt)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_open(q) < 0)
        return false;
    bool gut = zip_source_stat(q, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
    if (gut) {
        inhalt->resize(qsizetype(st.size));
        // A short read counts as a failure, so an incomplete archive is not handed on.
        gut = zip_source_read(q, inhalt->data(), st.size) == zip_int64_t(st.size);
    }
    zip_source_close(q);
    return gut;
}
}  // namespace

bool IstZugangsdatei(const QString& name)
{
    // Only the last path part counts and case is ignored, so callers may pass a full path or an
    // entry name: sub/ALKIS.KEY matches, wfs-zugang.txt does not.
    const QString n = QFileInfo(name).fileName().toLower();
    return n.endsWith(QLatin1String(".key")) || n.endsWith(QLatin1String(".key.migriert")) ||
           n == QLatin1String("wfs-zugang");
}

bool ZipEintragSicher(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name[1] == QLatin1Char(':'))
        return false;
    QString n = name;
    // Backslashes count as separators too, so a\..\b is refused like a/../b. Only a whole part
    // equal to .. is refused; a..b/c passes.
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
        return Fehler(TitelZusammenstellen, QStringLiteral("Ordner nicht vorhanden: ") + PfadText(configOrdner));
    const QString zielAbsolut = QFileInfo(zipDatei).absoluteFilePath();

    // The files first, so that the archive (when it lies in the folder) is not taken in.
    // Access data stay out: a backup travels, the credentials must not.
    QStringList dateien;
    QDirIterator it(configOrdner, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pfad = it.next();
        // A link is skipped, as zip_source_file would store the content it points to, which may
        // lie outside the folder.
        if (QFileInfo(pfad).absoluteFilePath() != zielAbsolut && !QFileInfo(pfad).isSymLink() &&
            !IstZugangsdatei(pfad))
            dateien << pfad;
    }
    dateien.sort();
    // An archive without entries would not even be written: that is no backup.
    if (dateien.isEmpty())
        return Fehler(TitelZusammenstellen, QStringLiteral("Keine Dateien im Ordner ") + PfadText(configOrdner));

    // The archive is built in memory and written out by us, so that it is never readable
    // by others, not even for a moment.
    zip_error_t fehler;
    zip_error_init(&fehler);
    zip_source_t* puffer = zip_source_buffer_create(nullptr, 0, 0, &fehler);
    if (!puffer) {
        const QString t = QString::fromLocal8Bit(zip_error_strerror(&fehler));
        zip_error_fini(&fehler);
        return Fehler(TitelErstellen, t);
    }
    // The archive handle takes over one reference and gives it up in zip_close. This extra one
    // keeps the buffer alive for QuelleLesen; Freigeben drops it at the end.
    zip_source_keep(puffer);
    struct Freigeben
    {
        zip_source_t* q;
        ~Freigeben() { zip_source_free(q); }
    } freigeben{puffer};
    zip_t* z = zip_open_from_source(puffer, ZIP_TRUNCATE, &fehler);
    if (!z) {
        const QString t = QString::fromLocal8Bit(zip_error_strerror(&fehler));
        zip_error_fini(&fehler);
        return Fehler(TitelErstellen, t);
    }
    zip_error_fini(&fehler);
    SicherungsErgebnis e;
    for (const QString& pfad : dateien) {
        const QString name = quelle.relativeFilePath(pfad);
        // Start 0 and length -1 take the whole file. Its content is read only during zip_close, so
        // the file must still be there then.
        zip_source_t* s = zip_source_file(z, QFile::encodeName(pfad).constData(), 0, -1);
        if (!s || zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // After a successful zip_file_add the archive owns the source; only one it did not
            // take is freed here.
            if (s)
                zip_source_free(s);
            const QString t = ZipFehlerText(z);
            zip_discard(z);
            return Fehler(TitelZusammenstellen, PfadText(name) + QStringLiteral(": ") + t);
        }
        ++e.dateien;
    }
    // The packing itself happens here. A failed zip_close leaves the handle open, so it can still
    // give the error text and must then be discarded.
    if (zip_close(z) != 0) {
        const QString t = ZipFehlerText(z);
        zip_discard(z);
        return Fehler(TitelSchreiben, t);
    }
    QByteArray inhalt;
    if (!QuelleLesen(puffer, &inhalt))
        return Fehler(TitelSchreiben, QStringLiteral("Das Archiv konnte nicht zusammengestellt werden."));
    // Written beside the target and renamed over it when complete: an old archive of that
    // name stays intact until then.
    QString t;
    if (!NurBenutzerSchreiben(zipDatei, inhalt, &t))
        return Fehler(TitelSchreiben, t);
    e.ok = true;
    return e;
}

namespace {
// The staging folder of a restore: beside the configuration folder (same file system, so
// the files move in by renaming), else inside it.
QString ZwischenordnerAnlegen(const QString& configOrdner)
{
    // A trailing slash would make fileName() empty, so cleanPath removes it. For /data/config the
    // attempts are /data/.config-zuruecklesen-XXXXXX and, if that fails,
    // /data/config/.-zuruecklesen-XXXXXX.
    const QFileInfo info(QDir::cleanPath(QFileInfo(configOrdner).absoluteFilePath()));
    for (const QString& basis : {info.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + info.fileName(),
                                 info.absoluteFilePath() + QStringLiteral("/.")}) {
        QByteArray muster = QFile::encodeName(basis + QStringLiteral("-zuruecklesen-XXXXXX"));
        // mkdtemp replaces the six X in muster itself and creates the folder with access for the
        // user alone.
        if (char* o = mkdtemp(muster.data()))
            return QFile::decodeName(o);
    }
    return QString();
}

struct Zwischenordner
{
    QString pfad;
    ~Zwischenordner()
    {
        // An empty path must be kept out: QDir of an empty string stands for the current
        // directory, which would then be deleted.
        if (!pfad.isEmpty())
            QDir(pfad).removeRecursively();
    }
};

QString Größe(qint64 bytes)
{
    return QString::number(bytes) + QStringLiteral(" Bytes");
}
}  // namespace

SicherungsErgebnis KonfigurationZurücklesen(const QString& zipDatei, const QString& configOrdner,
                                            const SicherungsGrenzen& g)
{
    const QString nichts = QStringLiteral(" Es wurde nichts zurückgelesen!   ");
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(zipDatei).constData(), ZIP_RDONLY, &code);
    if (!z)
        return Fehler(TitelÖffnen, ZipFehlerText(code) + QStringLiteral(": ") + PfadText(zipDatei));
    struct Schließen
    {
        zip_t* z;
        ~Schließen() { zip_discard(z); }
    } schließen{z};

    const zip_int64_t anzahl = zip_get_num_entries(z, 0);
    // Every entry is checked before anything is written.
    qint64 summe = 0;
    for (zip_int64_t i = 0; i < anzahl; ++i) {
        const char* roh = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A missing name becomes an empty string, which ZipEintragSicher refuses, so the unpacking
        // loop below needs no null check.
        const QString name = roh ? QString::fromUtf8(roh) : QString();
        zip_uint8_t opsys = 0;
        zip_uint32_t attribute = 0;
        zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &opsys, &attribute);
        // For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 shifted by 16
        // gives 0xA1FF, octal 120777, a symbolic link.
        const bool verweis = opsys == ZIP_OPSYS_UNIX && S_ISLNK(attribute >> 16);
        if (!ZipEintragSicher(name) || verweis)
            return Fehler(TitelZusammenstellen,
                          QStringLiteral("Fehler: [unzulässiger Eintrag \"") + PfadText(name) +
                              QStringLiteral("\" in der Sicherung]") + nichts);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return Fehler(TitelZusammenstellen, PfadText(name) + QStringLiteral(": ") + ZipFehlerText(z) + nichts);
        // The size in libzip is unsigned; a value beyond the qint64 range is capped, as it would
        // otherwise turn negative and pass the limits.
        const qint64 größe = st.size > zip_uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                                        : qint64(st.size);
        const qint64 gepackt = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        // Keeps the sum from overflowing: with gesamt at 268435456 a larger entry sets summe to
        // 268435457, which the next check refuses. Otherwise neither addend exceeds gesamt,
        // because a larger sum has already returned.
        summe = größe > g.gesamt ? g.gesamt + 1 : summe + größe;
        if (größe > g.eintrag || summe > g.gesamt)
            return Fehler(TitelZusammenstellen, QStringLiteral("Fehler: [der Eintrag \"") + PfadText(name) +
                                                    QStringLiteral("\" ist zu groß (") + Größe(größe) +
                                                    QStringLiteral(") für eine Sicherung der Systemdateien]") + nichts);
        // With the default limits, 2097152 bytes packed into 10000 give a ratio of about 210 and
        // are refused; packed into 20000 they give about 105 and pass. Testing gepackt first keeps
        // a zero or unknown packed size out of the division.
        if (größe >= g.verhältnisAb && (gepackt <= 0 || double(größe) / double(gepackt) > g.verhältnis))
            return Fehler(TitelZusammenstellen, QStringLiteral("Fehler: [der Eintrag \"") + PfadText(name) +
                                                    QStringLiteral("\" ist ungewöhnlich stark gepackt (") +
                                                    Größe(gepackt) + QStringLiteral(" zu ") + Größe(größe) +
                                                    QStringLiteral(")]") + nichts);
    }

    // The folder has to exist before ZwischenordnerAnlegen, whose second attempt lies inside it.
    if (!QDir().mkpath(configOrdner))
        return Fehler(TitelZusammenstellen, QStringLiteral("Ordner nicht anlegbar: ") + PfadText(configOrdner) + nichts);
    Zwischenordner zwischen{ZwischenordnerAnlegen(configOrdner)};
    if (zwischen.pfad.isEmpty())
        return Fehler(TitelZusammenstellen, QStringLiteral("Kein Zwischenordner neben ") + PfadText(configOrdner) +
                                                QStringLiteral(" anlegbar: ") +
                                                QString::fromLocal8Bit(std::strerror(errno)) + nichts);

    // Everything is unpacked into the staging folder first; the counted bytes are held to
    // the limits again, whatever the header said.
    const QDir stufe(zwischen.pfad);
    QStringList dateien;
    qint64 geschrieben = 0;
    for (zip_int64_t i = 0; i < anzahl; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        const QString pfad = stufe.absoluteFilePath(name);
        // Folder entries carry no data and are not added to dateien, so they do not count as
        // restored files.
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(pfad))
                return Fehler(TitelZusammenstellen, QStringLiteral("Ordner nicht anlegbar: ") + PfadText(pfad) + nichts);
            continue;
        }
        if (!QDir().mkpath(QFileInfo(pfad).absolutePath()))
            return Fehler(TitelZusammenstellen,
                          QStringLiteral("Ordner nicht anlegbar: ") + PfadText(QFileInfo(pfad).absolutePath()) + nichts);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            return Fehler(TitelZusammenstellen, PfadText(name) + QStringLiteral(": ") + ZipFehlerText(z) + nichts);
        QFile aus(pfad);
        // NewOnly fails when the file exists, so two entries with the same path end the restore
        // instead of one overwriting the other.
        if (!aus.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            zip_fclose(f);
            return Fehler(TitelZusammenstellen, PfadText(pfad) + QStringLiteral(": ") + aus.errorString() + nichts);
        }
        // The rights are narrowed while the file is still empty; the later rename carries them
        // along.
        if (IstZugangsdatei(name))
            aus.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        char puffer[65536];
        zip_int64_t n;
        qint64 eintrag = 0;
        QString grund;
        while ((n = zip_fread(f, puffer, sizeof puffer)) > 0) {
            eintrag += n;
            geschrieben += n;
            // The counts include the block just read and are tested before it is written, so no
            // byte beyond a limit reaches the staging folder.
            if (eintrag > g.eintrag || geschrieben > g.gesamt) {
                grund = QStringLiteral("der Eintrag ist größer als angegeben und zu groß für eine Sicherung");
                break;
            }
            if (aus.write(puffer, n) != n) {
                grund = aus.errorString();
                break;
            }
        }
        // zip_fread gives 0 at the end and -1 on an error, including a checksum that does not
        // match. After a break n is positive and grund already set.
        if (grund.isEmpty() && n < 0)
            grund = QStringLiteral("Lesefehler im Archiv: ") + QString::fromLocal8Bit(zip_file_strerror(f));
        zip_fclose(f);
        // QFile buffers its writes, so a full disk may show only at the flush, and close returns
        // no result.
        if (grund.isEmpty() && !aus.flush())
            grund = aus.errorString();
        aus.close();
        if (!grund.isEmpty())
            return Fehler(TitelZusammenstellen, QStringLiteral("Fehler: [") + grund + QStringLiteral("] ") + PfadText(name) + nichts);
        dateien << name;
    }

    // All entries are there and whole: now they replace the folder's files, one rename each.
    const QDir ziel(configOrdner);
    SicherungsErgebnis e;
    for (const QString& name : dateien) {
        const QString nach = ziel.absoluteFilePath(name);
        // rename replaces a file of the same name and leaves other files in the folder alone. This
        // message goes without nichts, because earlier rounds may already have replaced files.
        if (!QDir().mkpath(QFileInfo(nach).absolutePath()) ||
            std::rename(QFile::encodeName(stufe.absoluteFilePath(name)).constData(),
                        QFile::encodeName(nach).constData()) != 0)
            return Fehler(TitelZusammenstellen, PfadText(nach) + QStringLiteral(": ") +
                                                    QString::fromLocal8Bit(std::strerror(errno)));
        ++e.dateien;
    }
    e.ok = true;
    return e;
}

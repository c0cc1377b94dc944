/*
 * Counts the lines of files and turns LF line ends into CR LF, reading block by block so that
 * memory use depends on the block size and not on the file. What a block boundary could split, a
 * CR at its end and the LF after it, is carried over as state between blocks. The file conversions
 * write to a copy first and touch the original, if at all, only after the copy is flushed and
 * closed. Failures inside travel as DateiFehler; the three conversions and the pre-check catch it
 * and answer false, while the plain counts let it through. Progress goes through the shared
 * DateiAnzeige, whose members may be unset.
 */
#include "common/zeilenende.h"
#include "common/zitat.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/meldung.h"
#include "common/textdatei.h"
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QTime>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {
// Like the two functions below, tests the member first: calling an empty std::function would throw
// std::bad_function_call, which the handlers for DateiFehler here do not catch.
void Status(int feld, const QString& text)
{
    if (DateiAnzeige.statusleiste)
        DateiAnzeige.statusleiste(feld, text);
}
void Hinweis(const QString& text)
{
    if (DateiAnzeige.hinweis)
        DateiAnzeige.hinweis(text);
}
void Balken(qint64 maximum, qint64 wert)
{
    if (DateiAnzeige.balken)
        DateiAnzeige.balken(maximum, wert);
}

// True when a byte other than a blank follows, skipping a LF at the very start when
// `lfGehörtDazu` (it closes the CR LF before it).
bool NichtLeer(const char* d, qsizetype n, bool lfGehörtDazu)
{
    // Only the space counts as blank. A tab, or a second LF after the skipped one, makes the rest
    // count as text.
    qsizetype i = 0;
    if (lfGehörtDazu && n > 0 && d[0] == '\n')
        i = 1;
    for (; i < n; ++i)
        if (d[i] != ' ')
            return true;
    return false;
}

// The copy's name (the path and "#") must fit the file system's limits.
bool NameZuLang(const QString& pfad)
{
    // The limits count bytes, not characters, so the encoded name is measured: an umlaut takes two
    // bytes in UTF-8. With a NAME_MAX of 255, a name of 254 bytes still passes, as "#" brings it
    // to 255. PATH_MAX includes the terminating null, hence >= for the path.
    QByteArray name = QFile::encodeName(QFileInfo(pfad).fileName());
    QByteArray ganz = QFile::encodeName(QFileInfo(pfad).absoluteFilePath());
    return name.size() + 1 > NAME_MAX || ganz.size() + 1 >= PATH_MAX;
}

void Öffnen(QFile& f, QIODevice::OpenMode modus)
{
    if (!f.open(modus))
        throw DateiFehler(f.errorString(), static_cast<int>(f.error()));
}

// Replaces `ziel` by the finished copy in one step, keeping the target's permissions.
void Ersetzen(const QString& kopie, const QString& ziel)
{
    // Permissions are set before the rename, so the file does not appear under its final name with
    // those of the fresh copy. std::rename replaces an existing target on POSIX systems, where
    // QFile::rename would refuse.
    QFile::setPermissions(kopie, QFile::permissions(ziel));
    if (std::rename(QFile::encodeName(kopie).constData(), QFile::encodeName(ziel).constData()) != 0)
        throw DateiFehler(QString::fromLocal8Bit(std::strerror(errno)), errno);
}

void QuelleUndZielÖffnen(QFile& quelle, QFile& ziel)
{
    // The source comes first: when it cannot be opened, this throws before a target is created or
    // truncated.
    Öffnen(quelle, QIODevice::ReadOnly);
    Öffnen(ziel, QIODevice::WriteOnly | QIODevice::Truncate);
}

// Writes out and closes the copy; a full disk shows here, not as a short file.
void ZielAbschließen(QFile& ziel)
{
    if (!ziel.flush())
        throw DateiFehler(ziel.errorString(), 75);
    ziel.close();
}

// The finished copy replaces the original, or is only a check and goes again.
void KopieÜbernehmen(const QString& kopie, const QString& pfad, bool ersetzen)
{
    if (ersetzen)
        Ersetzen(kopie, pfad);
    else
        QFile::remove(kopie);
}

// The copy beside the original ("#" appended); one left from an earlier run goes first.
QString KopieNeben(const QString& pfad)
{
    const QString kopie = pfad + u'#';
    QFile::remove(kopie);
    return kopie;
}

// Closes both files and deletes the unfinished copy; the original stays as it was.
void KopieVerwerfen(QFile& quelle, QFile& ziel, const QString& kopie)
{
    quelle.close();
    ziel.close();
    QFile::remove(kopie);
    DoEvents();
}

// Fits the jeBlock parameter of ZeilenendenUmwandeln. The block number serves as the megabyte
// count, which matches the default block of 1,000,000 bytes.
void UnixPrüfungAnzeigen(qint64 block, qint64)
{
    DoEvents();
    Status(3, QString::number(block) + QStringLiteral(" Mbyte UNIX-Prüfung  "));
}

void UnixPrüfungFehler(const DateiFehler& e, const QString& pfad)
{
    Meldung(QStringLiteral("Fehler: [") + e.Beschreibung() + QStringLiteral("] in Datei-Funktion [UnixToPcDatei] Datei ") +
                PfadText(pfad) + QStringLiteral(" !   "),
            QStringLiteral("Katavo"), Symbol::Warnung);
}
}

qint64 ZeilenZählen(QIODevice& quelle, qint64 blockGröße, const std::function<void(qint64)>& jeMillion)
{
    // A size of 0 would make the first read return 0, which the loop takes for the end of the
    // stream.
    if (blockGröße < 1)
        blockGröße = 16384;
    QByteArray block(static_cast<qsizetype>(blockGröße), Qt::Uninitialized);
    qint64 zeilen = 0;
    bool nachCr = false;       // the last byte read was a CR
    bool restNichtLeer = false; // text that is not blank follows the last CR
    for (;;) {
        qint64 n = quelle.read(block.data(), blockGröße);
        if (n < 0)
            throw DateiFehler(quelle.errorString(), 75);
        if (n == 0)
            break;
        const char* d = block.constData();
        qint64 vorher = zeilen;
        const char* letztesCr = nullptr;
        // Only CR raises the count. "a\r\nb" gives one CR plus the unfinished "b", so 2; "a\r\n"
        // gives 1; a text with LF alone has no CR and gives at most 1.
        for (const char* p = d; (p = static_cast<const char*>(std::memchr(p, '\r', d + n - p))); ++p) {
            ++zeilen;
            letztesCr = p;
        }
        if (letztesCr) {
            const char* rest = letztesCr + 1;
            // Assigned, not combined with the old value: text before this CR, also from earlier
            // blocks, belongs to a line already counted.
            restNichtLeer = NichtLeer(rest, d + n - rest, true);
            nachCr = rest == d + n;
        } else {
            // No CR in this block, so the open line goes on and text found earlier must stay
            // noted. With the blocks "ab\r" and "\n", nachCr lets the LF be skipped and the result
            // is 1 instead of 2.
            restNichtLeer = restNichtLeer || NichtLeer(d, n, nachCr);
            nachCr = false;
        }
        // One block can pass several multiples, and each is reported once. From 999,990 to
        // 1,000,005 the loop calls with 1,000,000; a next block starting at exactly 1,000,000
        // begins with 2,000,000.
        if (jeMillion)
            for (qint64 m = (vorher / 1000000 + 1) * 1000000; m <= zeilen; m += 1000000)
                jeMillion(m);
    }
    return zeilen + (restNichtLeer ? 1 : 0);
}

qint64 DateiZeilenZählen(const QString& pfad, qint64 blockGröße)
{
    if (!QFileInfo(pfad).isFile())
        throw DateiFehler(QStringLiteral("Datei nicht gefunden: ") + PfadText(pfad), 53);
    QFile f(pfad);
    Öffnen(f, QIODevice::ReadOnly);
    return ZeilenZählen(f, blockGröße);
}

bool DateiZeilenVorprüfen(const QString& pfad, qint64 blockGröße)
{
    // Holds the last full million reported, so a failure after 2,400,000 lines is shown and logged
    // as 2,000,000.
    qint64 erreicht = 0;
    auto anzeigen = [](qint64 zeilen) { Hinweis(QString::number(zeilen) + QStringLiteral(" Zeilen vorgeprüft...")); };
    try {
        if (!QFileInfo(pfad).isFile())
            throw DateiFehler(QStringLiteral("Datei nicht gefunden: ") + PfadText(pfad), 53);
        QFile f(pfad);
        Öffnen(f, QIODevice::ReadOnly);
        qint64 zeilen = ZeilenZählen(f, blockGröße, [&](qint64 z) {
            erreicht = z;
            anzeigen(z);
            DoEvents();
        });
        anzeigen(zeilen);
        return true;
    } catch (const DateiFehler&) {
        anzeigen(erreicht);
        if (DateiAnzeige.protokoll)
            DateiAnzeige.protokoll(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                                   QStringLiteral(", Abbruch Zeilenprüfung bei ") + QString::number(erreicht) +
                                   QStringLiteral(" Zeilen...\r\n"));
        return false;
    }
}

QByteArray LfNachCrLf::Block(const char* daten, qsizetype länge)
{
    QByteArray aus;
    aus.reserve(länge + länge / 16 + 16);
    qsizetype anfang = 0;
    for (;;) {
        const void* lf = std::memchr(daten + anfang, '\n', static_cast<size_t>(länge - anfang));
        if (!lf)
            break;
        qsizetype i = static_cast<const char*>(lf) - daten;
        // For a LF at the start of a block the byte before it lies in the previous block. With
        // "a\r" then "\nb", letztesCr is true, so no second CR is added and the pair counts as a
        // CR LF.
        bool vorCr = i > 0 ? daten[i - 1] == '\r' : letztesCr;
        aus.append(daten + anfang, i - anfang);
        if (vorCr)
            crLf = true;
        else
            aus.append('\r');
        aus.append('\n');
        anfang = i + 1;
    }
    aus.append(daten + anfang, länge - anfang);
    // An empty block has no last byte and leaves the remembered one valid.
    if (länge > 0)
        letztesCr = daten[länge - 1] == '\r';
    return aus;
}

Umwandlung ZeilenendenUmwandeln(QIODevice& quelle, QIODevice& ziel, bool abbrechenBeiCrLf, qint64 blockGröße,
                                const std::function<void(qint64, qint64)>& jeBlock)
{
    if (blockGröße < 1)
        blockGröße = 1000000;
    QByteArray block(static_cast<qsizetype>(blockGröße), Qt::Uninitialized);
    LfNachCrLf wandler;
    qint64 position = 0;
    for (qint64 nummer = 1;; ++nummer) {
        // Ends before jeBlock announces a block that does not exist. A sequential device cannot be
        // asked this way; there a read of 0 bytes ends the loop.
        if (quelle.atEnd() && !quelle.isSequential())
            break;
        if (jeBlock)
            jeBlock(nummer, position);
        qint64 n = quelle.read(block.data(), blockGröße);
        if (n < 0)
            throw DateiFehler(quelle.errorString(), 75);
        if (n == 0)
            break;
        QByteArray aus = wandler.Block(block.constData(), static_cast<qsizetype>(n));
        // The flag stays set once raised, so a single CR LF ends the run even after many bare LF.
        // Blocks before this one are already in the target.
        if (abbrechenBeiCrLf && wandler.CrLfGefunden())
            return Umwandlung::HatteCrLf;
        if (ziel.write(aus) != aus.size())
            throw DateiFehler(ziel.errorString(), 75);
        // Counts source bytes, not the longer output, so it can be compared with the size of the
        // source file.
        position += n;
    }
    return Umwandlung::Umgewandelt;
}

bool UnixToPcDatei(QString& pfad, bool ersetzen, qint64 blockGröße)
{
    // Tested before the copy's path is used, so nothing is deleted or created; the answer is false
    // without a message.
    if (NameZuLang(pfad))
        return false;
    Sanduhr sanduhr;
    DoEvents();
    const QString kopie = KopieNeben(pfad);
    QFile quelle(pfad), ziel(kopie);
    try {
        QuelleUndZielÖffnen(quelle, ziel);
        Umwandlung u = ZeilenendenUmwandeln(quelle, ziel, true, blockGröße, UnixPrüfungAnzeigen);
        quelle.close();
        // The other result only says that no CR LF was met: an empty file or one without line ends
        // also goes on to the replacement and gives true.
        if (u == Umwandlung::HatteCrLf) {
            KopieVerwerfen(quelle, ziel, kopie);
            Status(3, QStringLiteral("UNIX-Prüfung ohne Fehler  "));
            return false;
        }
        ZielAbschließen(ziel);
        KopieÜbernehmen(kopie, pfad, ersetzen);
        DoEvents();
        return true;
    } catch (const DateiFehler& e) {
        KopieVerwerfen(quelle, ziel, kopie);
        UnixPrüfungFehler(e, pfad);
        return false;
    }
}

bool AnsiUnixToAnsiPc(QString& pfad, bool ersetzen, qint64 blockGröße)
{
    // Changes the caller's path at once, so it stays normalised even when the answer is false.
    pfad = PfadNormalisieren(pfad);
    if (NameZuLang(pfad))
        return false;
    Sanduhr sanduhr;
    DoEvents();
    const QString kopie = KopieNeben(pfad);
    Hinweis(QStringLiteral("0 Mbyte, ANSI-Unix nach Ansi-PC..."));
    DoEvents();
    QFile quelle(pfad), ziel(kopie);
    qint64 größe = QFileInfo(pfad).size();
    qint64 erreicht = 0;
    Balken(größe, 0);
    try {
        QuelleUndZielÖffnen(quelle, ziel);
        // Starting at -1 makes the first call show 0. After that the display changes once per
        // 10,000,000 bytes, every tenth block at the default size.
        qint64 letzteAnzeige = -1;
        ZeilenendenUmwandeln(quelle, ziel, false, blockGröße, [&](qint64, qint64 position) {
            erreicht = position;
            if (position / 10000000 != letzteAnzeige) {
                letzteAnzeige = position / 10000000;
                Hinweis(QString::number(position / 1000000) + QStringLiteral(" Mbyte, ANSI-Unix nach Ansi-PC..."));
                Balken(größe, position);
                DoEvents();
            }
        });
        // The callback last saw the start of the final block: for 2,500,000 bytes in default
        // blocks that is 2,000,000. The end position must be read before close() resets it.
        erreicht = quelle.pos();
        quelle.close();
        ZielAbschließen(ziel);
        KopieÜbernehmen(kopie, pfad, ersetzen);
        Balken(größe, erreicht);
        DoEvents();
        return true;
    } catch (const DateiFehler& e) {
        KopieVerwerfen(quelle, ziel, kopie);
        Meldung(QStringLiteral("Fehler: [") + QString::number(e.Code()) + QStringLiteral(", ") + e.Beschreibung() +
                    QStringLiteral("] in Datei-Funktion [AnsiUnixToAnsiPc] Datei ") + PfadText(pfad) + QStringLiteral(" !   "),
                QStringLiteral("Katavo"), Symbol::Warnung);
        Balken(größe, erreicht);
        return false;
    }
}

bool UnixToPcArbeitskopie(QString& pfad, const QString& ordner, qint64 blockGröße)
{
    QString o = ordner;
    // An empty folder stays empty and gives a relative path; adding the slash would send the copy
    // to the root directory.
    if (!o.isEmpty() && !o.endsWith(u'/'))
        o += u'/';
    const QString kopie = o + QStringLiteral("_tmp") + ZeitStempel() + u'_' + QFileInfo(pfad).fileName();
    QFile quelle(pfad), ziel(kopie);
    try {
        QuelleUndZielÖffnen(quelle, ziel);
        Umwandlung u = ZeilenendenUmwandeln(quelle, ziel, true, blockGröße, UnixPrüfungAnzeigen);
        ZielAbschließen(ziel);
        if (u == Umwandlung::HatteCrLf) {
            QFile::remove(kopie);
            Status(3, QStringLiteral("UNIX-Prüfung ohne Fehler  "));
            return false;
        }
        // Set last, once the copy is complete, so on each false answer the caller keeps its own
        // path and the error message names the original. The copy stays on disk for the caller.
        pfad = kopie;
        return true;
    } catch (const DateiFehler& e) {
        ziel.close();
        QFile::remove(kopie);
        UnixPrüfungFehler(e, pfad);
        return false;
    }
}

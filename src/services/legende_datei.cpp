/*
 * Fetches a legend picture and keeps it as a file, which is the only state that lasts between
 * calls. LegendeHolen downloads only when the file is missing, then checks the file's start for
 * the service's error text and finally decodes it. A file from an earlier call goes through the
 * same check and decoding as a new one. Each failure returns at once with a message and a null
 * picture.
 */
#include "services/legende_datei.h"

#include "common/datei.h"
#include "common/dienste/adresse.h"
#include "common/http.h"
#include "common/textdatei.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

// The address hash keeps apart services whose names become equal here: "A/B" and "A B" both turn
// into "A_B". Non-ASCII letters become "_" too. With the name cut to 80 characters, the result has
// at most 110.
QString LegendenDateiname(const QString& dienstName, const QString& adresse)
{
    QString n;
    for (QChar c : dienstName)
        n += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') ? c : QLatin1Char('_');
    const QByteArray h = QCryptographicHash::hash(adresse.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return n.left(80) + QLatin1Char('_') + QString::fromLatin1(h) + QStringLiteral("_GetLegendGraphic.png");
}

LegendenErgebnis LegendeHolen(const QString& u, const QString& f, const QString& benutzer, const QString& passwort)
{
    LegendenErgebnis e;
    // The whole address is masked before the cut to 30 characters, so the cut cannot hide a part
    // from the masking.
    const QString kopf = QStringLiteral("Beim Download von: [...") + AdresseMaskieren(u).left(30) +
                         QStringLiteral("] Legende ist ein Fehler aufgetreten!   ");
    if (!DateiVorhanden(f)) {
        // Held in memory up to the cap: an answer beyond it ends the transfer, and no part
        // of it reaches the disk.
        HttpOptionen o;
        o.maxSpeicherGröße = LegendeHöchstBytes;
        const HttpAntwort a = HttpAnfrage(u, benutzer, passwort, o);
        if (a.zuGroß) {
            e.meldung = kopf + QStringLiteral("\nFehler: Die Legende ist größer als %1 MB.").arg(LegendeHöchstBytes >> 20);
            e.meldungTitel = QStringLiteral("Fehler beim Download");
            return e;
        }
        QSaveFile datei(f);
        // The order counts: a failed request never opens the file, and QSaveFile puts the target
        // in place only at commit, so a short write leaves no partial legend behind.
        if (!a.erfolg || !datei.open(QIODevice::WriteOnly) || datei.write(a.inhalt) != a.inhalt.size() ||
            !datei.commit()) {
            e.meldung = kopf;
            e.meldungTitel = QStringLiteral("Fehler beim Download");
            return e;
        }
        if (!DateiVorhanden(f)) {
            e.meldung = kopf + QStringLiteral("\nFehler: File not found.");
            e.meldungTitel = QStringLiteral("Fehler beim Download");
            return e;
        }
    }
    // The inner block closes the file before it may be removed below, since Windows can refuse to
    // delete an open file. A file that cannot be opened leaves this empty and is reported by the
    // decoder.
    QByteArray anfang;
    {
        QFile d(f);
        if (d.open(QIODevice::ReadOnly))
            anfang = d.read(1 << 20);
    }
    if (anfang.contains("invalid bbox")) {
        e.meldung = QStringLiteral("Der Kartendienst ist für diesen Koordinatenausschnitt nicht definiert!   \n"
                                   "Ändern Sie den Kartenausschnitt oder den Meridianstreifen (EPSG)!   ");
        e.meldungTitel = QStringLiteral("Tessaro Fehlermeldung: \"invalid bbox\"");
        QFile::remove(f);
        return e;
    }
    QImageReader leser(f);
    // The name ends in ".png" whatever the service sent, so the content has to decide the format.
    leser.setDecideFormatFromContent(true);
    e.bild = leser.read();
    if (e.bild.isNull()) {
        e.meldung = QStringLiteral("Die Legende kann nicht angezeigt werden: ") + leser.errorString() +
                    QStringLiteral("   ");
        e.meldungTitel = QStringLiteral("Legende");
        QFile::remove(f);
    }
    return e;
}

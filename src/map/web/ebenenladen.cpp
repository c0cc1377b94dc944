/*
 * Fetches the map levels' answers into cache files and decides which of them are usable.
 * EbenenHolen collects logins and downloads what the cache lacks; EbenenPrüfen must follow it,
 * because it reads the download results, inspects the files, informs the user and writes the logs.
 * The two share their state through the EbenenAnfrage entries, and the file on disk is the final
 * evidence of success. An unusable answer is deleted, which makes the next run ask for it again.
 */
#include "map/web/ebenenladen.h"

#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QFileInfo>

#include "common/ausgabekanal.h"
#include "common/datei.h"
#include "common/dienste/adresse.h"
#include "common/ereignisse.h"
#include "common/http.h"
#include "common/http_parallel.h"
#include "common/markup.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zitat.h"

// Results are matched by the number each report carries, which has to follow the order of the
// Hinzufügen calls. The buffers are created before netz, so they still exist whenever its callback
// writes to them.
std::vector<bool> ParallelLaden(const std::vector<std::array<QString, 4>>& aufträge, const HttpOptionen& optionen,
                                std::vector<QString>* fehler, qint64 maxGröße)
{
    // Starting at 0 means that a request without any report counts as failed.
    std::vector<char> ok(aufträge.size(), 0);
    std::vector<QString> texte(aufträge.size());
    HttpParallelOptionen o;
    o.http = optionen;
    o.maxDateiGröße = maxGröße;
    HttpParallel netz(o);
    netz.MeldungSetzen([&](const HttpParallelErgebnis& e) {
        if (e.nr >= 0 && size_t(e.nr) < aufträge.size()) {
            ok[size_t(e.nr)] = e.erfolg;
            texte[size_t(e.nr)] = e.fehler;
        }
    });
    for (const auto& a : aufträge)
        netz.Hinzufügen({QString::fromUtf8(HttpUrlBytes(a[0])), a[1], a[2], a[3]});
    // The window goes on painting and taking input while the answers come in; each round
    // waits at most a few milliseconds for the network.
    while (!netz.Fertig()) {
        netz.Pumpen(10);
        // Event handlers can run in here, so code they reach must not change the request list
        // while this loop is active.
        DoEvents();
    }
    // No older file of a failed request's name passes for its answer.
    for (size_t i = 0; i < aufträge.size(); ++i)
        if (!ok[i] && QFileInfo(aufträge[i][1]).isFile())
            QFile::remove(aufträge[i][1]);
    // Replaces the caller's list as a whole; entry i belongs to request i.
    if (fehler)
        *fehler = texte;
    return std::vector<bool>(ok.begin(), ok.end());
}

QString AntwortAnfangLesen(const QString& datei, qint64 höchstens)
{
    QFile f(datei);
    if (!QFileInfo(datei).isFile() || !f.open(QIODevice::ReadOnly))
        return QString();
    // A server's words: in the encoding its XML declares, UTF-8 by default.
    return HttpTextDekodieren(f.read(höchstens));
}

// Runs in two stages: a cheap look at the end of PNG and JPEG files, then a full decode that also
// finds damage in the middle. Other formats go straight to the decode.
bool AntwortIstBild(const QString& datei)
{
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 größe = f.size();
    // The signature tests below work on the first 8 bytes, so anything shorter is refused at once.
    if (größe < 8)
        return false;
    const QByteArray kopf = f.read(8);
    // A cut-off transfer without a length: the formats' end marks tell.
    if (kopf.startsWith("\x89PNG")) {
        // The closing PNG chunk takes 12 bytes: 4 for the length, 4 for the name, 4 for the
        // checksum. In a file of 1000 bytes the read starts at 988 and the name is found at 992.
        f.seek(größe - 12);
        if (!f.read(12).mid(4, 4).startsWith("IEND"))
            return false;
    } else if (kopf.startsWith("\xFF\xD8")) {
        // Some files carry padding after the end marker, so zero bytes and line breaks are trimmed
        // first: an ending of FF D9 0D 0A passes. The marker must lie within the last 64 bytes.
        f.seek(qMax<qint64>(0, größe - 64));
        QByteArray ende = f.read(64);
        while (!ende.isEmpty() && (ende.back() == '\0' || ende.back() == '\r' || ende.back() == '\n'))
            ende.chop(1);
        if (!ende.endsWith("\xFF\xD9"))
            return false;
    }
    f.close();
    QImageReader leser(datei);
    // The name's extension proves nothing: print answers are stored as .png whatever the service
    // sent.
    leser.setDecideFormatFromContent(true);
    const QImage bild = leser.read();
    return !bild.isNull();
}

namespace {

QString Datum(const EbenenLadeUmgebung& u)
{
    // The hook replaces the system's date text when it is set; Zeit does the same for the time.
    return u.datum ? u.datum() : QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

QString Zeit(const EbenenLadeUmgebung& u)
{
    return u.zeit ? u.zeit() : QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
}

void Log(const EbenenLadeUmgebung& u, const QString& text)
{
    // Entries are appended as they come, so the line breaks have to be part of the text.
    if (u.fehlerLog)
        *u.fehlerLog += text;
}

void Zeigen(const QString& text, const QString& titel, Symbol symbol = Symbol::Keins)
{
    // A click the user began during the download (on "Tessaro", say) ends before the box.
    KlickAbwarten();
    Meldungen().Zeigen(text, titel, Knöpfe::Ok, symbol, Antwort::Ok);
}

}  // namespace

void EbenenHolen(EbenenAnfragen& ebenen, const EbenenLadeUmgebung& u)
{
    std::vector<std::array<QString, 4>> aufträge;
    std::vector<EbenenAnfrage*> zu;
    for (EbenenAnfrage& e : ebenen) {
        e.benutzer.clear();
        e.passwort.clear();
        if (!e.Aktiv())
            continue;
        // The login is read even when the answer is already cached, because DruckbildErstellen
        // later uses the same fields for its own request.
        if (e.dienst.zugang) {
            if (!u.zugang || !u.zugang(e.dienst, &e.benutzer, &e.passwort)) {
                // The reader may have filled one of the two before it failed; clearing both avoids
                // sending half a login.
                e.benutzer.clear();
                e.passwort.clear();
                Zeigen(QStringLiteral("Prüfen Sie bitte Ihre Zugangsdaten für WMS-Service: ") + SatzText(e.dienst.name),
                       QStringLiteral("WMS-Service"), Symbol::Fehler);
            }
        }
        const bool vorhanden = DateiVorhanden(e.cacheDatei);
        // A cached level is not queued, and its downloadErgebnis is not touched here.
        if (vorhanden && !u.neuZeichnen)
            continue;  // the cached answer of this very request
        // The old file goes before the new request, so a failed redraw cannot show the earlier
        // picture.
        if (vorhanden)
            QFile::remove(e.cacheDatei);
        // Both lists grow together, and the loop after the download relies on it: result i belongs
        // to zu[i]. The pointers stay valid because the array has a fixed size.
        aufträge.push_back({e.anfrage, e.cacheDatei, e.benutzer, e.passwort});
        zu.push_back(&e);
    }
    if (aufträge.empty())
        return;
    std::vector<QString> fehler;
    const std::vector<bool> ok = ParallelLaden(aufträge, u.http, &fehler, u.maxGröße);
    for (size_t i = 0; i < zu.size(); ++i) {
        zu[i]->downloadErgebnis = ok[i] ? 1 : 0;
        zu[i]->fehlerText = ok[i] ? QString() : fehler[i];
    }
}

// Handles the levels one after another, and an error in one does not stop the others. The flag is
// reset first, so it reflects this check alone.
void EbenenPrüfen(EbenenAnfragen& ebenen, const EbenenLadeUmgebung& u)
{
    for (EbenenAnfrage& e : ebenen) {
        if (!e.Aktiv())
            continue;
        const QString n = QString::number(e.ebene);
        if (u.schritt)
            *u.schritt = QStringLiteral("Ebene ") + n;
        if (e.ebene == 1)
            e.transparenz = e.dienst.transparenz ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        e.ebenenFehler = false;
        const QString kopf = QStringLiteral("\r\n----------") + Datum(u) + QLatin1Char(' ') + Zeit(u) +
                             QStringLiteral("----------\r\n");
        // The address is masked before it enters the log; use the same call for any further output
        // of a request.
        Log(u, kopf + AdresseMaskieren(e.anfrage) + QStringLiteral("\r\n") + PfadText(e.cacheDatei));
        if (e.downloadErgebnis == 0) {
            Log(u, kopf + e.fehlerText);
            // The cause is recognised by the wording of the failure text, so a change of these
            // phrases in the downloader must be repeated here. Other failures set no flag at this
            // point; the missing file below does.
            if (e.fehlerText.contains(QStringLiteral("Server nicht gefunden"))) {
                Zeigen(QStringLiteral("HOST nicht gefunden!\r\nBitte prüfen Sie Ihre INTERNET-Verbindung und "
                                      "wiederholen Ihre Anfrage!   "),
                       QStringLiteral("Fehler HTTP: WSAHOST_NOT_FOUND"), Symbol::Fehler);
                e.ebenenFehler = true;
            } else if (e.fehlerText.contains(QStringLiteral("Datei kann nicht geschrieben werden"))) {
                Zeigen(QStringLiteral("Bitte wiederholen Sie Ihre Anfrage!   "),
                       QStringLiteral("Fehler HTTP: Schreibfehler"), Symbol::Fehler);
                e.ebenenFehler = true;
            }
        }
        // A name of the service list: a text of a file.
        const QString name = SatzText(e.dienst.name);
        const QString misslungen = QStringLiteral("Download Kartendienst ") + n + QStringLiteral(".Ebene ") + name +
                                   QStringLiteral(" fehlgeschlagen!   \nBitte prüfen Sie Ihre WMS-Anfrage!   ");
        const QString misslungenTitel = QStringLiteral("Ebene: ") + n + QStringLiteral(", Fehler beim Download");
        if (!DateiVorhanden(e.cacheDatei)) {
            Zeigen(misslungen, misslungenTitel);
            e.ebenenFehler = true;
        } else if (!AntwortIstBild(e.cacheDatei)) {
            // Not a picture: the service's error texts name the cause, else the download failed.
            const QString text = AntwortAnfangLesen(e.cacheDatei);
            const QString titel = QStringLiteral("Ebene: ") + n + QStringLiteral(", Err: \"");
            // The first match wins, so the order decides which message appears. The tag is tested
            // with a blank and with a closing bracket, so that <ServiceExceptionReport> alone does
            // not count as an exception.
            if (text.contains(QStringLiteral("invalid bbox")))
                Zeigen(QStringLiteral("Der Kartendienst ") + name +
                           QStringLiteral(" ist für diesen Koordinatenausschnitt nicht definiert!   \nÄndern Sie den "
                                          "Kartenausschnitt oder den Meriodianstreifen (EPSG)!   "),
                       titel + QStringLiteral("invalid bbox\""));
            else if (text.contains(QStringLiteral("Query error")))
                Zeigen(QStringLiteral("Der Kartendienst ") + name + QStringLiteral(" ist nicht erreichbar!   "),
                       titel + QStringLiteral("Query error\""));
            else if (text.contains(QStringLiteral("<head>")))
                Zeigen(QStringLiteral("Der Kartendienst ") + name + QStringLiteral(" ist nicht erreichbar!   "),
                       titel + QStringLiteral("XML-Rückantwort\""));
            else if (text.contains(QStringLiteral("<ServiceException ")) ||
                     text.contains(QStringLiteral("<ServiceException>")))
                Zeigen(QStringLiteral("Meldung Dienst: ") +
                           SatzText(XmlTagInhalt(text, QStringLiteral("ServiceException")).trimmed(), kNamensLänge),
                       titel + QStringLiteral("XML-Rückantwort\""));
            else
                Zeigen(misslungen, misslungenTitel);
            e.ebenenFehler = true;
        }
        // EbenenHolen takes an existing file for a valid answer, so an unusable one must not stay
        // in the cache.
        if (e.ebenenFehler)
            QFile::remove(e.cacheDatei);
        // Needs both the switch and a file name. Failed levels are recorded as well, with the
        // masked address and the name of the cache file.
        if (u.protokoll && !u.protokollDatei.isEmpty()) {
            const QString vorn = Zeit(u) + QLatin1Char(' ') + Datum(u) + QStringLiteral(", ") + n;
            ProtokollVoranstellen(u.protokollDatei, vorn + QStringLiteral(".Ebene: URL: ") + AdresseMaskieren(e.anfrage), 0);
            ProtokollVoranstellen(u.protokollDatei, vorn + QStringLiteral(".Ebene: Name: ") + PfadText(e.cacheDatei), 0);
        }
    }
}

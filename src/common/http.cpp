/*
 * Fetches web resources with blocking libcurl GETs and turns the answers into text or files.
 * Requests run through Holen, which sets up a fresh handle, lets two callbacks collect the body
 * and the Content-Type, and then judges the result. Text requests hand the body to the decoder,
 * which looks for a declared character set before it guesses one. File requests write through an
 * AtomarDatei and commit it only after a successful transfer. The reason for a failure is kept per
 * thread, so it has to be read on the requesting thread before that thread's next request.
 */
#include "common/http.h"

#include <QUtf8StringView>

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/textdatei.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <curl/curl.h>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Overwritten by each finished request, with the empty text after a success; one copy per thread
// keeps simultaneous requests from mixing up their reasons.
thread_local QString letzterFehler;

void CurlStarten()
{
    // The global set-up has to be finished before a handle is made; call_once makes threads that
    // arrive meanwhile wait for the first one.
    static std::once_flag einmal;
    std::call_once(einmal, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// unique_ptr calls this only for a non-null handle, so Holen releases its handle on every return
// path without a cleanup of its own.
struct CurlLöscher
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlZeiger = std::unique_ptr<CURL, CurlLöscher>;

}  // namespace

QByteArray HttpOhneProxy()
{
    QByteArray liste = qgetenv("no_proxy");
    if (liste.isEmpty())
        liste = qgetenv("NO_PROXY");
    if (!liste.isEmpty())
        liste += ',';
    return liste + "localhost,127.0.0.1,::1";
}

// Works on the UTF-8 bytes, so a character outside ASCII becomes one escape per byte: "ä" is C3 A4
// and gives "%C3%A4".
QByteArray HttpUrlBytes(const QString& url)
{
    static const char hex[] = "0123456789ABCDEF";
    // isxdigit is undefined for negative values, and char may be signed, hence the cast.
    auto istHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    const QByteArray roh = url.trimmed().toUtf8();
    QByteArray aus;
    aus.reserve(roh.size());
    for (qsizetype i = 0; i < roh.size(); ++i) {
        const auto b = static_cast<unsigned char>(roh[i]);
        // A percent sign stays only when two hex digits follow. "%20" passes unchanged and is not
        // encoded twice, while "%zz" becomes "%25zz" and a final "%2" becomes "%252".
        const bool kaputtesProzent =
            b == '%' && !(i + 2 < roh.size() && istHex(roh[i + 1]) && istHex(roh[i + 2]));
        // The range test has to come before strchr: for a zero byte strchr would find the end of
        // its string.
        if (b <= 0x20 || b >= 0x7F || std::strchr("\"<>\\^`{|}", b) || kaputtesProzent) {
            aus += '%';
            aus += hex[b >> 4];
            aus += hex[b & 15];
        } else {
            aus += char(b);
        }
    }
    return aus;
}

namespace {

// Tells Schreiben where the body goes. The two flags record why Schreiben broke off, which
// libcurl's result code alone cannot tell.
struct Ziel
{
    QByteArray* speicher = nullptr;
    qint64 maxSpeicher = 0;
    AtomarDatei* datei = nullptr;
    bool zuGroß = false;
    bool schreibFehler = false;
};

// libcurl calls this once per piece of the body. Any answer other than the number of bytes offered
// ends the transfer with a write error, so 0 serves as the stop signal.
size_t Schreiben(char* daten, size_t größe, size_t anzahl, void* benutzer)
{
    auto* z = static_cast<Ziel*>(benutzer);
    const size_t n = größe * anzahl;
    if (z->speicher) {
        // Tested before appending, so the buffer never passes the bound; an answer of exactly
        // maxSpeicher bytes still fits.
        if (z->speicher->size() + qint64(n) > z->maxSpeicher) {
            z->zuGroß = true;
            return 0;
        }
        z->speicher->append(daten, qsizetype(n));
    }
    if (z->datei && z->datei->write(daten, qint64(n)) != qint64(n)) {
        z->schreibFehler = true;
        return 0;
    }
    return n;
}

size_t KopfZeile(char* daten, size_t größe, size_t anzahl, void* benutzer)
{
    // Only the Content-Type of the last answer (after redirects) is kept.
    auto* typ = static_cast<QString*>(benutzer);
    const size_t n = größe * anzahl;
    // libcurl's header data has no terminating zero, so the length has to be given.
    const QByteArray zeile(daten, qsizetype(n));
    // Each answer in a redirect chain begins with its own status line, which discards the type of
    // the one before. Header names may come in any case; "content-type:" has 13 characters, hence
    // mid(13).
    if (zeile.startsWith("HTTP/"))
        typ->clear();
    else if (zeile.toLower().startsWith("content-type:"))
        *typ = QString::fromLatin1(zeile.mid(13)).trimmed();
    return n;
}


// One GET into memory and/or a file. Answers the status and fills *fehler.
HttpAntwort Holen(const QString& url, const QString& login, const QString& passwort,
                  const HttpOptionen& opt, AtomarDatei* datei, bool imSpeicher)
{
    CurlStarten();
    HttpAntwort antwort;
    CurlZeiger c(curl_easy_init());
    if (!c) {
        antwort.fehler = QStringLiteral("HTTP-Komponente nicht verfügbar");
        return antwort;
    }
    const QByteArray adresse = HttpUrlBytes(url);
    const QByteArray ohneProxy = HttpOhneProxy();
    const QByteArray benutzer = login.toUtf8();
    const QByteArray kennwort = passwort.toUtf8();
    char fehlerPuffer[CURL_ERROR_SIZE] = {0};

    Ziel ziel;
    // With imSpeicher false the pointer stays null, and Schreiben then skips both the buffer and
    // its size bound.
    ziel.speicher = imSpeicher ? &antwort.inhalt : nullptr;
    ziel.maxSpeicher = opt.maxSpeicherGröße;
    ziel.datei = datei;

    CURL* h = c.get();
    curl_easy_setopt(h, CURLOPT_URL, adresse.constData());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its time-outs, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, opt.maxWeiterleitungen);
    // Login data belong to the host they were given for; libcurl drops them on a redirect
    // to another host, port or scheme unless this is switched on.
    curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, opt.verbindenMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, opt.gesamtMs);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, ohneProxy.constData());
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Katavo");
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, fehlerPuffer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Schreiben);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &ziel);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, KopfZeile);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &antwort.inhaltsTyp);
    // One of the two is enough, as some services take a key as the user name with an empty
    // password, or the reverse.
    if (!login.isEmpty() || !passwort.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, benutzer.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, kennwort.constData());
    }

    // Blocks until the transfer ends; both callbacks run on this thread during the call, so ziel
    // and antwort need no lock.
    const CURLcode code = curl_easy_perform(h);
    // Read even after a failed transfer: the status stays 0 when no answer came, else it is that
    // of the last answer.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &antwort.status);

    // Our own reasons are tested before the curl code: after a stop by Schreiben the code is only
    // a general write error and would hide them. The status counts last, once the transfer itself
    // is complete.
    antwort.zuGroß = ziel.zuGroß;
    if (ziel.zuGroß)
        antwort.fehler = QStringLiteral("Antwort zu groß");
    else if (ziel.schreibFehler)
        antwort.fehler = QStringLiteral("Datei kann nicht geschrieben werden");
    else if (code != CURLE_OK) {
        antwort.fehler = HttpCurlFehlerText(code);
        antwort.zeitÜberschritten = code == CURLE_OPERATION_TIMEDOUT;
    } else if (antwort.status < 200 || antwort.status > 299)
        antwort.fehler = QStringLiteral("HTTP-Status %1").arg(antwort.status);
    else
        antwort.erfolg = true;
    return antwort;
}

// Answers the name in lower case, as the later comparisons expect: 'text/html;
// charset="ISO-8859-1"' gives "iso-8859-1". Empty when nothing is declared.
QString CharsetAus(const QString& inhaltsTyp)
{
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(inhaltsTyp);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString XmlKodierung(const QByteArray& inhalt)
{
    // The declaration has to open the document, so a short prefix is enough and a large body is
    // not searched.
    const QByteArray kopf = inhalt.left(200);
    if (!kopf.startsWith("<?xml") && !kopf.startsWith("\xEF\xBB\xBF<?xml"))
        return QString();
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Cut at the end of the declaration, so that an "encoding=" in the document's content is not
    // taken for it. Without "?>" in the prefix, all of the prefix is searched.
    const QString text = QString::fromLatin1(kopf.left(kopf.indexOf("?>") < 0 ? kopf.size() : kopf.indexOf("?>")));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// Expects a lower-case name. Latin-1 and ASCII are read as Windows-1252 too, which has the same
// printable characters and adds some between 0x80 and 0x9F, such as the euro sign at 0x80.
bool IstAnsiName(const QString& name)
{
    return name == QLatin1String("windows-1252") || name == QLatin1String("cp1252") ||
           name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1") ||
           name == QLatin1String("iso_8859-1") || name == QLatin1String("us-ascii") ||
           name == QLatin1String("ascii");
}

}  // namespace

// Codes without a German text of their own fall back to libcurl's general description, which
// depends on the code alone and so names no address.
QString HttpCurlFehlerText(int curlCode)
{
    const auto code = static_cast<CURLcode>(curlCode);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Zeitüberschreitung der Anfrage");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Verbindung zum Server nicht möglich");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Server nicht gefunden");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Antwort unvollständig übertragen");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("Zu viele Weiterleitungen");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("Zertifikat des Servers ungültig");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("Protokoll nicht unterstützt");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Adresse ungültig");
    default:
        return QString::fromUtf8(curl_easy_strerror(code));
    }
}

HttpAntwort HttpAnfrage(const QString& url, const QString& login, const QString& passwort,
                        const HttpOptionen& optionen)
{
    HttpAntwort a = Holen(url, login, passwort, optionen, nullptr, true);
    letzterFehler = a.fehler;
    return a;
}

bool HttpDateiLaden(const QString& url, const QString& datei, const QString& login,
                    const QString& passwort, const HttpOptionen& optionen, QString* fehler)
{
    // Every exit goes through here, so the thread's last failure and the caller's *fehler always
    // agree.
    auto ende = [&](bool ok, const QString& text) {
        letzterFehler = text;
        if (fehler)
            *fehler = text;
        return ok;
    };
    if (datei.isEmpty())
        return ende(false, QStringLiteral("Kein Dateiname angegeben"));
    bool ok = false;
    QString text;
    {
        // The inner block ends the life of ziel before the clean-up below looks at the target.
        AtomarDatei ziel(datei);
        if (!ziel.open(QIODevice::WriteOnly)) {
            text = QStringLiteral("Datei kann nicht geschrieben werden");
        } else {
            // The body of a failure status is written to the temporary file as well; only erfolg
            // decides whether it becomes the target.
            const HttpAntwort a = Holen(url, login, passwort, optionen, &ziel, false);
            text = a.fehler;
            if (a.erfolg) {
                // A complete transfer can still fail here, so the result of commit decides and not
                // that of the request.
                ok = ziel.commit();
                if (!ok)
                    text = QStringLiteral("Datei kann nicht geschrieben werden");
            } else {
                ziel.cancelWriting();
            }
        }
    }  // an uncommitted AtomarDatei removes its temporary file here
    // Also reached when the file could not be opened, so an older target goes in that case too.
    // The isFile test leaves a directory of that name alone.
    if (!ok && QFileInfo(datei).isFile())
        QFile::remove(datei);
    return ende(ok, text);
}

namespace {

// The declared character set of an answer (Content-Type, else the XML declaration; a UTF-8
// byte order mark counts as a declaration), and its bytes without that mark.
QString ZeichensatzUndBytes(const QByteArray& inhalt, const QString& inhaltsTyp, QByteArray* bytes)
{
    // The HTTP header outranks the document's own declaration, which is read only when the header
    // names no character set.
    QString satz = CharsetAus(inhaltsTyp);
    if (satz.isEmpty())
        satz = XmlKodierung(inhalt);
    *bytes = inhalt;
    // The mark is removed whatever set is declared, but it decides the set only when nothing else
    // did.
    if (bytes->startsWith("\xEF\xBB\xBF")) {
        bytes->remove(0, 3);
        if (satz.isEmpty())
            satz = QStringLiteral("utf-8");
    }
    return satz;
}

}  // namespace

QString HttpTextDekodieren(const QByteArray& inhalt, const QString& inhaltsTyp)
{
    QByteArray bytes;
    const QString satz = ZeichensatzUndBytes(inhalt, inhaltsTyp, &bytes);
    if (satz == QLatin1String("utf-8") || satz == QLatin1String("utf8"))
        return QString::fromUtf8(bytes);
    if (IstAnsiName(satz))
        return VonAnsi(bytes);
    // An unknown name gives an invalid decoder; the text is then guessed as if nothing had been
    // declared.
    if (!satz.isEmpty()) {
        QStringDecoder dekodierer(satz.toLatin1().constData());
        if (dekodierer.isValid())
            return dekodierer.decode(bytes);
    }
    // Text in Windows-1252 with umlauts is rarely valid UTF-8 by chance, so validity is a usable
    // test.
    return IstUtf8(bytes) ? QString::fromUtf8(bytes) : VonAnsi(bytes);
}

QByteArray HttpTextDekodierenUtf8(const QByteArray& inhalt, const QString& inhaltsTyp)
{
    QByteArray bytes;
    const QString satz = ZeichensatzUndBytes(inhalt, inhaltsTyp, &bytes);
    // Declared UTF-8 is read as UTF-8 whatever it holds; valid bytes then are the text.
    if ((satz == QLatin1String("utf-8") || satz == QLatin1String("utf8")) ? QUtf8StringView(bytes).isValidUtf8()
                                                                            : satz.isEmpty() && IstUtf8(bytes))
        return bytes;
    // Takes the original body, not bytes: with the mark already removed, the decoder would miss a
    // declaration that rests on the mark alone. Invalid sequences in declared UTF-8 come out as
    // replacement characters.
    return HttpTextDekodieren(inhalt, inhaltsTyp).toUtf8();
}

QString HttpGetText(const QString& url, const QString& login, const QString& passwort,
                    const HttpOptionen& optionen)
{
    const HttpAntwort a = HttpAnfrage(url, login, passwort, optionen);
    // An empty answer and a failure look alike to the caller; HttpLetzterFehler tells them apart.
    return a.erfolg ? HttpTextDekodieren(a.inhalt, a.inhaltsTyp) : QString();
}

int HttpDownloadMitLogin(const QString& url, const QString& datei, const QString& login,
                         const QString& passwort, const HttpOptionen& optionen)
{
    return HttpDateiLaden(url, datei, login, passwort, optionen) ? 1 : 0;
}

bool HttpDownload(const QString& url, const QString& datei, bool, const HttpOptionen& optionen)
{
    return HttpDateiLaden(url, datei, QString(), QString(), optionen);
}

QString HttpGetTextOderDatei(const QString& url, const QString& datei, bool alsText,
                             const HttpOptionen& optionen)
{
    const QString text = HttpGetText(url, QString(), QString(), optionen);
    if (alsText)
        return text;
    try {
        DateiSchreiben(datei, text, 0);
    } catch (...) {
        // The reason of a failed request came first and is kept; the write error is recorded only
        // when the request itself succeeded.
        if (letzterFehler.isEmpty())
            letzterFehler = QStringLiteral("Datei kann nicht geschrieben werden");
    }
    return QString();
}

QString UrlWertKodieren(const QString& wert)
{
    // The encoded form is pure ASCII, so Latin-1 loses nothing: "a b&c" gives "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(wert));
}

QString HttpLetzterFehler() { return letzterFehler; }

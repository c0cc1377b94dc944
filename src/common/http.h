#pragma once
// Plain synchronous HTTP GET for the web map servers, the gazetteer and the WFS services.
// Every call uses a fresh client (no cookie, login or connection survives the call), has a
// connect and a total time-out, verifies TLS certificates, follows a bounded number of
// redirects and never sends login data to a host other than the one it was given for.
// Only http and https are spoken. An answer with a status outside 200-299 is a failure,
// never content. Nothing here logs a URL, a login or a password.
#include <QByteArray>
#include <QString>

struct HttpOptionen
{
    long verbindenMs = 15000;          // time to establish the connection
    long gesamtMs = 120000;            // time for the whole request, transfer included
    long maxWeiterleitungen = 10;      // redirects followed before the request fails
    qint64 maxSpeicherGröße = 512LL << 20;  // largest answer kept in memory (not for downloads)
};

struct HttpAntwort
{
    bool erfolg = false;   // transfer complete and status 200-299
    long status = 0;       // last HTTP status, 0 when no answer came
    QByteArray inhalt;     // the body (also for a failure status, for inspection)
    QString inhaltsTyp;    // Content-Type of the answer
    QString fehler;        // German description of the failure, without URL or credentials
    bool zeitÜberschritten = false;  // the request ended at one of its time limits
    bool zuGroß = false;             // the answer passed maxSpeicherGröße and was dropped
};

// One GET; `login`/`passwort` are sent as Basic authentication when either is not empty.
HttpAntwort HttpAnfrage(const QString& url, const QString& login = QString(),
                        const QString& passwort = QString(), const HttpOptionen& optionen = {});

// Downloads into `datei` through a temporary file beside it that replaces the target only
// when the transfer was complete and successful. After a failure neither the temporary file
// nor a target is left (an older file of that name is removed, so that no stale content
// passes for the answer). Answers false with the reason in *fehler.
bool HttpDateiLaden(const QString& url, const QString& datei, const QString& login,
                    const QString& passwort, const HttpOptionen& optionen = {},
                    QString* fehler = nullptr);

// The text of an answer body: the charset of the Content-Type, else the encoding of an XML
// declaration, else UTF-8 when the bytes are valid UTF-8, else Windows-1252. A UTF-8 byte
// order mark is dropped.
QString HttpTextDekodieren(const QByteArray& inhalt, const QString& inhaltsTyp = QString());
// The same text as UTF-8 bytes; a body that already is that text (valid UTF-8 read as UTF-8)
// is handed on without two conversions, which counts for answers of many megabytes.
QByteArray HttpTextDekodierenUtf8(const QByteArray& inhalt, const QString& inhaltsTyp = QString());

// GET as text with login data (empty texts: no login); the empty text on any failure.
QString HttpGetText(const QString& url, const QString& login, const QString& passwort,
                    const HttpOptionen& optionen = {});

// Download with login data; 1 when the file was written, 0 on any failure.
int HttpDownloadMitLogin(const QString& url, const QString& datei, const QString& login,
                         const QString& passwort, const HttpOptionen& optionen = {});

// Download without login data; true exactly when the file was written. The third argument
// is kept for the callers and not used.
bool HttpDownload(const QString& url, const QString& datei, bool unbenutzt = false,
                  const HttpOptionen& optionen = {});

// GET as text without login. With `alsText` the text is returned; otherwise it is written
// into `datei` with DateiSchreiben (Windows-1252, CR LF appended, the file replaced; after
// a failed request the file holds only CR LF) and the empty text is returned. Errors are
// swallowed.
QString HttpGetTextOderDatei(const QString& url, const QString& datei, bool alsText,
                             const HttpOptionen& optionen = {});

// A value percent-encoded (UTF-8) for a query that a caller builds: everything but
// letters, digits and "-._~" is encoded, so "&", "=", "+", "/" and blanks cannot break
// the query.
QString UrlWertKodieren(const QString& wert);

// The bytes of an address as every request sends them: blanks, control characters and
// characters outside ASCII are percent-encoded (UTF-8); everything else, escapes already
// present included, is passed on byte for byte.
QByteArray HttpUrlBytes(const QString& url);

// The hosts no request sends through a proxy: the user's own exceptions (no_proxy) and
// the loopback names.
QByteArray HttpOhneProxy();

// The German description of a libcurl result code (CURLcode), without URL or credentials.
QString HttpCurlFehlerText(int curlCode);

// The failure description of the last request of this thread ("" after a success).
QString HttpLetzterFehler();

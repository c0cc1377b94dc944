// The HTTP helpers against the test server on 127.0.0.1.
#include "common/codepage.h"
#include "common/http.h"
#include "support/testhilfe.h"
#include "support/testordner.h"
#include "support/testserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Checks what the HTTP helpers return, write to disk, report as last error and send as headers,
// against a loopback server. Routen turns a request path into a canned answer, U builds the URL
// for that path, and a test compares the helper's result with the answer. HttpLetzterFehler takes
// no argument naming a request, so an error text is checked before the next request is sent. What
// the client really sent is read from the server's request log, where back() is the newest entry.
const std::string kUtf8Text = "Grüße aus Köln\nZeile 2";
// "Maße" in Windows-1252, without charset: not valid UTF-8.
const std::string kAnsiText = "Ma\xDF" "e";
const std::string kBasicRichtig = TestBasicKopf("kata:v0n-geh");

// Keeps no state: the answer depends only on the path and, for the login route, on one header.
// That is why several servers can share it.
void Routen(const TestAnfrage& a, TestVerbindung& v)
{
    const std::string& p = a.pfad;
    if (p == "/text") {
        v.Antwort(200, kUtf8Text, "text/plain; charset=utf-8");
    } else if (p == "/ansi") {
        v.Antwort(200, kAnsiText, "text/plain");
    } else if (p == "/xml1252") {
        // The HTTP header names no charset, so only the XML declaration tells how to read the byte
        // E4, which is "ä" in ISO-8859-1.
        v.Antwort(200, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE4</a>", "application/xml");
    } else if (p == "/bom") {
        // EF BB BF is the UTF-8 byte order mark; the decoded text must come back without it.
        v.Antwort(200, "\xEF\xBB\xBF<a/>", "text/xml");
    } else if (p == "/fehlt") {
        v.Antwort(404, "nicht da", "text/plain");
    } else if (p == "/kaputt") {
        v.Antwort(500, "Serverfehler", "text/plain");
    } else if (p == "/geschuetzt") {
        // The key is written in lower case, so the lookup relies on the server storing header
        // names that way, however the client spelled them.
        auto it = a.kopf.find("authorization");
        if (it != a.kopf.end() && it->second == kBasicRichtig)
            v.Antwort(200, "geheim", "text/plain");
        else
            v.Antwort(401, "Anmeldung nötig", "text/plain", "WWW-Authenticate: Basic realm=\"k\"\r\n");
    } else if (p == "/langsam") {
        v.Warten(600000);   // held until the server stops: only the request's own limit ends it
        v.Antwort(200, "zu spät", "text/plain");
    } else if (p == "/abgebrochen") {
        // The head promises 1000 bytes but only 100 follow, so the client can notice the cut only
        // by comparing the length with what arrived.
        v.Senden("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000\r\n\r\n");
        v.Senden(std::string(100, 'x'));
    } else if (p == "/weiter") {
        // The target is a bare path, so the client has to resolve it against the URL it just
        // requested.
        v.Antwort(302, "", "text/plain", "Location: /text\r\n");
    } else if (p == "/schleife") {
        v.Antwort(302, "", "text/plain", "Location: /schleife\r\n");
    } else if (p == "/bild") {
        // The explicit length is needed because the body contains NUL bytes: 8 signature bytes
        // plus 3 zeros make 11. Without it the string would end at the first zero.
        v.Antwort(200, std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "image/png");
    } else {
        v.Antwort(404, "", "text/plain");
    }
}

// Generous limits of 30 s and 60 s, so a busy machine does not fail a test. Tests that need a
// tighter bound change one field of the returned copy.
HttpOptionen Schnell()
{
    HttpOptionen o;
    o.verbindenMs = 30000;
    o.gesamtMs = 60000;
    return o;
}

// The path is appended as it stands, without any encoding, so blanks and umlauts reach the helper
// raw.
QString U(const TestServer& s, const std::string& pfad, const std::string& host = "127.0.0.1")
{
    return QString::fromStdString(s.Basis(host) + pfad);
}

// Only the expected file is in the folder: no temporary file was left behind.
QStringList Dateien(const QTemporaryDir& d)
{
    // QDir::Hidden matters here: a leftover temporary file whose name starts with a dot would
    // otherwise go unnoticed.
    return QDir(d.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// GoogleTest builds a new fixture object for each test, so the request log and the folder start
// empty and no test sees another's files.
class Http : public ::testing::Test
{
protected:
    TestServer server{Routen};
    Testordner ordner;
    QString Pfad(const QString& name) const { return ordner.path() + QLatin1Char('/') + name; }
};

TEST_F(Http, TextIsDecodedByCharsetDeclarationOrContent)
{
    EXPECT_EQ(HttpGetText(U(server, "/text"), {}, {}, Schnell()), QString::fromStdString(kUtf8Text));
    EXPECT_EQ(HttpGetText(U(server, "/ansi"), {}, {}, Schnell()), QStringLiteral("Maße"));
    EXPECT_EQ(HttpGetText(U(server, "/xml1252"), {}, {}, Schnell()),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>ä</a>"));
    EXPECT_EQ(HttpGetText(U(server, "/bom"), {}, {}, Schnell()), QStringLiteral("<a/>"));
    // Checked after four successful requests: success must leave no error text behind.
    EXPECT_TRUE(HttpLetzterFehler().isEmpty());
}

TEST_F(Http, ErrorStatusGivesEmptyTextNotTheErrorPage)
{
    EXPECT_EQ(HttpGetText(U(server, "/fehlt"), {}, {}, Schnell()), QString());
    EXPECT_EQ(HttpLetzterFehler(), QStringLiteral("HTTP-Status 404"));
    // HttpAnfrage, unlike HttpGetText, hands over the status and the body of an error answer, so a
    // caller can still look at the server's message.
    const HttpAntwort a = HttpAnfrage(U(server, "/kaputt"), {}, {}, Schnell());
    EXPECT_FALSE(a.erfolg);
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.inhalt, QByteArray("Serverfehler"));
}

TEST_F(Http, BasicLoginRightAndWrongPassword)
{
    EXPECT_EQ(HttpGetText(U(server, "/geschuetzt"), "kata", "v0n-geh", Schnell()), QStringLiteral("geheim"));
    EXPECT_EQ(HttpGetText(U(server, "/geschuetzt"), "kata", "falsch", Schnell()), QString());
    EXPECT_EQ(HttpGetText(U(server, "/geschuetzt"), {}, {}, Schnell()), QString());
    // Empty login data send no Authorization at all.
    EXPECT_EQ(server.Anfragen().back().kopf.count("authorization"), 0u);
    // The failure text never carries the credentials.
    EXPECT_FALSE(HttpLetzterFehler().contains(QStringLiteral("falsch")));

    // This variant reports success as 1 and failure as 0. The refused download to h.txt must not
    // store the 401 page, so g.txt stays the only file.
    EXPECT_EQ(HttpDownloadMitLogin(U(server, "/geschuetzt"), Pfad("g.txt"), "kata", "v0n-geh", Schnell()), 1);
    EXPECT_EQ(Bytes(Pfad("g.txt")), QByteArray("geheim"));
    EXPECT_EQ(HttpDownloadMitLogin(U(server, "/geschuetzt"), Pfad("h.txt"), "kata", "falsch", Schnell()), 0);
    EXPECT_EQ(Dateien(ordner), QStringList{"g.txt"});
}

TEST_F(Http, SlowAnswerRunsIntoTheTimeOut)
{
    HttpOptionen o = Schnell();
    // The route holds its answer for 600000 ms, so only this 300 ms limit can end the request
    // early. The bound of 60000 ms below is loose on purpose for slow machines, yet still far
    // under the server's wait.
    o.gesamtMs = 300;
    QElapsedTimer uhr;
    uhr.start();
    EXPECT_EQ(HttpGetText(U(server, "/langsam"), {}, {}, o), QString());
    EXPECT_LT(uhr.elapsed(), 60000);   // ended by its limit, not by the server
    EXPECT_EQ(HttpLetzterFehler(), QStringLiteral("Zeitüberschreitung der Anfrage"));
    EXPECT_FALSE(HttpDownload(U(server, "/langsam"), Pfad("l.png"), true, o));
    EXPECT_TRUE(Dateien(ordner).isEmpty());
}

TEST_F(Http, DownloadReplacesTargetOnlyWhenComplete)
{
    const QString ziel = Pfad("karte.png");
    // Puts a complete picture at the target first, so that the cut-off download below has an older
    // file to deal with.
    EXPECT_TRUE(HttpDownload(U(server, "/bild"), ziel, false, Schnell()));
    EXPECT_EQ(Bytes(ziel), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11));
    EXPECT_EQ(Dateien(ordner), QStringList{"karte.png"});

    // A cut-off answer (Content-Length larger than sent) and an error status leave neither
    // the target nor a temporary file; the older picture does not pass for the answer.
    EXPECT_EQ(HttpDownloadMitLogin(U(server, "/abgebrochen"), ziel, {}, {}, Schnell()), 0);
    EXPECT_EQ(HttpLetzterFehler(), QStringLiteral("Antwort unvollständig übertragen"));
    EXPECT_TRUE(Dateien(ordner).isEmpty());
    // The target is already gone at this point; the check is that the 404 body is not stored as a
    // picture.
    EXPECT_FALSE(HttpDownload(U(server, "/fehlt"), ziel, false, Schnell()));
    EXPECT_TRUE(Dateien(ordner).isEmpty());
}

TEST_F(Http, DownloadIntoMissingFolderOrNoServerFails)
{
    EXPECT_EQ(HttpDownloadMitLogin(U(server, "/bild"), Pfad("gibtsnicht/a.png"), {}, {}, Schnell()), 0);
    EXPECT_EQ(HttpDownloadMitLogin(U(server, "/bild"), QString(), {}, {}, Schnell()), 0);
    // A port nobody listens on: the connection is refused at once.
    int frei;
    {
        // The inner block destroys the server before the port is used, while its number survives
        // in frei. Extending the server's life would turn the refused connection into a normal
        // answer.
        TestServer kurz(Routen);
        frei = kurz.Port();
    }
    const QString tot = QStringLiteral("http://127.0.0.1:%1/text").arg(frei);
    EXPECT_EQ(HttpGetText(tot, {}, {}, Schnell()), QString());
    EXPECT_FALSE(HttpDownload(tot, Pfad("x"), false, Schnell()));
    EXPECT_TRUE(Dateien(ordner).isEmpty());
}

TEST_F(Http, RedirectsAreFollowedWithinALimit)
{
    EXPECT_EQ(HttpGetText(U(server, "/weiter"), {}, {}, Schnell()), QString::fromStdString(kUtf8Text));
    HttpOptionen o = Schnell();
    // /schleife points to itself, so only the limit ends the chain; the small value 3 keeps the
    // number of requests low.
    o.maxWeiterleitungen = 3;
    EXPECT_EQ(HttpGetText(U(server, "/schleife"), {}, {}, o), QString());
    EXPECT_EQ(HttpLetzterFehler(), QStringLiteral("Zu viele Weiterleitungen"));
}

TEST_F(Http, CredentialsDoNotFollowARedirectToAnotherHost)
{
    // The second server answers every path and records the request headers.
    TestServer fremd([](const TestAnfrage&, TestVerbindung& v) { v.Antwort(200, "fremd"); });
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        const std::string ziel = fremd.Basis(host) + "/abgreifen";
        TestServer umleiter([ziel](const TestAnfrage& a, TestVerbindung& v) {
            v.Antwort(302, "", "text/plain", "Location: " + ziel + "\r\n");
        });
        EXPECT_EQ(HttpGetText(U(umleiter, "/start"), "kata", "v0n-geh", Schnell()), QStringLiteral("fremd"))
            << host;
        // Exactly one request, already carrying the login: umleiter never answers 401, so the
        // client must send the credentials unasked. The assertion also guards the index [0] below.
        ASSERT_EQ(umleiter.Anfragen().size(), 1u);
        EXPECT_EQ(umleiter.Anfragen()[0].kopf["authorization"], kBasicRichtig);
        // fremd lives through both rounds and collects their requests, so the newest entry belongs
        // to the current host.
        const auto bei = fremd.Anfragen();
        ASSERT_FALSE(bei.empty());
        EXPECT_EQ(bei.back().pfad, "/abgreifen");
        EXPECT_EQ(bei.back().kopf.count("authorization"), 0u) << host;
    }
}

TEST_F(Http, TextOrFileWritesAnsiWithLineEnd)
{
    const QString datei = Pfad("tmp_dao_Gaz.xml");
    // With false the text goes into the file and the return value is empty; with true, further
    // down, the text itself is returned.
    EXPECT_EQ(HttpGetTextOderDatei(U(server, "/text"), datei, false, Schnell()), QString());
    // The "\n" inside the text stays as it is; only the line end added after the text is "\r\n".
    EXPECT_EQ(Bytes(datei), NachAnsi(QString::fromStdString(kUtf8Text)) + "\r\n");
    EXPECT_EQ(HttpGetTextOderDatei(U(server, "/text"), datei, true, Schnell()), QString::fromStdString(kUtf8Text));
    // A failed request still replaces the file, which then holds only the line end.
    EXPECT_EQ(HttpGetTextOderDatei(U(server, "/fehlt"), datei, false, Schnell()), QString());
    EXPECT_EQ(Bytes(datei), QByteArray("\r\n"));
    EXPECT_EQ(Dateien(ordner), QStringList{"tmp_dao_Gaz.xml"});
}

TEST_F(Http, UrlWithBlanksAndUmlautsIsEncoded)
{
    // Escapes already present stay as they are ("%26" must not turn into a second "&").
    HttpGetText(U(server, "/text?LAYERS=Flurstücke Gebäude&x=%26%41&y=a|b&z=%zz"), {}, {}, Schnell());
    // "ü" becomes its two UTF-8 bytes %C3%BC, a blank %20 and "|" %7C. "%41" is kept although it
    // only stands for "A", while "%zz" is no valid escape, so its percent sign becomes %25.
    EXPECT_EQ(server.Anfragen().back().pfad,
              "/text?LAYERS=Flurst%C3%BCcke%20Geb%C3%A4ude&x=%26%41&y=a%7Cb&z=%25zz");
    // Schemes other than HTTP give empty text. /etc/passwd normally has content, so an empty
    // result means that the local file was not handed out.
    EXPECT_EQ(HttpGetText(QStringLiteral("ftp://127.0.0.1/x"), {}, {}, Schnell()), QString());
    EXPECT_EQ(HttpGetText(QStringLiteral("file:///etc/passwd"), {}, {}, Schnell()), QString());
}

TEST(HttpHilfen, QueryValueEncoding)
{
    // For a single value "&", "=", "+" and "/" are escaped too, since they would otherwise split
    // or alter the query; in a whole URL, as above, "&" and "=" must stay.
    EXPECT_EQ(UrlWertKodieren(QStringLiteral("Müller & Söhne=1+2/3 ä")),
              QStringLiteral("M%C3%BCller%20%26%20S%C3%B6hne%3D1%2B2%2F3%20%C3%A4"));
}

}  // namespace

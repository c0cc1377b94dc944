// The parallel downloader against a loopback server: transfers side by side and their
// limit, failure status, time-out, a refused answer, cancel, login data after a redirect
// to another host, and answers kept in memory within their bound.
#include "common/http_parallel.h"
#include "support/testordner.h"
#include "support/testserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>

namespace {

QString U(const TestServer& s, const std::string& pfad, const std::string& host = "127.0.0.1")
{
    return QString::fromStdString(s.Basis(host) + pfad);
}

QByteArray Bytes(const QString& datei)
{
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Dateien(const QTemporaryDir& ordner) { return QDir(ordner.path()).entryList(QDir::Files, QDir::Name); }

HttpParallelOptionen Schnell(int gleichzeitig = 0)
{
    HttpParallelOptionen o;
    o.gleichzeitig = gleichzeitig;
    o.http.verbindenMs = 30000;
    o.http.gesamtMs = 60000;
    return o;
}

// Drives the downloader until every download has ended, at most `ms`.
void BisFertig(HttpParallel& p, int ms = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!p.Fertig() && t.elapsed() < ms)
        p.Pumpen(20);
}

struct Lauf
{
    HttpParallel netz;
    std::map<int, HttpParallelErgebnis> ergebnisse;
    explicit Lauf(const HttpParallelOptionen& o) : netz(o)
    {
        netz.MeldungSetzen([this](const HttpParallelErgebnis& e) { ergebnisse[e.nr] = e; });
    }
};

}  // namespace

TEST(HttpParallel, TransfersRunSideBySideUpToTheLimit)
{
    std::atomic<int> gleichzeitig{0}, höchstens{0}, erwartet{0};
    TestServer server([&](const TestAnfrage& a, TestVerbindung& v) {
        const int jetzt = ++gleichzeitig;
        int h = höchstens;
        while (jetzt > h && !höchstens.compare_exchange_weak(h, jetzt)) {
        }
        // Without a limit the answers are held until three are open at once, however slowly
        // the requests arrive (bounded, so that a fault fails instead of hanging); with one,
        // each is held a while, time for a request past the limit to arrive.
        for (int i = 0; i < 3000 && höchstens < erwartet; ++i)
            v.Warten(10);
        if (erwartet == 0)
            v.Warten(300);
        --gleichzeitig;
        v.Antwort(200, "Inhalt " + a.Pfad());
    });
    for (const int grenze : {0, 2}) {
        Testordner ordner;
        höchstens = 0;
        erwartet = grenze == 0 ? 3 : 0;
        Lauf l(Schnell(grenze));
        for (int i = 0; i < 6; ++i)
            l.netz.Hinzufügen({U(server, "/k" + std::to_string(i)), ordner.filePath(QString("k%1.txt").arg(i)), {}, {}});
        BisFertig(l.netz);
        ASSERT_EQ(l.ergebnisse.size(), 6u) << grenze;
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(l.ergebnisse[i].erfolg) << l.ergebnisse[i].fehler.toStdString();
            EXPECT_EQ(l.ergebnisse[i].status, 200);
            EXPECT_EQ(l.ergebnisse[i].inhaltsTyp, "text/plain");
            EXPECT_EQ(Bytes(ordner.filePath(QString("k%1.txt").arg(i))), QByteArray("Inhalt /k") + QByteArray::number(i));
        }
        if (grenze == 0)
            EXPECT_GE(höchstens.load(), 3);
        else
            EXPECT_EQ(höchstens.load(), 2);
        EXPECT_EQ(Dateien(ordner).size(), 6);   // no temporary file left
    }
}

TEST(HttpParallel, FailuresKeepTheOldTargetAndLeaveNoTemporaryFile)
{
    TestServer server([](const TestAnfrage& a, TestVerbindung& v) {
        if (a.Pfad() == "/fehler")
            v.Antwort(500, "kaputt");
        else if (a.Pfad() == "/langsam")
            v.Warten(600000);   // held until the server stops: only its own limit ends it
        else if (a.Pfad() == "/gross")
            v.Antwort(200, std::string(5000, 'x'));
        else
            v.Antwort(200, "kein Bild");
    });
    Testordner ordner;
    const QStringList namen{"fehler", "langsam", "gross", "abgelehnt"};
    for (const QString& n : namen) {
        QFile f(ordner.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    HttpParallelOptionen o = Schnell();
    o.maxDateiGröße = 1000;
    Lauf l(o);
    // The slow answer alone has a short limit; the others are not raced against it.
    HttpParallelOptionen kurz = o;
    kurz.http.gesamtMs = 400;
    l.netz.PrüfungSetzen([](int, const QString& temp, const HttpParallelErgebnis&) {
        // The check sees the whole answer under the temporary name.
        return Bytes(temp) == "kein Bild" ? QStringLiteral("Die Antwort ist kein Bild.") : QString();
    });
    for (const QString& n : namen) {
        l.netz.OptionenSetzen(n == "langsam" ? kurz : o);
        l.netz.Hinzufügen({U(server, "/" + n.toStdString()), ordner.filePath(n), {}, {}});
    }
    BisFertig(l.netz);
    ASSERT_EQ(l.ergebnisse.size(), 4u);

    const HttpParallelErgebnis& status = l.ergebnisse[0];
    EXPECT_FALSE(status.erfolg);
    EXPECT_EQ(status.status, 500);
    EXPECT_EQ(status.fehler, "HTTP-Status 500");
    const HttpParallelErgebnis& zeit = l.ergebnisse[1];
    EXPECT_FALSE(zeit.erfolg);
    EXPECT_TRUE(zeit.zeitÜberschritten);
    EXPECT_EQ(zeit.fehler, QStringLiteral("Zeitüberschreitung der Anfrage"));
    const HttpParallelErgebnis& groß = l.ergebnisse[2];
    EXPECT_FALSE(groß.erfolg);
    EXPECT_TRUE(groß.zuGroß);
    EXPECT_EQ(groß.fehler, QStringLiteral("Antwort zu groß"));
    const HttpParallelErgebnis& abgelehnt = l.ergebnisse[3];
    EXPECT_FALSE(abgelehnt.erfolg);
    EXPECT_TRUE(abgelehnt.abgelehnt);
    EXPECT_EQ(abgelehnt.fehler, QStringLiteral("Die Antwort ist kein Bild."));

    for (const QString& n : namen)
        EXPECT_EQ(Bytes(ordner.filePath(n)), "alt") << n.toStdString();
    EXPECT_EQ(Dateien(ordner), QStringList({"abgelehnt", "fehler", "gross", "langsam"}));
}

TEST(HttpParallel, UnknownHostAndUnwritableFolderAreReported)
{
    Testordner ordner;
    Lauf l(Schnell());
    l.netz.Hinzufügen({"http://host.invalid/x", ordner.filePath("a"), {}, {}});
    l.netz.Hinzufügen({"http://127.0.0.1:1/x", ordner.filePath("fehlt/b"), {}, {}});
    l.netz.Hinzufügen({"ftp://127.0.0.1/x", ordner.filePath("c"), {}, {}});
    BisFertig(l.netz);
    ASSERT_EQ(l.ergebnisse.size(), 3u);
    EXPECT_TRUE(l.ergebnisse[0].hostUnbekannt);
    EXPECT_EQ(l.ergebnisse[0].fehler, QStringLiteral("Server nicht gefunden"));
    EXPECT_TRUE(l.ergebnisse[1].nichtAngelegt);
    EXPECT_EQ(l.ergebnisse[1].fehler, QStringLiteral("Datei kann nicht geschrieben werden"));
    // Only http and https are spoken.
    EXPECT_FALSE(l.ergebnisse[2].erfolg);
    EXPECT_EQ(l.ergebnisse[2].fehler, QStringLiteral("Protokoll nicht unterstützt"));
    EXPECT_TRUE(Dateien(ordner).isEmpty());
}

TEST(HttpParallel, CancelLeavesNoPartialFileAndNoReport)
{
    TestServer server([](const TestAnfrage&, TestVerbindung& v) {
        v.Senden("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n" +
                 std::string(2000, 'x'));
        v.Warten(600000);   // held open until the cancel (or the server's end)
    });
    Testordner ordner;
    const QString ziel = ordner.filePath("kachel.png");
    {
        QFile f(ziel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    Lauf l(Schnell(1));
    l.netz.Hinzufügen({U(server, "/a"), ziel, {}, {}});
    l.netz.Hinzufügen({U(server, "/b"), ordner.filePath("wartet.png"), {}, {}});
    QElapsedTimer t;
    t.start();
    while (QFile(ziel + ".part").size() < 2000 && t.elapsed() < 60000)
        l.netz.Pumpen(20);
    ASSERT_EQ(QFile(ziel + ".part").size(), 2000);
    EXPECT_EQ(l.netz.Laufend(), 1);
    EXPECT_EQ(l.netz.Wartend(), 1);
    l.netz.Abbrechen();
    EXPECT_TRUE(l.netz.Fertig());
    l.netz.Pumpen(50);
    EXPECT_TRUE(l.ergebnisse.empty());
    EXPECT_EQ(Dateien(ordner), QStringList{"kachel.png"});
    EXPECT_EQ(Bytes(ziel), "alt");
}

TEST(HttpParallel, LoginGoesOnlyToTheHostItWasGivenFor)
{
    TestServer fremd([](const TestAnfrage&, TestVerbindung& v) { v.Antwort(200, "fremd"); });
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        const std::string ziel = fremd.Basis(host) + "/abgreifen";
        TestServer umleiter([ziel](const TestAnfrage&, TestVerbindung& v) {
            v.Antwort(302, "", "text/plain", "Location: " + ziel + "\r\n");
        });
        Testordner ordner;
        Lauf l(Schnell());
        l.netz.Hinzufügen({U(umleiter, "/start"), ordner.filePath("a"), "kata", "v0n-geh"});
        BisFertig(l.netz);
        ASSERT_EQ(l.ergebnisse.size(), 1u);
        EXPECT_TRUE(l.ergebnisse[0].erfolg) << l.ergebnisse[0].fehler.toStdString();
        EXPECT_EQ(Bytes(ordner.filePath("a")), "fremd");
        ASSERT_EQ(umleiter.Anfragen().size(), 1u);
        EXPECT_EQ(umleiter.Anfragen()[0].Kopf("authorization"), TestBasicKopf("kata:v0n-geh"));
        const auto bei = fremd.Anfragen();
        ASSERT_FALSE(bei.empty());
        EXPECT_EQ(bei.back().pfad, "/abgreifen");
        EXPECT_EQ(bei.back().kopf.count("authorization"), 0u) << host;
    }
}

// An answer kept in memory takes its place once, as its Content-Length says, and never more
// than the memory bound: a length past the bound is refused before a byte is kept, one that
// promises more than comes keeps no more than the bound, and an answer without a length
// grows as it comes. A chunked answer that grows past the bound is dropped: the part that
// came before is no answer.
TEST(HttpParallel, AnswersInMemoryTakeTheirPlaceOnceWithinTheBound)
{
    const std::string text(300000, 'a');
    TestServer server([&](const TestAnfrage& a, TestVerbindung& v) {
        if (a.Pfad() == "/genau")
            v.Antwort(200, text, "text/html");
        else if (a.Pfad() == "/riesig")
            v.Senden("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 99999999999999\r\n\r\n" +
                     std::string(1000, 'b'));
        else if (a.Pfad() == "/gestueckelt") {
            if (!v.Senden("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n"))
                return;
            // 24 chunks of 64 KiB: past the bound of 1 MiB in the seventeenth
            for (int i = 0; i < 24; ++i)
                if (!v.Senden("10000\r\n" + std::string(0x10000, 'd') + "\r\n"))
                    return;
            v.Senden("0\r\n\r\n");
        } else if (a.Pfad() == "/versprochen")
            v.Senden("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1048576\r\n\r\n" +
                     std::string(1000, 'c'));
        else
            v.Senden("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + text);
    });
    HttpParallelOptionen o = Schnell();
    o.http.maxSpeicherGröße = 1 << 20;
    Lauf l(o);
    for (const char* pfad : {"/genau", "/riesig", "/versprochen", "/ohne", "/gestueckelt"})
        l.netz.Hinzufügen({U(server, pfad), {}, {}, {}, true});
    BisFertig(l.netz);
    ASSERT_EQ(l.ergebnisse.size(), 5u);
    const HttpParallelErgebnis& genau = l.ergebnisse[0];
    EXPECT_TRUE(genau.erfolg) << genau.fehler.toStdString();
    EXPECT_EQ(genau.inhalt, QByteArray::fromStdString(text));
    EXPECT_EQ(genau.inhalt.capacity(), 300000);
    EXPECT_FALSE(l.ergebnisse[1].erfolg);
    EXPECT_TRUE(l.ergebnisse[1].zuGroß);
    EXPECT_TRUE(l.ergebnisse[1].inhalt.isEmpty());
    EXPECT_FALSE(l.ergebnisse[2].erfolg);
    EXPECT_LE(l.ergebnisse[2].inhalt.capacity(), 1 << 20);
    EXPECT_TRUE(l.ergebnisse[3].erfolg) << l.ergebnisse[3].fehler.toStdString();
    EXPECT_EQ(l.ergebnisse[3].inhalt, QByteArray::fromStdString(text));
    const HttpParallelErgebnis& gestückelt = l.ergebnisse[4];
    EXPECT_FALSE(gestückelt.erfolg);
    EXPECT_TRUE(gestückelt.zuGroß);
    EXPECT_EQ(gestückelt.fehler.toStdString(), "Antwort zu groß");
    EXPECT_TRUE(gestückelt.inhalt.isEmpty()) << gestückelt.inhalt.size();
}

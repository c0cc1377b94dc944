// The legend: its file name (no "." trouble, one file per service and address), the fetch
// with the service's stored login, the cache, the "invalid bbox" answer and an answer that
// is no picture (reported and removed, so that the next opening asks again), and the window
// on the map's service list.
#include "support/testbild.h"
#include "services/FormMapLegende.h"
#include "services/legende_datei.h"

#include "common/dienste/adresse.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "common/dienste/dienstliste.h"
#include "support/takte.h"
#include "support/testhilfe.h"
#include "support/testserver.h"
#include "support/testordner.h"

#include "map/fenster/FormMap.h"
#include "map/kartenzustand.h"
#include "map/web/kartenebenen.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// Width and height differ on purpose: 3 by 5 is how the tests recognise this picture, and swapped
// sides would show.
std::string PngBytes() { return TestPngBytes(3, 5, Qt::red); }

TEST(Legende, DateinameUndHolen)
{
    // The dot in the service name turns into an underscore, so "a.b" gives "a_b_", then a part
    // that depends on the address, then the fixed ending. With x=2 instead of x=1 the name has to
    // differ, or two addresses would share one cached picture.
    const QString a = LegendenDateiname("a.b", "http://h/leg?x=1");
    EXPECT_TRUE(a.startsWith("a_b_") && a.endsWith("_GetLegendGraphic.png")) << a.toStdString();
    EXPECT_NE(a, LegendenDateiname("a.b", "http://h/leg?x=2"));
    // The result is appended to a folder path, so a slash taken over from the service name would
    // lead out of that folder.
    EXPECT_FALSE(LegendenDateiname("../x/y", "u").contains('/'));

    std::atomic<int> bild{0};
    TestServer server([&](const TestAnfrage& q, TestVerbindung& v) {
        if (q.Pfad() == "/bild") {
            // The login is checked before counting, so the counter holds delivered pictures and
            // not refused requests.
            if (q.Kopf("authorization") != TestBasicKopf("nutzer:geheim")) {
                v.Antwort(401, "nein");
                return;
            }
            ++bild;
            v.Antwort(200, PngBytes(), "image/png");
        } else if (q.Pfad() == "/bbox") {
            // The error comes with status 200, so the client can tell it from a legend by the
            // content alone.
            v.Antwort(200, "<ServiceExceptionReport>invalid bbox</ServiceExceptionReport>", "text/xml");
        } else if (q.Pfad() == "/text") {
            v.Antwort(200, "kein Bild", "text/plain");
        } else {
            v.Antwort(500, "x");
        }
    });
    const QString b = QString::fromStdString(server.Basis());
    Testordner d;
    const QString f = d.path() + "/" + LegendenDateiname("Dienst", b + "/bild");
    LegendenErgebnis e = LegendeHolen(b + "/bild", f, "nutzer", "geheim");
    EXPECT_TRUE(e.meldung.isEmpty()) << e.meldung.toStdString();
    EXPECT_EQ(e.bild.size(), QSize(3, 5));
    // Same address and same file as before: the picture comes back while the server's counter
    // stays at 1.
    e = LegendeHolen(b + "/bild", f, "nutzer", "geheim");   // from the cache
    EXPECT_EQ(e.bild.size(), QSize(3, 5));
    EXPECT_EQ(bild.load(), 1);

    // A new file name keeps the cache from answering, so the request reaches the server without a
    // login and gets the 401.
    e = LegendeHolen(b + "/bild", d.path() + "/ohne.png", "", "");
    // The message quotes at most 30 characters of the address; left(30) returns a shorter address
    // whole.
    EXPECT_TRUE(e.meldung.startsWith("Beim Download von: [..." + (b + "/bild").left(30) + "] Legende"));
    EXPECT_TRUE(e.bild.isNull());

    e = LegendeHolen(b + "/bbox", d.path() + "/bbox.png", "", "");
    EXPECT_EQ(e.meldungTitel, U("Tessaro Fehlermeldung: \"invalid bbox\""));
    EXPECT_FALSE(QFile::exists(d.path() + "/bbox.png"));

    e = LegendeHolen(b + "/text", d.path() + "/text.png", "", "");
    EXPECT_TRUE(e.meldung.startsWith("Die Legende kann nicht angezeigt werden"));
    EXPECT_FALSE(QFile::exists(d.path() + "/text.png"));
}

// A legend answer without end: the transfer stops at the cap, nothing of it stays on disk,
// and the message says why.
TEST(Legende, EndloseAntwortEndetAnDerGrenze)
{
    std::atomic<qint64> gesendet{0};
    TestServer server([&](const TestAnfrage&, TestVerbindung& v) {
        // Without a Content-Length the client cannot learn the size beforehand. It has to count
        // the bytes while they arrive.
        if (!v.Senden("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n"))
            return;
        const std::string stück(1 << 20, '\x89');
        // Until the client hangs up; a client without a cap would stop the test at 256 MB.
        while (gesendet < (qint64(256) << 20) && v.Senden(stück))
            gesendet += qint64(stück.size());
    });
    Testordner d;
    const QString f = d.path() + "/" + LegendenDateiname("Dienst", "x");
    const LegendenErgebnis e = LegendeHolen(QString::fromStdString(server.Basis()) + "/legende", f, "", "");
    EXPECT_TRUE(e.bild.isNull());
    EXPECT_EQ(e.meldungTitel, "Fehler beim Download");
    EXPECT_TRUE(e.meldung.endsWith(U("Fehler: Die Legende ist größer als 16 MB."))) << e.meldung.toStdString();
    // Hidden and system files are listed too, so that a partial download left under a dot name
    // would also be found.
    EXPECT_TRUE(QDir(d.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    // What the server could send before the client hung up: the cap and the socket buffers.
    EXPECT_LT(gesendet.load(), LegendeHöchstBytes + (qint64(32) << 20));
}

TEST(Legende, FensterAufDerDienstliste)
{
    TestServer server([&](const TestAnfrage&, TestVerbindung& v) { v.Antwort(200, PngBytes(), "image/png"); });
    Testordner d;
    DataGrid g;
    for (const char* k : {"id", "Web-Service", "URL-Legende", "Zugang", "ZugangKey"})
        g.SpalteHinzufügen(k, k, 1000);
    // The second name mixes an ampersand, a backslash, escape, bell, newline and the direction
    // mark U+202E. The last hex escape ends at "i" because that is no hex digit; a letter from a
    // to f in its place would be read into the number.
    for (const QString& n : {QStringLiteral("Eins"), QString::fromUtf16(u"Z&w\\e\x1b]0;t\x07\n\x202ei")}) {
        const int z = g.ZeileHinzufügen();
        g.SetzeZelle(z, "Web-Service", n);
        // The row number in the address gives each service its own address, and with it its own
        // cache file.
        g.SetzeZelle(z, "URL-Legende", QString::fromStdString(server.Basis()) + "/" + QString::number(z));
    }
    ASSERT_TRUE(g.DateiSpeichern(d.path() + "/l.fil"));
    ASSERT_TRUE(DienstListeLaden(d.path() + "/l.fil"));
    // The working folder is global and is put back at the end. The ASSERT lines stand before the
    // change, since a failing one returns at once and would skip the restoring.
    const QString alt = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = d.path() + "/";
    // Index 1 leads to row 2, the second service added above; index 0 stands for no service.
    LegendeDienstIndex = 1;
    FormMapLegende w(nullptr);
    EXPECT_EQ(w.DienstZeile(), 2);
    w.Form_Load();
    // the service's name is a word of the list: escaped in the title
    EXPECT_EQ(w.windowTitle(), "Legende zu: Z&amp;w\\e&#x1B;]0;t&#x7;&#xA;&#x202E;i");
    EXPECT_EQ(w.imgPicture->pixmap().size(), QSize(3, 5));
    LegendeDienstIndex = 0;
    FormMapLegende leer(nullptr);
    leer.Form_Load();   // no service chosen: an empty window
    EXPECT_EQ(leer.windowTitle(), "Legende");
    tempArbeitsverzeichnis = alt;
}

// The legend address comes from the service's answer: on another host (here another port)
// it is fetched without the service's login; on the service's own host with it.
TEST(Legende, LoginNurZumEigenenHost)
{
    // Neither server asks for a login, so both fetches succeed either way. What was sent shows in
    // the recorded requests.
    TestServer dienst([&](const TestAnfrage&, TestVerbindung& v) { v.Antwort(200, PngBytes(), "image/png"); });
    TestServer fremd([&](const TestAnfrage&, TestVerbindung& v) { v.Antwort(200, PngBytes(), "image/png"); });
    Testordner d;
    // This is a reference to the shared template, so the changes take effect at once: the login
    // goes into the test folder with the keyring switched off. It is set back to the standard
    // place at the end.
    WfsSpeicherOrt& vorlage = DienstZugangVorlage();
    vorlage.configOrdner = d.path() + "/config";
    vorlage.zugangsDatei = d.path() + "/zugang/vorlage";
    vorlage.schlüsselbund = false;
    // The login is stored together with the origin of the service's address. The other server
    // differs from it in the port, which makes it another origin.
    ASSERT_TRUE(DienstZugangSchreibenKey("dienst.key", {"nutzer", "geheim", AdresseUrsprung(QString::fromStdString(dienst.Basis()))}));
    DataGrid g;
    for (const char* k : {"id", "Web-Service", "URL", "URL-Legende", "Zugang", "ZugangKey"})
        g.SpalteHinzufügen(k, k, 1000);
    g.SetzeZelle(g.ZeileHinzufügen(), "Web-Service", "Erster");   // the window names rows from 2 on
    // Both rows share the service address and the stored login and differ in the server of the
    // legend address. The order matters: index 1 below opens "Fremd", index 2 "Eigen".
    for (const TestServer* legende : {&fremd, &dienst}) {
        const int z = g.ZeileHinzufügen();
        g.SetzeZelle(z, "Web-Service", legende == &dienst ? "Eigen" : "Fremd");
        g.SetzeZelle(z, "URL", QString::fromStdString(dienst.Basis()) + "/wms");
        g.SetzeZelle(z, "URL-Legende", QString::fromStdString(legende->Basis()) + "/legende?z=" + QString::number(z));
        g.SetzeZelle(z, "Zugang", "True");
        g.SetzeZelle(z, "ZugangKey", "dienst.key");
    }
    ASSERT_TRUE(g.DateiSpeichern(d.path() + "/l.fil"));
    ASSERT_TRUE(DienstListeLaden(d.path() + "/l.fil"));
    const QString alt = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = d.path() + "/";
    for (int index : {1, 2}) {
        LegendeDienstIndex = index;
        FormMapLegende w(nullptr);
        w.Form_Load();
        EXPECT_EQ(w.imgPicture->pixmap().size(), QSize(3, 5));
    }
    LegendeDienstIndex = 0;
    tempArbeitsverzeichnis = alt;
    DienstZugangVorlage() = WfsStandardOrt();

    // ASSERT, because the next line reads element 0. Exactly one request also rules out a second
    // try with the login after a first one without it.
    ASSERT_EQ(fremd.Anfragen().size(), 1u);
    EXPECT_EQ(fremd.Anfragen()[0].Kopf("authorization"), "");
    ASSERT_EQ(dienst.Anfragen().size(), 1u);
    EXPECT_EQ(dienst.Anfragen()[0].Kopf("authorization"), TestBasicKopf("nutzer:geheim"));
}


// The map's legend box clicked: without a legend (level 1, then level 3) no legend window
// comes up, not even behind the message; with one it shows the picture.
TEST(Legende, KastenDerKarteOhneLegendeOeffnetKeinFenster)
{
    TestServer server([&](const TestAnfrage&, TestVerbindung& v) { v.Antwort(200, PngBytes(), "image/png"); });
    Testordner d;
    DataGrid g;
    for (const char* k : {"id", "Web-Service", "URL", "Layer", "LayerAuswahl", "Format", "URL-Legende"})
        g.SpalteHinzufügen(U(k), U(k), 1000);
    // The order of the rows is the order of the entries in the level boxes: 0 is "Ohne1", 1 is
    // "Mit", 2 is "Ohne3".
    for (const char* n : {"Ohne1", "Mit", "Ohne3"}) {
        const int z = g.ZeileHinzufügen();
        g.SetzeZelle(z, "Web-Service", n);
        g.SetzeZelle(z, "URL", "http://127.0.0.1:9/wms");   // refuses at once
        g.SetzeZelle(z, "Layer", "l1~Eins");
        g.SetzeZelle(z, "LayerAuswahl", "true");
        if (QString(n) == "Mit")
            g.SetzeZelle(z, "URL-Legende", QString::fromStdString(server.Basis()) + "/legende.png");
    }
    ASSERT_TRUE(g.DateiSpeichern(d.path() + "/WebService.fil"));
    // Restores the globals in its destructor, so that a failing ASSERT, which leaves the test
    // early, cleans up as well. It copies the working folder when it is created and therefore has
    // to stand before the assignment below.
    struct Zurück
    {
        QString arbeit = tempArbeitsverzeichnis;
        ~Zurück()
        {
            tempArbeitsverzeichnis = arbeit;
            WebServiceBenutzerDatei.clear();
            LegendeDienstIndex = 0;
            // The function set below holds references to locals of this test, so it must be taken
            // off before the test returns.
            Dienst().protokoll = nullptr;
            Dienst().einträge.clear();
        }
    } zurück;
    tempArbeitsverzeichnis = d.path() + "/";
    WebServiceBenutzerDatei = d.path() + "/WebService.fil";
    ASSERT_TRUE(DienstListeLaden(WebServiceBenutzerDatei));

    FormMap f;
    LegendeAnbinden(f);
    f.Form_Load();
    f.resize(900, 700);
    f.show();
    EinmalOhneTaktVerarbeiten(f.Timer1);
    // The tick is called by hand, so its work is done at this point and not whenever the timer
    // happens to fire.
    f.Timer1_Timer();
    KartenEbenen* eb = f.WebEbenen;
    ASSERT_TRUE(eb && f.chkLegendeShow);
    // Looks among the map's child dialogs anew on each call, because a click may create the
    // window; one that exists but is hidden does not count.
    auto legendeSichtbar = [&f] {
        for (QDialog* w : f.findChildren<QDialog*>())
            if (dynamic_cast<FormMapLegende*>(w) && w->isVisible())
                return true;
        return false;
    };
    bool sichtbarBeiMeldung = false;
    // Looks at the moment a message is logged, because a window that opened behind the message and
    // closed again would be missed after the click. The |= keeps a hit from either of the first
    // two clicks for the check further down.
    Dienst().protokoll = [&](const QString&) { sichtbarBeiMeldung |= legendeSichtbar(); };
    // Clicks near the left edge at half height, on the box itself; the middle of a wide check box
    // may lie beside its label, where a click has no effect.
    auto klick = [&] { QTest::mouseClick(f.chkLegendeShow, Qt::LeftButton, {}, QPoint(6, f.chkLegendeShow->height() / 2)); };

    eb->WMSEbene[0]->setCurrentIndex(0);   // "Ohne1"; level 3 stays "ohne"
    // Emptied before each click, so that the messages compared afterwards belong to that click
    // alone.
    Dienst().einträge.clear();
    klick();
    EXPECT_FALSE(legendeSichtbar());
    EXPECT_FALSE(f.chkLegendeShow->isChecked());
    EXPECT_EQ(MeldungsBoxen(), QStringList({U("Legende Ohne1: Zum WMS-Dienst: Ohne1 wurde keine Legende vorgefunden!   ")}));

    // Level 1 still holds "Ohne1", so now both levels name a service without a legend, and the
    // message is a different one.
    eb->WMSEbene[2]->setCurrentIndex(2);   // "Ohne3"
    Dienst().einträge.clear();
    klick();
    EXPECT_FALSE(sichtbarBeiMeldung);
    EXPECT_FALSE(legendeSichtbar());
    EXPECT_FALSE(f.chkLegendeShow->isChecked());
    EXPECT_EQ(MeldungsBoxen(), QStringList({U("Tessaro: Legende für aufgerufenden WMS-Dienst nicht vorhanden!   ")}));

    // Level 1 remains on "Ohne1"; that the window shows "Mit" proves that the legend of level 3 is
    // taken first.
    eb->WMSEbene[2]->setCurrentIndex(1);   // "Mit"
    Dienst().einträge.clear();
    klick();
    EXPECT_TRUE(legendeSichtbar());
    EXPECT_TRUE(f.chkLegendeShow->isChecked());
    EXPECT_TRUE(MeldungsBoxen().isEmpty());
    for (QDialog* w : f.findChildren<QDialog*>())
        if (auto* l = dynamic_cast<FormMapLegende*>(w); l && l->isVisible()) {
            EXPECT_EQ(l->windowTitle(), "Legende zu: Mit");
            EXPECT_EQ(l->imgPicture->pixmap().size(), QSize(3, 5));
        }
    // The box is checked by now, so the same click unchecks it and the window has to disappear.
    klick();
    EXPECT_FALSE(legendeSichtbar());
}

}  // namespace

// Answer pages that name local files and devices (<img src="/dev/zero">, a picture on the
// disk, a named pipe): the information window, its text view and the map's own page show
// the text, and no file is ever opened. A page is judged by the document Qt reads from it;
// hostile pages come from a loopback service through the map's info tool. The pages are
// shown in a child process with a memory and time limit, so that a reader of /dev/zero or
// a crash would end the child, not the run.
#include "support/testbild.h"
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTimer>
#include <QTextEdit>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "common/datagrid.h"
#include "common/dienste/dienstliste.h"
#include "common/global.h"
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/info/infoklick.h"
#include "map/info/infodokument.h"
#include "map/kartenzustand.h"
#include "map/web/formwebbrowser.h"
#include "map/web/kartenebenen.h"
#include "support/kindprozess.h"
#include "support/testhilfe.h"
#include "support/testserver.h"

namespace {

// True when the picture holds a pure red pixel (the colour of the local picture file).
bool Rot(const QImage& bild)
{
    const QImage b = bild.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) == qRgb(255, 0, 0))
                return true;
    return false;
}

TEST(InfoDokument, SeitenOeffnenKeineDatei)
{
    QTemporaryDir dir;
    const QString bildDatei = dir.filePath("rot.png");
    QImage rot(40, 40, QImage::Format_RGB32);
    rot.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(rot.save(bildDatei));
    const QString rohr = dir.filePath("rohr");
    const Rohrwache wache(rohr);
    ASSERT_TRUE(wache.Angelegt());

    const QString seite = "<p>Flurstück 12-0001</p><img src=\"/dev/zero\"><img src=\"file:///dev/zero\">"
                          "<img src=\"" + bildDatei + "\"><img src=\"file://" + bildDatei + "\"><img src=\"" + rohr +
                          "\"><link rel=stylesheet href=\"" + rohr + "\"><table background=\"/dev/zero\"><tr><td>x"
                          "</td></tr></table>";
    const int ergebnis = ImKind(
        [&] {
            FormWebBrowser b;
            b.SeiteSetzen(seite, 1);
            b.show();
            QCoreApplication::processEvents();
            if (!b.WebBrowser->toPlainText().contains(QStringLiteral("Flurstück 12-0001")))
                return 10;
            if (Rot(b.grab().toImage()))
                return 11;
            if (!b.WebBrowser->abgelehnt.contains("/dev/zero"))
                return 12;
            // The text view, by its toolbar button, and the print document.
            auto* knopf = qobject_cast<QToolButton*>(b.Coolbar1->widgetForAction(b.Coolbar1->findChild<QAction*>("WebText")));
            QTest::mouseClick(knopf, Qt::LeftButton);
            if (!b.WebBrowser->toPlainText().contains(QStringLiteral("Flurstück 12-0001")))
                return 13;
            QImage druck(400, 400, QImage::Format_RGB32);
            druck.fill(Qt::white);
            {
                QPainter maler(&druck);
                b.WebBrowser->document()->drawContents(&maler);
            }
            if (Rot(druck))
                return 14;
            // The map's own page.
            Infoseite s;
            s.setHtml(seite);
            s.resize(400, 300);
            s.show();
            QCoreApplication::processEvents();
            if (!s.toPlainText().contains(QStringLiteral("Flurstück 12-0001")) || Rot(s.grab().toImage()))
                return 15;
            return 0;
        },
        60);
    EXPECT_EQ(ergebnis, 0);
    EXPECT_FALSE(wache.Geöffnet());
}

// Pictures a document holds.
int Bilder(const QTextDocument& d)
{
    int n = 0;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            n += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    return n;
}

QString Tabellen(int tiefe, const QString& auf = "<table><tr><td>")
{
    return auf.repeated(tiefe) + "x" + QString("</td></tr></table>").repeated(tiefe);
}

// A page is judged by the document Qt's reader makes of it: "< table>" and "< img>" are
// tags there, and an apostrophe in an unquoted value hides nothing. Within the limits the
// document without pictures is shown; beyond them its plain text; a page too large or with
// too many "<" for the reader is not read but shown as the text it is.
TEST(InfoDokument, SeiteNachQtsDokument)
{
    const InfoSeite bild = InfoSeiteVorbereiten("<p>A</p><IMG src=\"x.png\" alt=\"a>b\" width=100000 height=100000>"
                                                "< img width=100000 height=100000 src=y><img/><p>B</p><!-- <img src=z> -->");
    ASSERT_TRUE(bild.dokument);
    EXPECT_EQ(Bilder(*bild.dokument), 0);
    EXPECT_EQ(bild.text, "A\nB");

    const QString aufSeite = Tabellen(InfoSeiteHöchstTabellen + 1);
    const std::pair<QString, bool> fälle[] = {
        {Tabellen(InfoSeiteHöchstTabellen), true},
        {aufSeite, false},
        {Tabellen(InfoSeiteHöchstTabellen + 1, "< table><tr><td>"), false},
        {"<b x=a'>" + aufSeite + "'", false},
        // Tables side by side are no nesting, but they count.
        {Tabellen(1).repeated(InfoSeiteHöchstTabellenAnzahl), true},
        {Tabellen(1).repeated(InfoSeiteHöchstTabellenAnzahl + 1), false},
        {QString(InfoSeiteHtmlHöchstZeichen, 'a'), true},
        {QString(InfoSeiteHtmlHöchstZeichen + 1, 'a'), false},
        {QString("<br>").repeated(InfoSeiteHöchstMarken), true},
        {QString("<br>").repeated(InfoSeiteHöchstMarken + 1), false},
    };
    for (const auto& [html, gelesen] : fälle)
        EXPECT_EQ(bool(InfoSeiteVorbereiten(html).dokument), gelesen) << html.left(80).toStdString() << " " << html.size();
    // Too deep: the text of the read document; not read at all: the answer as it came.
    EXPECT_EQ(InfoSeiteVorbereiten("<b x=a'>" + aufSeite + "'").text, "x\n'");
    const QString marken = QString("<br>").repeated(InfoSeiteHöchstMarken + 1);
    EXPECT_EQ(InfoSeiteVorbereiten(marken).text, marken);
    EXPECT_EQ(InfoSeiteVorbereiten(QString(InfoSeiteHöchstZeichen + 10, 'a')).text.size(), InfoSeiteTextHöchstZeichen);

    // The view shows the judged document with its own font, and keeps what was refused.
    Infoseite s;
    QFont f = s.document()->defaultFont();
    f.setPointSize(17);
    s.document()->setDefaultFont(f);
    InfoSeiteZeigen(&s, "<p>Flur 1</p><table background=\"/dev/zero\"><tr><td>2</td></tr></table>");
    EXPECT_EQ(s.toPlainText().trimmed(), "Flur 1\n2");
    EXPECT_EQ(s.document()->defaultFont().pointSize(), 17);
    EXPECT_TRUE(s.abgelehnt.contains("/dev/zero"));
    InfoSeiteZeigen(&s, aufSeite);
    EXPECT_EQ(s.toPlainText(), "x");
    EXPECT_EQ(s.document()->defaultFont().pointSize(), 17);
}

// A service on loopback answering GetFeatureInfo with the page the test puts up, and
// GetMap with a small picture.
class Infodienst
{
public:
    Infodienst()
    {
        png = TestPngBytes(8, 8, Qt::green);
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) {
            if (a.pfad.find("REQUEST=GetFeatureInfo") != std::string::npos) {
                std::string s;
                {
                    std::lock_guard<std::mutex> g(m);
                    s = seite;
                }
                v.Antwort(200, s, "text/html; charset=utf-8");
            } else {
                v.Antwort(200, png, "image/png");
            }
        });
    }
    void SeiteSetzen(const QString& html)
    {
        std::lock_guard<std::mutex> g(m);
        seite = html.toStdString();
    }
    QString Adresse() const { return QString::fromStdString(server->Basis()) + "/wms?SERVICE=WMS"; }

private:
    std::mutex m;
    std::string seite, png;
    std::unique_ptr<TestServer> server;
};

// The pages of the last rounds and their bypasses. Most name a file of the test (a named
// pipe that nobody writes to) as picture, background and style sheet (last: Qt's reader
// drops what follows a style sheet link). `bilder`: pictures would stretch the page.
struct FeindlicheSeite
{
    const char* name;
    QString html;
    bool bilder = false;
};

std::vector<FeindlicheSeite> FeindlicheSeiten(const QString& rohr)
{
    const QString fkz = "FKZ 12-0001";
    const QString fremd = "<img src=\"" + rohr + "\">< img src=\"" + rohr + "\"><table background=\"" + rohr +
                          "\"><tr><td>.</td></tr></table><link rel=stylesheet href=\"" + rohr + "\">";
    QString bilder = "<p>" + fkz + "</p>";
    while (bilder.size() < 4500)
        bilder += "< img width=100000 height=100000 src=\"" + rohr + "\">";
    QString viele = "<p>" + fkz + "</p>";
    for (int i = 0; i < 4000; ++i)
        viele += QString("<img src=\"http://127.0.0.1:9/%1.png\">").arg(i);
    for (int i = 0; i < 150; ++i)
        viele += QString("<table background=\"/tmp/%1.png\"><tr><td>.</td></tr></table>").arg(i);
    const QString wort = "<p>" + fkz + " " + QString(3500 << 10, 'x') + "</p>";
    return {
        {"140 kB < table>", "<p>" + fkz + "</p>" + QString("< table><tr><td>.").repeated(8300) + fremd},
        {"4.5 kB < img>", bilder, true},
        {"557 Bytes <b x=a'>", ("<b x=a'>" + QString("<table><tr><td>").repeated(35) + fkz + "'").leftJustified(557)},
        {"Tabellen 1000 tief", Tabellen(1000).replace("x", fkz) + fremd},
        {"ein Riesenbild", "<p>" + fkz + "</p><img width=100000 height=100000 src=\"" + rohr + "\">" + fremd, true},
        {"4000 Bilder", viele + fremd},
        {"3 MB Bild im Text", "<p>" + fkz + "</p><img src=\"data:image/png;base64," + QString(3 << 20, 'A') + "\">"},
        {"Wort von 3.5 MB", wort},
        {"Wort von 400 kB", wort.left(400 << 10)},
        // The most "<" the reader gets, in the nesting it is slowest on.
        {"Listen an der Grenze", QString("<ol><li>").repeated(int(InfoSeiteHöchstMarken / 2 - 20)) + fkz + fremd},
    };
}

// Each hostile page from the loopback service, through the map's info tool (toolbar button,
// a click with a small move on the map) in the information window and in the map's own
// page: shown with its text, within a bound that only a hang exceeds, and no file the page
// names is opened. In a process of its own with a memory and time limit.
TEST(InfoDokument, FeindlicheSeitenAusDemDienst)
{
    EXPECT_EQ(TestImNeuenProzess("InfoDokument.DISABLED_FeindlicheSeitenAusDemDienstImEigenenProzess", {}, 400), 0);
}

TEST(InfoDokument, DISABLED_FeindlicheSeitenAusDemDienstImEigenenProzess)
{
    SpeicherBegrenzen();
    QTemporaryDir dir;
    const QString rohr = dir.filePath("rohr");
    const Rohrwache wache(rohr);
    ASSERT_TRUE(wache.Angelegt());
    Infodienst dienst;
    ASSERT_TRUE(kartentest::EinDienstSpeichern(dir.filePath("WebService.fil"), dienst.Adresse()));
    ASSERT_TRUE(DienstListeLaden(dir.filePath("WebService.fil")));
    tempArbeitsverzeichnis = dir.filePath("arbeit") + "/";
    QDir().mkpath(tempArbeitsverzeichnis);
    ProgrammOrdner = QStringLiteral(KATAVO_BIN_DIR);
    kartentest::KarteEinrichten();
    MapFensterTitel.clear();
    FormMap f;
    f.Form_Load();
    f.resize(800, 600);
    f.show();
    QCoreApplication::processEvents();
    f.Timer1->stop();
    f.Timer1_Timer();
    QTest::mouseClick(f.Coolbar2->widgetForAction(f.Knopf("btnMapInfo")), Qt::LeftButton);
    ASSERT_TRUE(f.Knopf("btnMapInfo")->isChecked());
    Merkmalsinformation& merkmale = KartenfensterAnbindungen().Merkmale;
    const auto fensterZeigen = merkmale.Zeigen;
    ASSERT_TRUE(fensterZeigen);

    const QPoint mitte(f.PictureMap->width() / 2, f.PictureMap->height() / 2);
    auto klicken = [&] {
        QTest::mousePress(f.PictureMap, Qt::LeftButton, {}, mitte);
        QTest::mouseMove(f.PictureMap, mitte + QPoint(1, 1));
        QTest::mouseRelease(f.PictureMap, Qt::LeftButton, {}, mitte + QPoint(1, 1));
    };
    for (const FeindlicheSeite& seite : FeindlicheSeiten(rohr)) {
        dienst.SeiteSetzen(seite.html);
        for (const bool eigeneSeite : {false, true}) {
            SCOPED_TRACE(std::string(seite.name) + (eigeneSeite ? ", eigene Seite" : ", Informationsfenster"));
            merkmale.Zeigen = eigeneSeite ? nullptr : fensterZeigen;
            QElapsedTimer uhr;
            uhr.start();
            klicken();
            QTextEdit* ansicht = nullptr;
            if (eigeneSeite) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* s = dynamic_cast<Infoseite*>(w))
                        ansicht = s;
            } else if (f.WebEbenen->browser) {
                FormWebBrowser& b = *f.WebEbenen->browser;
                ansicht = b.WebBrowser;
                EXPECT_LE(b.FeatureInfoText.size(), InfoSeiteHöchstZeichen);
                EXPECT_LE(b.WebBrowser->abgelehnt.size(), InfoProtokollHöchst);
                // The text view by its toolbar button, and back.
                QWidget* text = b.Coolbar1->widgetForAction(b.Coolbar1->findChild<QAction*>("WebText"));
                QTest::mouseClick(text, Qt::LeftButton);
                EXPECT_TRUE(b.WebBrowser->toPlainText().contains("FKZ 12-0001"));
                QTest::mouseClick(text, Qt::LeftButton);
            }
            ASSERT_NE(ansicht, nullptr);
            ansicht->grab();   // laid out and painted
            EXPECT_TRUE(ansicht->toPlainText().contains("FKZ 12-0001")) << ansicht->toPlainText().left(200).toStdString();
            // No declared picture size stretches the page.
            if (seite.bilder) {
                EXPECT_LE(ansicht->document()->size().width(), 5000);
            }
            // Shown at once: a bound that only a hang or a layout of minutes exceeds.
            EXPECT_LT(uhr.elapsed(), 20000);
        }
    }
    merkmale.Zeigen = fensterZeigen;
    EXPECT_FALSE(wache.Geöffnet());
}

}  // namespace

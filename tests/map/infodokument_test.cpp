// Answer pages that name local files and devices (<img src="/dev/zero">, a picture on the
// disk, a named pipe): the information window, its text view and the map's own page show
// the text, and no file is ever opened. The pages are shown in a child process with a
// memory and time limit, so that a reader of /dev/zero would end the child, not the run.
#include <QAction>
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
#include <thread>

#include "map/info/infoklick.h"
#include "map/info/infodokument.h"
#include "map/web/formwebbrowser.h"
#include "support/kindprozess.h"
#include "support/testhilfe.h"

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

// The preparation of a page: pictures dropped (also with ">" inside a quoted value), the
// rest kept as sent; a page too large or nested too deep is shown as its text.
TEST(InfoDokument, SeiteVorbereiten)
{
    const InfoSeite bild = InfoSeiteVorbereiten(
        "<p>A</p><IMG src=\"x.png\" alt=\"a>b\" width=100000 height=100000><img/><image src=y>B<!-- <img src=z> -->");
    EXPECT_EQ(bild.html, "<p>A</p>B<!-- <img src=z> -->");
    EXPECT_FALSE(bild.alsText);
    EXPECT_EQ(InfoSeiteVorbereiten("a < b <imgx> c").html, "a < b <imgx> c");

    auto tabellen = [](int tiefe) {
        return QString("<table><tr><td>").repeated(tiefe) + "x" + QString("</td></tr></table>").repeated(tiefe);
    };
    auto blöcke = [](int tiefe) { return QString("<div>").repeated(tiefe) + "x" + QString("</div>").repeated(tiefe); };
    const std::pair<QString, bool> fälle[] = {
        {tabellen(InfoSeiteHöchstTabellen), false},
        {tabellen(InfoSeiteHöchstTabellen + 1), true},
        // Tables side by side are no nesting, but they count.
        {tabellen(1).repeated(InfoSeiteHöchstTabellenAnzahl), false},
        {tabellen(1).repeated(InfoSeiteHöchstTabellenAnzahl + 1), true},
        {blöcke(InfoSeiteHöchstBlöcke), false},
        {blöcke(InfoSeiteHöchstBlöcke + 1), true},
        {QString(InfoSeiteHtmlHöchstZeichen, 'a'), false},
        {QString(InfoSeiteHtmlHöchstZeichen + 1, 'a'), true},
    };
    for (const auto& [html, alsText] : fälle)
        EXPECT_EQ(InfoSeiteVorbereiten(html).alsText, alsText) << html.left(80).toStdString() << " " << html.size();
    EXPECT_EQ(InfoSeiteVorbereiten(QString(InfoSeiteHöchstZeichen + 10, 'a')).html.size(), InfoSeiteHöchstZeichen);

    EXPECT_EQ(InfoSeiteText("<table><tr><td>Flur</td><td>12&amp;3</td></tr><tr><td>&lt;b&gt;&#228;&#xDF;</td></tr></table>"
                            "<script>var a = '<p>';</script><style>p{}</style>Ende"),
              U("Flur 12&3\n<b>äß\nEnde"));
}

// Hostile pages: tables nested a thousand deep, a picture of 100,000 x 100,000 pixels,
// 4,000 pictures, a 100 MB inline picture and words of megabytes. Each is shown at once, with its text, in a
// process of its own with a memory and time limit (DISABLED_FeindlicheSeitenImEigenenProzess);
// the kept answer and the list of refused names stay bounded.
TEST(InfoDokument, FeindlicheSeitenFrierenNichtEin)
{
    EXPECT_EQ(TestImNeuenProzess("InfoDokument.DISABLED_FeindlicheSeitenImEigenenProzess", {}, 60), 0);
}

TEST(InfoDokument, DISABLED_FeindlicheSeitenImEigenenProzess)
{
    SpeicherBegrenzen();
    const QString tief = QString("<table><tr><td>").repeated(1000) + "Flurstück 12-0001" +
                         QString("</td></tr></table>").repeated(1000);
    QString viele = "<p>Flurstück 12-0001</p>";
    for (int i = 0; i < 4000; ++i)
        viele += QString("<img src=\"http://127.0.0.1:9/%1.png\">").arg(i);
    // Resources other than pictures are asked for and refused: more than the list keeps.
    for (int i = 0; i < 150; ++i)
        viele += QString("<table background=\"/tmp/%1.png\"><tr><td>.</td></tr></table>").arg(i);
    const QString riesig = "<p>Flurstück 12-0001</p><img src=\"data:image/png;base64," + QString(100 << 20, 'A') + "\">";
    // One word of 4 MB: broken anywhere, its layout would take many minutes (and end the child).
    const QString wort = "<p>Flurstück 12-0001 " + QString(4 << 20, 'x') + "</p>";
    const QStringList seiten = {tief, "<p>Flurstück 12-0001</p><img width=100000 height=100000 src=x.png>", viele,
                                riesig, wort, wort.left(400 << 10)};
    for (int i = 0; i < seiten.size(); ++i) {
        FormWebBrowser b;
        b.SeiteSetzen(seiten[i], 1);
        b.show();
        QCoreApplication::processEvents();
        b.grab();
        EXPECT_TRUE(b.WebBrowser->toPlainText().contains(QStringLiteral("Flurstück 12-0001"))) << i;
        EXPECT_LE(b.FeatureInfoText.size(), InfoSeiteHöchstZeichen) << i;
        EXPECT_LE(b.WebBrowser->abgelehnt.size(), InfoProtokollHöchst) << i;
        // No declared picture size stretches the page.
        if (i < 4) {
            EXPECT_LE(b.WebBrowser->document()->size().width(), 2000) << i;
        }
        // The text view and back.
        b.Coolbar1_ButtonClick("WebText");
        EXPECT_TRUE(b.WebBrowser->toPlainText().contains(QStringLiteral("Flurstück 12-0001"))) << i;
        b.Coolbar1_ButtonClick("WebText");
    }
}

}  // namespace

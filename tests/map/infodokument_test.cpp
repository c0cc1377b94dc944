// Answer pages that name local files and devices (<img src="/dev/zero">, a picture on the
// disk, a named pipe) or that Qt's own HTML reader would take minutes or gigabytes for (table
// spans, nesting): the information window, its text view, its print and the map's own page
// show the page the program wrote anew from the answer, and no file is ever opened. Hostile
// pages come from a loopback service through the map's info tool, each in a child process
// with a memory and time limit, so that a reader of /dev/zero or a crash would end the
// child, not the run.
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
#include <QToolTip>
#include <QHelpEvent>
#include <QPrinter>
#include <QProcess>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextTable>
#include <QTextList>
#include <QTextFrame>
#include <QRegularExpression>
#include <ctime>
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
#include "map/info/htmlbaum.h"
#include "map/info/seitenneubau.h"
#include "map/kartenzustand.h"
#include "map/web/featureinfo.h"
#include "map/web/formwebbrowser.h"
#include "map/web/kartenebenen.h"
#include "support/feindliche_seiten.h"
#include "support/kindprozess.h"
#include "support/takte.h"
#include "support/testhilfe.h"
#include "support/testserver.h"
#include "support/pfade.h"
#include "support/testordner.h"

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

// A page that names a red picture, /dev/zero and a pipe as pictures, style sheet and
// background, with the files in `ordner`.
QString SeiteMitDateien(const QString& ordner)
{
    const QString bildDatei = ordner + "/rot.png", rohr = ordner + "/rohr";
    return "<p>Flurstück 12-0001</p><img src=\"/dev/zero\"><img src=\"file:///dev/zero\">"
           "<img src=\"" + bildDatei + "\"><img src=\"file://" + bildDatei + "\"><img src=\"" + rohr +
           "\"><link rel=stylesheet href=\"" + rohr + "\"><table background=\"/dev/zero\"><tr><td>x"
           "</td></tr></table>";
}

TEST(InfoDokument, SeitenOeffnenKeineDatei)
{
    Testordner dir;
    QImage rot(40, 40, QImage::Format_RGB32);
    rot.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(rot.save(dir.filePath("rot.png")));
    const Rohrwache wache(dir.filePath("rohr"));
    ASSERT_TRUE(wache.Angelegt());
    EXPECT_EQ(TestImNeuenProzess("InfoDokument.DISABLED_SeiteMitDateienImEigenenProzess",
                                 {"KATAVO_KIND_ORDNER=" + dir.path()}, 60),
              0);
    EXPECT_FALSE(wache.Geöffnet());
}

// The page of the test above in the information window, its text view and print, and the
// map's own page: the text shows, no red pixel, no resource asked for.
TEST(InfoDokument, DISABLED_SeiteMitDateienImEigenenProzess)
{
    SpeicherBegrenzen();
    const QString ordner = qEnvironmentVariable("KATAVO_KIND_ORDNER");
    ASSERT_FALSE(ordner.isEmpty());
    const QString seite = SeiteMitDateien(ordner);
    FormWebBrowser b;
    b.SeiteSetzen(seite, 1);
    b.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.WebBrowser->toPlainText().contains(QStringLiteral("Flurstück 12-0001")));
    EXPECT_FALSE(Rot(b.grab().toImage()));
    // The page Qt got names no resource: nothing was even asked for.
    EXPECT_TRUE(b.WebBrowser->abgelehnt.isEmpty());
    // The text view, by its toolbar button, and the print document.
    auto* knopf = qobject_cast<QToolButton*>(b.Coolbar1->widgetForAction(b.Coolbar1->findChild<QAction*>("WebText")));
    ASSERT_NE(knopf, nullptr);
    QTest::mouseClick(knopf, Qt::LeftButton);
    EXPECT_TRUE(b.WebBrowser->toPlainText().contains(QStringLiteral("Flurstück 12-0001")));
    QImage druck(400, 400, QImage::Format_RGB32);
    druck.fill(Qt::white);
    {
        QPainter maler(&druck);
        b.WebBrowser->document()->drawContents(&maler);
    }
    EXPECT_FALSE(Rot(druck));
    // The map's own page.
    Infoseite s;
    InfoSeiteZeigen(&s, seite);
    s.resize(400, 300);
    s.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.toPlainText().contains(QStringLiteral("Flurstück 12-0001")));
    EXPECT_FALSE(Rot(s.grab().toImage()));
    EXPECT_TRUE(s.abgelehnt.isEmpty());
}

// Fragments of a shown document that carry a picture, a tool tip or a link.
int Fremdes(const QTextDocument& d)
{
    int n = 0;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            n += (f.isImageFormat() || !f.toolTip().isEmpty() || f.isAnchor() || !f.anchorHref().isEmpty()) ? 1 : 0;
        }
    return n;
}

// The view shows the page written anew, with the view's own font, and no fragment of it
// holds a picture, a tool tip or a link: the answer's markup never reached Qt.
TEST(InfoDokument, AnsichtZeigtDieNeueSeite)
{
    Infoseite s;
    QFont f = s.document()->defaultFont();
    f.setPointSize(17);
    s.document()->setDefaultFont(f);
    InfoSeiteZeigen(&s, "<p title=\"<img src=/dev/zero>\">Flur 1</p><table background=\"/dev/zero\"><tr>"
                        "<th>FKZ</th><td colspan=20480><a href=\"file:///dev/zero\" title=t>2</a><img src=\"/dev/zero\" "
                        "alt=\"Bild\" width=100000 height=100000></td></tr></table><script>document.write('x')</script>");
    EXPECT_EQ(s.toPlainText(), "Flur 1\nFKZ\n2Bild\n");   // a table ends with an empty block
    EXPECT_EQ(Fremdes(*s.document()), 0);
    EXPECT_TRUE(s.abgelehnt.isEmpty());
    EXPECT_EQ(s.document()->defaultFont().pointSize(), 17);
    QTextCursor c(s.document());
    c.movePosition(QTextCursor::NextBlock);
    ASSERT_NE(c.currentTable(), nullptr);
    EXPECT_EQ(c.currentTable()->columns(), 1 + InfoSeiteHöchstSpanne);
    // Past a bound the rest is text; the next page is whole again.
    InfoSeiteZeigen(&s, Tabellen(InfoSeiteHöchstTabellen + 1));
    EXPECT_EQ(s.toPlainText().count('x'), 1);
    InfoSeiteZeigen(&s, "<b>neu</b>");
    EXPECT_EQ(s.toPlainText(), "neu");
    EXPECT_EQ(s.document()->defaultFont().pointSize(), 17);
}

// A service on loopback answering GetFeatureInfo with the page the test puts up (the second
// page to requests at the address of the second service), and GetMap with a small picture.
class Infodienst
{
public:
    Infodienst()
    {
        png = TestPngBytes(8, 8, Qt::green);
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) {
            if (a.pfad.find("REQUEST=GetFeatureInfo") != std::string::npos) {
                std::shared_ptr<const std::string> s;
                {
                    std::lock_guard<std::mutex> g(m);
                    s = a.pfad.find("teil=2") != std::string::npos ? zweite : seite;
                }
                v.Antwort(200, *s, "text/html; charset=utf-8");
            } else {
                v.Antwort(200, png, "image/png");
            }
        });
    }
    void SeiteSetzen(const QString& html, const QString& html2 = QString())
    {
        std::lock_guard<std::mutex> g(m);
        seite = std::make_shared<const std::string>(html.toStdString());
        zweite = std::make_shared<const std::string>(html2.toStdString());
    }
    QString Adresse() const { return QString::fromStdString(server->Basis()) + "/wms?SERVICE=WMS"; }

private:
    std::mutex m;
    // Shared with the answers being sent, not copied for each (20 services may ask for 4 MiB).
    std::shared_ptr<const std::string> seite = std::make_shared<const std::string>(),
                                       zweite = std::make_shared<const std::string>();
    std::string png;
    std::unique_ptr<TestServer> server;
};

// What Qt lays out of a shown page, outside the program's own lines (the band of their
// colour, the line that says text was left out): the costs its time grows with.
struct Umfang
{
    qint64 zeichen = 0;       // characters, line breaks aside
    qint64 zeilen = 0;        // blocks and line breaks
    qint64 zellen = 0;        // table cells as laid out (rows times columns)
    qint64 marken = 0;        // combining marks past the fourth of a character
    int markenJeZeichen = 0;  // the most marks on one character (format characters between them)
    int tabellenTiefe = 0;    // tables inside one another
    int punkte = 0;           // the items of the longest list
};

bool Kopfband(const QTextTable* t) { return t && t->format().background().color() == QColor(InfoKopfFarbe); }

Umfang UmfangVon(const QTextDocument& d)
{
    Umfang u;
    std::function<void(QTextFrame*, int)> rahmen = [&](QTextFrame* f, int tiefe) {
        for (QTextFrame* k : f->childFrames()) {
            auto* t = qobject_cast<QTextTable*>(k);
            if (t && Kopfband(t))
                continue;
            if (t) {
                u.zellen += qint64(t->rows()) * t->columns();
                u.tabellenTiefe = std::max(u.tabellenTiefe, tiefe + 1);
            }
            rahmen(k, tiefe + (t ? 1 : 0));
        }
    };
    rahmen(d.rootFrame(), 0);
    const QString gekürzt = QString::fromUtf8(InfoSeiteGekürzt);
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        if (Kopfband(QTextCursor(b).currentTable()) || b.text() == gekürzt)
            continue;
        if (b.textList())
            u.punkte = std::max(u.punkte, b.textList()->count());
        ++u.zeilen;
        int lauf = 0;
        for (const char32_t c : b.text().toUcs4()) {
            if (c == QChar::LineSeparator) {
                ++u.zeilen;
                lauf = 0;
                continue;
            }
            ++u.zeichen;
            const QChar::Category k = QChar::category(c);
            if (k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing) {
                u.markenJeZeichen = std::max(u.markenJeZeichen, ++lauf);
                u.marken += lauf > 4 ? 1 : 0;
            } else if (k != QChar::Other_Format) {
                lauf = 0;
            }
        }
    }
    return u;
}

// A shown page and the reading behind it stay within the bounds the bench measures (the
// worst page they let through shows, and prints, in less than half a second): what Qt lays
// out, and what libxml2 was given (its time grows with the attributes of one start tag and,
// for every end tag, with its stack). The page of `antworten` answers reads at most twice
// its 512 KiB (and a character past each share). Qt breaks a line only between words: a
// break anywhere costs time that grows with the square of a word's length.
void SeiteImRahmen(const QTextEdit& ansicht, const HtmlLeseArbeit& arbeit, int antworten)
{
    const Umfang u = UmfangVon(*ansicht.document());
    EXPECT_LE(u.zeichen, 65536);
    EXPECT_LE(u.zeilen, 8500);
    EXPECT_LE(u.zellen, 2400);
    EXPECT_LE(u.marken, 2048);
    EXPECT_LE(u.markenJeZeichen, 16);
    EXPECT_LE(u.tabellenTiefe, 2);
    EXPECT_LE(u.punkte, 500);
    EXPECT_EQ(ansicht.wordWrapMode(), QTextOption::WordWrap);
    EXPECT_LE(arbeit.bytes, 2 * ((512 << 10) + antworten));
    EXPECT_LE(arbeit.lesungen, 2 * antworten);
    EXPECT_LE(arbeit.geparst, 8 * arbeit.bytes);
    EXPECT_LE(arbeit.gesucht, 7 * arbeit.bytes);
    EXPECT_LE(arbeit.tiefe, 101);
    EXPECT_LE(arbeit.attribute, 32);
}

// Each hostile page from the loopback service, through the map's info tool (toolbar button,
// a click with a small move on the map) in the information window and in the map's own
// page: shown with its text within the page's bounds, and no file the page names is
// opened, also not while the mouse rests on the text. Each page in a process of its own
// with a memory and time limit (only a hang reaches the time limit); the child has one
// malloc arena, as the service's threads would each reserve 64 MiB of the address space the
// limit counts.
TEST(InfoDokument, FeindlicheSeitenAusDemDienst)
{
    const std::vector<FeindlicheSeite> seiten = FeindlicheSeiten("/rohr");
    for (std::size_t i = 0; i < seiten.size(); ++i)
        EXPECT_EQ(TestImNeuenProzess("InfoDokument.DISABLED_FeindlicheSeiteImEigenenProzess",
                                     {QString("KATAVO_FEINDLICHE_SEITE=%1").arg(i), "MALLOC_ARENA_MAX=1"}, 120),
                  0)
            << seiten[i].name;
}

TEST(InfoDokument, DISABLED_FeindlicheSeiteImEigenenProzess)
{
    SpeicherBegrenzen();
    Testordner dir;
    const QString rohr = dir.filePath("rohr");
    const Rohrwache wache(rohr);
    ASSERT_TRUE(wache.Angelegt());
    const std::vector<FeindlicheSeite> seiten = FeindlicheSeiten(rohr);
    const std::size_t nummer = qEnvironmentVariable("KATAVO_FEINDLICHE_SEITE").toULong();
    ASSERT_LT(nummer, seiten.size());
    const FeindlicheSeite& seite = seiten[nummer];
    Infodienst dienst;
    dienst.SeiteSetzen(seite.html, seite.zweite);
    // The services that answer on one page, as the layer control asks them.
    std::vector<std::pair<QString, QString>> dienste{{"BB-ALKIS", dienst.Adresse()}};
    for (int d = 2; d <= seite.dienste; ++d)
        dienste.emplace_back(QString("BB-ALKIS %1").arg(d), dienst.Adresse());
    if (!seite.zweite.isEmpty())
        dienste.emplace_back("BB-TOP", dienst.Adresse() + "&teil=2");
    const int antworten = int(dienste.size());
    if (antworten == 1) {
        ASSERT_TRUE(kartentest::EinDienstSpeichern(dir.filePath("WebService.fil"), dienst.Adresse()));
    } else {
        DataGrid g;
        for (const char* k : {"Web-Service", "URL", "Layer", "LayerAuswahl", "Maßstab", "Zugang", "ZugangKey"})
            g.SpalteHinzufügen(QString::fromUtf8(k), QString::fromUtf8(k), 1000);
        for (const auto& [name, url] : dienste) {
            const int z = g.ZeileHinzufügen();
            g.SetzeZelle(z, "Web-Service", name);
            g.SetzeZelle(z, "URL", url);
            g.SetzeZelle(z, "Layer", U("flst~Flurstücke"));
            g.SetzeZelle(z, "LayerAuswahl", "true");
        }
        ASSERT_TRUE(g.DateiSpeichern(dir.filePath("WebService.fil")));
    }
    ASSERT_TRUE(DienstListeLaden(dir.filePath("WebService.fil")));
    tempArbeitsverzeichnis = dir.filePath("arbeit") + "/";
    QDir().mkpath(tempArbeitsverzeichnis);
    ProgrammOrdner = Binordner();
    kartentest::KarteEinrichten();
    MapFensterTitel.clear();
    FormMap f;
    f.Form_Load();
    f.resize(800, 600);
    f.show();
    EinmalOhneTaktVerarbeiten(f.Timer1);
    f.Timer1_Timer();
    QTest::mouseClick(f.Coolbar2->widgetForAction(f.Knopf("btnMapInfo")), Qt::LeftButton);
    ASSERT_TRUE(f.Knopf("btnMapInfo")->isChecked());
    Merkmalsinformation& merkmale = KartenfensterAnbindungen().Merkmale;
    const auto fensterZeigen = merkmale.Zeigen;
    ASSERT_TRUE(fensterZeigen);
    if (antworten > 1)
        f.WebEbenen->InfoDienstZeilen = [antworten] {
            std::vector<int> z;
            for (int i = 1; i <= antworten; ++i)
                z.push_back(i);
            return z;
        };

    const QPoint mitte(f.PictureMap->width() / 2, f.PictureMap->height() / 2);
    auto klicken = [&] {
        QTest::mousePress(f.PictureMap, Qt::LeftButton, {}, mitte);
        QTest::mouseMove(f.PictureMap, mitte + QPoint(1, 1));
        QTest::mouseRelease(f.PictureMap, Qt::LeftButton, {}, mitte + QPoint(1, 1));
    };
    for (const bool eigeneSeite : {false, true}) {
        SCOPED_TRACE(std::string(seite.name) + (eigeneSeite ? ", eigene Seite" : ", Informationsfenster"));
        merkmale.Zeigen = eigeneSeite ? nullptr : fensterZeigen;
        HtmlLeseZähler() = {};
        klicken();
        QTextEdit* ansicht = nullptr;
        if (eigeneSeite) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = dynamic_cast<Infoseite*>(w))
                    ansicht = s;
        } else if (f.WebEbenen->browser) {
            ansicht = f.WebEbenen->browser->WebBrowser;
        }
        ASSERT_NE(ansicht, nullptr);
        // What the map keeps of the page, its own page too, stays within the cap.
        EXPECT_LE(FeatureInfoText.size(), InfoSeiteHöchstZeichen);
        ansicht->grab();   // laid out and painted
        SeiteImRahmen(*ansicht, HtmlLeseZähler(), antworten);
        EXPECT_TRUE(ansicht->toPlainText().contains("FKZ 12-0001")) << ansicht->toPlainText().left(200).toStdString();
        if (!seite.zweite.isEmpty()) {
            // The second service's own heading, and its answer after it: what the first one
            // forged (shown where it stands in an element left without its end tag) stands
            // before them, as the first answer's text.
            const QString text = ansicht->toPlainText();
            const qsizetype kopf = text.lastIndexOf("# Anfrage [ BB-TOP ]");
            EXPECT_GE(kopf, 0);
            EXPECT_LT(text.lastIndexOf("FKZ 99-9999"), kopf);
            EXPECT_GT(text.indexOf("FKZ 12-0001", kopf), kopf);
        }
        EXPECT_EQ(Fremdes(*ansicht->document()), 0);
        // No declared picture size stretches the page.
        if (seite.bilder) {
            EXPECT_LE(ansicht->document()->size().width(), 5000);
        }
        // The mouse rests on the text: no tool tip of the page.
        const QTextCursor fund = ansicht->document()->find("FKZ 12-0001");
        ASSERT_FALSE(fund.isNull());
        const QPoint auf = ansicht->cursorRect(fund).center();
        QHelpEvent ruhe(QEvent::ToolTip, auf, ansicht->viewport()->mapToGlobal(auf));
        QApplication::sendEvent(ansicht->viewport(), &ruhe);
        QCoreApplication::processEvents();
        EXPECT_TRUE(QToolTip::text().isEmpty()) << QToolTip::text().toStdString();
        QToolTip::hideText();
        if (!eigeneSeite) {
            FormWebBrowser& b = *f.WebEbenen->browser;
            EXPECT_LE(b.FeatureInfoText.size(), InfoSeiteHöchstZeichen);
            EXPECT_TRUE(b.WebBrowser->abgelehnt.isEmpty());
            // The text view by its toolbar button, and back; the print shows the same page.
            QWidget* text = b.Coolbar1->widgetForAction(b.Coolbar1->findChild<QAction*>("WebText"));
            QTest::mouseClick(text, Qt::LeftButton);
            EXPECT_TRUE(b.WebBrowser->toPlainText().contains("FKZ 12-0001"));
            QTest::mouseClick(text, Qt::LeftButton);
            QPrinter drucker(QPrinter::ScreenResolution);
            drucker.setOutputFormat(QPrinter::PdfFormat);
            drucker.setOutputFileName(dir.filePath("druck.pdf"));
            b.Drucker = [&] { return &drucker; };
            QTest::mouseClick(b.Coolbar1->widgetForAction(b.Coolbar1->findChild<QAction*>("WebDrucken")), Qt::LeftButton);
            // poppler reads the page's text in the print, and no picture.
            QProcess leser, bilder;
            leser.start("pdftotext", {"-l", "3", dir.filePath("druck.pdf"), "-"});
            bilder.start("pdfimages", {"-list", dir.filePath("druck.pdf")});
            ASSERT_TRUE(leser.waitForFinished(60000) && bilder.waitForFinished(60000));
            EXPECT_TRUE(leser.readAllStandardOutput().contains("FKZ 12-0001"));
            EXPECT_EQ(bilder.readAllStandardOutput().count('\n'), 2);   // the two heading lines
        }
    }
    merkmale.Zeigen = fensterZeigen;
    EXPECT_FALSE(wache.Geöffnet());
}

// The program's own lines stand in a band of their colour, written after the answers: a
// heading an answer forges exactly as the fragment writes it stays the answer's text, and the
// real headings name each service in order. What is kept and saved stays as it came.
TEST(InfoDokument, KoepfeDesProgrammsSindNichtNachzumachen)
{
    const QString strich(81, '-');
    const QString trenner = "<table > <td>" + strich + "</td> </table>";
    const QString fälschung = trenner + "<table > <td># Anfrage [ BB-TOP ]</td> </table>" + trenner +
                              "<table><tr><td>FKZ 99-9999</td></tr></table>";
    const QStringList teile{InfoKopf() + FeatureInfoFragment("BB-ALKIS", true, "<p>FKZ 12-0001</p>" + fälschung),
                            FeatureInfoFragment("BB-TOP", true, "<p>FKZ 12-0002</p>"),
                            FeatureInfoFragment("BB-<DOP>", false, "<p>nie</p>")};
    // The third service gave no answer: the request run says so beside its text.
    const QList<FeatureInfoAntwort> gelaufen{{teile[0], true}, {teile[1], true}, {teile[2], false}};
    // The written HTML: the forged heading is not in the program's table.
    const QString html = InfoSeiteMitKöpfen(gelaufen).html;
    auto tabelleUm = [&](qsizetype stelle) {
        const qsizetype a = html.lastIndexOf("<table", stelle);
        return html.mid(a, html.indexOf('>', a) + 1 - a);
    };
    const QString band = "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" bgcolor=\"#dde4ec\">";
    const qsizetype gefälscht = html.indexOf("# Anfrage [ BB-TOP ]");
    const qsizetype echt = html.indexOf("# Anfrage [ BB-TOP ]", gefälscht + 1);
    ASSERT_GE(echt, 0);
    EXPECT_EQ(tabelleUm(gefälscht), "<table>");
    EXPECT_EQ(tabelleUm(echt), band);
    EXPECT_EQ(html.count(band), 3);
    // As shown: the lines in the band of that colour, in order, and the answers' text outside.
    Infoseite s;
    InfoSeiteZeigen(&s, gelaufen);
    QStringList imBand, sonst;
    for (QTextBlock b = s.document()->begin(); b.isValid(); b = b.next()) {
        if (b.text().isEmpty())
            continue;
        QTextTable* t = QTextCursor(b).currentTable();
        (t && t->format().background().color() == QColor("#dde4ec") ? imBand : sonst) << b.text();
    }
    ASSERT_FALSE(imBand.isEmpty());
    EXPECT_TRUE(QRegularExpression("^# Anfrage vom \\d\\d\\.\\d\\d\\.\\d{4}-\\d\\d:\\d\\d:\\d\\d$").match(imBand.takeFirst()).hasMatch());
    EXPECT_EQ(imBand, QStringList({strich, "# Anfrage [ BB-ALKIS ]", strich, strich, "# Anfrage [ BB-TOP ]", strich, strich,
                                   "# Anfrage [ BB-<DOP> ]", strich, "Anfrage ohne Antwort..."}));
    EXPECT_EQ(sonst, QStringList({"FKZ 12-0001", strich, "# Anfrage [ BB-TOP ]", strich, "FKZ 99-9999", "FKZ 12-0002"}));
    // The window keeps and saves the parts as they came.
    Testordner dir;
    FormWebBrowser w;
    w.SeiteSetzen(teile, 1);
    EXPECT_EQ(w.FeatureInfoText, teile.join(""));
    ASSERT_TRUE(w.Speichern(dir.filePath("i.html"), 1));
    QFile f(dir.filePath("i.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), teile.join("").toUtf8() + "\r\n");
    // An answer alone, without the program's lines, is an answer: no band.
    EXPECT_FALSE(InfoSeiteMitKöpfen({"<p>x</p>" + teile[1]}).html.contains("bgcolor"));
}

// Combining marks past the bound on one character are dropped, in the page and in its plain
// text rest, also when the marks stand in several texts or have format characters (which
// show nothing) between them; the other text stays. What composes is composed first. Of each
// character the marks past its fourth count toward the page's bound: past it they are
// dropped, and the page says so.
TEST(InfoDokument, ZeichenTragenHoechstensSechzehnMarken)
{
    // "x" takes none of these marks into a letter of its own.
    const QString m(QChar(0x0301)), musik = QString::fromUcs4(U"\U0001D165");   // a mark beyond 16 bits
    const QString lrm(QChar(0x200E));
    std::vector<std::pair<QString, QString>> fälle = {
        {"<p>x" + (m.repeated(16) + lrm).repeated(3) + "b" + m + "</p>", "<p>x" + m.repeated(16) + lrm.repeated(3) + "b" + m + "</p>"},
        {"<p>x" + m.repeated(40) + "b" + m.repeated(3) + "</p>", "<p>x" + m.repeated(16) + "b" + m.repeated(3) + "</p>"},
        {"<p>x" + m.repeated(10) + "<b>" + m.repeated(10) + "</b>c</p>", "<p>x" + m.repeated(10) + "<b>" + m.repeated(6) + "</b>c</p>"},
        {"<p>x" + musik.repeated(20) + "</p>", "<p>x" + musik.repeated(16) + "</p>"},
        {"<p><img alt=\"x" + m.repeated(20) + "\">b</p>", "<p>x" + m.repeated(16) + "b</p>"},
        {Tabellen(InfoSeiteHöchstTabellen + 1).replace("x", "x" + m.repeated(30)),
         "<table><tr><td><table><tr><td></td></tr></table></td></tr></table><p>x" + m.repeated(16) + "</p>"},
        // Composed: "u" and U+0308 are "ü", "a" and U+0301 "á" (and 16 marks before it);
        // U+0344 is U+0308 U+0301 in every form.
        {"<p>Mu" + QString(QChar(0x0308)) + "ller</p>", U("<p>Müller</p>")},
        {"<p>a" + m.repeated(20) + "</p>", U("<p>á") + m.repeated(15) + "</p>"},
        {"<p>q" + QString(QChar(0x0344)).repeated(16) + "</p>",
         "<p>q" + (QString(QChar(0x0308)) + m).repeated(8) + "</p>"},
    };
    for (const char32_t f : {0x200B, 0x200C, 0x200D, 0x200F, 0x2060, 0xFEFF, 0x00AD, 0xE0001}) {
        const QString format = QString::fromUcs4(&f, 1);
        fälle.emplace_back("<p>x" + m.repeated(10) + format + m.repeated(10) + "</p>", "<p>x" + m.repeated(10) + format + m.repeated(6) + "</p>");
    }
    for (const auto& [antwort, seite] : fälle)
        EXPECT_EQ(InfoSeiteNeuSchreiben(antwort).html, seite) << antwort.left(40).toStdString();
    // 600 characters of 16 marks: four of each are free, the other twelve count; the page
    // takes 2,048 of those, after it four of each character.
    const InfoSeiteNeu s = InfoSeiteNeuSchreiben(("x" + m.repeated(16) + " ").repeated(600));
    EXPECT_EQ(s.html.count(m), 600 * 4 + 2048);
    EXPECT_EQ(s.html.left(s.html.indexOf("<p><i>")).count('x'), 600);
    EXPECT_TRUE(s.html.endsWith(QString::fromUtf8(InfoSeiteGekürzt).toHtmlEscaped() + "</i></p>"));
    // Four marks on each character count toward no bound of marks: each shown character keeps
    // them. The text bound (65,536) counts the three stacked ones as eight characters each: a
    // character, its marks and the blank 27; 2,427 of them, then "x" and its first mark.
    const InfoSeiteNeu frei = InfoSeiteNeuSchreiben(("x" + m.repeated(4) + " ").repeated(6000));
    EXPECT_EQ(frei.html.count('x'), 2428);
    EXPECT_EQ(frei.html.count(m), 2427 * 4 + 1);
    EXPECT_TRUE(frei.gekürzt);
    // 600 characters of 4: all of them whole.
    const InfoSeiteNeu kurz = InfoSeiteNeuSchreiben(("x" + m.repeated(4) + " ").repeated(600));
    EXPECT_EQ(kurz.html.count(m), 2400);
    EXPECT_FALSE(kurz.gekürzt);
}

// A mis-decoded umlaut pair is repaired before the page is written: the window writes its
// page once, as for a page without one, and keeps the repaired text.
TEST(InfoDokument, UmlautpaarWirdVorDemSchreibenRepariert)
{
    FormWebBrowser w;
    int geschrieben = 0;
    QObject::connect(w.WebBrowser->document(), &QTextDocument::contentsChange, [&] { ++geschrieben; });
    w.SeiteSetzen("<p>Flur</p>", 1);
    const int einmal = geschrieben;
    geschrieben = 0;
    const QString paar = QString(QChar(0xC3)) + QChar(0xBC);
    w.SeiteSetzen("<p>Fl" + paar + "r</p>", 1);
    EXPECT_EQ(geschrieben, einmal);
    EXPECT_EQ(w.FeatureInfoText, U("<p>Flür</p>"));
    EXPECT_EQ(w.WebBrowser->toPlainText(), U("Flür"));
}

// The watch of the test above sees a tool tip that reads markup: Qt's own tool tip with a
// picture of the pipe opens it.
TEST(InfoDokument, RohrwacheSiehtEinenTippDerMarkupLiest)
{
    EXPECT_EQ(TestImNeuenProzess("InfoDokument.DISABLED_TippMitBildImEigenenProzess", {}, 60), 0);
}

TEST(InfoDokument, DISABLED_TippMitBildImEigenenProzess)
{
    SpeicherBegrenzen();
    Testordner dir;
    const Rohrwache wache(dir.filePath("rohr"));
    ASSERT_TRUE(wache.Angelegt());
    QWidget w;
    w.resize(200, 100);
    w.show();
    QToolTip::showText(w.mapToGlobal(QPoint(10, 10)), "<img src=\"" + wache.pfad.toHtmlEscaped() + "\">x", &w);
    QCoreApplication::processEvents();
    // The wait ends when the tip's markup reads the file; its bound only names one that never does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return wache.Geöffnet(); }, 30000));
}

}  // namespace

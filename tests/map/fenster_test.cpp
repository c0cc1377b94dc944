// The map window offscreen: load, first drawing, the controls through their widgets, and
// the hand-over of the main grid's selection (directly and through the main window).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QLabel>
#include <QFrame>
#include <QTest>
#include <QTimer>

#include "common/datagrid.h"
#include "kartentest.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/hauptfenster_hilfe.h"
#include "mainwindow/werkzeuge.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/karte_anbindung.h"
#include "map/fenster/uebergabe.h"
#include "support/kindprozess.h"
#include "support/pfade.h"
#include "support/takte.h"

using namespace kartentest;

namespace {

const QString Quadrat = "412280 5812285 412320 5812285 412320 5812315 412280 5812315 412280 5812285";
const QString Klein = "412290 5812262 412310 5812262 412310 5812278 412290 5812278 412290 5812262";

// A parcel-and-owner grid with the columns the hand-over reads.
void Spalten(DataGrid& g)
{
    for (const char* s : {"Flurstückskennzeichen", "UmringFlurstück", "Flurstück", "Rechtswert", "Hochwert",
                          "InteriorFlurstück", "EPSG", "Name"})
        g.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 900);
}

void Zeile(DataGrid& g, const QString& fkz, const QString& ring, const QString& name)
{
    const int z = g.ZeileHinzufügen();
    g.SetzeZelle(z, QStringLiteral("Flurstückskennzeichen"), fkz);
    g.SetzeZelle(z, QStringLiteral("UmringFlurstück"), ring);
    g.SetzeZelle(z, QStringLiteral("Flurstück"), QStringLiteral("0012/0003"));
    g.SetzeZelle(z, QStringLiteral("Rechtswert"), QStringLiteral("412300"));
    g.SetzeZelle(z, QStringLiteral("Hochwert"), QStringLiteral("5812300"));
    g.SetzeZelle(z, QStringLiteral("EPSG"), QStringLiteral("25833"));
    g.SetzeZelle(z, QStringLiteral("Name"), name);
}

// Pixels of the parcel colour (black pen on a service without "ALK") in the map picture.
int Flurstückspixel(FormMap& f) { return Anzahl(f.Leinwand().Karte(), 0); }
// Filled parcels lie over the map at 35 %: every pixel that is not white.
int GefüllteFlurstückspixel(FormMap& f)
{
    const QImage b = f.Leinwand().Karte().Image().Bild();
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            n += (b.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

class Fenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        MapMitFüllung = MapMitSchraffur = MapMitFlstNummer = false;
        Dienst().einträge.clear();
        MitStummemDienstLaden(f);
        f.resize(800, 600);
        f.show();
        EinmalOhneTaktVerarbeiten(f.Timer1);
        MapMitteRechtswert = MitteR;
        MapMitteHochwert = MitteH;
        f.Timer1_Timer();
    }
    FormMap f;
};

}  // namespace

TEST_F(Fenster, ErsteZeichnungUndMindestgröße)
{
    EXPECT_GE(f.minimumSizeHint().width(), 640);
    EXPECT_GT(f.Leinwand().Breite(), 300);
    EXPECT_EQ(f.Leinwand().Breite(), f.PictureMap->width());
    EXPECT_EQ(f.MapAnzMaßstab->text(), "1:1000");
    EXPECT_EQ(f.txtMapReferenzkoordinaten->text(), "412300;5812300");
    EXPECT_FALSE(MapErsterStart1 || MapErsterStart2);
    EXPECT_EQ(f.Leinwand().Karte().Point(5, 5), Weiß);
}

TEST_F(Fenster, SteuerelementeÜberIhreWidgets)
{
    f.comboMapMaßstabManu->setEditText("1:5000");
    QTest::keyClick(f.comboMapMaßstabManu->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(f.MapAnzMaßstab->text(), "1:5000");
    f.MapVerschiebung->setText("200");
    QTest::mouseClick(f.cmdMapYplus, Qt::LeftButton);
    EXPECT_EQ(MapMitteRechtswert, MitteR + 200);
    f.txtMapReferenzkoordinaten->setText("33457000 5754000");
    QTest::mouseClick(f.cmdNeueReferenz, Qt::LeftButton);
    EXPECT_EQ(MapMitteRechtswert, 457000);
    EXPECT_EQ(f.txtMapReferenzkoordinaten->text(), "457000;5754000");
    f.comboMapMaßstabManu->setEditText("abc");
    QTest::keyClick(f.comboMapMaßstabManu->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(f.MapAnzMaßstab->text(), "1:5000");
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Fehler: "));
}

TEST_F(Fenster, MaßstabsfeldEnterUndListe)
{
    QComboBox* box = f.comboMapMaßstabManu;
    const int einträge = box->count();
    QLineEdit* feld = box->lineEdit();
    // A plain number, a list entry typed in full, a plain number again: Enter takes each
    // as typed, and the list keeps its entries.
    for (const auto& [text, anzeige] : {std::pair<QString, QString>{"2160", "1:2160"}, {"1:10.000", "1:10000"},
                                        {"2160", "1:2160"}, {"1:2160", "1:2160"}}) {
        feld->selectAll();
        QTest::keyClicks(feld, text);
        QTest::keyClick(feld, Qt::Key_Return);
        EXPECT_EQ(f.MapAnzMaßstab->text(), anzeige) << text.toStdString();
        EXPECT_EQ(box->count(), einträge) << text.toStdString();
    }
    // Picking an entry of the list after an Enter still runs the list handler.
    const int i = box->findText("1:5.000");
    ASSERT_GE(i, 0);
    emit box->activated(i);
    EXPECT_EQ(f.MapAnzMaßstab->text(), "1:5000");
    // Code that only signals Enter (as the point window does) leaves later picks working.
    box->setEditText("2160");
    emit feld->returnPressed();
    EXPECT_EQ(f.MapAnzMaßstab->text(), "1:2160");
    QCoreApplication::processEvents();
    emit box->activated(box->findText("1:10.000"));
    EXPECT_EQ(f.MapAnzMaßstab->text(), "1:10000");
}

TEST_F(Fenster, ReglerReferenzfeldUndWarterahmen)
{
    EXPECT_EQ(f.MapMaßstabKorr->text(), "750");
    EXPECT_EQ(f.AnzeigeMapMaßstabKorr->text(), "1000");
    EXPECT_EQ(f.MapVerschiebung->text(), "150");
    EXPECT_EQ(f.AnzeigeMapVerschiebung->text(), "200");
    f.slidMapMaßstab->setValue(1);
    EXPECT_EQ(f.MapMaßstabKorr->text(), "37.5");
    EXPECT_EQ(f.AnzeigeMapMaßstabKorr->text(), "50");
    QTest::mouseClick(f.cmdMapXplus, Qt::LeftButton);
    EXPECT_EQ(MapMitteHochwert, MitteH + 150);

    // Enter in the centre field normalises it and hands the focus on; Enter there draws.
    f.activateWindow();
    f.Knopf("btnMapZoomFenster")->setChecked(true);
    f.txtMapReferenzkoordinaten->setFocus();
    f.txtMapReferenzkoordinaten->setText("33457000 5754000");
    QTest::keyClick(f.txtMapReferenzkoordinaten, Qt::Key_Return);
    EXPECT_EQ(f.txtMapReferenzkoordinaten->text(), "457000;5754000");
    EXPECT_FALSE(f.Knopf("btnMapZoomFenster")->isChecked());
    EXPECT_NE(MapMitteRechtswert, 457000);
    QTest::keyClick(f.cmdNeueReferenz, Qt::Key_Return);
    EXPECT_EQ(MapMitteRechtswert, 457000);

    f.BitteWarten(false, "Bitte warten...");
    EXPECT_FALSE(f.xpFrameBitteWarten->isVisible());
    EXPECT_EQ(f.LabelBitteWarten->text(), "Bitte warten...");
    EXPECT_EQ(f.xpFrameBitteWarten->geometry().bottomRight() + QPoint(1, 1), QPoint(f.width() / 2, f.height() / 2));
    f.BitteWarten(true, "x");
    EXPECT_TRUE(f.xpFrameBitteWarten->isVisible());
}

TEST_F(Fenster, VerschiebenMitDerMaus)
{
    // A drag of 100 pixels to the right moves the centre 100 pixels of ground to the west.
    const QPoint a(200, 200), b(300, 200);
    ProgrammOrdner = Binordner();
    QTest::mousePress(f.PictureMap, Qt::LeftButton, {}, a);
    EXPECT_EQ(f.PictureMap->cursor().shape(), Qt::BitmapCursor);
    QMouseEvent bewegung(QEvent::MouseMove, QPointF(b), f.PictureMap->mapToGlobal(QPointF(b)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.PictureMap, &bewegung);
    EXPECT_EQ(f.Leinwand().Versatz, QPoint(100, 0));
    EXPECT_TRUE(f.txtYMapMouse->text().isEmpty());  // a drag shows no coordinates
    QTest::mouseRelease(f.PictureMap, Qt::LeftButton, {}, b);
    EXPECT_EQ(f.Zeigername, "cursor_finger.cur");
    EXPECT_NEAR(MapMitteRechtswert, MitteR - 100 * Pixelgröße() * 0.75, 0.01);
    EXPECT_EQ(f.Leinwand().Versatz, QPoint(0, 0));
}

TEST_F(Fenster, AuswahlÜbergabe)
{
    DataGrid grid, dummy;
    Spalten(grid);
    for (const char* s : {"A", "B", "C", "D", "E"})
        dummy.SpalteHinzufügen(s, s, 600);
    // Three owner rows of one parcel, not adjacent, and a second parcel.
    Zeile(grid, "1", Quadrat, "Meier");
    Zeile(grid, "2", Klein, "Schulze");
    Zeile(grid, "1", Quadrat, "Müller");
    Zeile(grid, "1", Quadrat, "Schmidt");
    for (int z = 1; z <= 4; ++z)
        grid.SetzeAusgewählt(z, true);
    bool vis = false, visAktiv = false;
    ÜbergabeUmgebung u;
    u.grid = &grid;
    u.dummy = &dummy;
    u.karte = &f;
    u.mapVisSetzen = [&](bool g, bool a) { vis = g; visAktiv = a; };
    u.mapVisGedrückt = [&] { return vis; };

    // Right button: the switch follows the selection, nothing is handed over.
    GridKatavo_MouseUp(u, 2);
    EXPECT_TRUE(vis && visAktiv);
    EXPECT_TRUE(f.MapVisGedrückt());
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);

    GridKatavo_MouseUp(u, 1);
    ASSERT_EQ(dummy.ZeilenAnzahl(), 2);
    EXPECT_EQ(dummy.Zelle(1, "E"), "1");
    EXPECT_EQ(dummy.Zelle(2, "E"), "2");
    EXPECT_EQ(dummy.Zelle(1, "C"), "412300 5812300");
    EXPECT_EQ(f.txtEPSG->text(), "25833");
    EXPECT_GT(Flurstückspixel(f), 300);

    // No selection: the hand-over grid is emptied, the map drawn without parcels.
    grid.AuswahlAufheben();
    GridKatavo_MouseUp(u, 1);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 0);
    EXPECT_FALSE(vis || visAktiv);
    EXPECT_EQ(Flurstückspixel(f), 0);
}

TEST_F(Fenster, ÜbergabeWährendDerÜbergabeGibtEinenFolgelauf)
{
    // The hand-over lets events run every 100 rows; calls arriving then are not run inside
    // it, the running hand-over makes one more pass.
    DataGrid grid, dummy;
    Spalten(grid);
    for (const char* s : {"A", "B", "C", "D", "E"})
        dummy.SpalteHinzufügen(s, s, 600);
    for (int i = 0; i < 250; ++i)
        Zeile(grid, QString::number(i), Klein, "Meier");
    for (int z = 1; z <= grid.ZeilenAnzahl(); ++z)
        grid.SetzeAusgewählt(z, true);
    ÜbergabeUmgebung u;
    u.grid = &grid;
    u.dummy = &dummy;
    u.karte = &f;
    u.mapVisGedrückt = [] { return true; };
    int läufe = 0;
    f.Aufbau().VorDemAufbau = [&] { ++läufe; };
    int aufrufe = 0;
    u.status = [&](const QString& t) {
        if (t.startsWith("50%") && aufrufe++ == 0) {
            AuswahlÜbergeben(u);
            AuswahlÜbergeben(u);
        }
    };
    AuswahlÜbergeben(u);
    EXPECT_EQ(läufe, 2);
    EXPECT_EQ(dummy.ZeilenAnzahl(), 250);
}

TEST(Hauptfenster, KatasterZeigtDieAusgewähltenFlurstücke)
{
    SchalterZurücksetzen();
    HauptfensterAnbindungen() = {};
    Programmordner p;
    KarteAnbinden();
    auto h = std::make_unique<FormDatenbank>();
    KarteMitHauptfensterVerbinden(*h);
    h->beenden.prozessEnde = [](int) {};
    h->beenden.spaltenbreitenSpeichern = [] {};
    ASSERT_TRUE(h->Form_Load(p.Umgebung()).ok) << Texte().join("|").toStdString();
    QAction* vis = h->Coolbar2->Knopf("btnMapVis");
    ASSERT_TRUE(vis->isEnabled() || !vis->toolTip().contains("nicht verfügbar"));
    DataGrid& g = *h->GridKatavo;
    Spalten(g);
    KarteEinrichten();
    Zeile(g, "1", Quadrat, "Meier");
    Zeile(g, "2", Klein, "Schulze");
    h->FramesSperren(true);  // as after loading data
    h->show();

    // The map opens (as "Tessaro" opens it) and is drawn.
    StummerDienst();
    KartenFensterSchnittstelle* karte = HauptfensterAnbindungen().Karte();
    karte->Zeigen();
    FormMap* f = KartenfensterWennVorhanden();
    ASSERT_NE(f, nullptr);
    f->Eingaben().WMSEbene1 = StummerDienstName;
    f->resize(800, 600);
    EinmalOhneTaktVerarbeiten(f->Timer1);
    MapMitteRechtswert = MitteR;
    MapMitteHochwert = MitteH;
    f->Timer1_Timer();
    EXPECT_TRUE(karte->Existiert());
    EXPECT_EQ(Flurstückspixel(*f), 0);

    // A left click on row 2 selects it and hands it over.
    g.AuswahlAufheben();
    const QRect zeile1 = g.visualRect(g.model()->index(1, 1));
    ASSERT_TRUE(zeile1.isValid());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, zeile1.center());
    ASSERT_EQ(g.AnzahlAusgewählt(), 1);
    EXPECT_TRUE(g.Ausgewählt(2));
    EXPECT_TRUE(vis->isChecked());
    EXPECT_TRUE(f->MapVisGedrückt());
    ASSERT_EQ(h->sevGridDummy->ZeilenAnzahl(), 1);
    EXPECT_GT(Flurstückspixel(*f), 300);

    // A selection changed by a key reaches the map at the key's release.
    g.AuswahlAufheben();
    g.SetzeAusgewählt(1, true);
    QTest::keyRelease(&g, Qt::Key_Up);
    ASSERT_EQ(h->sevGridDummy->ZeilenAnzahl(), 1);
    EXPECT_EQ(h->sevGridDummy->Zelle(1, "E"), "1");

    // The parcel buttons of the map: all rows, then none; on a service with "ALKIS" no labels.
    QTest::mouseClick(f->btnVisualisiereAlleFlstAusAlkis, Qt::LeftButton);
    EXPECT_EQ(h->sevGridDummy->ZeilenAnzahl(), 2);
    EXPECT_TRUE(f->chkMitFüllung->isChecked());
    EXPECT_TRUE(f->chkBeschrFlstNr->isChecked());
    EXPECT_FALSE(f->Knopf("btnMapAlbAlkisBeschriftung")->isChecked());
    const int beide = GefüllteFlurstückspixel(*f);
    EXPECT_GT(beide, 300);
    QTest::mouseClick(f->btnVisualisierungEntfernen, Qt::LeftButton);
    EXPECT_EQ(h->sevGridDummy->ZeilenAnzahl(), 0);
    EXPECT_FALSE(f->chkMitFüllung->isChecked() || f->chkBeschrFlstNr->isChecked() || f->chkMitFüllungLöschen->isChecked());
    EXPECT_EQ(Flurstückspixel(*f), 0);
    QTest::mouseClick(f->btnVisualisiereMarkierteFlstAusAlkis, Qt::LeftButton);
    EXPECT_EQ(h->sevGridDummy->ZeilenAnzahl(), 1);

    karte->Entladen();
    EXPECT_FALSE(karte->Existiert());
    h.reset();
    HauptfensterAnbindungen() = {};
    SchalterZurücksetzen();
}

// An EPSG cell that is no code (markup naming a file of the test, a named pipe nobody writes
// to) reaches the map by none of its roads: "Tessaro" on a row without coordinates (the code
// goes to the map as it stands) and on a row with them (the code is handed over), and the
// selection's hand-over by a click on the grid. The map keeps its code, the projection panel
// shows it as plain text while the mouse moves over the map, and the file is never opened.
TEST(Hauptfenster, EPSGAusDerZeileNurAlsCode)
{
    SchalterZurücksetzen();
    HauptfensterAnbindungen() = {};
    Programmordner p;
    const Rohrwache wache(p.dir.filePath("rohr"));
    ASSERT_TRUE(wache.Angelegt());
    const QString fremd = "<img src=\"" + wache.pfad + "\">";
    KarteAnbinden();
    auto h = std::make_unique<FormDatenbank>();
    KarteMitHauptfensterVerbinden(*h);
    h->beenden.prozessEnde = [](int) {};
    h->beenden.spaltenbreitenSpeichern = [] {};
    ASSERT_TRUE(h->Form_Load(p.Umgebung()).ok) << Texte().join("|").toStdString();
    DataGrid& g = *h->GridKatavo;
    Spalten(g);
    KarteEinrichten();
    Zeile(g, "1", Quadrat, "Meier");
    g.SetzeZelle(1, "EPSG", "25833" + fremd);
    Zeile(g, "2", Klein, "Schulze");
    g.SetzeZelle(2, "Rechtswert", "");
    g.SetzeZelle(2, "Hochwert", "");
    g.SetzeZelle(2, "EPSG", fremd);
    h->FramesSperren(true);
    h->show();
    QWidget* tessaro = h->Coolbar2->KnopfWidget("btnInternetMap");
    ASSERT_NE(tessaro, nullptr);

    FormMap* f = nullptr;
    auto prüfen = [&](const char* weg) {
        SCOPED_TRACE(weg);
        f = KartenfensterWennVorhanden();
        ASSERT_NE(f, nullptr);
        f->resize(800, 600);
        EinmalOhneTaktVerarbeiten(f->Timer1);
        MapMitteRechtswert = MitteR;
        MapMitteHochwert = MitteH;
        f->Timer1_Timer();
        // The pointer moves over the map as the window system reports it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        const QPoint mitte = f->PictureMap->mapTo(f, f->PictureMap->rect().center());
        QTest::mouseMove(f->windowHandle(), mitte);
        QTest::mouseMove(f->windowHandle(), mitte + QPoint(3, 2));
        EXPECT_EQ(f->txtEPSG->text(), "25833");
        EXPECT_TRUE(f->StatusProjektion->text().startsWith("EPSG:25833  Y=")) << f->StatusProjektion->text().toStdString();
        EXPECT_EQ(f->StatusProjektion->textFormat(), Qt::PlainText);
        f->StatusProjektion->grab();
        EXPECT_FALSE(wache.Geöffnet());
    };
    g.SetzeAusgewählt(2, true);
    QTest::mouseClick(tessaro, Qt::LeftButton);
    prüfen("Tessaro, Zeile ohne Koordinaten");
    EXPECT_EQ(EPSG, "25833");
    g.AuswahlAufheben();
    g.SetzeAusgewählt(1, true);
    QTest::mouseClick(tessaro, Qt::LeftButton);
    prüfen("Tessaro, Zeile mit Koordinaten");
    g.SetzeZelle(1, "EPSG", fremd);
    g.AuswahlAufheben();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(0, 1)).center());
    ASSERT_EQ(h->sevGridDummy->ZeilenAnzahl(), 1);
    prüfen("Übergabe der Auswahl");

    HauptfensterAnbindungen().Karte()->Entladen();
    h.reset();
    HauptfensterAnbindungen() = {};
    SchalterZurücksetzen();
}


// Panning by dragging the copy of the map: the offset at the release moves the centre
// (the other way round over a paper format), a click without a drag changes nothing, the
// middle button switches the zoom tool, and the pointer follows the tools.
#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <stdexcept>
#include "common/mausrad.h"
#include "common/meldung.h"
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/kachel_zustand.h"
#include "support/pfade.h"
#include "support/takte.h"
#include <QTest>

using namespace kartentest;

namespace {

class Verschieben : public ::testing::Test
{
protected:
    void SetUp() override
    {
        alt = MeldungsDienstSetzen(std::unique_ptr<MeldungsDienst>(m = new AufzeichnenderMeldungsDienst));
        KarteEinrichten();
        ProgrammOrdner = Binordner();
        MapMitFüllung = MapMitSchraffur = MapMitFlstNummer = false;
        MitStummemDienstLaden(f);
        f.resize(800, 600);
        f.show();
        EinmalOhneTaktVerarbeiten(f.Timer1);
        f.Timer1_Timer();
        MapMitteRechtswert = MitteR;
        MapMitteHochwert = MitteH;
    }
    void TearDown() override { MeldungsDienstSetzen(std::move(alt)); }
    // Hover, press, move with the left button, release: as the widget reports them.
    void Ziehen(QPointF von, QPointF nach)
    {
        f.PictureMap->MausBewegt(0, 0, von.x(), von.y());
        f.PictureMap->MausGedrückt(1, 0, von.x(), von.y());
        f.PictureMap->MausBewegt(1, 0, nach.x(), nach.y());
        f.PictureMap->MausLosgelassen(1, 0, nach.x(), nach.y());
    }
    AufzeichnenderMeldungsDienst* m = nullptr;
    std::unique_ptr<MeldungsDienst> alt;
    FormMap f;
};

}  // namespace

TEST_F(Verschieben, ZiehenVerschiebtDieMitteUndBautNeu)
{
    ASSERT_TRUE(f.MovePictureSichtbar());
    MapMeterJePunkt = 1000;
    f.comboMapMaßstabManu->setCurrentText("1000");
    struct Fall { bool plotbox; double dE, dN; };
    for (const Fall& fall : {Fall{false, -17.639, 7.056}, Fall{true, 17.639, -7.056}}) {
        MapMitteRechtswert = MitteR;
        MapMitteHochwert = MitteH;
        f.Werkzeuge().MapPlotbox = fall.plotbox;
        f.MovePictureSetzen(true);
        const double M = MapMeterJePunkt;
        f.PictureMap->MausBewegt(0, 0, 100, 100);
        f.PictureMap->MausGedrückt(1, 0, 100, 100);
        EXPECT_EQ(f.Zeigername, "cursor_move.cur");
        f.PictureMap->MausBewegt(1, 0, 130, 110);
        EXPECT_EQ(f.Leinwand().Versatz, QPoint(30, 10));
        f.PictureMap->MausBewegt(1, 0, 150, 120);  // the copy follows the pointer, not the step
        EXPECT_EQ(f.Leinwand().Versatz, QPoint(50, 20));
        f.PictureMap->MausLosgelassen(1, 0, 150, 120);
        EXPECT_NEAR(MapMitteRechtswert - MitteR, fall.dE * M / 1000, 0.01) << fall.plotbox;
        EXPECT_NEAR(MapMitteHochwert - MitteH, fall.dN * M / 1000, 0.01) << fall.plotbox;
        EXPECT_EQ(f.Werkzeuge().MapMausUpX, 50);
        EXPECT_EQ(f.Werkzeuge().MapMausUpY, 20);
        EXPECT_EQ(f.Leinwand().Versatz, QPoint(0, 0));  // rebuilt: the copy lies at (0, 0) again
        EXPECT_EQ(f.MausStartX, -1);
    }
    // With a paper format chosen, the build keeps the copy hidden.
    EXPECT_FALSE(f.MovePictureSichtbar());
    f.Werkzeuge().MapPlotbox = false;
}

TEST_F(Verschieben, KlickOhneZiehenUndRechterKnopf)
{
    f.PictureMap->MausBewegt(0, 0, 100, 100);
    EXPECT_EQ(MausradSteuerelement, "movePicture");
    EXPECT_EQ(f.Zeigername, "cursor_finger.cur");
    EXPECT_FALSE(f.txtYMapMouse->text().isEmpty());
    // Five decimals of latitude, four of longitude over the copy.
    EXPECT_TRUE(f.StatusGeographisch->text().contains(QRegularExpression("Breite=\\d+\\.\\d{5}°  Länge=\\d+\\.\\d{4}°")))
        << f.StatusGeographisch->text().toStdString();
    f.PictureMap->MausGedrückt(1, 0, 100, 100);
    f.PictureMap->MausLosgelassen(1, 0, 100, 100);
    EXPECT_EQ(MapMitteRechtswert, MitteR);
    EXPECT_EQ(MapMitteHochwert, MitteH);
    EXPECT_EQ(f.MausStartX, 100);  // no build ran
    f.PictureMap->MausGedrückt(2, 0, 100, 100);
    f.PictureMap->MausLosgelassen(2, 0, 100, 100);
    EXPECT_EQ(MapMitteRechtswert, MitteR);
    EXPECT_EQ(f.Zeigername, "cursor_finger.cur");
    // Small moves keep the pointer; a move of 3 sets it again.
    f.Zeigername.clear();
    f.PictureMap->MausBewegt(0, 0, 102, 98);
    EXPECT_TRUE(f.Zeigername.isEmpty());
    f.PictureMap->MausBewegt(0, 0, 103, 100);
    EXPECT_EQ(f.Zeigername, "cursor_finger.cur");
}

TEST_F(Verschieben, MittlererKnopfUndZoomwerkzeugÜberDerKopie)
{
    QAction* zoom = f.Knopf("btnMapZoomFenster");
    f.PictureMap->MausBewegt(0, 0, 100, 100);
    f.PictureMap->MausGedrückt(4, 0, 100, 100);
    EXPECT_TRUE(zoom->isChecked());
    EXPECT_FALSE(f.MovePictureSichtbar());  // the zoom tool works on the map itself
    EXPECT_TRUE(MausradSteuerelement.isEmpty());
    // Pressed again (now on the map): released, and the copy is back.
    f.PictureMap->MausGedrückt(4, 0, 100, 100);
    EXPECT_FALSE(zoom->isChecked());
    EXPECT_TRUE(f.MovePictureSichtbar());

    // Hovering over the copy with the zoom tool still pressed: move pointer, button up.
    zoom->setChecked(true);
    f.PictureMap->MausBewegt(0, 0, 200, 200);
    EXPECT_EQ(f.Zeigername, "cursor_move.cur");
    EXPECT_FALSE(zoom->isChecked());

    // While the tool lock rests the tools, a drag does nothing.
    MapZoomFensterModus = true;
    Ziehen({100, 100}, {150, 150});
    EXPECT_EQ(MapMitteRechtswert, MitteR);
    MapZoomFensterModus = false;
    f.Leinwand().Versatz = {};
}

TEST_F(Verschieben, FehlerDerWerkzeugleisteImMeldungsfenster)
{
    f.Coolbar2_Prüfung = [](const QString&) { throw std::runtime_error("kaputt"); };
    f.Coolbar2_ButtonClick("btnMapKopieren");
    const auto meldungen = OhneDownloadmeldungen(m->einträge);
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(meldungen[0].titel, "Katavo: Coolbar2");
    EXPECT_EQ(meldungen[0].text,
              "Fehler: [kaputt]Bei weiteren Problemen kontaktieren Sie bitte den Programmautor!   ");
    EXPECT_TRUE(f.Coolbar2->isEnabled());
    f.Coolbar2_Prüfung = nullptr;
}

// While tiles are edited a click picks a tile: with a small move between press and release
// (real mouse events) the copy does not move and the map is not built again.
TEST_F(Verschieben, KachelbearbeitungZiehtUndBautNie)
{
    QStringList ereignisse;
    const auto alt = FormMap::Kachelfenster;
    FormMap::Kachelfenster = [&](FormMap&, const QString& e) { ereignisse << e; };
    MapKachelnBearbeiten = true;
    const int aufbauten = f.Aufbau().Aufbauten();
    QWidget* w = f.PictureMap;
    QTest::mouseMove(w, QPoint(100, 100));
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(100, 100));
    const QString ostVorher = f.txtYMapMouse->text();
    QTest::mouseMove(w, QPoint(104, 103));
    const QString ost = f.txtYMapMouse->text();
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(104, 103));
    MapKachelnBearbeiten = false;
    FormMap::Kachelfenster = alt;
    EXPECT_EQ(f.Leinwand().Versatz, QPoint(0, 0));
    EXPECT_EQ(f.Aufbau().Aufbauten(), aufbauten);
    EXPECT_EQ(MapMitteRechtswert, MitteR);
    EXPECT_EQ(MapMitteHochwert, MitteH);
    EXPECT_EQ(ereignisse.count("MausLos"), 1);
    // The tile is the one under the release point: the coordinates follow the move.
    EXPECT_FALSE(ost.isEmpty());
    EXPECT_NE(ost, ostVorher);

    // The same gesture without tile editing drags and builds.
    QTest::mouseMove(w, QPoint(100, 100));
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(w, QPoint(104, 103));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(104, 103));
    EXPECT_EQ(f.Aufbau().Aufbauten(), aufbauten + 1);
    EXPECT_NE(MapMitteRechtswert, MitteR);
}

// The point window from the real map window: opened by "btnQGIS" with the map as owner,
// its fit moving and scaling the map through the map's own controls, closed with the map.
#include "map/fenster/FormMap.h"
#include "map/fenster/punktkarte_anbindung.h"
#include "map/kartentest.h"
#include "map/kartenzustand.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/info/infoklick.h"
#include "database/dao.h"
#include "map/web/punktueberlagerung.h"
#include "common/datagrid.h"
#include "output/kachel_formmap.h"
#include "map/kachel_zustand.h"
#include "pointdb/formqgis.h"
#include "support/takte.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QButtonGroup>
#include <QLabel>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The map window shown past its start, its working folder in `tmp`; with `bild` its picture
// gets that fixed size.
void KarteStarten(FormMap& karte, const QTemporaryDir& tmp, QSize fenster, QSize bild = QSize())
{
    tempArbeitsverzeichnis = tmp.path() + QLatin1Char('/');
    kartentest::KarteEinrichten();
    Dienst().einträge.clear();
    kartentest::MitStummemDienstLaden(karte);
    karte.resize(fenster);
    karte.show();
    if (bild.isValid())
        karte.PictureMap->setFixedSize(bild);
    EinmalOhneTaktVerarbeiten(karte.Timer1);
    karte.Timer1_Timer();
}

// Writes `punkte` as the point file `datei` and opens it through the point window's toolbar.
void PunkteÖffnen(FormQGIS& f, const QString& datei, const QByteArray& punkte)
{
    QFile d(datei);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
    d.write(punkte);
    d.close();
    f.dateiWahl = [datei](const QString&, const QString&, const QString&, int* index) {
        *index = 6;
        return datei;
    };
    f.Coolbar1_ButtonClick(QStringLiteral("QGISöffnen"));
}

// A click with a small move on the fitting button.
void EinpassenKlicken(FormQGIS& f)
{
    const QPoint m = f.QGISPunktwolkeEinpassen->rect().center();
    QTest::mousePress(f.QGISPunktwolkeEinpassen, Qt::LeftButton, {}, m);
    QTest::mouseMove(f.QGISPunktwolkeEinpassen, m + QPoint(1, 0));
    QTest::mouseRelease(f.QGISPunktwolkeEinpassen, Qt::LeftButton, {}, m + QPoint(1, 0));
}

}  // namespace

TEST(PunktfensterAnDerKarte, OeffnenEinpassenSchliessen)
{
    Testordner tmp;
    FormMap karte;
    KarteStarten(karte, tmp, QSize(800, 600));

    QAction* eintrag = karte.Menüeintrag(QStringLiteral("btnTools"), QStringLiteral("btnQGIS"));
    ASSERT_TRUE(eintrag);
    ASSERT_TRUE(eintrag->isEnabled());
    eintrag->trigger();
    FormQGIS* f = PunktfensterWennVorhanden();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->parentWidget(), &karte);
    eintrag->trigger();
    EXPECT_EQ(PunktfensterWennVorhanden(), f);   // one instance, brought to the front

    // An import through the toolbar, which locks the map's tools only while it runs: two
    // points 254 m east and 100 m north of each other.
    PunkteÖffnen(*f, tmp.path() + QStringLiteral("/zwei.pkt"),
                 "1 HP 33391000.000 5817000.000 34.0\r\n2 HP 33391254.000 5817101.000 35.0\r\n");
    PunktZustand& z = QGISZustand();
    ASSERT_TRUE(z.QGISDatenGeladen);
    EXPECT_FALSE(MapZoomFensterModus);

    // The fit, taken by the map's own controls: the centre 127 m east and 50.5 m north of
    // the least values (5817050.5 rounded away from zero); the scale for the picture of at
    // least 625 × 625 pixels that the map keeps is pinned with the fitting tests.
    f->QGISPunktwolkeEinpassen->click();
    EXPECT_DOUBLE_EQ(MapMitteRechtswert, 391127);   // the map drops the zone digits
    EXPECT_DOUBLE_EQ(MapMitteHochwert, 5817051);
    EXPECT_TRUE(z.QGISDatenGeladen);
    // The map's drawing took the window's list and table and queried the points; the
    // window sees the extent it rendered for.
    const PunktÜberlagerungZustand& ü = PunktÜberlagerung();
    EXPECT_EQ(ü.optionen.gridZeilen, 2);
    EXPECT_EQ(ü.optionen.tabelle, QStringLiteral("QGIS"));
    EXPECT_GT(ü.abfragen, 0);
    EXPECT_FALSE(ü.QGISBBoxGezeichnet.isEmpty());
    EXPECT_EQ(z.QGISBBoxGezeichnet, ü.QGISBBoxGezeichnet);

    // The map's description click asks the point window: off until option 0 is chosen, then
    // the point near the click gets its document, found case-blind as the link check does.
    const Punktbeschreibungen& klick = KartenfensterAnbindungen().Punkte;
    ASSERT_TRUE(klick.An && klick.Dokument);
    EXPECT_FALSE(klick.An());
    QDir(tmp.path()).mkdir(QStringLiteral("nachweise"));
    const QString ordner = tmp.path() + QStringLiteral("/nachweise");
    QFile(ordner + QStringLiteral("/77.PDF")).open(QIODevice::WriteOnly);
    z.QGISBeschreibungPfad = ordner;
    {
        Datenbank db = Datenbank::Öffnen(z.QGISDatenbankDatei);
        db.Ausführen(QStringLiteral("INSERT INTO \"QGIS\" (rev_pnr, y_utm, x_utm) VALUES ('77', '3391500', '5817500')"));
        // A point stored with the two-digit UTM zone in front.
        db.Ausführen(QStringLiteral("INSERT INTO \"QGIS\" (rev_pnr, y_utm, x_utm) VALUES ('78', '33392500', '5817500')"));
    }
    f->QGISBeschreibung->button(0)->click();
    EXPECT_TRUE(klick.An());
    EXPECT_EQ(klick.Dokument(QStringLiteral("1")), QString());
    EXPECT_EQ(klick.Dokument(QStringLiteral("../nachweise/77")), QString());
    QStringList geöffnet;
    const auto öffnen = [&](const QString& d) { geöffnet << d; };
    EXPECT_EQ(PunktbeschreibungÖffnen(klick, QStringLiteral("391500"), QStringLiteral("5817500"), QStringLiteral("25833"),
                                      1.0, öffnen),
              QStringLiteral("Beschreibung gefunden  "));
    EXPECT_EQ(geöffnet, QStringList{ordner + QStringLiteral("/77.PDF")});
    EXPECT_EQ(f->statusPanels[1]->text(), QStringLiteral("Beschreibung gefunden  "));
    QFile(ordner + QStringLiteral("/78.pdf")).open(QIODevice::WriteOnly);
    EXPECT_EQ(PunktbeschreibungÖffnen(klick, QStringLiteral("392500"), QStringLiteral("5817500"), QStringLiteral("25833"),
                                      1.0, öffnen),
              QStringLiteral("Beschreibung gefunden  "));
    EXPECT_EQ(geöffnet.value(1), ordner + QStringLiteral("/78.pdf"));
    EXPECT_EQ(PunktbeschreibungÖffnen(klick, QStringLiteral("380000"), QStringLiteral("5817500"), QStringLiteral("25833"),
                                      1.0, öffnen),
              QStringLiteral("keine Punktinfo gefunden  "));
    EXPECT_EQ(f->statusPanels[1]->text(), QStringLiteral("keine Punktinfo gefunden  "));
    f->QGISBeschreibung->button(2)->click();
    EXPECT_FALSE(klick.An());

    // The mouse-tool reset of "Beschreibung nach Auswahl anzeigen" releases the zoom tool
    // and ends the tile window's edit mode, so the click reaches the point look-up.
    KachelnAnbinden();
    karte.Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(true);
    MapZoomFensterGezogen = true;
    MapKachelnBearbeiten = true;
    Punktkarte::MauswerkzeugeZurücksetzen(karte);
    EXPECT_FALSE(karte.Knopf(QStringLiteral("btnMapZoomFenster"))->isChecked());
    EXPECT_FALSE(MapZoomFensterGezogen);
    EXPECT_FALSE(MapKachelnBearbeiten);
    EXPECT_TRUE(karte.MovePictureSichtbar());
    // The zoom button ends the edit mode as well, pressed or released.
    for (const bool gedrückt : {true, false}) {
        MapKachelnBearbeiten = true;
        karte.Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(gedrückt);
        karte.Coolbar2_ButtonClick(QStringLiteral("btnMapZoomFenster"));
        EXPECT_FALSE(MapKachelnBearbeiten) << gedrückt;
    }

    // Closing the map unloads the point window and its working copy.
    const QString kopie = z.QGISDatenbankDatei;
    karte.close();
    EXPECT_FALSE(PunktfensterWennVorhanden());
    EXPECT_FALSE(QFileInfo::exists(kopie));
    FormMap::Kachelfenster = nullptr;
}

// The fit measures the map picture in points of 1/72 inch: the map's 960 × 600 pixels at
// its 96 dpi are 720 × 450 points, 0.254 m × 0.15875 m on paper, and the scale box then
// shows the scale at which the map leaves the margin of half the span.
TEST(PunktfensterAnDerKarte, EinpassenMisstDasBildInPunkten)
{
    Testordner tmp;
    FormMap karte;
    KarteStarten(karte, tmp, QSize(1400, 1000), QSize(960, 600));
    ASSERT_EQ(karte.PictureMap->size(), QSize(960, 600));
    karte.Menüeintrag(QStringLiteral("btnTools"), QStringLiteral("btnQGIS"))->trigger();
    FormQGIS* f = PunktfensterWennVorhanden();
    ASSERT_TRUE(f);
    auto einpassen = [&](const QByteArray& punkte) {
        PunkteÖffnen(*f, tmp.path() + QStringLiteral("/wolke.pkt"), punkte);
        EinpassenKlicken(*f);
    };

    // A tall cloud, 127 m wide and 254 m high: the easting gives 127 / 0.254 = 500, the
    // northing 254 / 0.15875 = 1600, which decides; with the margin 2400. (Pixels taken as
    // points would give 254 / 0.211667 × 1.5 = 1800.)
    einpassen("1 HP 33391000.000 5817000.000 34.0\r\n2 HP 33391127.000 5817254.000 35.0\r\n");
    EXPECT_EQ(karte.comboMapMaßstabManu->currentText(), QStringLiteral("2400"));
    // The map counts 2400 on the screen as 1800 ground metres per metre of its 72-dpi
    // picture: 600 pixels are 381 m, the 254 m with 63.5 m either side; 960 pixels 609.6 m
    // around the centre 33391063.5 (rounded away from zero, zone digits dropped).
    EXPECT_DOUBLE_EQ(MapMeterJePunkt, 1800);
    EXPECT_EQ(MapYMin, QStringLiteral("5816936.5"));
    EXPECT_EQ(MapYMax, QStringLiteral("5817317.5"));
    EXPECT_EQ(MapXMin, QStringLiteral("390759.2"));
    EXPECT_EQ(MapXMax, QStringLiteral("391368.8"));

    // A seven-digit scale stands whole in the box: points of zones 32 and 33, an easting
    // span of 1000000 m, give 1000000 / 0.254 × 1.5 = 5905511.8, rounded 5905512.
    einpassen("1 HP 32391000.000 5817000.000 34.0\r\n2 HP 33391000.000 5817100.000 35.0\r\n");
    EXPECT_EQ(karte.comboMapMaßstabManu->currentText(), QStringLiteral("5905512"));
    EXPECT_DOUBLE_EQ(MapMeterJePunkt, 5905512 * 0.75);
    karte.close();
}

// Points of both UTM zones have no common centre: the mean easting 32945695 (zone digits
// dropped, 945695) lies outside the zone. The map refuses the centre with its message, and
// the fit ends there: no build, the map keeps its centre and scale.
TEST(PunktfensterAnDerKarte, EinpassenOhneGemeinsameMitteAendertNichts)
{
    Testordner tmp;
    FormMap karte;
    KarteStarten(karte, tmp, QSize(800, 600));
    karte.Menüeintrag(QStringLiteral("btnTools"), QStringLiteral("btnQGIS"))->trigger();
    FormQGIS* f = PunktfensterWennVorhanden();
    ASSERT_TRUE(f);
    PunkteÖffnen(*f, tmp.path() + QStringLiteral("/zonen.pkt"),
                 "4711 HP 33391390.731 5817855.241 34.512\r\n5001 HP 32500000.000 5649824.888 210.330\r\n");
    ASSERT_TRUE(QGISZustand().QGISDatenGeladen);

    const double rechts = MapMitteRechtswert, hoch = MapMitteHochwert, maßstab = MapMeterJePunkt;
    const QString box = karte.comboMapMaßstabManu->currentText();
    const QString mitte = karte.txtMapReferenzkoordinaten->text();
    ASSERT_FALSE(mitte.isEmpty());
    const int aufbauten = karte.Aufbau().Aufbauten();
    Dienst().einträge.clear();
    EinpassenKlicken(*f);

    ASSERT_EQ(Dienst().einträge.size(), 1u) << MeldungsBoxen().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(
        QStringLiteral("Die Referenzkoordinaten befinden sich nicht im EPSG:32583 2-3")));
    EXPECT_EQ(karte.Aufbau().Aufbauten(), aufbauten);
    EXPECT_DOUBLE_EQ(MapMitteRechtswert, rechts);
    EXPECT_DOUBLE_EQ(MapMitteHochwert, hoch);
    EXPECT_DOUBLE_EQ(MapMeterJePunkt, maßstab);
    EXPECT_EQ(karte.comboMapMaßstabManu->currentText(), box);
    // The centre box shows the map's centre again, not the refused mean of the points.
    EXPECT_EQ(karte.txtMapReferenzkoordinaten->text(), mitte);
    // The points are drawn again at the next build, and the button takes the next click.
    EXPECT_TRUE(QGISZustand().QGISDatenGeladen);
    EXPECT_TRUE(f->QGISPunktwolkeEinpassen->isEnabled());
    karte.close();
}

// What the map's point and line drawing reads is the point window's state, copied over
// before every drawing.
TEST(PunktfensterAnDerKarte, UeberlagerungNimmtDenZustand)
{
    PunktZustand q;
    q.QGISVisualisierung = 1;
    q.ComboTabl = QStringLiteral("QGIS_2019");
    q.comboBeschriftung = QStringLiteral("dhhn92");
    q.QGISFontTransparent = q.QGISTxtFreigestellt = q.QGISDatenKürzen = q.PunktNurMitNachweis = true;
    q.QGISDatenNeuzeichnenBeiMapÄnderung = false;
    q.QGISFontBeschriftung = q.QGISPunktvektorfarbe = q.QGISVisualisierung6stellig = true;
    q.QGISPunktvektorform = q.QGISVektGrößer = true;
    q.QGIStxtVektorAb = QStringLiteral("0.005");
    q.QGIStxtPunktvektorfarbe = QStringLiteral("0.02");
    q.QGISTransparenzPunktvektorfarbe = 40;
    q.QGISTextfarbe = QStringLiteral("8388736");
    q.QGISFontFüllungWert = 0;
    q.QGISPunktGröße = 3;
    q.QGISBeschreibungPfad = QStringLiteral("/daten/nachweise");
    q.listenFelder = {QStringLiteral("rev_pnr"), QStringLiteral("vat"), QStringLiteral("y_utm")};
    q.listenZeilen = 5;
    q.markierteZeilen = {{QStringLiteral("4711"), QStringLiteral("HP"), QStringLiteral("33391000")},
                         {QStringLiteral("4712"), QStringLiteral("HP"), QStringLiteral("33391254")}};
    q.aktuelleZeile = q.markierteZeilen.back();
    q.chkQGISLinienZeichnen = true;
    q.linien = {{"1", "3", "33391000", "5817000", "2", "0"}, {"1", "3", "33391254", "5817101", "2", "0"}};
    q.QGISBBoxGezeichnet.clear();

    PunktÜberlagerungZustand z;
    z.QGISBBoxGezeichnet = QStringLiteral("1,2,3,4");
    PunktOptionenÜbernehmen(q, z);
    const PunktÜberlagerungOptionen& o = z.optionen;
    EXPECT_EQ(o.visualisierung, 1);
    EXPECT_EQ(o.tabelle, QStringLiteral("QGIS_2019"));
    EXPECT_EQ(o.beschriftung, QStringLiteral("dhhn92"));
    EXPECT_TRUE(o.fontTransparent && o.txtFreigestellt && o.kürzen && o.nurMitNachweis);
    EXPECT_FALSE(o.neuZeichnenBeiÄnderung);
    EXPECT_TRUE(o.fontBeschriftung && o.sechsstellig && o.punktvektorform && o.vektGrößer);
    EXPECT_EQ(o.punktvektorfarbe, 1);
    EXPECT_EQ(o.vektorAb, QStringLiteral("0.005"));
    EXPECT_EQ(o.vektorBis, QStringLiteral("0.02"));
    EXPECT_EQ(o.transparenz, 40);
    EXPECT_EQ(o.textfarbe, QStringLiteral("8388736"));
    EXPECT_EQ(o.füllung, 0);
    EXPECT_EQ(o.größe, 3);
    EXPECT_EQ(o.beschreibungPfad, QStringLiteral("/daten/nachweise"));
    EXPECT_EQ(o.gridZeilen, 5);
    ASSERT_EQ(o.markiert.size(), 2u);
    EXPECT_EQ(o.markiert[1].value(QStringLiteral("y_utm")), QStringLiteral("33391254"));
    ASSERT_TRUE(o.aktuell);
    EXPECT_EQ(o.aktuell->value(QStringLiteral("rev_pnr")), QStringLiteral("4712"));
    EXPECT_TRUE(o.linienZeichnen);
    ASSERT_TRUE(o.linien);
    const DataGrid& linien = *o.linien;
    ASSERT_EQ(linien.ZeilenAnzahl(), 2);
    EXPECT_EQ(linien.Zelle(2, QStringLiteral("Y")), QStringLiteral("33391254"));
    EXPECT_EQ(linien.Zelle(1, QStringLiteral("Farbe")), QStringLiteral("3"));
    EXPECT_EQ(o.linienfarben.size(), 17u);
    // The window emptied its extent: the overlay renders anew.
    EXPECT_TRUE(z.QGISBBoxGezeichnet.isEmpty());

    // Without a current row and with a kept extent nothing stale stays behind.
    q.aktuelleZeile.clear();
    q.linien.clear();
    q.QGISBBoxGezeichnet = z.QGISBBoxGezeichnet = QStringLiteral("1,2,3,4");
    PunktOptionenÜbernehmen(q, z);
    EXPECT_FALSE(z.optionen.aktuell);
    EXPECT_EQ(z.optionen.linien->ZeilenAnzahl(), 0);
    EXPECT_EQ(z.QGISBBoxGezeichnet, QStringLiteral("1,2,3,4"));
}

// The tile window on the real map window (offscreen): "Map-Kacheln" opens it, a map click in
// edit mode toggles a tile, and a restore file centres and scales the map through the map's
// own handlers, after which the computation answered Yes lays out the same tiles.
#include "common/mausrad.h"
#include "map/fenster/FormMap.h"
#include "output/FormMapsLoad.h"
#include "output/kachel_formmap.h"
#include "output/kachel_geometrie.h"
#include "output/kachel_hilfe.h"
#include "map/druckzustand.h"
#include "output/kartendruck.h"
#include "output/kartendruck_anbinden.h"
#include "support/takte.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QStringList Ecken(FormMapsLoad& f)
{
    QStringList e;
    DataGrid& g = *f.GridMapsLoad;
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z)
        e << g.Zelle(z, "Ylu") + ";" + g.Zelle(z, "Xlu") + ";" + g.Zelle(z, "Yro") + ";" + g.Zelle(z, "Xro");
    return e;
}

void Schreiben(const QString& pfad, const QStringList& zeilen)
{
    Anlegen(pfad, (zeilen.join("\r\n") + "\r\n").toLatin1());
}

TEST(KachelKarte, SicherungUeberDieKarteWiederhergestellt)
{
    Testordner d;
    tempArbeitsverzeichnis = d.path() + "/";
    EPSG = "25833";
    DienstlisteAnlegen("http://127.0.0.1:1/wms", 2);
    Dienst().einträge.clear();
    Dienst().antworten.clear();
    Dienst().texte.clear();
    KachelnAnbinden();
    KachelSicherungAktiv = false;

    FormMap map;
    map.Aufräumfrage = [](const QString&) { return false; };
    // A map window that loads sets the tile target folder to the working directory.
    KachelZielOrdner = d.path() + "/woanders/";
    map.Form_Load();
    EXPECT_EQ(KachelZielOrdner, tempArbeitsverzeichnis);
    map.resize(900, 650);
    map.show();
    EinmalOhneTaktVerarbeiten(map.Timer1);
    map.Eingaben().WMSEbene1 = "Dienst 1";
    MapMitteRechtswert = 400075;
    MapMitteHochwert = 5800050;
    map.Timer1_Timer();
    ASSERT_EQ(map.MapAnzMaßstab->text(), "1:1000");

    QAction* eintrag = map.Menüeintrag("btnTools", "btnMapKacheln");
    ASSERT_TRUE(eintrag);
    EXPECT_TRUE(eintrag->isEnabled());
    map.Coolbar2_ButtonMenuClick("btnTools", "btnMapKacheln");
    FormMapsLoad* f = KachelfensterWennVorhanden();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->parentWidget(), &map);
    EXPECT_EQ(f->comboDienst->currentText(), "Dienst 1");

    f->txtMaßstabMapFrei->setText("960");
    f->txtMapBreiteHöhePix->setText("256");
    f->cmdMapBerechne_Click();
    const QStringList vorher = Ecken(*f);
    ASSERT_GT(vorher.size(), 4);
    EXPECT_EQ(Val(MapXMin), Val(f->GridMapsLoad->Zelle(1, "Ylu")));
    EXPECT_EQ(map.Werkzeuge().MapFensterX1, Val(MapXMin));
    // The green frames lie on the map's pan picture.
    const int x0 = int(KoordinateZuBildX(f->GridMapsLoad->Zelle(1, "Ylu")));
    EXPECT_EQ(map.Leinwand().Überlagerung().pixelColor(x0, int(PictureMapHöhe) / 2), QColor(0, 255, 0));

    // A map click in edit mode toggles the tile under the pointer.
    f->ChkMapKachelnBearbeiten->setChecked(true);
    DataGrid& g = *f->GridMapsLoad;
    MausradX = (Val(g.Zelle(1, "Ylu")) + Val(g.Zelle(1, "Yro"))) / 2;
    MausradY = (Val(g.Zelle(1, "Xlu")) + Val(g.Zelle(1, "Xro"))) / 2;
    map.MovePicture_MouseUp(1, 0, 10, 10);
    EXPECT_FALSE(g.Häkchen(1, 1));
    EXPECT_EQ(f->cmdMapAnfrage->text(), QString::number(vorher.size() - 1) + " Anfragen speichern");
    f->ChkMapKachelnBearbeiten->setChecked(false);
    map.MovePicture_MouseUp(1, 0, 10, 10);
    EXPECT_FALSE(g.Häkchen(1, 1));

    // The restore file of that job (as the download run writes it).
    const QString sic = d.path() + "/Dienst_1_Sicherung.sic";
    Schreiben(sic, KachelSicherungZeilen(KachelSicherung));

    // The map moves elsewhere and to another scale.
    map.txtMapReferenzkoordinaten->setText("401000;5801000");
    map.cmdNeueReferenz->click();
    map.comboMapMaßstabManu->setEditText("5000");
    map.MaßstabfeldAnwenden();
    ASSERT_EQ(map.MapAnzMaßstab->text(), "1:5000");
    ASSERT_EQ(MapMitteRechtswert, 401000);

    // A file that is no restore file is refused and changes nothing.
    Schreiben(d.path() + "/falsch.sic", {"etwas anderes", "1", "2"});
    Dienst().texte.push_back(d.path() + "/falsch.sic");
    f->BtnMapsLoadWiederherstellen_Click();
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Fehler: [Die Datei ist keine Wiederherstellungsdatei"));
    EXPECT_FALSE(KachelSicherungAktiv);
    EXPECT_EQ(MapMitteRechtswert, 401000);
    // The dialog starts in the working directory with the last data file's name preset;
    // cancelling it changes nothing either.
    {
        struct Vorgabe : AufzeichnenderMeldungsDienst
        {
            QString ordner;
            QString DateiÖffnen(const QString& t, const QString& o, const QString& filter) override
            {
                ordner = o;
                return AufzeichnenderMeldungsDienst::DateiÖffnen(t, o, filter);
            }
        };
        auto eigener = std::make_unique<Vorgabe>();
        Vorgabe* v = eigener.get();
        auto alt = MeldungsDienstSetzen(std::move(eigener));
        ImportDatei = d.path() + "/daten/Gemarkung_12.xml";
        f->BtnMapsLoadWiederherstellen_Click();
        ImportDatei.clear();
        const auto zurück = MeldungsDienstSetzen(std::move(alt));
        EXPECT_EQ(v->ordner, tempArbeitsverzeichnis + "Gemarkung_12.xml");
        EXPECT_TRUE(v->einträge.size() == 1 && v->einträge[0].art == U("DateiÖffnen"));
    }
    EXPECT_FALSE(KachelSicherungAktiv);
    EXPECT_EQ(MapMitteRechtswert, 401000);
    EXPECT_EQ(map.MapAnzMaßstab->text(), "1:5000");

    Dienst().texte.push_back(sic);
    f->BtnMapsLoadWiederherstellen_Click();
    EXPECT_TRUE(KachelSicherungAktiv);
    EXPECT_EQ(MapMitteRechtswert, 400075);
    EXPECT_EQ(MapMitteHochwert, 5800050);
    EXPECT_EQ(map.MapAnzMaßstab->text(), "1:1000");
    EXPECT_EQ(f->txtMaßstabMapFrei->text(), "960");

    // Whatever the map shows meanwhile, Yes lays out the same tiles.
    map.cmdMapXplus->click();
    f->txtMaßstabMapFrei->setText("5000");
    f->txtMapBreiteHöhePix->setText("2000");
    Dienst().antworten.push_back(Antwort::Ja);
    f->cmdMapBerechne_Click();
    EXPECT_EQ(Ecken(*f), vorher);
    EXPECT_TRUE(KachelSicherungAktiv);
    EXPECT_EQ(map.comboMapMaßstabManu->currentText(), "1000");
    // No draws the map anew and forgets the restore file.
    f->txtMaßstabMapFrei->setText("960");
    f->txtMapBreiteHöhePix->setText("256");
    Dienst().antworten.push_back(Antwort::Nein);
    f->cmdMapBerechne_Click();
    EXPECT_FALSE(KachelSicherungAktiv);
    EXPECT_NE(Ecken(*f), vorher);

    // Closing the map hides the tile window; its job stays.
    map.close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_GT(f->GridMapsLoad->ZeilenAnzahl(), 0);
}

TEST(KachelKarte, PlotboxBegrenztDieKacheln)
{
    Testordner d;
    tempArbeitsverzeichnis = d.path() + "/";
    EPSG = "25833";
    DienstlisteAnlegen("http://127.0.0.1:1/wms", 2);
    Dienst().einträge.clear();
    Dienst().antworten.clear();
    Dienst().texte.clear();
    KachelSicherungAktiv = false;
    KartendruckAnbinden();
    KachelnAnbinden();
    FormMap map;
    FormMap::Erweiterungen.clear();
    map.Aufräumfrage = [](const QString&) { return false; };
    map.Form_Load();
    map.resize(1400, 1100);
    map.show();
    EinmalOhneTaktVerarbeiten(map.Timer1);
    map.Eingaben().WMSEbene1 = "Dienst 1";
    MapMitteRechtswert = 400075;
    MapMitteHochwert = 5800050;
    map.Timer1_Timer();
    map.Coolbar2_ButtonMenuClick("btnTools", "btnMapKacheln");
    FormMapsLoad* f = KachelfensterWennVorhanden();
    ASSERT_TRUE(f);
    auto berechnen = [&] {
        f->txtMaßstabMapFrei->setText("960");
        f->txtMapBreiteHöhePix->setText("256");
        f->cmdMapBerechne_Click();
        return f->GridMapsLoad->ZeilenAnzahl();
    };
    // Without a paper format the tiles cover the visible map.
    const QString sichtbarXMin = MapXMin;
    const int sichtbar = berechnen();
    EXPECT_EQ(Val(f->GridMapsLoad->Zelle(1, "Ylu")), Val(sichtbarXMin));

    QComboBox* combo = comboMapFormatVon(map);
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);   // "A4 hoch"
    emit combo->activated(1);
    ASSERT_TRUE(map.Werkzeuge().MapPlotbox);
    const QSize druck = KartendruckVon(map)->DruckPictureMap.size();
    ASSERT_FALSE(druck.isEmpty());
    const int zeilen = berechnen();

    // The area is the print picture around the map centre.
    const double halbB = druck.width() * 2.54 / 7200 / 2 * MapMeterJePunkt;
    const double halbH = druck.height() * 2.54 / 7200 / 2 * MapMeterJePunkt;
    EXPECT_NEAR(Val(MapXMin), MapMitteRechtswert - halbB, 0.0006);
    EXPECT_NEAR(Val(MapXMax), MapMitteRechtswert + halbB, 0.0006);
    EXPECT_NEAR(Val(MapYMin), MapMitteHochwert - halbH, 0.0006);
    EXPECT_NEAR(Val(MapYMax), MapMitteHochwert + halbH, 0.0006);
    EXPECT_EQ(Val(f->GridMapsLoad->Zelle(1, "Ylu")), Val(MapXMin));
    EXPECT_EQ(Val(f->GridMapsLoad->Zelle(1, "Xlu")), Val(MapYMin));
    const KachelRaster r = KachelRasterBerechnen(Val(MapXMin), Val(MapYMin), Val(MapXMax), Val(MapYMax),
                                                 KachelKanteMeter(256, 960));
    EXPECT_EQ(zeilen, r.nx * r.ny);
    EXPECT_LT(zeilen, sichtbar);
    EXPECT_NEAR(Val(MapAnfrageBreite), druck.width() * Val(MapBitmapFaktor) * Val(map.Eingaben().MapScreenDpi) / 72, 1e-9);

    // The first tile's green frame starts at the red frame of the plot box.
    const int links = int(std::lround((map.Leinwand().Breite() - druck.width()) / 2.0));
    const int unten = int(std::lround((map.Leinwand().Höhe() - druck.height()) / 2.0)) + druck.height();
    const int x = int(KoordinateZuBildX(f->GridMapsLoad->Zelle(1, "Ylu")));
    EXPECT_LE(std::abs(x - links), 1);
    EXPECT_EQ(map.Leinwand().Karte().Image().Bild().pixel(links - 1, unten - 20), qRgb(255, 0, 0));
    EXPECT_EQ(map.Leinwand().Überlagerung().pixelColor(x, unten - 20), QColor(0, 255, 0));

    // The paper format hid the pan picture; the tiles show it again, so that a click on the
    // map in edit mode reaches the tiles.
    EXPECT_TRUE(map.MovePictureSichtbar());
    f->ChkMapKachelnBearbeiten->setChecked(true);
    DataGrid& g = *f->GridMapsLoad;
    MausradX = (Val(g.Zelle(1, "Ylu")) + Val(g.Zelle(1, "Yro"))) / 2;
    MausradY = (Val(g.Zelle(1, "Xlu")) + Val(g.Zelle(1, "Xro"))) / 2;
    map.PictureMap->MausLosgelassen(1, 0, KoordinateZuBildX(MausradX), KoordinateZuBildY(MausradY));
    EXPECT_FALSE(g.Häkchen(1, 1));
    EXPECT_EQ(f->cmdMapAnfrage->text(), QString::number(zeilen - 1) + " Anfragen speichern");
    f->ChkMapKachelnBearbeiten->setChecked(false);

    combo->setCurrentIndex(0);
    emit combo->activated(0);
    MapPlotbox = false;
}

}  // namespace

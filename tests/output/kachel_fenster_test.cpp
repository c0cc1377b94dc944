// The tile window headless: its defaults and box rules, the computation into list and
// table, and the three ways of editing the selection, with the marks on the pan picture.
#include "common/zitat.h"
#include "output/FormMapsLoad.h"
#include "common/dialognamen.h"
#include "common/zitat.h"
#include "output/kachel_hilfe.h"
#include "output/kachel_tabelle.h"
#include "support/echte_fragen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class KachelFenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ordner.isValid());
        tempArbeitsverzeichnis = ordner.path() + "/";
        DienstlisteAnlegen("http://127.0.0.1:1/wms");
        KartenzustandSetzen();
        Dienst().einträge.clear();
        Dienst().antworten.clear();
        Dienst().texte.clear();
        fenster = std::make_unique<FormMapsLoad>(karte);
        fenster->Form_Load();
    }
    void TearDown() override
    {
        fenster.reset();
        if (KachelDatenbank.IstOffen())
            KachelDatenbank.Schließen();
    }
    void Berechnen(const QString& maßstab = "960", const QString& pixel = "256")
    {
        fenster->txtMaßstabMapFrei->setText(maßstab);
        fenster->txtMapBreiteHöhePix->setText(pixel);
        fenster->cmdMapBerechne_Click();
    }
    QStringList Meldungstexte() const
    {
        QStringList t;
        for (const auto& e : Dienst().einträge)
            t << e.text;
        return t;
    }
    // Centre of the tile of row `z`.
    std::pair<double, double> Mitte(int z) const
    {
        DataGrid& g = *fenster->GridMapsLoad;
        return {(Val(g.Zelle(z, "Ylu")) + Val(g.Zelle(z, "Yro"))) / 2, (Val(g.Zelle(z, "Xlu")) + Val(g.Zelle(z, "Xro"))) / 2};
    }

    Testordner ordner;
    TestKarte karte;
    std::unique_ptr<FormMapsLoad> fenster;
};

TEST_F(KachelFenster, VorgabenUndRegelnDerBoxen)
{
    // The map's first service (position 0) is carried over like any other.
    EXPECT_EQ(fenster->comboDienst->currentIndex(), 0);
    ASSERT_EQ(fenster->ListDienst->count(), 3);
    EXPECT_EQ(fenster->ListDienst->item(1)->text(), "raster; Raster");
    EXPECT_FALSE(fenster->ListDienst->item(0)->isSelected());
    EXPECT_EQ(KachelLayerListe, "raster,c");
    EXPECT_EQ(KachelDienstURL, "http://127.0.0.1:1/wms");
    EXPECT_EQ(KachelZielOrdner, tempArbeitsverzeichnis);
    EXPECT_EQ(fenster->lblMapsLoadXMLZielOrdner->text(), U("Anfragen speichern unter: ") + PfadText(tempArbeitsverzeichnis));
    EXPECT_FALSE(fenster->PngSW->isEnabled());
    EXPECT_EQ(fenster->txtMapBreiteHöhePix->text(), "2000");
    EXPECT_EQ(fenster->txtBitmapFaktor->text(), "1.0");
    EXPECT_TRUE(fenster->sevFormat0->isChecked());

    for (const auto& [ein, aus] : std::vector<std::pair<const char*, const char*>>{
             {"-5", "500"}, {"2500", "2000"}, {"0", "0"}, {"2000", "2000"}, {"abc", "abc"}}) {
        fenster->txtMapBreiteHöhePix->setText(U(ein));
        EXPECT_EQ(fenster->txtMapBreiteHöhePix->text(), U(aus)) << ein;
    }
    fenster->txtMapBreiteHöhePix->setText("500");
    fenster->BreiteHöheMinus_Click();
    EXPECT_EQ(fenster->txtMapBreiteHöhePix->text(), "400");
    fenster->txtMapBreiteHöhePix->setText("50");
    fenster->BreiteHöheMinus_Click();
    EXPECT_EQ(fenster->txtMapBreiteHöhePix->text(), "500");
    fenster->txtMapBreiteHöhePix->setText("1950");
    fenster->BreiteHöhePlus_Click();
    EXPECT_EQ(fenster->txtMapBreiteHöhePix->text(), "2000");

    for (const auto& [ein, aus] : std::vector<std::pair<const char*, const char*>>{{"0", "1.0"}, {"1,5", "1.5"}, {"x", "1.0"}}) {
        fenster->txtBitmapFaktor->setText(U(ein));
        fenster->txtBitmapFaktor_KeyPress(Qt::Key_Return);
        EXPECT_EQ(fenster->txtBitmapFaktor->text(), U(aus)) << ein;
    }

    // Scale choice: the free box and the GEOgraf level (level-1 row, scale position).
    fenster->comboMaßstabMap->setCurrentIndex(2);
    fenster->comboMaßstabMap_Click();
    EXPECT_EQ(fenster->txtMaßstabMapFrei->text(), "1000");
    EXPECT_EQ(fenster->txtMapsEbene->text(), "1003");

    // Format: png enables "Farbe 1 Bit", jpeg unticks and disables it.
    fenster->sevFormat1->setChecked(true);
    fenster->sevFormat_Click(1);
    EXPECT_TRUE(fenster->PngSW->isEnabled());
    fenster->PngSW->setChecked(true);
    fenster->sevFormat0->setChecked(true);
    fenster->sevFormat_Click(0);
    EXPECT_FALSE(fenster->PngSW->isChecked());
    EXPECT_FALSE(fenster->PngSW->isEnabled());

    // Unselecting every layer selects the first again and stores the flags.
    for (int k = 0; k < 3; ++k)
        fenster->ListDienst->item(k)->setSelected(false);
    fenster->ListDienst_MouseUp();
    EXPECT_TRUE(fenster->ListDienst->item(0)->isSelected());
    EXPECT_EQ(DienstZelle(1, "LayerAuswahl"), "true,false,false");
    EXPECT_EQ(KachelLayerListe, "raster,c");   // the requests keep the layers of the choice

    // A cancelled folder choice gives the working directory; a chosen one reaches the rows.
    Berechnen();
    Dienst().texte.push_back(ordner.path() + "/ziel");
    fenster->BtnMapsLoadZielPfad_Click();
    EXPECT_EQ(KachelZielOrdner, ordner.path() + "/ziel/");
    EXPECT_EQ(fenster->GridMapsLoad->Zelle(6, "Pfad"), ordner.path() + "/ziel/");
    Dienst().texte.push_back("");
    fenster->BtnMapsLoadZielPfad_Click();
    EXPECT_EQ(KachelZielOrdner, tempArbeitsverzeichnis);

    // Showing the service on the map only with automatic drawing.
    fenster->BtnMapsLoad_Click();
    EXPECT_TRUE(karte.angewandt.isEmpty());
    karte.autoZeichnen = true;
    fenster->ListDienst->setCurrentRow(1);
    fenster->BtnMapsLoad_Click();
    EXPECT_EQ(karte.angewandt, QStringList{"Ebene1:0:raster"});
}

// The services and their layers are words of the service list: the box of services, the
// list of layers and the window's title show them escaped, as the label shows the target
// folder, the escape's "&", a backslash, a terminal's controls, a line feed and a
// right-to-left override each by its reference, and the tiles are asked of the very layers
// chosen.
TEST_F(KachelFenster, DienstUndEbenenEscaptGezeigt)
{
    const QString name = QString::fromUtf16(u"D&i\\e\x1b]0;t\x07\n\x202en");
    const QString gezeigt = QStringLiteral("D&amp;i\\e&#x1B;]0;t&#x7;&#xA;&#x202E;n");
    // the target folder's name so too: the label names it through the escape
    const QString ziel = ordner.path() + QString::fromUtf16(u"/z\x1b]0;t\x07\n\x202eiel/");
    ASSERT_TRUE(QDir().mkpath(ziel));
    tempArbeitsverzeichnis = ziel;
    GridWebService().SetzeZelle(1, QStringLiteral("Web-Service"), name);
    GridWebService().SetzeZelle(1, QStringLiteral("Layer"), QString::fromUtf16(u"a~Titel A}{r&\x1b~R\x07\n\x202e"));
    fenster = std::make_unique<FormMapsLoad>(karte);
    fenster->Form_Load();
    EXPECT_EQ(fenster->comboDienst->itemText(0), gezeigt);
    EXPECT_EQ(fenster->lblMapsLoadXMLZielOrdner->text(),
              U("Anfragen speichern unter: ") + PfadText(ordner.path()) + U("/z&#x1B;]0;t&#x7;&#xA;&#x202E;iel/"));
    ASSERT_EQ(fenster->ListDienst->count(), 2);
    // drawn escaped, one line as high as a plain layer's
    const auto* delegat = dynamic_cast<const NamenDelegat*>(fenster->ListDienst->itemDelegate());
    ASSERT_NE(delegat, nullptr);
    const QModelIndex ebene = fenster->ListDienst->model()->index(1, 0);
    EXPECT_EQ(delegat->Gezeigt(ebene), QStringLiteral("r&amp;&#x1B;; R&#x7;&#xA;&#x202E;"));
    EXPECT_EQ(fenster->ListDienst->sizeHintForIndex(ebene).height(),
              fenster->ListDienst->sizeHintForIndex(fenster->ListDienst->model()->index(0, 0)).height());
    EXPECT_EQ(KachelLayerListe, QString::fromUtf16(u"r&\x1b"));
    Berechnen();
    EXPECT_EQ(fenster->windowTitle(), QStringLiteral("Map-Kacheln ") + gezeigt + QStringLiteral(" - M 1:960 - 256pix x 256pix"));
}

TEST_F(KachelFenster, EinLangerDienstnameHältDasFensterAufDemSchirm)
{
    const QString name = QStringLiteral("Dienst ") + QString(298, QLatin1Char('W'));
    ASSERT_EQ(name.size(), 305);
    GridWebService().SetzeZelle(1, QStringLiteral("Web-Service"), name);
    fenster = std::make_unique<FormMapsLoad>(karte);
    fenster->Form_Load();
    ASSERT_EQ(fenster->comboDienst->itemText(0), name);
    // shown as the map window shows it: a window of its own
    fenster->setWindowFlag(Qt::Window, true);
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    const QRect schirm = fenster->screen()->availableGeometry();
    EXPECT_LE(fenster->minimumSizeHint().width(), schirm.width());
    EXPECT_LE(fenster->sizeHint().width(), schirm.width());
    // no wider than it was made
    EXPECT_LE(fenster->width(), 1000);
}

TEST_F(KachelFenster, OhneDienstUndOhneMaßstab)
{
    karte.position = -1;
    fenster = std::make_unique<FormMapsLoad>(karte);
    fenster->Form_Load();
    EXPECT_EQ(fenster->comboDienst->currentIndex(), -1);
    Berechnen();
    EXPECT_EQ(Dienst().LetzterText(), "Kein Dienst definiert!   ");
    EXPECT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 0);

    fenster->comboDienst->setCurrentIndex(1);
    fenster->comboDienst_Click();
    Berechnen();
    ASSERT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 6);
    Berechnen("");
    EXPECT_EQ(Dienst().LetzterText(), U("Bitte wählen Sie einen korrekten Maßstab!   "));
    EXPECT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 0);
    EXPECT_FALSE(fenster->cmdMapAnfrage->isEnabled());
}

TEST_F(KachelFenster, BerechnungInListeTabelleUndKarte)
{
    // The NAS working database of the program stays open while the tile table is made.
    const QString nas = ordner.path() + "/nas.sqlite";
    ALKISDatenbank = Datenbank::Erstellen(nas);
    Berechnen();
    EXPECT_TRUE(ALKISDatenbank.IstOffen());
    ALKISDatenbank.Schließen();

    DataGrid& g = *fenster->GridMapsLoad;
    ASSERT_EQ(g.ZeilenAnzahl(), 6);
    QStringList schlüssel;
    for (int s = 1; s <= g.SpaltenAnzahl(); ++s)
        schlüssel << g.SpaltenSchlüssel(s);
    EXPECT_EQ(schlüssel, (QStringList{"cb", "Web-Service", "Status", U("Maßstab"), "Pfad", "Name", "Ylu", "Xlu", "Yro",
                                      "Xro", "URL", "Layer", "Bitmap-Faktor"}));
    EXPECT_EQ(g.Beschriftung(), "6 Map-Anfragen");
    EXPECT_EQ(fenster->cmdMapAnfrage->text(), "6 Anfragen speichern");
    EXPECT_TRUE(fenster->cmdMapAnfrage->isEnabled());
    EXPECT_EQ(KachelAnzahl, 6);
    EXPECT_EQ(fenster->windowTitle(), "Map-Kacheln Dienst 1 - M 1:960 - 256pix x 256pix");
    // Rows from the bottom, left to right.
    EXPECT_EQ(g.Zelle(1, "Ylu"), "400000.00000000");
    EXPECT_EQ(g.Zelle(2, "Ylu"), "400065.02400000");
    EXPECT_EQ(g.Zelle(4, "Xlu"), "5800065.02400000");
    EXPECT_EQ(g.Zelle(6, "Xro"), "5800130.04800000");
    EXPECT_EQ(g.Zelle(6, "Name"), "Dienst_1_960_400130.048_5800065.024#MapFormat#");
    EXPECT_EQ(g.Zelle(1, "URL"), "http://127.0.0.1:1/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:25833&");
    EXPECT_EQ(g.Zelle(1, "Layer"), "&LAYERS=raster,c");
    EXPECT_EQ(g.Zelle(1, "Bitmap-Faktor"), "1");
    EXPECT_EQ(g.Zelle(1, "Status"), "ohne");
    EXPECT_EQ(g.Zelle(1, U("Maßstab")), "960");
    EXPECT_TRUE(g.Häkchen(3, 1));
    EXPECT_EQ(karte.fenster[2], 400150);

    // The tile table mirrors the list.
    EXPECT_TRUE(KachelDatenbankDatei.startsWith("_tmp_DAO_Kachel"));
    EXPECT_TRUE(KachelDatenbankDatei.endsWith(".sqlite"));
    const std::vector<KachelSatz> sätze = KachelSätze(KachelDatenbank);
    ASSERT_EQ(sätze.size(), 6u);
    EXPECT_EQ(sätze[3].id, 4);
    EXPECT_EQ(sätze[3].XLu, g.Zelle(4, "Xlu"));
    EXPECT_TRUE(sätze[5].check);
    EXPECT_TRUE(DAO_IndexExists(KachelDatenbank, "Tabelle", "id"));

    // Green frames on the pan picture, nothing inside the tiles.
    EXPECT_EQ(karte.Farbe(400000, 5800030), QColor(0, 255, 0));
    const auto [mx, my] = Mitte(5);
    EXPECT_EQ(karte.Farbe(mx, my).alpha(), 0);

    // Closing deletes the tile table's file and draws the map anew.
    const int vorher = karte.mapLoads;
    fenster->Form_Unload();
    EXPECT_FALSE(QFile::exists(tempArbeitsverzeichnis + KachelDatenbankDatei));
    EXPECT_EQ(karte.mapLoads, vorher + 1);
}

TEST_F(KachelFenster, FrageUeber1000UndPlotboxUndFarbe1Bit)
{
    fenster->sevFormat1->setChecked(true);
    fenster->sevFormat_Click(1);
    // 4 × 3 tiles: more than ten rows switch "Farbe 1 Bit" off.
    MapXMax = "400200";
    MapYMax = "5800140";
    Berechnen();
    EXPECT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 12);
    EXPECT_FALSE(fenster->PngSW->isEnabled());

    // 1:10 over the area: 61,272 tiles ask first; No leaves an empty list.
    Dienst().antworten.push_back(Antwort::Nein);
    Berechnen("10");
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Es wurden ")) << Dienst().LetzterText().toStdString();
    EXPECT_TRUE(Dienst().LetzterText().endsWith(" Anfragen berechnet! Wirklich weiter?   "));
    EXPECT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 0);
    EXPECT_EQ(fenster->cmdMapAnfrage->text(), "0 Anfragen speichern");
    // Return on the question in the real box takes "Ja": every tile the question counted is
    // listed.
    fenster->txtMaßstabMapFrei->setText("10");
    fenster->txtMapBreiteHöhePix->setText("256");
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    std::vector<EchteFragen::Box> boxen;
    {
        EchteFragen echt;
        QTest::mouseClick(fenster->cmdMapBerechne, Qt::LeftButton);
        boxen = echt.boxen;
    }
    ASSERT_EQ(boxen.size(), 1u);
    EXPECT_EQ(boxen[0].text, "Es wurden 61272 Anfragen berechnet! Wirklich weiter?   ");
    EXPECT_EQ(boxen[0].standard, "Ja");
    EXPECT_EQ(boxen[0].geklickt, "Ja");
    EXPECT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 61272);

    // An area narrower than one tile.
    Dienst().einträge.clear();
    Berechnen("960", "2000");
    EXPECT_EQ(Dienst().LetzterText(),
              U("Bitte wählen Sie einen kleineren Maßstab oder ändern Sie die Breite/Höhe der Kachel! Kachelanzahl = 0! "));
    EXPECT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 0);
    // A tile edge of 0 ends without tiles too.
    Berechnen("960", "0");
    EXPECT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 0);
    EXPECT_TRUE(Dienst().LetzterText().endsWith("Kachelanzahl = 0! "));

    // With a plot box the area is the print picture around the map centre.
    karte.plotbox = true;
    karte.druck = QSizeF(283.46456692913387, 283.46456692913387);   // 0.1 m of paper
    Berechnen();
    EXPECT_EQ(MapXMin, "400025");
    EXPECT_EQ(MapXMax, "400125");
    EXPECT_EQ(MapYMin, "5800000");
    EXPECT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 4);

    // A restore file declined: the map is drawn anew (its whole extent), and the plot box
    // still gives the area.
    KachelSicherungAktiv = true;
    karte.beimMapLoad = [] {
        MapXMin = "399000";
        MapXMax = "401000";
    };
    Dienst().antworten.push_back(Antwort::Nein);
    Berechnen();
    EXPECT_FALSE(KachelSicherungAktiv);
    EXPECT_EQ(MapXMin, "400025");
    EXPECT_EQ(MapXMax, "400125");
    EXPECT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 4);
}

TEST_F(KachelFenster, AbbruchLeertDieListe)
{
    fenster->RundenHaken = nullptr;
    // The abort button pressed while the rows are made (from the events the computation
    // lets run) ends with an empty list.
    bool gedrückt = false;
    karte.beimMapLoad = nullptr;
    QTimer::singleShot(0, [&] {
        gedrückt = true;
        fenster->cmdAbbruch_Click();
    });
    Berechnen();
    EXPECT_TRUE(gedrückt);
    EXPECT_EQ(fenster->GridMapsLoad->ZeilenAnzahl(), 0);
    EXPECT_EQ(fenster->cmdMapAnfrage->text(), "0 Anfragen speichern");
    EXPECT_EQ(fenster->GridMapsLoad->Beschriftung(), "Map-Anfrage");
    EXPECT_FALSE(KachelAbbruch);
}

TEST_F(KachelFenster, AuswahlInListeUndKarte)
{
    Berechnen();
    DataGrid& g = *fenster->GridMapsLoad;
    fenster->show();
    QCoreApplication::processEvents();
    auto klick = [&](int z) {
        // A real click into the row's check box.
        const QModelIndex i = g.model()->index(z - 1, 0);
        g.scrollTo(i);
        const bool vorher = g.Häkchen(z, 1);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(i).center(), 600);
        ASSERT_NE(g.Häkchen(z, 1), vorher) << z;
    };
    auto check = [&](int id) {
        for (const KachelSatz& s : KachelSätze(KachelDatenbank))
            if (s.id == id)
                return s.check;
        return true;
    };
    const auto [x2, y2] = Mitte(2);
    klick(2);
    EXPECT_EQ(KachelAnzahl, 5);
    EXPECT_EQ(fenster->cmdMapAnfrage->text(), "5 Anfragen speichern");
    EXPECT_FALSE(check(2));
    EXPECT_EQ(karte.Farbe(x2, y2), QColor(255, 0, 0));   // the red cross
    klick(5);
    klick(2);
    EXPECT_EQ(KachelAnzahl, 5);
    EXPECT_TRUE(check(2));
    EXPECT_EQ(karte.Farbe(x2, y2).alpha(), 0);            // drawn anew without its cross
    const auto [x5, y5] = Mitte(5);
    EXPECT_EQ(karte.Farbe(x5, y5), QColor(255, 0, 0));   // the other unticked tile keeps its

    // Map clicks in edit mode: numbers, strict edges, the first hit.
    const auto [x4, y4] = Mitte(4);
    fenster->MapKachelnBearbeitenFunction(x4, y4, KachelDatenbank);
    EXPECT_FALSE(g.Häkchen(4, 1));
    EXPECT_FALSE(check(4));
    EXPECT_EQ(KachelAnzahl, 4);
    EXPECT_EQ(karte.Farbe(x4, y4), QColor(255, 0, 0));
    fenster->MapKachelnBearbeitenFunction(x4, y4, KachelDatenbank);
    EXPECT_TRUE(g.Häkchen(4, 1));
    EXPECT_TRUE(check(4));
    EXPECT_EQ(KachelAnzahl, 5);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {400065.024, 5800010},   // on the edge between tiles 1 and 2
             {9999.5, 5800010},       // west of every zone
             {400500, 5800010}})      // outside the tiles
        fenster->MapKachelnBearbeitenFunction(x, y, KachelDatenbank);
    EXPECT_TRUE(g.Häkchen(1, 1));
    EXPECT_TRUE(g.Häkchen(2, 1));
    EXPECT_EQ(KachelAnzahl, 5);

    // While the list is being filled a tick only shows the hourglass.
    KachelListeBereit = false;
    klick(1);
    EXPECT_EQ(KachelAnzahl, 5);
    KachelListeBereit = true;
    klick(1);

    fenster->cmdMapAuswahlReverse_Click();
    EXPECT_EQ(KachelAnzahl, 0);
    EXPECT_EQ(fenster->cmdMapAnfrage->text(), "0 Anfragen speichern");
    for (int z = 1; z <= 6; ++z) {
        EXPECT_FALSE(g.Häkchen(z, 1)) << z;
        EXPECT_FALSE(check(z)) << z;
        const auto [x, y] = Mitte(z);
        EXPECT_EQ(karte.Farbe(x, y), QColor(255, 0, 0)) << z;
    }
    EXPECT_FALSE(KachelEreignisseSperren);
}

}  // namespace

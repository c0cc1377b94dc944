// The short information in the map window: the label tool's click (database and grid
// sources, clipboard, parcel list file, marking) and the hover with its lock.
#include "common/zitat.h"
#include <utility>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "common/datagrid.h"
#include "common/global.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/info/kurzinfofenster.h"
#include "support/rohnamen.h"
#include "support/takte.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

const QString Quadrat = "412280 5812285 412320 5812285 412320 5812315 412280 5812315 412280 5812285";

class Kurzinfofenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        MapMitFüllung = MapMitSchraffur = MapMitFlstNummer = false;
        KurzinfoLetztesFKZ.clear();
        KurzinfoGesperrt = false;
        MitStummemDienstLaden(f);
        f.resize(800, 600);
        f.show();
        EinmalOhneTaktVerarbeiten(f.Timer1);
        MapMitteRechtswert = MitteR;
        MapMitteHochwert = MitteH;
        f.Timer1_Timer();
        for (const char* s : {"Flurstückskennzeichen", "Rechtswert", "Hochwert", "Name", "checkdruck"})
            grid.SpalteHinzufügen(QString::fromUtf8(s), QString::fromUtf8(s), 900);
        f.HauptrasterSetzen(&grid);
        altImport = std::exchange(ImportDatei, dir.filePath("daten.xml"));
        f.Knopf("btnMapAlbAlkisBeschriftung")->setChecked(true);
        f.MovePictureSetzen(false);  // as the toolbar's command does: the mouse reaches the map
    }
    void TearDown() override
    {
        ALKISDatenbank = Datenbank();
        ImportDatei = altImport;   // the data file named here lies in this test's folder
    }
    QString altImport;
    void Gridzeile(const char* fkz, const char* e, const char* n, const char* name)
    {
        const int r = grid.ZeileHinzufügen();
        grid.SetzeZelle(r, "Flurstückskennzeichen", fkz);
        grid.SetzeZelle(r, "Rechtswert", e);
        grid.SetzeZelle(r, "Hochwert", n);
        grid.SetzeZelle(r, "Name", name);
    }
    void Tabelle()
    {
        ALKISDatenbank = Datenbank::Erstellen(dir.filePath("alkis.sqlite"));
        ALKISDatenbank.Ausführen(QString::fromUtf8(
            "CREATE TABLE ALKIS (Rechtswert TEXT, Hochwert TEXT, Flurstückskennzeichen TEXT, Flurstück TEXT, Fläche TEXT, "
            "Eigentümerposition TEXT, Name TEXT, Namenszusatz TEXT, UmringFlurstück TEXT, InteriorFlurstück TEXT)"));
        auto dazu = [](const char* e, const char* fkz, const char* pos, const char* name, const QString& ring) {
            ALKISDatenbank.Ausführen(QString::fromUtf8("INSERT INTO ALKIS VALUES (?, '5812300', ?, '0012/0003', '512', ?, ?, '', ?, '')"),
                                     {Wert(e), Wert(fkz), Wert(pos), Wert(name), Wert(ring)});
        };
        dazu("412300", "A", "1", "Anna", Quadrat);
        dazu("412304", "B", "2", "Bernd", QString());
        dazu("412300", "A", "3", "Anton", Quadrat);
    }
    // The label tool's click at a ground point.
    void Klick(double e, double n)
    {
        f.txtYMapMouse->setText(ZahlText(e));
        f.txtXMapMouse->setText(ZahlText(n));
        f.Werkzeuge().Kurzinfo(0, 0);
    }
    QString Text() { return f.MiniLaden()->txtXMLMiniLaden->toPlainText(); }
    Testordner dir;
    DataGrid grid;
    FormMap f;
};

}  // namespace

TEST_F(Kurzinfofenster, KlickAufDieDatenbankZeigtDasNächsteFlurstück)
{
    Tabelle();
    Gridzeile("A", "", "", "Anna");
    Gridzeile("C", "", "", "x");
    Gridzeile("A", "", "", "Anton");
    f.MiniLaden()->chkXMLFKZspeichern->setChecked(true);
    f.MiniLaden()->chkXMLFKZmarkieren->setChecked(true);
    Klick(412301, 5812300);
    EXPECT_EQ(f.MiniLaden()->windowTitle(), "ALB-Kurzinfo's aus NAS-Daten");
    EXPECT_TRUE(f.MiniLaden()->isVisible());
    EXPECT_TRUE(Text().contains("FKZ: A - Flurstück: 12/3")) << Text().toStdString();
    EXPECT_FALSE(Text().contains("Bernd"));
    EXPECT_EQ(Text().count("lfd.Nr: "), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), "Anna _ Anton");
    // The key once in the list file; both rows of the parcel marked.
    QFile liste(FlurstückslistenDatei());
    ASSERT_TRUE(liste.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(liste.readAll()).trimmed(), "A");
    EXPECT_TRUE(grid.Ausgewählt(1) && grid.Ausgewählt(3));
    EXPECT_FALSE(grid.Ausgewählt(2));
    EXPECT_EQ(grid.Zelle(1, "checkdruck"), "True");
    EXPECT_EQ(f.listXMLFKZ->count(), 2);
    // The outline drawn in blue over the map.
    EXPECT_GT(Anzahl(f.Leinwand().Karte(), Blau), 50);

    // Nothing in the square: the start text stays, nothing marked, clipboard empty.
    f.listXMLFKZ->clear();
    Klick(412400, 5812300);
    EXPECT_TRUE(Text().startsWith("Ohne Ergebnis oder keine Eigentümerdaten gefunden!"));
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    EXPECT_EQ(f.listXMLFKZ->count(), 0);
}

// The data file read through the descriptor the start holds, its name no UTF-8 text
// ("M\xfcller.xml", a Latin-1 "ü"), or a list that cannot be written (a folder at its
// name): a click with "FKZ speichern" says in one box what the question before the loading
// said, or the system's reason, writes nothing, and shows and marks the parcel as ever.
TEST_F(Kurzinfofenster, DieListeDerFlurstückeSagtWarumSieNichtGeschriebenWird)
{
    Tabelle();
    Gridzeile("A", "", "", "Anna");
    RohnamenWeg weg(dir.path());
    QString grund;
    const QString gehalten = RohAnlegenUndHalten(dir.path(), kLatin1Müller + ".xml", "<x/>", &grund);
    ASSERT_FALSE(gehalten.isEmpty()) << grund.toStdString();
    f.MiniLaden()->chkXMLFKZspeichern->setChecked(true);
    f.MiniLaden()->chkXMLFKZmarkieren->setChecked(true);
    const QString ordner = dir.filePath("ordner.xml");
    const struct
    {
        const char* was;
        QString daten;
        QString meldung;
    } fälle[] = {
        {"name no text", gehalten,
         "Fehler: [Der Name der Eingabedatei \"" + PfadText(dir.path()) +
             "/M\\xFCller.xml\" ist kein UTF-8-Text; die Liste der Flurstücke, die nach ihr benannt wird, kann neben "
             "ihr nicht angelegt werden.] Bitte benennen Sie die Datei um, etwa in \"Müller.xml\". Das Flurstück wurde "
             "nicht in die Liste geschrieben!   "},
        {"a folder at the list's name", ordner, QString()},
    };
    for (const auto& c : fälle) {
        SCOPED_TRACE(c.was);
        ImportDatei = c.daten;
        if (c.meldung.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(FlurstückslistenDatei()));
        }
        grid.AuswahlAufheben();
        Dienst().einträge.clear();
        Klick(412301, 5812300);
        EXPECT_TRUE(Text().contains("FKZ: A - Flurstück: 12/3")) << Text().toStdString();
        EXPECT_TRUE(grid.Ausgewählt(1));
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        if (!c.meldung.isEmpty()) {
            EXPECT_EQ(Dienst().LetzterText(), c.meldung);
        } else {
            EXPECT_TRUE(Dienst().LetzterText().startsWith("Fehler: [")) << Dienst().LetzterText().toStdString();
            EXPECT_TRUE(Dienst().LetzterText().endsWith("] Das Flurstück wurde nicht in die Liste geschrieben!   "))
                << Dienst().LetzterText().toStdString();
            EXPECT_TRUE(QFileInfo(FlurstückslistenDatei()).isDir());
        }
    }
    std::vector<QByteArray> erwartet = {kLatin1Müller + ".xml", "alkis.sqlite", "ordner.xml#"};
    const std::vector<QByteArray> namen = NamenImOrdner(dir.path());
    ASSERT_EQ(namen.size(), 3u);
    EXPECT_EQ(namen[0], erwartet[0]);
    EXPECT_EQ(namen[1], erwartet[1]);
    EXPECT_TRUE(namen[2].startsWith(erwartet[2])) << namen[2].toStdString();
}

TEST_F(Kurzinfofenster, KlickAufDasRasterOhneTreffer)
{
    Gridzeile("", "", "", "ohne Schlüssel");
    Gridzeile("G", "412302", "5812300", "Gerd");
    f.MiniLaden()->chkXMLFKZmarkieren->setChecked(true);
    Klick(412300, 5812300);
    EXPECT_EQ(f.MiniLaden()->windowTitle(), "ALB-Kurzinfo's - aus ALB-Daten");
    EXPECT_TRUE(Text().contains("lfd.Nr: ")) << Text().toStdString();
    EXPECT_EQ(grid.AktuelleZeile(), 2);
    EXPECT_EQ(QApplication::clipboard()->text(), "Gerd");
    // A miss marks nothing (the rows without a key stay unmarked).
    grid.SetzeAusgewählt(2, false);
    Klick(412500, 5812300);
    EXPECT_TRUE(Text().startsWith("Ohne Ergebnis oder keine NAS-Daten!"));
    EXPECT_FALSE(grid.Ausgewählt(1));
    EXPECT_EQ(f.listXMLFKZ->count(), 1);
}

TEST_F(Kurzinfofenster, SchwebenZeigtEigentümerUndSperrt)
{
    Tabelle();
    f.MiniLaden()->chkVisualisierung->setChecked(true);
    f.MiniLaden()->chkBeschriftenEigent->setChecked(true);
    const QPoint p = Lage(412300, 5812300);
    f.PictureMap->MausBewegt(0, 0, p.x(), p.y());
    EXPECT_TRUE(f.StatusProjektion->text().startsWith("EPSG:"));
    EXPECT_TRUE(f.StatusProjektion->text().endsWith("m   "));
    EXPECT_EQ(KurzinfoLetztesFKZ, "A");
    EXPECT_TRUE(KurzinfoGesperrt);
    EXPECT_TRUE(f.labelEigentTemp->isVisibleTo(f.PictureMap));
    EXPECT_EQ(f.labelEigentTemp->text(), "Anna\r\nAnton");
    EXPECT_EQ(f.labelEigentTemp->pos(), QPoint(p.x() - 18, p.y() + 5));
    // Locked: no query; released: the same parcel is not redrawn and does not lock again.
    f.Leinwand().Karte().Cls();
    f.PictureMap->MausBewegt(0, 0, p.x() + 1, p.y());
    KurzinfoGesperrt = false;
    f.PictureMap->MausBewegt(0, 0, p.x() + 1, p.y());
    EXPECT_FALSE(KurzinfoGesperrt);
    EXPECT_EQ(Anzahl(f.Leinwand().Karte(), Blau), 0);
}

// The sample's parcels on the map: the sample NAS file imported and compiled into table
// Alkis, its rows selected and handed to the map window. With KATAVO_KARTENFOTO set to a
// file name, the window is also saved there as a picture (for a look under Xvfb).
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QImage>
#include <QSet>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

#include "common/datagrid.h"
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/uebergabe.h"
#include "map/zeichnen/ringtext.h"
#include "nasimport/zusammenstellung_fixture.h"
#include "support/takte.h"

namespace {

class Beispieldaten : public Zusammenstellung
{
};

}  // namespace

TEST_F(Beispieldaten, FlurstückeDesBeispielsAufDerKarte)
{
    Importieren(NasSample());
    Kompilieren();
    const QStringList zeilen = Spalte(kartentest::KartenZeilenAbfrage());
    ASSERT_FALSE(zeilen.isEmpty());

    DataGrid grid, dummy;
    kartentest::KartenRaster(grid, dummy, zeilen);
    double minE = 1e12, maxE = -1e12, minN = 1e12, maxN = -1e12;
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
        Weltbox box;
        WeltRingeLesen(grid.ZelleUtf8(r, grid.SpaltenNummer("UmringFlurstück")), box);
        if (!box.Leer())
            minE = std::min(minE, box.minX), maxE = std::max(maxE, box.maxX), minN = std::min(minN, box.minY),
            maxN = std::max(maxN, box.maxY);
    }
    ASSERT_LT(minE, maxE) << "no rings in table Alkis";

    FormMap f;
    kartentest::MitStummemDienstLaden(f);
    f.resize(1000, 700);
    f.show();
    EinmalOhneTaktVerarbeiten(f.Timer1);
    MapMitteRechtswert = (minE + maxE) / 2;
    MapMitteHochwert = (minN + maxN) / 2;
    // A scale that shows all parcels with a margin: ground per pixel = factor × 2.54 / 7200.
    const double faktor = std::max((maxE - minE) / (f.PictureMap->width() * 0.8), (maxN - minN) / (f.PictureMap->height() * 0.8)) *
                          7200 / 2.54;
    MapMaßstabKorrektur = std::max(150.0, faktor) - 750;
    MapMitFlstNummer = true;
    f.chkBeschrFlstNr->setChecked(true);
    f.Timer1_Timer();
    f.MapVisSetzen(true, true);

    ÜbergabeUmgebung u;
    u.grid = &grid;
    u.dummy = &dummy;
    u.karte = &f;
    u.mapVisGedrückt = [] { return true; };
    GridKatavo_MouseUp(u, 1);
    QSet<QString> schlüssel;
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r)
        schlüssel.insert(grid.Zelle(r, "Flurstückskennzeichen"));
    EXPECT_EQ(dummy.ZeilenAnzahl(), schlüssel.size());
    EXPECT_GT(kartentest::Anzahl(f.Leinwand().Karte(), 0), 200);
    EXPECT_EQ(f.txtEPSG->text(), grid.Zelle(1, "EPSG"));

    const QByteArray foto = qgetenv("KATAVO_KARTENFOTO");
    if (!foto.isEmpty()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(foto)));
        // Leave the window on screen for a moment, so that a screenshot of the display can be taken.
        const qint64 ende = QDateTime::currentMSecsSinceEpoch() + qEnvironmentVariableIntValue("KATAVO_KARTENFOTO_MS");
        while (QDateTime::currentMSecsSinceEpoch() < ende)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

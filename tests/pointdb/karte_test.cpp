// The point window from the real map window: opened by "btnQGIS" with the map as owner,
// its fit moving and scaling the map through the map's own controls, closed with the map.
#include "map/fenster/FormMap.h"
#include "map/fenster/punktkarte_anbindung.h"
#include "map/kartentest.h"
#include "map/kartenzustand.h"
#include "pointdb/formqgis.h"
#include "support/testhilfe.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(PunktfensterAnDerKarte, OeffnenEinpassenSchliessen)
{
    QTemporaryDir tmp;
    tempArbeitsverzeichnis = tmp.path() + QLatin1Char('/');
    kartentest::KarteEinrichten();
    Dienst().einträge.clear();
    FormMap karte;
    karte.Form_Load();
    karte.resize(800, 600);
    karte.show();
    QCoreApplication::processEvents();
    karte.Timer1->stop();
    karte.Timer1_Timer();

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
    const QString datei = tmp.path() + QStringLiteral("/zwei.pkt");
    {
        QFile d(datei);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write("1 HP 33391000.000 5817000.000 34.0\r\n2 HP 33391254.000 5817101.000 35.0\r\n");
    }
    f->dateiWahl = [&](const QString&, const QString&, const QString&, int* index) {
        *index = 6;
        return datei;
    };
    f->Coolbar1_ButtonClick(QStringLiteral("QGISöffnen"));
    PunktZustand& z = QGISZustand();
    ASSERT_TRUE(z.QGISDatenGeladen);
    EXPECT_FALSE(MapZoomFensterModus);

    // The fit: the centre and scale for this picture, taken by the map's own controls.
    const Einpassung soll = PunktwolkeEinpassen(z.QGISDatenbankDatei, karte.PictureMap->width(), karte.PictureMap->height());
    ASSERT_TRUE(soll.gültig);
    EXPECT_EQ(soll.rechts, 33391127);
    EXPECT_EQ(soll.hoch, 5817051);   // 5817050.5 rounded away from zero
    f->QGISPunktwolkeEinpassen->click();
    EXPECT_DOUBLE_EQ(MapMitteRechtswert, 391127);   // the map drops the zone digits
    EXPECT_DOUBLE_EQ(MapMitteHochwert, 5817051);
    EXPECT_EQ(karte.comboMapMaßstabManu->currentText(), QString::number(soll.maßstab));
    EXPECT_TRUE(z.QGISDatenGeladen);

    // The mouse-tool reset of "Beschreibung nach Auswahl anzeigen" releases the zoom tool.
    karte.Knopf(QStringLiteral("btnMapZoomFenster"))->setChecked(true);
    MapZoomFensterGezogen = true;
    Punktkarte::MauswerkzeugeZurücksetzen(karte);
    EXPECT_FALSE(karte.Knopf(QStringLiteral("btnMapZoomFenster"))->isChecked());
    EXPECT_FALSE(MapZoomFensterGezogen);
    EXPECT_TRUE(karte.MovePictureSichtbar());

    // Closing the map unloads the point window and its working copy.
    const QString kopie = z.QGISDatenbankDatei;
    karte.close();
    EXPECT_FALSE(PunktfensterWennVorhanden());
    EXPECT_FALSE(QFileInfo::exists(kopie));
}

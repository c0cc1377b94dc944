// The map window's service boxes on a service list whose names no list would show as
// themselves (a terminal's controls, a line feed, a right-to-left override, the escape's "&",
// a backslash): the boxes' lists draw them through the escape, one line high, and the service
// the user steps to there is the very service whose layers the level lists.
#include "common/datagrid.h"
#include "common/dialognamen.h"
#include "common/dienste/dienstliste.h"
#include "common/global.h"
#include "map/fenster/FormMap.h"
#include "map/kartentest.h"
#include "map/web/kartenebenen.h"
#include "support/rohnamen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(KartendiensteNamen, DieDienstboxenZeigenNamenEscaptUndWählenDenDienst)
{
    const auto& fälle = FeindlicheNamen();
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    const QString datei = dir.filePath(QStringLiteral("WebService.fil"));
    {
        DataGrid g;
        for (const char* k : {"Web-Service", "URL", "Layer", "LayerAuswahl", "Style", "vStyle", "Format", "Transparenz",
                              "MapLizenz", "URL-Legende", "Maßstab", "Zugang", "ZugangKey", "GetCapabilities"})
            g.SpalteHinzufügen(QString::fromUtf8(k), QString::fromUtf8(k), 1000);
        // each service has a layer of its own: the level's list tells which one was taken
        for (int i = 0; i < 4; ++i) {
            const int z = g.ZeileHinzufügen();
            g.SetzeZelle(z, QStringLiteral("Web-Service"), fälle[i].roh);
            g.SetzeZelle(z, QStringLiteral("URL"), QStringLiteral("http://127.0.0.1:1/wms"));
            g.SetzeZelle(z, QStringLiteral("Layer"), QStringLiteral("ebene%1~Ebene %1").arg(i));
            g.SetzeZelle(z, QStringLiteral("LayerAuswahl"), QStringLiteral("true"));
        }
        ASSERT_TRUE(g.DateiSpeichern(datei));
    }
    ASSERT_TRUE(DienstListeLaden(datei));
    FormMap::Erweiterungen.clear();
    {
        FormMap f;
        f.Form_Load();
        kartentest::LadezeitgeberAblaufen(f);
        f.show();
        for (int e = 0; e < 3; ++e) {
            QComboBox* box = f.WebEbenen->WMSEbene[e];
            ASSERT_GE(box->count(), 4) << "Ebene " << e + 1;
            const auto* delegat = dynamic_cast<const NamenDelegat*>(box->view()->itemDelegate());
            ASSERT_NE(delegat, nullptr) << "Ebene " << e + 1;
            const int höhe = box->view()->sizeHintForIndex(box->model()->index(0, 0)).height();
            for (int i = 0; i < 4; ++i) {
                const QModelIndex eintrag = box->model()->index(i, 0);
                EXPECT_EQ(delegat->Gezeigt(eintrag), fälle[i].gezeigt);
                EXPECT_EQ(box->view()->sizeHintForIndex(eintrag).height(), höhe) << qPrintable(fälle[i].gezeigt);
            }
        }
        // the user steps through level 1's services
        QComboBox* box = f.WebEbenen->WMSEbene[0];
        box->setFocus();
        box->setCurrentIndex(3);
        for (int i = 2; i >= 0; --i) {
            QTest::keyClick(box, Qt::Key_Up);
            ASSERT_EQ(box->currentIndex(), i);
            EXPECT_EQ(box->currentText(), fälle[i].roh);
            QListWidget* ebenen = f.WebEbenen->LayerEbene[0];
            ASSERT_GT(ebenen->count(), 0) << qPrintable(fälle[i].gezeigt);
            EXPECT_TRUE(ebenen->item(0)->text().contains(QStringLiteral("Ebene %1").arg(i)))
                << qPrintable(ebenen->item(0)->text());
        }
        f.close();
    }
    GridWebService().AllesLeeren();
}

}  // namespace

// The map's level lists when the service list file is gone: after the catalogue window and
// at a new load of the map, the lists stay as they are and the catalogue window's title
// asks for a list the next time it opens.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/datagrid.h"
#include "common/dienste/dienstliste.h"
#include "common/global.h"
#include "map/fenster/FormMap.h"
#include "map/kartentest.h"
#include "map/web/kartenebenen.h"
#include "services/FormWebService.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

QStringList Einträge(const QComboBox& c)
{
    QStringList t;
    for (int i = 0; i < c.count(); ++i)
        t << c.itemText(i);
    return t;
}

}  // namespace

TEST(KarteDienstliste, FehlendeListeLässtDieEbenenUndNenntEsImTitel)
{
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    const QString liste = dir.filePath(QStringLiteral("WebService.fil"));
    ASSERT_TRUE(kartentest::EinDienstSpeichern(liste, QStringLiteral("http://127.0.0.1:1/wms")));
    ASSERT_TRUE(DienstListeLaden(liste));
    WebServiceFensterTitel.clear();
    FormMap::Erweiterungen.clear();
    FormMap f;
    f.Form_Load();
    kartentest::LadezeitgeberAblaufen(f);
    QComboBox* const* ebenen = f.WebEbenen->WMSEbene;
    ASSERT_EQ(Einträge(*ebenen[0]), QStringList{QStringLiteral("BB-ALKIS")});
    ebenen[0]->setCurrentIndex(0);
    const QStringList vorher[3] = {Einträge(*ebenen[0]), Einträge(*ebenen[1]), Einträge(*ebenen[2])};
    auto gleich = [&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Einträge(*ebenen[i]), vorher[i]) << "Ebene " << i + 1;
        EXPECT_EQ(ebenen[0]->currentText(), QStringLiteral("BB-ALKIS"));
    };

    // The list is removed while the catalogue window is open.
    const auto alt = WebServiceFensterAufruf;
    WebServiceFensterAufruf = [&](QWidget*, const QString& datei) {
        EXPECT_EQ(datei, liste);
        QFile::remove(datei);
    };
    Dienst().einträge.clear();
    f.Menüeintrag(QStringLiteral("btnTools"), QStringLiteral("btnMapService"))->trigger();
    WebServiceFensterAufruf = alt;
    gleich();
    EXPECT_EQ(DienstAnzahl(), 1);
    EXPECT_EQ(WebServiceFensterTitel, QStringLiteral("Web-Service Daten nicht gefunden ... bitte Web-Service laden!"));
    EXPECT_TRUE(Dienst().einträge.empty()) << MeldungsBoxen().join(" | ").toStdString();

    // The window opened next carries that title, once.
    {
        FormWebService w(nullptr, liste);
        w.Form_Load();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Web-Service Daten nicht gefunden ... bitte Web-Service laden!"));
    }
    {
        FormWebService w(nullptr, liste);
        w.Form_Load();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Bearbeitung"));
    }

    // The map loaded anew without a list in memory: the lists stay too.
    GridWebService().ZeilenLeeren();
    ASSERT_EQ(DienstAnzahl(), 0);
    f.Form_Load();
    kartentest::LadezeitgeberAblaufen(f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Einträge(*ebenen[i]), vorher[i]) << "Ebene " << i + 1;
    EXPECT_EQ(WebServiceFensterTitel, QStringLiteral("Web-Service Daten nicht gefunden ... bitte Web-Service laden!"));

    // A file that is no list: its message, and the lists stay.
    {
        QFile kaputt(liste);
        ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
        kaputt.write("keine Liste\r\n");
    }
    WebServiceFensterTitel.clear();
    Dienst().einträge.clear();
    f.Form_Load();
    kartentest::LadezeitgeberAblaufen(f);
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(QStringLiteral("Fehler: ["))) << Dienst().einträge[0].text.toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Einträge(*ebenen[i]), vorher[i]) << "Ebene " << i + 1;
    EXPECT_TRUE(WebServiceFensterTitel.isEmpty());

    // The list back: the next fill takes it and the title is the window's own again.
    WebServiceFensterTitel = DienstListeFehltTitel;
    ASSERT_TRUE(kartentest::EinDienstSpeichern(liste, QStringLiteral("http://127.0.0.1:1/wms")));
    f.Form_Load();
    kartentest::LadezeitgeberAblaufen(f);
    EXPECT_EQ(DienstAnzahl(), 1);
    EXPECT_TRUE(WebServiceFensterTitel.isEmpty());
    f.close();
    GridWebService().AllesLeeren();
}

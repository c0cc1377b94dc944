#pragma once
// The information click in the real map window, from the release of the mouse button to
// the page laid out and painted, with its services on a loopback server that answers each
// request with the same page of about 4 MiB: once for one service and once for twenty
// services. The peer is the one service's time: the twenty answers come together, so the
// click of twenty takes not much longer than that of one.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <string>
#include <vector>

#include "common/datagrid.h"
#include "common/dienste/dienstliste.h"
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/meldung.h"
#include "map/fenster/FormMap.h"
#include "map/kartenzustand.h"
#include "map/web/formwebbrowser.h"
#include "map/web/kartenebenen.h"
#include "support/testordner.h"
#include "support/testserver.h"

namespace infoklick {

struct Zeiten
{
    std::vector<double> einer, zwanzig;   // seconds of each round
    bool seiteVollständig = true;         // every page named all its services' answers
};

inline double Kleinste(const std::vector<double>& z) { return *std::min_element(z.begin(), z.end()); }

// `antwort`: the page every service answers with; `runden`: clicks per number of services.
inline Zeiten KlickBisSeite(const QString& antwort, int runden)
{
    constexpr int Dienste = 20;
    MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
    Testordner dir;
    const QString o = dir.path();
    QImage weiß(200, 150, QImage::Format_RGB32);
    weiß.fill(Qt::white);
    QBuffer puffer;
    puffer.open(QIODevice::WriteOnly);
    weiß.save(&puffer, "PNG");
    const std::string png = puffer.data().toStdString();
    const std::string seite = antwort.toStdString();
    TestServer server([&](const TestAnfrage& a, TestVerbindung& v) {
        if (a.pfad.find("REQUEST=GetFeatureInfo") == std::string::npos)
            v.Antwort(200, png, "image/png");
        else
            v.Antwort(200, seite, "text/html; charset=utf-8");
    });
    DataGrid g;
    for (const char* k : {"Web-Service", "URL", "Layer", "LayerAuswahl"})
        g.SpalteHinzufügen(QString::fromUtf8(k), QString::fromUtf8(k), 1000);
    for (int k = 1; k <= Dienste; ++k) {
        const int z = g.ZeileHinzufügen();
        g.SetzeZelle(z, "Web-Service", QStringLiteral("BB-ALKIS %1").arg(k));
        g.SetzeZelle(z, "URL", QString::fromStdString(server.Basis()) + QStringLiteral("/wms?SERVICE=WMS&dienst=%1").arg(k));
        g.SetzeZelle(z, "Layer", "flst~F");
        g.SetzeZelle(z, "LayerAuswahl", "true");
    }
    g.DateiSpeichern(o + "/WebService.fil");
    DienstListeLaden(o + "/WebService.fil");
    tempArbeitsverzeichnis = o + "/arbeit/";
    QDir().mkpath(tempArbeitsverzeichnis);
    ProgrammOrdner = o;
    EinstellungenCacheLeeren();
    MapMitteRechtswert = 412300;
    MapMitteHochwert = 5812300;
    MapMeterJePunkt = 1000;
    EPSG = QStringLiteral("25833");

    Zeiten zeiten;
    {
        FormMap f;
        f.Form_Load();
        f.Timer3->stop();
        f.Timer3_Timer();
        f.resize(800, 600);
        f.show();
        QCoreApplication::processEvents();
        f.Timer1->stop();
        f.Timer1_Timer();
        KartenEbenen* eb = f.WebEbenen;
        QTest::mouseClick(f.Coolbar2->widgetForAction(f.Knopf("btnMapInfo")), Qt::LeftButton);
        const QPoint mitte(f.PictureMap->width() / 2, f.PictureMap->height() / 2);
        for (int r = 0; r < runden; ++r) {
            for (const int n : {1, Dienste}) {
                eb->InfoDienstZeilen = [n] {
                    std::vector<int> z;
                    for (int k = 1; k <= n; ++k)
                        z.push_back(k);
                    return z;
                };
                QTest::mousePress(f.PictureMap, Qt::LeftButton, {}, mitte);
                QTest::mouseMove(f.PictureMap, mitte + QPoint(1, 1));
                QElapsedTimer uhr;
                uhr.start();
                QTest::mouseRelease(f.PictureMap, Qt::LeftButton, {}, mitte + QPoint(1, 1));
                if (eb->browser)
                    eb->browser->WebBrowser->grab();   // laid out and painted
                (n == 1 ? zeiten.einer : zeiten.zwanzig).push_back(uhr.nsecsElapsed() / 1e9);
                const QString text = eb->browser ? eb->browser->WebBrowser->toPlainText() : QString();
                for (int k = 1; k <= n; ++k)
                    zeiten.seiteVollständig =
                        zeiten.seiteVollständig && text.contains(QStringLiteral("# Anfrage [ BB-ALKIS %1 ]").arg(k));
                zeiten.seiteVollständig = zeiten.seiteVollständig && !text.contains("Anfrage ohne Antwort");
            }
        }
        eb->InfoDienstZeilen = nullptr;
    }
    return zeiten;
}

}  // namespace infoklick

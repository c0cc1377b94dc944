/*
 * Lets the tile window run without the real map window, by giving it a recording map and filling
 * the program-wide state it reads. A test calls DienstlisteAnlegen and KartenzustandSetzen before
 * Form_Load, since the window takes its defaults from there. It then sets the fields of TestKarte
 * to steer the answers and reads them back to see what the window did. The service grid and the
 * map variables outlive a single test, so both functions must run anew for each one.
 */
#pragma once
// Shared pieces of the tile window tests: a map of the tests' own behind the window, a
// service list, and the map state of a small job (3 × 2 tiles of 256 pixels at 1:960,
// 65.024 m each, over 150 m × 100 m from 400000 / 5800000).
#include <QImage>
#include <QSizeF>
#include <QStringList>
#include <functional>

#include "common/datagrid.h"
#include "common/global.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "common/dienste/dienstliste.h"
#include "map/kartenzustand.h"
#include "output/kachel_karte.h"
#include "map/kachel_zustand.h"

struct TestKarte : KachelKarte
{
    int position = 0;
    bool autoZeichnen = false;
    int mapLoads = 0;
    bool plotbox = false;
    // Counted in points of 1/72 inch: 283.46 points are 0.1 m of paper, which covers 100 m at
    // 1:1000.
    QSizeF druck{600, 400};
    QString maßstab = QStringLiteral("1000");
    QString referenz = QStringLiteral("400075;5800050");
    // Calls that apply something, in order, as "kind:value". The plain box setters leave no entry,
    // so a test can tell setting from applying.
    QStringList angewandt;
    double fenster[4] = {0, 0, 0, 0};
    // Must keep the size of PictureMapBreite × PictureMapHöhe, because Farbe turns ground points
    // straight into its pixels.
    QImage bild{850, 600, QImage::Format_ARGB32_Premultiplied};
    // Runs inside MapLoad after the count, so a test can change the extent as a redraw would;
    // empty means no action.
    std::function<void()> beimMapLoad;

    TestKarte() { bild.fill(Qt::transparent); }
    int WMSEbene1Position() const override { return position; }
    void WMSEbene1Wählen(int p, const QString& layer) override
    {
        position = p;
        angewandt << QStringLiteral("Ebene1:") + QString::number(p) + QLatin1Char(':') + layer;
        // Choosing a layer redraws the map, so it also raises mapLoads and runs the hook.
        MapLoad();
    }
    bool AutoZeichnen() const override { return autoZeichnen; }
    void MapLoad() override
    {
        ++mapLoads;
        if (beimMapLoad)
            beimMapLoad();
    }
    bool Plotbox() const override { return plotbox; }
    QSizeF DruckBildGröße() const override { return druck; }
    QString BitmapFaktor() const override { return QStringLiteral("1"); }
    QString ScreenDpi() const override { return QStringLiteral("72"); }
    QString Maßstabsbox() const override { return maßstab; }
    void MaßstabsboxSetzen(const QString& t) override { maßstab = t; }
    void MaßstabAnwenden(const QString& t) override
    {
        maßstab = t;
        angewandt << QStringLiteral("Maßstab:") + t;
    }
    QString Referenzbox() const override { return referenz; }
    void ReferenzboxSetzen(const QString& t) override { referenz = t; }
    void ReferenzAnwenden(const QString& t) override
    {
        referenz = t;
        angewandt << QStringLiteral("Referenz:") + t;
    }
    void FensterSetzen(double x1, double y1, double x2, double y2) override
    {
        fenster[0] = x1;
        fenster[1] = y1;
        fenster[2] = x2;
        fenster[3] = y2;
    }
    void BitteWarten(bool, const QString&) override {}
    QImage& Schwenkbild() override { return bild; }
    void SchwenkbildLeeren() override { bild.fill(Qt::transparent); }
    void SchwenkbildZeigen() override {}

    // The colour of the pan picture at a ground point.
    QColor Farbe(double ost, double nord) const
    {
        // The point must lie on the picture, since QImage has no defined colour outside it.
        return bild.pixelColor(int(KoordinateZuBildX(ost)), int(KoordinateZuBildY(nord)));
    }
};

// The service list of the map: `n` services "Dienst 1" ... at `url`, three layers each.
inline void DienstlisteAnlegen(const QString& url, int n = 2, const QString& auswahl = QStringLiteral("false,true,true"))
{
    DataGrid& g = GridWebService();
    g.AllesLeeren();
    for (const char* k : {"id", "Web-Service", "URL", "Layer", "LayerAuswahl"})
        g.SpalteHinzufügen(QString::fromLatin1(k), QString::fromLatin1(k), 1000);
    for (int i = 1; i <= n; ++i) {
        const int z = g.ZeileHinzufügen();
        g.SetzeZelle(z, QStringLiteral("id"), QString::number(i));
        g.SetzeZelle(z, QStringLiteral("Web-Service"), QStringLiteral("Dienst ") + QString::number(i));
        g.SetzeZelle(z, QStringLiteral("URL"), url);
        // Layers are joined by "}{", each as name~title. The flags match them by position, so
        // "false,true,true" selects raster and c.
        g.SetzeZelle(z, QStringLiteral("Layer"), QStringLiteral("a~Titel A}{raster~Raster}{c~Titel C"));
        g.SetzeZelle(z, QStringLiteral("LayerAuswahl"), auswahl);
    }
}

// The map state of the 3 × 2 job: extent 400000 / 5800000 – 400150 / 5800100 at 1:1000 on
// an 850 × 600 point picture.
inline void KartenzustandSetzen()
{
    EPSG = QStringLiteral("25833");
    // The middle of the extent, (400000 + 400150) / 2, and the same point as TestKarte's reference
    // text.
    MapMitteRechtswert = 400075;
    MapMitteHochwert = 5800050;
    MapMeterJePunkt = 1000;
    PictureMapBreite = 850;
    PictureMapHöhe = 600;
    MapXMin = QStringLiteral("400000");
    MapYMin = QStringLiteral("5800000");
    MapXMax = QStringLiteral("400150");
    MapYMax = QStringLiteral("5800100");
    MapAnfrageBreite = QStringLiteral("850");
    MapAnfrageHöhe = QStringLiteral("600");
    MapBreiteMeter = 0.2998;
    MapHöheMeter = 0.2116;
    // Left on by an earlier test, this would make the next computation ask about restoring and use
    // up an answer meant for another question.
    KachelSicherungAktiv = false;
}

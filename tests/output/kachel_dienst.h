#pragma once
// A web map service for the tile tests: a GeoTIFF (EPSG:25833) of 1000 × 600 pixels of
// 0.254 m from 400000 / 5800130.048 (the pixels of the 1:960 tiles of 256 pixels), one colour
// per 100 m cell counted from 400000 / 5800000, served by MapServer as WMS 1.1.1 behind the
// loopback test server. A test may answer chosen requests itself (a status 500,
// a ServiceException with 200, a body that never ends, an image of the wrong size).
#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "support/mapserver.h"
#include "support/testordner.h"
#include "support/testserver.h"

// The colour of the cell `spalte` (from 400000, by 100 m) and `zeile` (from 5800000; -1 below).
inline QColor ZellFarbe(int spalte, int zeile)
{
    return QColor(40 + 60 * spalte, 60 + 60 * (zeile + 1), 30 + 40 * (spalte + zeile + 1));
}

struct KachelDienst
{
    // Answers a request itself when it returns true.
    using Störung = std::function<bool(const TestAnfrage&, TestVerbindung&)>;

    Testordner d;
    std::string konfig;
    std::mutex m;
    Störung störung;
    std::unique_ptr<TestServer> server;
    bool ok = false;

    KachelDienst()
    {
        const QString o = d.path();
        QImage bild(1000, 600, QImage::Format_RGB32);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1000; ++x) {
                const double ost = (x + 0.5) * 0.254, nord = 130.048 - (y + 0.5) * 0.254;
                bild.setPixelColor(x, y, ZellFarbe(int(std::floor(ost / 100)), int(std::floor(nord / 100))));
            }
        bild.save(o + "/zellen.png");
        ok = QProcess::execute("gdal_translate", {"-q", "-a_srs", "EPSG:25833", "-a_ullr", "400000", "5800130.048",
                                                  "400254", "5799977.648", o + "/zellen.png", o + "/zellen.tif"}) == 0;
        const std::string p = o.toStdString();
        std::ofstream(p + "/k.map") << "MAP\n NAME \"k\"\n EXTENT 400000 5799977.648 400254 5800130.048\n"
                                       " PROJECTION \"init=epsg:25833\" END\n"
                                       " WEB METADATA \"wms_title\" \"k\" \"wms_srs\" \"EPSG:25833\"\n"
                                       "  \"wms_enable_request\" \"*\" END END\n"
                                       " LAYER NAME \"raster\" TYPE RASTER STATUS ON DATA " +
                                           MapText(p + "/zellen.tif") + "\n  PROJECTION \"init=epsg:25833\" END END\nEND\n";
        konfig = MapServerKonfigSchreiben(p + "/ms.conf", p + "/k.map");
        server = std::make_unique<TestServer>([this](const TestAnfrage& a, TestVerbindung& v) {
            Störung s;
            {
                std::lock_guard<std::mutex> g(m);
                s = störung;
            }
            if (s && s(a, v))
                return;
            MapServerCgi(a, v, konfig);
        });
    }
    QString Tif() const { return d.path() + "/zellen.tif"; }
    QString Basis() const { return QString::fromStdString(server->Basis()); }
    void StörungSetzen(Störung s)
    {
        std::lock_guard<std::mutex> g(m);
        störung = std::move(s);
    }
    int GetMapAnfragen()
    {
        int n = 0;
        for (const TestAnfrage& a : server->Anfragen())
            n += a.pfad.find("REQUEST=GetMap") != std::string::npos;
        return n;
    }
};

#pragma once
// Shared set-up of the map drawing tests: a 200 × 150 picture at 1:1000 around the centre
// 412300 / 5812300 (one pixel is 0.3528 m), and the ring fixtures by key.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QMap>
#include <QString>
#include <gtest/gtest.h>
#include "common/datagrid.h"
#include "common/dienste/dienstliste.h"
#include "common/global.h"
#include "common/meldung.h"
#include "geometry/bildkoord.h"
#include "map/karte/kartenaufbau.h"
#include "map/kartenzustand.h"
#include "map/zeichnen/zeichenbild.h"
#include "support/pfade.h"
#include "support/takte.h"
#include "support/testordner.h"

namespace kartentest {

constexpr int Breite = 200, Höhe = 150;
constexpr double MitteR = 412300, MitteH = 5812300, Maßstab = 1000;
constexpr std::uint32_t Blau = 16711680, Weiß = 16777215;

inline void KarteEinrichten()
{
    MapMitteRechtswert = MitteR;
    MapMitteHochwert = MitteH;
    MapMeterJePunkt = Maßstab;
    PictureMapBreite = Breite;
    PictureMapHöhe = Höhe;
    MapBildBreite = Breite;
    MapBildHöhe = Höhe;
    MapBitmapFaktor = QStringLiteral("1.0");
    EPSG = QStringLiteral("25833");
}

// The service list of one service that does not answer (nothing listens on port 1 of the
// loopback). A map window loaded after it takes that service for level 1 at its start,
// asks it in vain (one message per build) and draws its own layers over white, as a map
// without network does.
inline const QString StummerDienstName = QStringLiteral("stumm");
inline void StummerDienst()
{
    DataGrid& g = GridWebService();
    g.AllesLeeren();
    for (const char* k : {"Web-Service", "URL", "Layer", "LayerAuswahl"})
        g.SpalteHinzufügen(QString::fromLatin1(k), QString::fromLatin1(k), 1000);
    const int z = g.ZeileHinzufügen();
    g.SetzeZelle(z, QStringLiteral("Web-Service"), StummerDienstName);
    g.SetzeZelle(z, QStringLiteral("URL"), QStringLiteral("http://127.0.0.1:1/wms"));
    g.SetzeZelle(z, QStringLiteral("Layer"), QStringLiteral("a~A"));
    g.SetzeZelle(z, QStringLiteral("LayerAuswahl"), QStringLiteral("true"));
}
// A service list file of one service "BB-ALKIS" at `url` with the layer "flst", in the
// columns of the shipped list; `legende` names its legend address (empty: none).
inline bool EinDienstSpeichern(const QString& datei, const QString& url, const QString& legende = QString())
{
    DataGrid g;
    for (const char* k : {"Web-Service", "URL", "Layer", "LayerAuswahl", "Style", "vStyle", "Format", "Transparenz",
                          "MapLizenz", "URL-Legende", "Maßstab", "Zugang", "ZugangKey", "GetCapabilities"})
        g.SpalteHinzufügen(QString::fromUtf8(k), QString::fromUtf8(k), 1000);
    const int z = g.ZeileHinzufügen();
    g.SetzeZelle(z, QStringLiteral("Web-Service"), QStringLiteral("BB-ALKIS"));
    g.SetzeZelle(z, QStringLiteral("URL"), url);
    g.SetzeZelle(z, QStringLiteral("Layer"), QStringLiteral("flst~Flurstücke"));
    g.SetzeZelle(z, QStringLiteral("LayerAuswahl"), QStringLiteral("true"));
    g.SetzeZelle(z, QStringLiteral("URL-Legende"), legende);
    return g.DateiSpeichern(datei);
}

// The loading starts a timer that selects the first service tab a quarter second later. A
// test runs it at once, as if that time had passed: on a busy machine it would otherwise fire
// in the middle of a test that has chosen another tab.
template <class Karte>
void LadezeitgeberAblaufen(Karte& karte)
{
    if constexpr (requires { karte.Timer3_Timer(); }) {
        karte.Timer3->stop();
        karte.Timer3_Timer();
    }
}

// A map window (anything with Form_Load and Eingaben) loaded with that list; its level 1
// names the service, so that its next build asks it. A working folder that an earlier test
// removed is replaced, so that every build ends at the missing answer alone.
template <class Karte>
void MitStummemDienstLaden(Karte& karte)
{
    if (tempArbeitsverzeichnis.isEmpty() || !QFileInfo(tempArbeitsverzeichnis).isDir()) {
        static Testordner ordner;
        tempArbeitsverzeichnis = ordner.path() + QLatin1Char('/');
    }
    StummerDienst();
    karte.Form_Load();
    LadezeitgeberAblaufen(karte);
    karte.Eingaben().WMSEbene1 = StummerDienstName;
}

// The first build of a loaded map window of w × h pixels, at the centre 457000 / 5754000 in
// EPSG 25833, run at once instead of by its start timer.
template <class Karte>
void ErstenAufbauStarten(Karte& karte, int w, int h)
{
    karte.resize(w, h);
    karte.show();
    EinmalOhneTaktVerarbeiten(karte.Timer1);
    MapMitteRechtswert = 457000;
    MapMitteHochwert = 5754000;
    EPSG = QStringLiteral("25833");
    karte.Timer1_Timer();
}

// The recorded boxes without the download failures that every build over that service
// reports ("Ebene: 1, Fehler beim Download").
inline std::vector<AufzeichnenderMeldungsDienst::Eintrag>
OhneDownloadmeldungen(const std::vector<AufzeichnenderMeldungsDienst::Eintrag>& einträge)
{
    std::vector<AufzeichnenderMeldungsDienst::Eintrag> rest;
    for (const auto& e : einträge)
        if (e.titel != QStringLiteral("Ebene: 1, Fehler beim Download"))
            rest.push_back(e);
    return rest;
}

// Ground metres of one picture pixel.
inline double Pixelgröße() { return Maßstab * 2.54 / 7200; }

inline Zeichenbild NeuesBild()
{
    Zeichenbild b(Breite, Höhe);
    b.BackColor = Weiß;
    b.Cls();
    return b;
}

inline QMap<QString, QString> Ringe()
{
    QMap<QString, QString> m;
    QFile f(Testdaten("/map/ringe.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray& z : f.readAll().split('\n')) {
        if (z.isEmpty() || z.startsWith('#'))
            continue;
        const qsizetype t = z.indexOf('\t');
        m.insert(QString::fromUtf8(z.left(t)), QString::fromUtf8(z.mid(t + 1)));
    }
    return m;
}

// Pixels of one colour.
inline std::vector<QPoint> PixelDerFarbe(const Zeichenbild& b, std::uint32_t farbe)
{
    std::vector<QPoint> p;
    const QImage bild = b.Image().Bild();
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            if (PictureBox::AusQRgb(bild.pixel(x, y)) == farbe)
                p.emplace_back(x, y);
    return p;
}

inline int Anzahl(const Zeichenbild& b, std::uint32_t farbe) { return int(PixelDerFarbe(b, farbe).size()); }

// Any pixel of the colour within `r` pixels of (x, y).
inline bool FarbeNahe(const Zeichenbild& b, int x, int y, std::uint32_t farbe, int r = 1)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (b.Point(x + dx, y + dy) == farbe)
                return true;
    return false;
}

// The columns of table Alkis the map reads, in the order of KartenRaster's grid.
inline const QStringList KartenFelder = {"Flurstückskennzeichen", "UmringFlurstück", "Flurstück", "Rechtswert",
                                         "Hochwert", "InteriorFlurstück", "EPSG", "Name"};

// The query for those columns of the rows of table Alkis `wo` chooses (a WHERE clause or
// nothing), each row one text of tab-separated cells as the grid takes it.
inline QString KartenZeilenAbfrage(const QString& wo = QString())
{
    QStringList ausdruck;
    for (const QString& f : KartenFelder)
        ausdruck << QStringLiteral("coalesce(\"%1\", '')").arg(f);
    return QStringLiteral("SELECT %1 FROM \"Alkis\" %2 ORDER BY rowid").arg(ausdruck.join(" || char(9) || "), wo);
}

// The main window's grid of those rows, all selected, and the second grid the hand-over
// needs beside it.
inline void KartenRaster(DataGrid& grid, DataGrid& dummy, const QStringList& zeilen)
{
    for (const QString& f : KartenFelder)
        grid.SpalteHinzufügen(f, f, 900);
    for (const char* s : {"A", "B", "C", "D", "E"})
        dummy.SpalteHinzufügen(s, s, 600);
    for (const QString& z : zeilen)
        grid.SetzeAusgewählt(grid.ZeileHinzufügen(z), true);
}

// Picture position of a ground point, as the map places it.
inline QPoint Lage(double e, double n) { return QPoint(int(KoordinateZuBildX(e)), int(KoordinateZuBildY(n))); }

}  // namespace kartentest

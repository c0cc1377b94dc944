#pragma once
// The map outputs' fixture: a map canvas coloured by quadrant, a working directory, the
// print routines over them, and an output picture that stands for the web map services.
#include "imaging/peer.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "common/global.h"
#include "common/zahl.h"
#include "map/karte/kartenaufbau.h"
#include "map/karte/kartenleinwand.h"
#include "map/kartenzustand.h"
#include "map/ausgabebild.h"
#include "map/druckzustand.h"
#include "output/kartendruck.h"

// Red, green, blue and yellow quadrants (upper left, upper right, lower left, lower right)
// and a one-pixel black border, so that a cut or a flip shows.
inline QImage Quadrantenbild(int w, int h)
{
    QImage b(w, h, QImage::Format_RGB32);
    QPainter p(&b);
    p.fillRect(0, 0, w / 2, h / 2, QColor(220, 30, 30));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 200, 30));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(30, 30, 220));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(230, 230, 20));
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    return b;
}

// Stands for the web map loading: writes a quadrant picture of the requested pixel size
// and leaves the extent `ausdehnung` (xmin, ymin, xmax, ymax) as the build's map state.
class TestAusgabebild : public Ausgabebild
{
public:
    QString xMin = QStringLiteral("457000"), yMin = QStringLiteral("5754000");
    double meterJePixel = 0.5;   // ground metres per pixel of the written picture
    bool gelingt = true;
    int aufrufe = 0;
    QSize letztePunkte;
    double letzterFaktor = 0;
    bool druckPNGWährend = false;

    bool Erzeugen(QSize punkte, double bf, const QString& format, const QString& datei) override
    {
        ++aufrufe;
        letztePunkte = punkte;
        letzterFaktor = bf;
        druckPNGWährend = MapDruckPNG;
        if (!gelingt)
            return false;
        const int w = int(std::lround(punkte.width() * bf)), h = int(std::lround(punkte.height() * bf));
        MapXMin = xMin;
        MapYMin = yMin;
        MapXMax = ZahlText(Val(xMin) + w * meterJePixel);
        MapYMax = ZahlText(Val(yMin) + h * meterJePixel);
        return AusgabebildSpeichern(Quadrantenbild(w, h), format, datei);
    }
};

// A map canvas of w × h pixels showing the quadrant picture as the finished map, and the
// print routines over it, with the working directory in a temporary folder.
struct Kartenumgebung
{
    Testordner ordner;
    Kartenleinwand leinwand;
    KartenEingaben e;
    Kartendruck druck{leinwand, e};
    TestAusgabebild ausgabe;
    int aufbauten = 0;

    Kartenumgebung(int w = 1200, int h = 1000) : leinwand(w, h)
    {
        tempArbeitsverzeichnis = ordner.path() + QLatin1Char('/');
        ProgrammOrdner = ordner.path();
        leinwand.Karte().setPicture(Picture(Quadrantenbild(w, h)));
        leinwand.SicherungAnlegen();
        e.MapScreenDpi = QStringLiteral("96");
        e.MapAnzMaßstab = QStringLiteral("1:1000");
        MapMeterJePunkt = 750;
        MapBitmapFaktor = QStringLiteral("1");
        MapQuellenangabe = QStringLiteral("Testdienst | Zweiter");
        MapPlotbox = false;
        MapPlotboxBreite = MapPlotboxHöhe = 0;
        MapDruckArt.clear();
        MapDruckPNG = false;
        EPSG = QStringLiteral("25833");
        WMSEbene1Zeile = QStringLiteral("1");
        MapXMin = QStringLiteral("457000");
        MapYMin = QStringLiteral("5754000");
        MapXMax = ZahlText(457000.0 + w * 0.25);
        MapYMax = ZahlText(5754000.0 + h * 0.25);
        druck.ausgabe = &ausgabe;
        druck.MapLoad = [this] { ++aufbauten; };
        druck.datum = QDate(2026, 3, 14);
        Dienst().einträge.clear();
        Dienst().antworten.clear();
        Dienst().texte.clear();
        Dienst().filterIndizes.clear();
    }
    ~Kartenumgebung()
    {
        tempArbeitsverzeichnis.clear();
        ProgrammOrdner.clear();
        MapPlotbox = false;
    }
    QString Pfad(const QString& name) const { return ordner.path() + QLatin1Char('/') + name; }
    // The texts of the message boxes shown so far.
    QStringList Meldungstexte() const
    {
        QStringList t;
        for (const auto& m : Dienst().einträge)
            if (m.art == QLatin1String("Meldung"))
                t << m.text;
        return t;
    }
};

#pragma once
// The map build: turns centre, scale inputs and EPSG code into the map state (scale,
// displayed scale, bitmap size, extent), lays the level pictures down and draws the
// overlays (point file, handed-over parcels) on the canvas. A call while a build runs
// (from the events the build lets run) is not started inside it: the running build makes
// one more pass afterwards.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include "map/karte/kartenleinwand.h"
#include "map/zeichnen/umring.h"

class DataGrid;

// Where the level pictures come from; without one the levels stay white.
class WebEbenenQuelle
{
public:
    virtual ~WebEbenenQuelle() = default;
    // The blended level picture of `breite` × `höhe` pixels for the current map state; a
    // null image when there is none.
    virtual QImage Ebenenbild(int breite, int höhe) = 0;
    // The source notice of the chosen levels, early in every build.
    virtual void QuellenangabeSetzen() {}
};

// The texts of the map window's controls the build and the scale controls read and write.
struct KartenEingaben
{
    QString MapStartMaßstab = QStringLiteral("750");
    QString MapScreenDpi = QStringLiteral("96");
    QString MapMaßstabKorr = QStringLiteral("0");
    QString MapVerschiebung = QStringLiteral("200");
    QString MapAnzMaßstab;
    QString comboMapMaßstabManu;
    QString txtMapReferenzkoordinaten;
    QString txtEPSG = QStringLiteral("25833");
    QString WMSEbene1, WMSEbene2 = QStringLiteral("ohne"), WMSEbene3 = QStringLiteral("ohne");
    bool ZoomFensterGedrückt = false;    // toolbar "btnMapZoomFenster"
    bool PunktdateiAn = false;           // tools entry "btnMapPunktdatei" ticked
    bool GeografAn = false;              // toolbar "btnMapAlkisVis" pressed
    bool GeografMitPunkten = false;      // "chkDarstellungGGoutMitPunkten"
    QString GeografStaging;              // the staging database of the GRAFBAT file
    bool MapDruckPNG = false;            // a print or export picture is being prepared
    bool MapPlotbox = false;             // a paper format other than "frei" is chosen
    double DruckBreite = 0, DruckHöhe = 0;   // inner size of DruckPictureMap, pixels
};

class Kartenaufbau
{
public:
    Kartenaufbau(Kartenleinwand& leinwand, KartenEingaben& eingaben);

    // The build as the window's commands call it.
    void MapLoad();
    // Whether the scale shown is within `grenze`; shows the window's message otherwise.
    bool MaßstabGrenzePrüfen(double grenze);
    // The displayed scale number of the inputs: (start + correction) × dpi / 72.
    double AnzeigeMaßstab() const;

    // Hooks of the window: minimised state, the hand-over grid, the level pictures, the
    // wait frame, what happens around every pass (controls off and on, floating list).
    std::function<bool()> Minimiert;
    const DataGrid* Übergabe = nullptr;
    WebEbenenQuelle* Ebenen = nullptr;
    std::function<void(bool zeigen, const QString& text)> BitteWarten;
    // The zoom animation runs (chkDemoKatavo): the build shows no wait texts.
    std::function<bool()> Demo;
    // Enables the way back to earlier places (the list holds more than one centre).
    std::function<void()> OrtsarchivFreigeben;
    // Sets the window caption.
    std::function<void(const QString&)> TitelSetzen;
    std::function<void()> VorDemAufbau;
    std::function<void()> NachDemAufbau;
    // Once after the last pass of a build that got past the guards, with the picture
    // complete: the window's closing steps (plot box, status bar, tool state).
    std::function<void()> Abschluss;
    // Around every pass, for the web levels: their choices and options read before, their
    // results shown after (whoever started the build).
    std::function<void()> EbenenVorbereiten;
    std::function<void()> EbenenFertig;
    // The survey points, laid on after the GEOgraf drawing.
    std::function<void(Zeichenbild& karte)> Vermessungspunkte;
    // The survey lines, laid on after the handed-over parcels.
    std::function<void(Zeichenbild& karte)> Vermessungslinien;

    // The step of the running build, named by its error report (the web levels set theirs).
    QString Schritt;
    // The recent centres ("E;N"), appended by every completed build.
    QStringList mapListLastOrtssuche;
    int Aufbauten() const { return aufbauten; }
    bool Läuft() const { return läuft; }

private:
    // One pass; false when it ended early.
    bool Aufbauen();
    bool MaßstabUndAusdehnung();
    void Warten(const QString& text);
    void Überlagerungen();

    Kartenleinwand& leinwand;
    KartenEingaben& e;
    bool läuft = false;
    bool nochmal = false;
    int aufbauten = 0;
};

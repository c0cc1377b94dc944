#pragma once
// The layer request run of the layer control window: one GetMap request per switched-on
// selection row for the map's current extent and picture size, all downloads side by side,
// one time-out for all of them, then the answers checked and laid over each other from the
// bottom row up. The run is driven by the event loop: Starten() returns at once, and the
// signal Beendet() comes when the picture is done. A start while a run is going queues one
// more run, which follows when the current one has ended.
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "services/layer_download.h"

class DataGrid;

// The text of the map's scale box at the end of the last run (a changed scale switches all
// rows on again at the next run).
inline QString LayerlaufMaßstab;

// What the run reads of and does to its surroundings (the window and the map window).
struct EbenenLaufUmgebung
{
    DataGrid* auswahl = nullptr;        // gridAuswahlDienste
    std::function<void()> layerLeeren;  // empties gridLayer
    std::function<QSize()> bildGröße;   // PictureMap's inner size in pixels
    std::function<QString()> bitmapFaktor;
    std::function<QString()> maßstabText;     // comboMapMaßstabManu
    std::function<QString()> zeitlimitText;   // txtWMSDienstAbbruchAnfrage
    std::function<bool()> demo;               // chkDemoKatavo ticked: no boxes, no wait frame
    std::function<void(bool, const QString&)> bitteWarten;
    std::function<void(const QString&)> beschriftung;   // txtgridLayerCaption
    std::function<void(const QString&)> protokoll;      // appended to txtErrorTextBox
    std::function<void(int wert, int max)> fortschritt;
    std::function<void(bool)> bedienungFrei;  // cmdTessaro / cmdDatenÜbernehmen enabled
    std::function<void(bool)> beschäftigt;    // FensterBeschäftigt
    // The login that a request to `url` of the service at `dienstUrl` carries, by its
    // ZugangKey (empty values without one, or for an address off the service's host).
    std::function<void(const QString& zugangKey, const QString& dienstUrl, const QString& url, QString* benutzer,
                       QString* passwort)>
        zugang;
    // The source notice of the layers drawn (`MapQuellenangabe`): emptied at the start,
    // set before the picture is handed over.
    std::function<void(const QString&)> quellenangabe;
    // The finished picture (null when no row was composed: the map keeps its picture).
    std::function<void(const QImage&)> bildFertig;
    std::function<void(int zeile)> aktuelleZeile;
    std::function<void()> neuZeichnen;        // redraw of the selection grid
    // The run's request list, one item per row: the request, or "ohne" for a row switched
    // off (the logins stay in the run's memory and are not shown there).
    std::function<void(const QStringList&)> anfrageListe;
    QString arbeitsordner;                    // working directory, ending in "/"
    QString epsg;
    QString mapXMin, mapYMin, mapXMax, mapYMax;
    std::function<void()> kartenwerte;        // refreshes epsg and extent before a run
};

class EbenenLauf : public QObject
{
    Q_OBJECT
public:
    explicit EbenenLauf(EbenenLaufUmgebung umgebung, std::unique_ptr<LayerLader> lader = nullptr,
                        QObject* eltern = nullptr);
    ~EbenenLauf() override;

    void Starten();
    bool Läuft() const { return läuft; }
    bool NochEinmal() const { return nochEinmal; }
    EbenenLaufUmgebung& Umgebung() { return u; }
    // The last run's values.
    QString MapBBox() const { return bbox; }
    QString Quellenangabe() const { return quellen; }

signals:
    void Beendet();

private:
    struct Zeile
    {
        QString url, benutzer, passwort, datei, name;
        bool angefragt = false, fertig = false;
    };
    void Anfragen();
    void Geladen(const LayerLadeErgebnis& e);
    void Sekunde();
    void WarteEnde();
    void Zusammensetzen();
    void Abschluss();
    void Meldung(const QString& text, const QString& titel);
    void Zelle(int z, const QString& k, const QString& t);
    QString Zelle(int z, const QString& k) const;

    EbenenLaufUmgebung u;
    std::unique_ptr<LayerLader> lader;
    bool läuft = false, nochEinmal = false, hostGemeldet = false, imStart = false;
    int startZeile = 0, zeitlimit = 10, offen = 0, n = 0;
    qint64 warteStart = 0;
    std::map<int, Zeile> zeilen;
    QTimer sekunde, frist;
    QString bbox, quellen;
};

#pragma once
// The web levels of the map build: for each chosen level the GetMap request and its cache
// file, the access data of its own service, the download or the cached answer, the check
// of every answer, and the corrected and blended background picture; with the print flag
// the print and export picture instead.
#include <QString>
#include <functional>
#include "map/karte/kartenaufbau.h"
#include "map/web/druckbild.h"

// The service list as the map reads and writes it (rows from 1).
class WebDienstliste
{
public:
    virtual ~WebDienstliste() = default;
    virtual int Anzahl() const = 0;
    // The row; an empty service for a row that does not exist.
    virtual WebDienst Dienst(int zeile) const = 0;
    // A cell by column key; false for a row that does not exist.
    virtual bool ZelleSetzen(int zeile, const QString& schlüssel, const QString& wert) = 0;
    // Saves the list to its file; false with a reason when that failed.
    virtual bool Speichern(QString* fehler) = 0;
};

// A plain list in memory (tests, and the map before a list is loaded).
class WebDienstlisteSpeicher : public WebDienstliste
{
public:
    std::vector<WebDienst> dienste;
    int gespeichert = 0;
    int Anzahl() const override { return int(dienste.size()); }
    WebDienst Dienst(int zeile) const override;
    bool ZelleSetzen(int zeile, const QString& schlüssel, const QString& wert) override;
    bool Speichern(QString*) override
    {
        ++gespeichert;
        return true;
    }
};

// The map window's service list (GridWebService); the access data of a row come from the
// store its `ZugangKey` names.
class GridDienstliste : public WebDienstliste
{
public:
    int Anzahl() const override;
    WebDienst Dienst(int zeile) const override;
    bool ZelleSetzen(int zeile, const QString& schlüssel, const QString& wert) override;
    bool Speichern(QString* fehler) override;
};
// The access data of a service row of GridWebService for a request to its own address;
// false when they are needed and missing.
bool GridZugangLesen(const WebDienst& dienst, QString* benutzer, QString* passwort);
// The same for a request to `url`: empty values (and true) when `url` is off the host of the
// service's address (see ZugangFürAdresse).
bool GridZugangFürAdresse(const WebDienst& dienst, const QString& url, QString* benutzer, QString* passwort);

// The level choices: the combo texts and list indexes of WMSEbene1 to WMSEbene3.
struct EbenenWahl
{
    QString name[3] = {QString(), QStringLiteral("ohne"), QStringLiteral("ohne")};
    int index[3] = {-1, -1, -1};
};

class WebKarte : public WebEbenenQuelle
{
public:
    WebDienstliste* dienste = nullptr;
    EbenenWahl wahl;
    EbenenBildOptionen optionen;
    QString arbeitsordner;           // tempArbeitsverzeichnis with its trailing "/"
    ZugangLeser zugang;
    HttpOptionen http;
    qint64 maxAntwort = 512LL << 20; // the largest answer of a level request
    bool protokoll = false;          // chkProtokoll
    bool druck = false;              // MapDruckPNG
    QString bildFormat = QStringLiteral("png");   // MapBildFormat
    double druckFaktor = 1;          // MapSpeichernWordFaktor
    std::function<void(QImage&)> punktdateiZeichnen;
    std::function<QString()> jahr;   // the year of the source notice (today's unless set)
    QString* schritt = nullptr;      // the build's step name for its error report
    // Shows a wait text in the map window (not set: nothing is shown).
    std::function<void(const QString&)> warten;

    // Results of the last build, for the window's text boxes.
    QString txtMapURLEb[3];
    QString txtMapRequest;
    QString MapQuellenangabe;
    QString txtErrorTextBox;
    bool chkTransEb1 = false;
    EbenenAnfragen ebenen;
    Druckbild letztesDruckbild;
    int abrufe = 0;                  // downloads of the last build

    // The source notice of the chosen levels (steps "AAA1" to "AAA3").
    QString QuellenangabeBilden() const;
    // MapQuellenangabe from the chosen levels.
    void QuellenangabeSetzen() override;
    // Composes the levels' requests and cache files from the shared map state.
    void AnfragenBilden();
    // Level i (0-based) anew from the choice: false when it shows no service.
    bool EbeneVorbereiten(int i);
    QImage Ebenenbild(int breite, int höhe) override;
    // Only the print picture, for a box and a picture size in pixels (print factor 1): the
    // levels' requests and access data, then the print variant.
    Druckbild NurDruckbild(const QString& epsg, const QString& bbox, double breite, double höhe, const QString& format);
};

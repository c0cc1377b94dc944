#pragma once
// The texts of the layer control window and its request run: switch cells, the scale
// column's display form, the time-out box, layer lists and choices, style lists, GetMap
// addresses, layer file names, the request log and the source notice. Plain functions
// without a window.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// A switch cell read as a truth value: "True"/"False" in any case, a number (true unless 0).
// An empty cell, as every new service has, and any other text count as false.
bool SchalterWahr(const QString& text);
inline QString WahrText(bool an) { return an ? QStringLiteral("True") : QStringLiteral("False"); }

// The scale column in the selection's display form: the smallest scale denominator, "!"
// for a scale hint with a positive lower bound, "frei" for a service without a lower bound.
QString MaßstabAnzeige(const QString& text);

// The time-out box: the absolute value of its leading number, rounded (halves to even),
// as plain digits ("12.7" gives "13", "abc" gives "0").
QString ZeitlimitNormalisieren(const QString& text);

// One row of the layer grid.
struct LayerEintrag
{
    int id = 0;          // 1 for the first layer
    QString titel;       // after "~"
    QString wms;         // before "~"
    QString flag;        // the flag as read
    bool an = false;     // flag exactly "true"
};
// One entry per flag of `layerAuswahl` (not per layer entry).
std::vector<LayerEintrag> LayerEinträge(const QString& layer, const QString& layerAuswahl);
// "true"/"false" joined by ",".
QString LayerAuswahlText(const std::vector<bool>& an);
// A click on layer row `zeile` (1-based): switches it; a click that would leave no layer
// chosen keeps the clicked one chosen, so that the display and the stored choice agree.
std::vector<bool> LayerKlick(std::vector<bool> an, int zeile);

// The style list of a service switched to its style: the last blank-separated word of the
// name, once per "true" in the layer choice (counted without regard to case), joined by ",".
QString StilListe(const QString& webService, const QString& layerAuswahl);

// A comma-separated list of names with each name percent-encoded and the "," kept.
QString NamenlisteKodieren(const QString& liste);

struct GetMapDaten
{
    QString url;              // base address of the service
    QString getCapabilities;  // its capabilities query (a "nodeid=" parameter is carried over)
    QString epsg;
    QString bbox;             // "xmin,ymin,xmax,ymax" with decimal points
    QString breite, höhe;
    QString layer;            // chosen layer names joined by ","
    QString styles;           // style list, or empty
    QString format;           // "png" or "jpeg"
    bool transparent = false;
};
// The WMS 1.1.1 GetMap address; layer and style names, format and node value are encoded.
QString GetMapUrl(const GetMapDaten& d);

// The image format as a file extension: letters and digits only, lower case ("png" when
// nothing is left), so that a crafted list cannot put a path into a file name.
QString FormatEndung(const QString& format);
// "01" for "1"; a text that is no whole number stays as it is (blanks and path characters
// removed).
QString EbeneZweistellig(const QString& ebene);
// The name of a row's layer file (no folder): "#e" + level "00" + "#" + SHA-1 of address and
// user + "." + format. Equal requests of the same user give equal names; the name holds no
// part of the address, so it stays short whatever the layer names are.
QString EbenenDateiname(const QString& ebene, const QString& url, const QString& benutzer, const QString& format);
// Whether a path names a layer file of the working directory (and nothing else may be
// deleted as one).
bool IstEbenenDatei(const QString& pfad, const QString& arbeitsordner);

// WIDTH or HEIGHT: the picture's inner size times the leading number of the bitmap factor,
// rounded with halves to even.
QString BildMaß(double innen, const QString& faktorText);

// Puts lines on top of the request log (the last of `zeilen` ends up first) and keeps only
// its newest `maxBytes`, cut at a line end. Windows-1252, CR LF; written through a temporary
// file.
void AnfrageProtokollVoranstellen(const QString& datei, const QStringList& zeilen, qint64 maxBytes = 1 << 20);

// The source notice with `lizenz` added (" | " + licence + " (" + year + ")") unless it is
// already in it; a leading " | " is removed.
QString QuelleAnfügen(const QString& quellen, const QString& lizenz, const QDate& datum);

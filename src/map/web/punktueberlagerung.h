#pragma once
// The survey points on the map: all points of the point table inside the extent (rendered
// once into a kept overlay that is reused while the BBOX stays), the rows selected in the
// point window, or its current row; laid over the map with white as see-through colour and
// the plain map blended back with the chosen opacity. The point database comes from the
// point window's state object (QGISZustand); the display options from the state below,
// which the point window fills. Table and column names are quoted, values bound.
#include <QImage>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "common/datagrid.h"
#include "map/zeichnen/zeichenbild.h"

struct PunktZustand;

struct PunktÜberlagerungOptionen
{
    int visualisierung = 0;                 // QGISVisualisierung: 0 all, 1 marked, 2 single, 3 none
    QString tabelle = QStringLiteral("QGIS");           // ComboTabl
    QString beschriftung = QStringLiteral("rev_pnr");   // comboBeschriftung
    bool fontTransparent = false;           // QGISFontTransparent
    bool txtFreigestellt = false;           // QGISTxtFreigestellt
    bool neuZeichnenBeiÄnderung = true;     // QGISDatenNeuzeichnenBeiMapÄnderung
    bool kürzen = false;                    // QGISDatenKürzen: every 10th point
    bool nurMitNachweis = false;            // chkPunktNurMitFestpktbeschr
    bool fontBeschriftung = true;           // QGISFontBeschriftung
    int punktvektorfarbe = 0;               // QGISPunktvektorfarbe
    bool sechsstellig = false;              // QGISVisualisierung6stellig
    bool punktvektorform = false;           // QGISPunktvektorform
    bool vektGrößer = false;                // QGISVektGrößer
    QString vektorAb, vektorBis;            // QGIStxtVektorAb, QGIStxtPunktvektorfarbe
    int transparenz = 0;                    // QGISTransparenzPunktvektorfarbe (percent)
    QString textfarbe = QStringLiteral("&H808000");     // QGISTextfarbe
    int füllung = 0;                        // QGISFontFüllungWert
    int größe = 0;                          // QGISPunktGröße
    QString beschreibungPfad;               // QGISBeschreibungPfad
    // The grid of the point window: its row count, the selected rows and the current row,
    // each row by column key.
    int gridZeilen = 0;
    std::vector<QMap<QString, QString>> markiert;
    std::optional<QMap<QString, QString>> aktuell;
    // The survey lines (chkQGISLinienZeichnen, the grid sevGridLinien, QGISTextfarben).
    bool linienZeichnen = false;
    const DataGrid* linien = nullptr;
    std::vector<std::uint32_t> linienfarben;
};

// The options the point window sets for the map; QGISBBoxGezeichnet is emptied by every
// change of a display option.
struct PunktÜberlagerungZustand
{
    PunktÜberlagerungOptionen optionen;
    QString QGISBBoxGezeichnet;
    QImage PicDummyQGSI;      // the kept overlay
    int abfragen = 0;         // queries made (for tests)
    int gezeichnet = 0;       // points drawn by the last build
    // What the options looked like at the last rendering (a change renders anew) and the
    // point window's line table as the line drawing reads it.
    QString optionenStand;
    std::shared_ptr<DataGrid> linienRaster;
};
PunktÜberlagerungZustand& PunktÜberlagerung();

// Takes every display option, the list state and the lines from the point window's state
// object. A changed option, or an extent emptied there, renders the overlay anew.
void PunktOptionenÜbernehmen(const PunktZustand& q, PunktÜberlagerungZustand& z);

// The query of source 0 for an extent (easting bounds with the zone of the EPSG code in
// front, as one digit and as two): the SQL text and its six bound values in order.
QString PunktAbfrageSql(const QString& tabelle);
std::vector<double> PunktAbfrageWerte(const QString& epsg, const QString& xmin, const QString& ymin,
                                      const QString& xmax, const QString& ymax);

// The step of the build: draws onto `karte` for the current map state. `datenbank` and
// `geladen` come from the point window's state object.
// `warten` (optional) shows the wait texts: the query's always, its progress and the
// closing "Visualisierung wird bearbeitet... " only while `demo` (the zoom animation) is off.
void PunktÜberlagerungZeichnen(Zeichenbild& karte, PunktÜberlagerungZustand& z, const QString& datenbank,
                               bool geladen, const std::function<void(const QString&)>& warten = {},
                               bool demo = false);

// The progress text after k of `anzahl` records: every 1000th record, or every 1001st with
// thinning (then naming k − 1 points); the empty text in between.
QString PunktFortschritt(long long k, long long anzahl, bool kürzen);

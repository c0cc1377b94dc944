#pragma once
// The two information clicks on the dragging copy of the map: the description document of
// the survey point under the pointer, and the web services' feature information at the
// clicked picture point.
#include <QString>
#include <QTextBrowser>
#include <functional>

struct Punktbeschreibungen;
struct Merkmalsinformation;

// The last feature-information page as the window holds it, and the window's "loaded" flag.
inline QString FeatureInfoText;
inline bool FeatureInfoFertig = false;

// The description file of a point: the folder, the point name and ".pdf". A name is used
// only when it is a plain file name (no folder part, no "." or ".." alone, no control
// character) and the file lies inside the folder also after resolving links; otherwise
// the empty text.
QString BeschreibungsDatei(const QString& ordner, const QString& punktname);

// The description click at the ground point of the two coordinate boxes (whole metres):
// the first point of table QGIS within 2 mm on paper (strictly inside, easting with the
// zone digit of the EPSG code in front) gets its description opened. Answers the status
// text ("Beschreibung gefunden  ", "keine Beschreibung gefunden  ", "keine Punktinfo
// gefunden  "). Throws when the database cannot be opened.
QString PunktbeschreibungÖffnen(const Punktbeschreibungen& p, const QString& txtY, const QString& txtX,
                                const QString& epsg, double meterJePunkt,
                                const std::function<void(const QString&)>& öffnen);

// The heading line of a feature-information page: "<table > <td># Anfrage vom " date "-"
// time "</td> </table>".
QString InfoKopf();
// How many characters of `teil` that heading takes when `teil` begins with it (its line,
// "# Anfrage vom " date "-" time, into `zeile`); else 0. Only the heading is looked at.
qsizetype InfoKopfLänge(const QString& teil, QString* zeile);

// The feature-information click at the picture point (x, y): every chosen service of the
// layer control in its order when it is loaded, else the level-1 service (`ebene1Zeile`,
// named `ebene1Name`). Shows the page and keeps it in FeatureInfoText. Nothing happens
// while the web map loading has no query registered.
void MerkmalsinfoAbfragen(const Merkmalsinformation& m, int x, int y, int ebene1Zeile, const QString& ebene1Name);

// The shared progress window when it is loaded (it is shown while several services are
// asked), else null.
class FormXMLReaderFortschritt;
FormXMLReaderFortschritt* FortschrittsfensterGeladen();

// Unloads the feature-information window (the registered one, or the map's own page).
void MerkmalsfensterEntladen();

// The map's own view of an answer page: it shows the page written anew from the answer
// (InfoSeiteZeigen), so it runs no script, loads no picture, style sheet or frame, local or
// remote, shows no tool tip of the answer and follows no link.
class Infoseite : public QTextBrowser
{
public:
    explicit Infoseite(QWidget* eltern = nullptr);
    // Resources the page asked for (what a remote page would have fetched); none is read.
    QStringList abgelehnt;
};

#pragma once
// What the map window needs of windows that live in other parts of the program: the
// commands of its toolbar that open them, the satellite windows it hides or unloads when
// it closes, the survey points' descriptions and the web services' feature information.
// Each part registers its entry here with one line, e.g.
//     KartenfensterAnbindungen().Befehle["btnMapKacheln"] = [](FormMap& karte) { ... };
// Until then the map shows the command disabled with "(noch nicht verfügbar)".
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "map/web/featureinfo.h"

class FormMap;

// The toolbar keys and menu keys whose windows other parts build.
inline const QStringList KartenFremdbefehle = {
    QStringLiteral("btnMapSpeichern"),   // georeferenced picture (printed and PDF output)
    QStringLiteral("btnMapDruckenPNG"),  // the four print entries of "btnMapDrucken"
    QStringLiteral("btnMapDruckenZA"),  QStringLiteral("btnMapPDFDruckPNG"), QStringLiteral("btnMapPDFDruckZA"),
    QStringLiteral("btnOrtssuche"),      // place search
    QStringLiteral("btnMapKacheln"),     // tile download
};

// The survey-point window's part of the description click.
struct Punktbeschreibungen
{
    std::function<bool()> An;                        // descriptions switched on (its option 0)
    std::function<QString()> Datenbank;              // its database file (table QGIS)
    std::function<QString()> Ordner;                 // its description folder
    std::function<void(const QString&)> Status;      // panel 2 of its status bar
    // The point's document file by its number, found as the link check finds it (empty:
    // none); unset, the folder, the number and ".pdf".
    std::function<QString(const QString& nummer)> Dokument;
};

// The web map loading's part of the feature-information click.
struct Merkmalsinformation
{
    // One service's answer as HTML: a row of the service list, or of the layer control's
    // chosen services when `ausLayerControl`; with whether the service answered.
    std::function<FeatureInfoAntwort(int zeile, int x, int y, bool ausLayerControl)> WMSGetFeatureInfo;
    // The rows of the layer control to ask, in its order (all, or its current row when it
    // asks only the marked one); no value while the layer control is not loaded.
    std::function<std::optional<std::vector<int>>()> LayerControlZeilen;
    // The feature-information window: unloaded before each click and shown with the page,
    // the answers in their order, the first with the page's heading in front (the caption
    // gets the service name in front when one is given). Answers the page as it holds it.
    // Unset: the map's own page without scripts and remote content.
    std::function<void()> FensterEntladen;
    // The level-1 service: its row of the service list and its name.
    std::function<int()> Ebene1Zeile;
    std::function<QString()> Ebene1Name;
    std::function<QString(const QList<FeatureInfoAntwort>& antworten, const QString& dienst)> Zeigen;
};

// The web map levels as the start of the map chooses them (the level lists and their
// selection, which runs the level's own handling); unset, the start chooses no service.
struct KartenEbenenwahl
{
    std::function<QStringList(FormMap&, int ebene)> Liste;
    std::function<void(FormMap&, int ebene, int index)> Wählen;
};

struct KartenAnbindungen
{
    KartenEbenenwahl Ebenen;
    // The paper format chosen by code (the print set-up's "comboMapFormat_Click").
    std::function<void(FormMap&, const QString& format)> PapierformatWählen;
    // The place search for a parcel key at the start (the search window moves the map there).
    std::function<void(FormMap&, const QString& kennzeichen)> FlurstückSuchen;
    std::map<QString, std::function<void(FormMap&)>> Befehle;   // by toolbar or menu key
    // Satellite windows by name ("FormMapsLoad", "FormMapsSuche", "FormPDF", "FormWebService",
    // "FormMapLayerControl", "FormQGIS", "FormWebBrowser"): hide or unload them when loaded.
    std::map<QString, std::function<void()>> Verbergen;
    std::map<QString, std::function<void()>> Entladen;
    Punktbeschreibungen Punkte;
    Merkmalsinformation Merkmale;
};

inline KartenAnbindungen& KartenfensterAnbindungen()
{
    static KartenAnbindungen a;
    return a;
}

// The registered command of a key, or nullptr.
inline const std::function<void(FormMap&)>* KartenBefehl(const QString& schlüssel)
{
    const auto& b = KartenfensterAnbindungen().Befehle;
    const auto it = b.find(schlüssel);
    return it != b.end() && it->second ? &it->second : nullptr;
}

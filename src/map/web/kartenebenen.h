#pragma once
// The level controls of the map window: per level the service box and the layer list with
// their buttons, the image options and sliders, the presets box, the request boxes and the
// web map tools. Selecting an entry from code runs the same handler as the user's choice;
// the redraws of option boxes come on the user's own mouse release only. The pictures come
// from the window's WebKarte, which the map build asks for its levels.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include "map/web/ebenenregeln.h"
#include "map/web/featureinfo.h"
#include "map/web/webkarte.h"

class FormMap;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;
class FormWebBrowser;
class Ausgabebild;
class WebAusgabebild;

// The level values shared by the map build (they outlive the window).
EbenenBildOptionen& KartenEbenenWerte();

class KartenEbenen : public QObject
{
public:
    // Makes the service tab strip: the three level pages and, as its fourth tab
    // "Optionen", the option tab strip `optionen`, whose last page (the web map page) it
    // fills. The window lays out the tab strip.
    KartenEbenen(FormMap& karte, QTabWidget* optionen);
    ~KartenEbenen() override;

    // The window's load: the level boxes from the service list, the presets from
    // config/ALKIS_WebMapDienst.dat, the request log switch from the settings.
    void Form_Load();
    // Before and after every build (values into the web levels, results into the boxes).
    void VorDemAufbau();
    void NachDemAufbau();

    // The level boxes, their layer lists, presets and image options.
    void WMSEbene_Click(int ebene);          // 1 to 3
    void LayerEbene_MouseUp(int ebene);
    void LayerEbeneAlleAuswählen(int ebene, bool alle);
    void btnOhne_Click(int ebene);           // 1: levels 2 and 3; 2, 3: that level
    void coboDienstVorlage_Click();
    void MapBitmapFaktor_Enter();
    void sevTabStripDienst_Click();
    void Regler_MouseUp(QSlider* regler);
    void HelligkeitReset_Click(int ebene);
    void TransReset_Click(int ebene);        // 1 or 2
    // The print and export picture for the map print, the Word extract and the picture
    // save: one build at the print picture's size (pixels) with the levels asked again at
    // the print factor; "#MapSpeichernAsBitmap#_<process id>.png" (format "png") or ".jpg"
    // ("jpeg") in the working folder. The screen map is built again afterwards.
    Druckbild DruckbildErstellen(const QString& bildFormat, double druckBreite, double druckHöhe, bool plotbox);
    // The same as the output picture the print menu asks for (see webausgabe.h).
    Ausgabebild& Ausgabe();
    FormMap& Karte() { return karte; }
    void sevTabStripDienstFreigeben();
    // Locks (false) or frees the controls directly in the options panel and on every page
    // of the option tab strip; the map build calls it at its start and at each of its ends.
    void OptionsrahmenEnabled(bool enabled);
    // The info tool: the feature-information request of one service row at a picture point,
    // as a part that waits for it (its `sendung`: the info tool sends all of a click's
    // together); no request to send: an empty text, not answered.
    FeatureInfoAntwort WMSGetFeatureInfo(int zeile, int x, int y);
    void InfoAbfrage(int x, int y);
    // Registers these levels as the map's feature information (the information click).
    void MerkmaleAnbinden();
    // While the layer control window is loaded it names the service-list rows the info tool
    // asks (its current row, or all its chosen services in drawing order); unset or empty:
    // the level-1 service.
    std::function<std::vector<int>()> InfoDienstZeilen;
    // The legend window, while the map's legend box is ticked: shows the legend of the
    // service at `dienstIndex` (0-based; 0: the one of level 1) under `titel`; `leeren`
    // clears its picture instead of fetching one. Set by the legend window's side.
    std::function<void(int dienstIndex, const QString& titel, bool leeren)> LegendeZeigen;
    // Closes the legend window (set by the legend window's side as well).
    std::function<void()> LegendeSchließen;
    // The map's legend box ticked or unticked: the legend of level 1, else that of level 3,
    // else the box goes off with a message.
    void chkLegendeShow_Click(bool an);
    bool LegendeGeöffnet = false;
    // The web map tools on the map and the outside sites.
    void cmdExplorerEb_Click(int ebene);
    void cmdExplorerRequest_Click(bool featureInfo);
    void cmdNeueReferenzAlsStandard_Click();
    void WebServiceListeLaden();
    void AufrufGoogle();
    void AufrufLGB();
    // Opens an address in the system browser (http and https only); tests replace it.
    std::function<void(const QString&)> Öffnen;
    // Opens a saved answer file with the desktop's program for its type; tests replace it.
    std::function<void(const QString&)> DateiÖffnen;
    // The last request of each level as the build wrote it.
    QString Anfrage(int ebene) const;

    WebKarte web;
    GridDienstliste liste;
    QString WMSEbeneVorher[3];
    QString FeatureInfoLetzte;       // the last request with its real password
    QString FeatureInfoText;

    QTabWidget* sevTabStripDienst;
    QComboBox* WMSEbene[3];
    QListWidget* LayerEbene[3];
    QComboBox* coboDienstVorlage;
    QCheckBox* MapGrauEb[3];
    QCheckBox *chkBitmapSwEb1, *chkBitmapSwEb2, *chkBitmapWeiss, *chkBitmapWeissEb2;
    QCheckBox *chkFreistellungTxtEb1, *chkFreistellungTxtEb2, *chkTransEb1, *chkTransEb2;
    QSlider* Helligkeit[3];
    QSlider* Kontrast[3];
    QSlider *TranspEb1, *TranspEb2;
    QCheckBox *chkProtokoll, *chkSpeichernWMSInfo;
    QLineEdit* MapBitmapFaktorBox;
    QLineEdit* MapSpeichernWordFaktor;
    QLineEdit* txtMapURLEb[3];
    QLineEdit *txtMapRequest, *txtMapGetFeatureInfo;
    QPlainTextEdit* txtErrorTextBox;
    FormWebBrowser* browser = nullptr;

private:
    // How much of the build's own log text is already in the box.
    qsizetype logGezeigt = 0;
    bool merkmaleAngebunden = false;
    bool eventFilter(QObject* o, QEvent* e) override;
    void Neuzeichnen();                 // MapLoad when the auto-redraw switch is on
    void ListeFüllen(int ebene);
    bool Wählen(int ebene, const QString& name);
    void Ohne(QCheckBox* box);
    void LegendeNachfahren(int zeile);
    FormMap& karte;
    QTabWidget* optionenSeiten;
    QString letzteNamen[3];
    std::unique_ptr<WebAusgabebild> ausgabe;
};

// The map window's start-up state, Timer3, and its two ways of closing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "mainwindow/hauptzustand.h"
#include "map/fenster/FormMap.h"
#include "map/web/kartenebenen.h"
#include "map/druckzustand.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/karte/startablauf.h"
#include "map/info/infoklick.h"
#include "map/kartenzustand.h"
#include "nasimport/nasstatus.h"

namespace {

const QString BeendenFrage = QStringLiteral("Wollen Sie den Tessaro jetzt wirklich beenden?   ");

bool BeendenBestätigt()
{
    return Meldungen().Zeigen(BeendenFrage, QStringLiteral("Katavo"), Knöpfe::JaNein, Symbol::Frage, Antwort::Ja) ==
           Antwort::Ja;
}

// The loaded windows of a name: the program's own windows and those the map owns.
QList<QWidget*> GeladeneFenster(QWidget* karte, const QString& name)
{
    QList<QWidget*> l;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w != karte)
            l << w;
    for (QWidget* w : karte->findChildren<QWidget*>(name))
        if (w->isWindow() && !l.contains(w))
            l << w;
    return l;
}

// Hides (or unloads) the satellite windows by name: through the hook a window registered,
// else the loaded window of that name itself. Unloading closes it, so that its own close
// handling runs; the feature-information window goes through its own unloading.
void Aufrufen(QWidget* karte, const std::map<QString, std::function<void()>>& fenster,
              std::initializer_list<const char*> namen, bool entladen)
{
    for (const char* n : namen) {
        const QString name = QString::fromUtf8(n);
        const auto it = fenster.find(name);
        if (it != fenster.end() && it->second) {
            it->second();
            continue;
        }
        if (entladen && name == QLatin1String("FormWebBrowser")) {
            MerkmalsfensterEntladen();
            continue;
        }
        for (QWidget* w : GeladeneFenster(karte, name)) {
            if (entladen)
                w->close();
            else
                w->hide();
        }
    }
}

}  // namespace

QLabel* FormMap::Statusfeld(int nummer) const
{
    return statusBar()->findChild<QLabel*>(QStringLiteral("xpStatusBar1_") + QString::number(nummer));
}

void FormMap::StartOhneMitte()
{
    OptionsfeldEnabled(true);
    if (ohneMitteGemeldet)
        return;
    ohneMitteGemeldet = true;
    Meldungen().Zeigen(StartOhneMitteText(), QStringLiteral("Tessaro"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
}

void FormMap::StartzustandSetzen()
{
    ohneMitteGemeldet = false;
    // The code the map was handed (or the box's own "25833" when none was).
    if (EPSG.isEmpty())
        EPSG = e.txtEPSG.isEmpty() ? QStringLiteral("25833") : e.txtEPSG;
    e.txtEPSG = EPSG;
    txtEPSG->setText(EPSG);
    ComboEPSG->setEditText(EPSG);
    EPSGZone = EPSG.right(2);
    // A reopened window starts on its first tabs, without a paper format and with the
    // level-1 layer list hidden until a level-1 service is chosen.
    sevTabStripOptionen->setCurrentIndex(0);
    if (WebEbenen) {
        WebEbenen->sevTabStripDienst->setCurrentIndex(0);
        WebEbenen->LayerEbene[0]->setVisible(false);
        WebEbenen->chkTransEb1->setChecked(false);
        WebEbenen->chkTransEb2->setChecked(false);
    }
    MapPlotbox = false;
    werkzeuge.MapPlotbox = false;
    if (auto* format = findChild<QComboBox*>(QStringLiteral("comboMapFormat")); format && format->currentIndex() != 0) {
        format->setCurrentIndex(0);
        emit format->activated(0);
    }
    listXMLFKZ->clear();
    MapPlotboxDeltaX = MapPlotboxDeltaY = 0;
    MindestgrößeSetzen();
    for (int i = 1; i <= 7; ++i)
        Statusfeld(i)->setText(i == 1 ? QStringLiteral("Status  ") : QString());
    // The parcel-number choice of the last opening survives only while the setting asks for it.
    if (!Einstellung(QStringLiteral("BeschriftungFlurstück")).isEmpty()) {
        const bool an = MapFlstNrBeschriften;
        chkBeschrFlstNr->setChecked(an);
        MapFlstNrBeschriften = an;
    } else {
        MapFlstNrBeschriften = false;
        chkBeschrFlstNr->setChecked(false);
    }
    // The options wait for the first picture; its end enables them again.
    OptionsfeldEnabled(false);
    Timer3->start();
}

void FormMap::Timer3_Timer()
{
    Timer3->stop();
    // The two parcel display switches go in pairs: pressed is also enabled, so that the
    // user can release the map's switch again.
    if (HauptMapVisGedrückt && HauptMapVisGedrückt())
        MapVisSetzen(true, true);
    if (WebEbenen)
        WebEbenen->sevTabStripDienst->setCurrentIndex(0);
    DoEvents();
}

bool FormMap::Form_QueryUnload(bool vomBenutzer)
{
    const KartenAnbindungen& a = KartenfensterAnbindungen();
    if (vomBenutzer) {
        if (!BeendenBestätigt())
            return false;
        Aufrufen(this, a.Entladen, {"FormQGIS", "FormWebBrowser"}, true);
    }
    BildschirmMauszeiger(0);
    if (chkLegendeShow)
        chkLegendeShow->setChecked(false);
    DemoTimer->stop();
    if (NurMapModus) {
        if (NurKarteBeenden)
            NurKarteBeenden();
    } else if (HauptfensterZeigen) {
        HauptfensterZeigen();
    }
    return true;
}

void FormMap::MapBeenden()
{
    const KartenAnbindungen& a = KartenfensterAnbindungen();
    if (BeendenNachfrage) {
        if (!BeendenBestätigt())
            return;
        Aufrufen(this, a.Entladen, {"FormQGIS"}, true);
    }
    if (chkLegendeShow)
        chkLegendeShow->setChecked(false);
    if (miniLaden)
        miniLaden->hide();
    Aufrufen(this, a.Verbergen, {"FormMapsLoad", "FormMapsSuche", "FormPDF", "FormWebService"}, false);
    if (Kachelfenster)
        Kachelfenster(*this, QStringLiteral("Schließen"));
    DemoTimer->stop();
    if (übergaberaster)
        übergaberaster->ZeilenLeeren();
    MapFensterTitel.clear();
    BildschirmMauszeiger(0);
    MapGeöffnet = false;
    hide();
    Aufrufen(this, a.Entladen, {"FormMapLayerControl"}, true);
    if (NurMapModus) {
        if (NurKarteBeenden)
            NurKarteBeenden();
    } else if (HauptfensterZeigen) {
        HauptfensterZeigen();
    }
}

Startumgebung StartumgebungDerKarte(FormMap& f)
{
    Startumgebung u;
    u.eingaben = &f.Eingaben();
    u.Einstellung = [](const QString& k) { return Einstellung(k); };
    const KartenAnbindungen& a = KartenfensterAnbindungen();
    if (a.Ebenen.Liste && a.Ebenen.Wählen) {
        u.Ebenenliste = [&f](int ebene) { return KartenfensterAnbindungen().Ebenen.Liste(f, ebene); };
        u.EbeneWählen = [&f](int ebene, int i) { KartenfensterAnbindungen().Ebenen.Wählen(f, ebene, i); };
    } else if (f.WebEbenen) {
        // The window's own level boxes: choosing an entry runs the level's handling.
        u.Ebenenliste = [&f](int ebene) {
            QStringList l;
            if (ebene >= 1 && ebene <= 3)
                for (int i = 0; i < f.WebEbenen->WMSEbene[ebene - 1]->count(); ++i)
                    l << f.WebEbenen->WMSEbene[ebene - 1]->itemText(i);
            return l;
        };
        u.EbeneWählen = [&f](int ebene, int i) {
            if (ebene >= 1 && ebene <= 3)
                f.WebEbenen->WMSEbene[ebene - 1]->setCurrentIndex(i);
        };
    }
    u.Land = [&f] {
        DataGrid* g = f.Hauptraster();
        return g && g->AktuelleZeile() > 0 ? g->Zelle(g->AktuelleZeile(), QStringLiteral("Land")) : QString();
    };
    u.FüllungUndNummer = [&f] {
        f.chkMitFüllung->setChecked(true);
        f.chkBeschrFlstNr->setChecked(true);
    };
    u.AutoZeichnenAn = [&f] { f.chkAutoZeichnen->setChecked(true); };
    u.MapLoad = [&f] { f.MapLoad(); };
    if (a.FlurstückSuchen)
        u.FlurstückSuchen = [&f](const QString& k) { KartenfensterAnbindungen().FlurstückSuchen(f, k); };
    else if (OrtssucheStartsuche)
        u.FlurstückSuchen = [&f](const QString& k) { OrtssucheStartsuche(f, k); };
    u.BitteWarten = [&f](bool zeigen, const QString& t) { f.BitteWarten(zeigen, t); };
    return u;
}

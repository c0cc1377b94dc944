/*
 * Builds the level controls of the map window in code and ties them to the map build, the legend
 * and the information click. Before a build VorDemAufbau copies the state of the controls into
 * web; afterwards NachDemAufbau brings addresses, source notice and log back to the boxes.
 * Brightness, contrast and grey live in the record of KartenEbenenWerte, so code that moves such a
 * slider has to write the record as well. Selecting a service runs WMSEbene_Click, which refills
 * the layer list and redraws; the presets and the "ohne" buttons hold these redraws back with
 * MapAutoZeichnen and then call MapLoad themselves.
 */
#include "map/web/kartenebenen.h"

#include "common/dialognamen.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/info/htmlbaum.h"
#include "map/info/infodokument.h"
#include "map/info/infoklick.h"

#include <QApplication>
#include <QDateTime>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "common/anzeigetext.h"
#include "common/atomar.h"
#include "common/codepage.h"
#include "common/datei.h"
#include "common/einstellungen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/klartext.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "geometry/transformation.h"
#include "common/dienste/adresse.h"
#include "common/dienste/dienstliste.h"
#include "common/zitat.h"
#include "map/fenster/FormMap.h"
#include "map/kartenzustand.h"
#include "map/web/featureinfo.h"
#include "map/web/formwebbrowser.h"
#include "map/web/punktueberlagerung.h"
#include "map/web/webausgabe.h"
#include "map/druckzustand.h"
#include "map/zeichnen/linienstil.h"
#include "map/zeichnen/punkte.h"
#include "pointdb/punktdb.h"

// One record for the whole program, made on the first call and handed out by reference. A write
// counts from the next VorDemAufbau on, which copies the record into web.optionen.
EbenenBildOptionen& KartenEbenenWerte()
{
    static EbenenBildOptionen werte;
    return werte;
}

namespace {

// The working directory (tempArbeitsverzeichnis) with its closing "/".
QString Arbeitsordner()
{
    return tempArbeitsverzeichnis.endsWith(QLatin1Char('/')) ? tempArbeitsverzeichnis
                                                             : tempArbeitsverzeichnis + QLatin1Char('/');
}

// The right end is fixed at 100, only the left end varies. A new QSlider stands at 0, which lies
// within both ranges used here (-100 to 100 and 0 to 100), so 0 is the neutral start.
QSlider* Regler(const QString& name, int min, int groß, int klein)
{
    auto* s = new QSlider(Qt::Horizontal);
    s->setObjectName(name);
    s->setRange(min, 100);
    s->setPageStep(groß);
    s->setSingleStep(klein);
    return s;
}

QCheckBox* Box(const QString& name, const QString& text, const QString& tipp = QString())
{
    auto* b = new QCheckBox(text);
    b->setObjectName(name);
    b->setToolTip(tipp);
    return b;
}

// Ticks a box from code without running its rules (display only).
void Stumm(QCheckBox* b, bool an)
{
    // The earlier blocking state is put back instead of switching the signals on, so a call inside
    // an already muted stretch leaves that stretch muted.
    const bool alt = b->blockSignals(true);
    b->setChecked(an);
    b->blockSignals(alt);
}

void StummRegler(QSlider* s, int wert)
{
    const bool alt = s->blockSignals(true);
    s->setValue(wert);
    s->blockSignals(alt);
}

// A bitmap factor from the settings; a missing or unusable value draws at 1.0 instead of
// leaving an empty picture.
QString Faktor(const QString& schlüssel)
{
    const QString t = Einstellung(schlüssel);
    return Val(t) > 0 ? t : QStringLiteral("1.0");
}

QString Zeitlimit() { return EinstellungOderVorgabe(QStringLiteral("MapAnfrageZeitlimit")); }

}  // namespace

KartenEbenen::KartenEbenen(FormMap& k, QTabWidget* optionen) : QObject(&k), karte(k), optionenSeiten(optionen)
{
    // web gets a pointer to the service list of this object, not a copy: rows changed or reloaded
    // here are seen by the next build without being handed over again.
    web.dienste = &liste;
    web.zugang = GridZugangLesen;
    k.Aufbau().Ebenen = &web;
    web.schritt = &k.Aufbau().Schritt;
    // The box belongs to the map window and may be missing. chkLegendeShow_Click uses it without a
    // check, so it is connected only where the box exists.
    if (k.chkLegendeShow)
        connect(k.chkLegendeShow, &QCheckBox::toggled, this, [this](bool an) { chkLegendeShow_Click(an); });
    // The build's own wait hook, which the zoom animation keeps quiet.
    web.warten = [&k](const QString& text) {
        // Both the demo tick and the hook are looked up at each call, since either may change
        // after this callable is made.
        if (!k.chkDemoKatavo->isChecked() && k.Aufbau().BitteWarten)
            k.Aufbau().BitteWarten(true, text);
    };
    // After the catalogue window: the level lists anew and the start service selected.
    DienstListeNeuGeladen = [this] {
        WebServiceListeLaden();
        const QString start = Einstellung(QStringLiteral("StartMapWebService"));
        // The first entry that contains the stored name is taken. An empty setting selects
        // nothing; without that test it would hit the first entry, as any text contains the empty
        // one.
        for (int i = 0; !start.isEmpty() && i < WMSEbene[0]->count(); ++i)
            if (WMSEbene[0]->itemText(i).contains(start)) {
                // WebServiceListeLaden has just left level 1 at index -1, so this is a real change
                // and runs WMSEbene_Click.
                WMSEbene[0]->setCurrentIndex(i);
                break;
            }
    };
    k.Aufbau().EbenenVorbereiten = [this] {
        // Locked first, so that the user changes no control between its copying by VorDemAufbau
        // and the end of the build. EbenenFertig works in the opposite order: results into the
        // boxes, then the lock off.
        OptionsrahmenEnabled(false);
        VorDemAufbau();
    };
    k.Aufbau().EbenenFertig = [this] {
        NachDemAufbau();
        OptionsrahmenEnabled(true);
    };
    k.WMSEbene3Wählen = [this](const QString& text) {
        // The first entry that contains the text is taken; without a hit level 3 stays as it is.
        // If the entry already stands, no signal comes and WMSEbene_Click does not run.
        for (int i = 0; i < WMSEbene[2]->count(); ++i)
            if (WMSEbene[2]->itemText(i).contains(text)) {
                WMSEbene[2]->setCurrentIndex(i);
                return;
            }
    };
    k.Aufbau().Vermessungslinien = [](Zeichenbild& bild) {
        const PunktÜberlagerungOptionen& o = PunktÜberlagerung().optionen;
        if (o.linienZeichnen && o.linien)
            LinieQGIS(*o.linien, bild, Val(MapXMin), Val(MapYMin), Val(MapXMax), Val(MapYMax), o.linienfarben);
    };
    k.Aufbau().Vermessungspunkte = [this](Zeichenbild& bild) {
        PunktZustand& q = QGISZustand();
        PunktÜberlagerungZustand& z = PunktÜberlagerung();
        // The query state and the overlay state are separate records: the options are carried over
        // before the drawing, and the box that was drawn is carried back after it.
        PunktOptionenÜbernehmen(q, z);
        try {
            // The query's wait text shows in the zoom animation as well, the others do not.
            auto warten = [this](const QString& text) {
                if (karte.Aufbau().BitteWarten)
                    karte.Aufbau().BitteWarten(true, text);
            };
            PunktÜberlagerungZeichnen(bild, z, q.QGISDatenbankDatei, q.QGISDatenGeladen, warten,
                                      karte.chkDemoKatavo->isChecked());
            // Reached only when the drawing did not throw, so after a failure the query state
            // keeps the box of the earlier drawing.
            q.QGISBBoxGezeichnet = z.QGISBBoxGezeichnet;
        } catch (const std::exception& f) {
            // The exception ends here. The build that called this hook goes on as after a normal
            // return, with whatever reached the picture before the failure.
            Meldungen().Zeigen(QStringLiteral("Fehler: [0, ") + QString::fromUtf8(f.what()) +
                                   QStringLiteral("] Zeile: speichern Bitmap, bei weiteren Problemen kontaktieren Sie "
                                                  "bitte den Programmautor!   "),
                               QStringLiteral("Katavo: MAP-Load"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        }
    };

    // The presets set all three levels at once; the box stands at the top of level 1.
    coboDienstVorlage = new QComboBox;
    coboDienstVorlage->setObjectName(QStringLiteral("coboDienstVorlage"));
    coboDienstVorlage->setEditable(true);
    KombiEscaptZeigen(coboDienstVorlage);   // presets of services: names from the service list
    coboDienstVorlage->setToolTip(QStringLiteral("Kurzwahl Dienste Vordergrund-Hintergrund"));
    connect(coboDienstVorlage, &QComboBox::currentIndexChanged, this, [this](int ix) {
        // Index -1 comes from clearing the choice and is not a pick by the user.
        if (ix >= 0)
            coboDienstVorlage_Click();
    });

    sevTabStripDienst = new QTabWidget;
    sevTabStripDienst->setObjectName(QStringLiteral("sevTabStripDienst"));
    const QString tipps[3][2] = {{QStringLiteral("Vordergrund in Graustufen"), QStringLiteral("Ebene 1 als Schwarz-Weiß Grafik")},
                                 {QStringLiteral("Hintergrund in Graustufen"), QStringLiteral("Ebene 2 als Schwarz-Weiß Grafik")},
                                 {QStringLiteral("Hintergrund in Graustufen"), QString()}};
    // Each pass builds the page of one level; names and handlers use i + 1. r is the next free
    // grid row, so the last widget of a row is the one added with r++.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        auto* seite = new QWidget;
        auto* g = new QGridLayout(seite);
        int r = 0;
        if (i == 0)
            g->addWidget(coboDienstVorlage, r++, 0, 1, 4);
        WMSEbene[i] = new QComboBox;
        WMSEbene[i]->setObjectName(QStringLiteral("WMSEbene") + n);
        WMSEbene[i]->setEditable(true);
        KombiEscaptZeigen(WMSEbene[i]);   // the services of the list
        g->addWidget(WMSEbene[i], r++, 0, 1, 4);
        connect(WMSEbene[i], &QComboBox::currentIndexChanged, this, [this, i](int ix) {
            if (ix >= 0)
                WMSEbene_Click(i + 1);
        });
        LayerEbene[i] = new QListWidget;
        LayerEbene[i]->setObjectName(QStringLiteral("LayerEbene") + n);
        // Mouse events of a list arrive at its viewport, not at the list itself; eventFilter
        // compares with the viewport for this reason.
        LayerEbene[i]->viewport()->installEventFilter(this);
        ListeEscaptZeigen(LayerEbene[i], Listenart::Wort);   // the service's layers: words of its list
        g->addWidget(LayerEbene[i], r++, 0, 1, 4);
        auto* plus = new QPushButton(QStringLiteral("+"));
        plus->setObjectName(QStringLiteral("btnLayerEbene") + n + QStringLiteral("PLus"));
        plus->setToolTip(QStringLiteral("alle Dienste anwählen"));
        auto* minus = new QPushButton(QStringLiteral("-"));
        minus->setObjectName(QStringLiteral("btnLayerEbene") + n + QStringLiteral("Minus"));
        minus->setToolTip(QStringLiteral("alle Dienste abwählen"));
        auto* ohne = new QPushButton(QStringLiteral("ohne"));
        ohne->setObjectName(QStringLiteral("btnOhne") + n + QStringLiteral("Ebene"));
        auto* reset = new QPushButton(QStringLiteral("Standard"));
        reset->setObjectName(QStringLiteral("HelligkeitResetEb") + n);
        g->addWidget(plus, r, 0);
        g->addWidget(minus, r, 1);
        g->addWidget(ohne, r, 2);
        g->addWidget(reset, r++, 3);
        connect(plus, &QPushButton::clicked, this, [this, i] { LayerEbeneAlleAuswählen(i + 1, true); });
        connect(minus, &QPushButton::clicked, this, [this, i] { LayerEbeneAlleAuswählen(i + 1, false); });
        connect(ohne, &QPushButton::clicked, this, [this, i] { btnOhne_Click(i + 1); });
        connect(reset, &QPushButton::clicked, this, [this, i] { HelligkeitReset_Click(i + 1); });
        MapGrauEb[i] = Box(QStringLiteral("MapGrauEb") + n, QStringLiteral("Graustufen"), tipps[i][0]);
        g->addWidget(MapGrauEb[i], r++, 0, 1, 2);
        Helligkeit[i] = Regler(QStringLiteral("HelligkeitEb") + n, -100, 20, 10);
        Kontrast[i] = Regler(QStringLiteral("KontrastEb") + n, -100, 10, 5);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Helligkeit")), r, 0);
        g->addWidget(Helligkeit[i], r++, 1, 1, 3);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Kontrast")), r, 0);
        g->addWidget(Kontrast[i], r++, 1, 1, 3);
        // The release of the slider is connected, not the change of its value, so dragging across
        // many values does not start a build for each of them.
        for (QSlider* s : {Helligkeit[i], Kontrast[i]})
            connect(s, &QSlider::sliderReleased, this, [this, s] { Regler_MouseUp(s); });
        if (i == 0) {
            chkBitmapSwEb1 = Box(QStringLiteral("chkBitmapSwEb1"), QStringLiteral("Schwarz-Weiß "), tipps[0][1]);
            chkBitmapWeiss = Box(QStringLiteral("chkBitmapWeiss"), QStringLiteral("Schwarz invertiert"),
                                 QStringLiteral("E1-2: farbiges Pixel wird \"helles\" Weiß"));
            chkFreistellungTxtEb1 = Box(QStringLiteral("chkFreistellungTxtEb1"), QStringLiteral("Freistellung "),
                                        QStringLiteral("speziell für transparente Dienste"));
            for (QCheckBox* b : {chkBitmapSwEb1, chkBitmapWeiss, chkFreistellungTxtEb1})
                g->addWidget(b, r++, 0, 1, 4);
        } else if (i == 1) {
            chkBitmapSwEb2 = Box(QStringLiteral("chkBitmapSwEb2"), QStringLiteral("Schwarz-Weiß "), tipps[1][1]);
            chkBitmapWeissEb2 = Box(QStringLiteral("chkBitmapWeissEb2"), QStringLiteral("Schwarz invertiert"),
                                    QStringLiteral("aus schwarzem Pixel wird \"helles\" Weiß"));
            chkFreistellungTxtEb2 = Box(QStringLiteral("chkFreistellungTxtEb2"), QStringLiteral("Freistellung "),
                                        QStringLiteral("speziell für transparente Dienste"));
            chkTransEb1 = Box(QStringLiteral("chkTransEb1"), QStringLiteral("Transparenz Ebene 2"),
                              QStringLiteral("für interne Zwecke"));
            TranspEb1 = Regler(QStringLiteral("TranspEb1"), -100, 10, 5);
            for (QCheckBox* b : {chkBitmapSwEb2, chkBitmapWeissEb2, chkFreistellungTxtEb2, chkTransEb1})
                g->addWidget(b, r++, 0, 1, 4);
        } else {
            chkTransEb2 = Box(QStringLiteral("chkTransEb2"), QStringLiteral("Transparenz Ebene 2"));
            TranspEb2 = Regler(QStringLiteral("TranspEb2"), 0, 10, 5);
            g->addWidget(chkTransEb2, r++, 0, 1, 4);
        }
        // Page 2 carries TranspEb1 and page 3 TranspEb2. The number in these names is the page
        // number less one, which is why TransReset_Click gets i (1 or 2) and not i + 1 like the
        // other handlers.
        if (i > 0) {
            QSlider* t = i == 1 ? TranspEb1 : TranspEb2;
            auto* tr = new QPushButton(QStringLiteral("Standard"));
            tr->setObjectName(QStringLiteral("TransResetEb") + QString::number(i));
            g->addWidget(KlartextLabelNeu(QStringLiteral("Überblendung")), r, 0);
            g->addWidget(t, r, 1, 1, 2);
            g->addWidget(tr, r++, 3);
            connect(t, &QSlider::sliderReleased, this, [this, t] { Regler_MouseUp(t); });
            connect(tr, &QPushButton::clicked, this, [this, i] { TransReset_Click(i); });
        }
        // The first row behind the last widget takes all spare height, which keeps the controls
        // together at the top of the page.
        g->setRowStretch(r, 1);
        sevTabStripDienst->addTab(seite, n + QStringLiteral(".Ebene"));
    }

    // The option rules run on every change of a tick, from code as from the user; the
    // redraws of grey and black and white come with the user's own release.
    connect(chkBitmapWeiss, &QCheckBox::toggled, this, [this] {
        Stumm(chkBitmapSwEb1, false);
        MapGrauEb[0]->setChecked(false);
        // setChecked emits only on a change. Writing the record as well makes grau[0] false even
        // where the box stood unticked already.
        KartenEbenenWerte().grau[0] = false;
        // Sets brightness and contrast to 0 and loads the map, so this box needs no redraw
        // connection of its own, unlike those joined to Neuzeichnen below.
        HelligkeitReset_Click(1);
    });
    connect(chkBitmapWeissEb2, &QCheckBox::toggled, this, [this] {
        MapGrauEb[1]->setChecked(false);
        KartenEbenenWerte().grau[1] = false;
        chkBitmapSwEb2->setChecked(false);
        HelligkeitReset_Click(2);
    });
    connect(chkBitmapSwEb1, &QCheckBox::toggled, this, [this](bool an) {
        if (an) {
            chkBitmapWeiss->setChecked(false);
            MapGrauEb[0]->setChecked(false);
            KartenEbenenWerte().grau[0] = false;
        }
    });
    connect(chkBitmapSwEb2, &QCheckBox::toggled, this, [this](bool an) {
        if (an) {
            chkBitmapWeissEb2->setChecked(false);
            if (MapGrauEb[1]->isChecked()) {
                MapGrauEb[1]->setChecked(false);
                KartenEbenenWerte().grau[1] = false;
            }
        }
    });
    for (int i = 0; i < 3; ++i)
        connect(MapGrauEb[i], &QCheckBox::toggled, this, [this, i](bool an) {
            // Ticking and unticking alike put brightness and contrast of the level back to 0, in
            // the sliders and in the record. The competing black and white modes are taken away
            // only on ticking.
            EbenenBildOptionen& w = KartenEbenenWerte();
            w.grau[i] = an;
            if (an && i == 0)
                chkBitmapSwEb1->setChecked(false);
            if (an && i == 1)
                chkBitmapWeissEb2->setChecked(false);
            StummRegler(Helligkeit[i], 0);
            StummRegler(Kontrast[i], 0);
            w.helligkeit[i] = w.kontrast[i] = 0;
            if (an && i == 1)
                chkBitmapSwEb2->setChecked(false);
        });
    // clicked comes from the user alone, whereas toggled also follows setChecked. Connected this
    // way, a change of these boxes from code does not reach this redraw.
    for (QCheckBox* b : {chkBitmapSwEb1, chkBitmapSwEb2, MapGrauEb[0], MapGrauEb[1], MapGrauEb[2], chkFreistellungTxtEb2})
        connect(b, &QCheckBox::clicked, this, [this] { Neuzeichnen(); });
    // This box is joined to toggled, so a preset that ticks it gets here too. MapAutoZeichnen is
    // false during coboDienstVorlage_Click, and Neuzeichnen then does nothing.
    connect(chkFreistellungTxtEb1, &QCheckBox::toggled, this, [this] { Neuzeichnen(); });
    connect(sevTabStripDienst, &QTabWidget::currentChanged, this, [this] { sevTabStripDienst_Click(); });

    // The web map page of the option tab strip: request boxes, log, tools.
    QWidget* seite = optionen->widget(optionen->count() - 1);
    // The last page of the strip is taken as the web map page. It has to exist before this
    // constructor runs and must not have a layout yet, since a widget accepts only one.
    auto* g = new QGridLayout(seite);
    int r = 0;
    MapBitmapFaktorBox = new QLineEdit(QStringLiteral("1.0"));
    MapBitmapFaktorBox->setObjectName(QStringLiteral("MapBitmapFaktor"));
    MapBitmapFaktorBox->installEventFilter(this);
    MapSpeichernWordFaktor = new QLineEdit(QStringLiteral("1"));
    MapSpeichernWordFaktor->setObjectName(QStringLiteral("MapSpeichernWordFaktor"));
    MapSpeichernWordFaktor->setToolTip(QStringLiteral("Faktor für den Ausdruck: 0.75=MAP 1:1, 1~100 dpi"));
    g->addWidget(KlartextLabelNeu(QStringLiteral("Bitmapfaktor")), r, 0);
    g->addWidget(MapBitmapFaktorBox, r++, 1, 1, 2);
    g->addWidget(KlartextLabelNeu(QStringLiteral("Druckfaktor")), r, 0);
    g->addWidget(MapSpeichernWordFaktor, r++, 1, 1, 2);
    chkProtokoll = Box(QStringLiteral("chkProtokoll"), QStringLiteral("Protokoll WMS-Anfragen"));
    chkSpeichernWMSInfo = Box(QStringLiteral("chkSpeichernWMSInfo"), QStringLiteral("WMS-Info Anfrage speichern"));
    g->addWidget(chkProtokoll, r++, 0, 1, 3);
    g->addWidget(chkSpeichernWMSInfo, r++, 0, 1, 3);
    for (int i = 0; i < 3; ++i) {
        txtMapURLEb[i] = new QLineEdit;
        txtMapURLEb[i]->setObjectName(QStringLiteral("txtMapURLEb") + QString::number(i + 1));
        txtMapURLEb[i]->setReadOnly(true);
        auto* b = new QPushButton(QStringLiteral("Browser"));
        b->setObjectName(QStringLiteral("cmdExplorer") + QString::number(i + 1) + QStringLiteral("Eb"));
        g->addWidget(txtMapURLEb[i], r, 0, 1, 2);
        g->addWidget(b, r++, 2);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdExplorerEb_Click(i + 1); });
    }
    // Unlike the address boxes this one can be edited: cmdExplorerRequest_Click(false) sends the
    // text as it stands, changes by the user included.
    txtMapRequest = new QLineEdit;
    txtMapRequest->setObjectName(QStringLiteral("txtMapRequest"));
    auto* req = new QPushButton(QStringLiteral("Anfrage"));
    req->setObjectName(QStringLiteral("cmdExplorerRequest"));
    g->addWidget(txtMapRequest, r, 0, 1, 2);
    g->addWidget(req, r++, 2);
    connect(req, &QPushButton::clicked, this, [this] { cmdExplorerRequest_Click(false); });
    txtMapGetFeatureInfo = new QLineEdit;
    txtMapGetFeatureInfo->setObjectName(QStringLiteral("txtMapGetFeatureInfo"));
    txtMapGetFeatureInfo->setToolTip(QStringLiteral("GetFeatureInfo Anfrage"));
    txtMapGetFeatureInfo->setReadOnly(true);
    auto* wms = new QPushButton(QStringLiteral("Info"));
    wms->setObjectName(QStringLiteral("cmdExplorerWMS"));
    g->addWidget(txtMapGetFeatureInfo, r, 0, 1, 2);
    g->addWidget(wms, r++, 2);
    connect(wms, &QPushButton::clicked, this, [this] { cmdExplorerRequest_Click(true); });
    auto* fehler = new QPushButton(QStringLiteral("Meldungen"));
    fehler->setObjectName(QStringLiteral("cmdErrorTextBox"));
    auto* standard = new QPushButton(QStringLiteral("als Start"));
    standard->setObjectName(QStringLiteral("cmdNeueReferenzAlsStandard"));
    g->addWidget(fehler, r, 0);
    g->addWidget(standard, r++, 1);
    txtErrorTextBox = new QPlainTextEdit;
    txtErrorTextBox->setObjectName(QStringLiteral("txtErrorTextBox"));
    txtErrorTextBox->setReadOnly(true);
    txtErrorTextBox->setVisible(false);
    g->addWidget(txtErrorTextBox, r++, 0, 1, 3);
    connect(fehler, &QPushButton::clicked, this, [this, optionen, seite] {
        // isHidden tells the box's own state. isVisible would also be false for a shown box whose
        // page is covered by another tab.
        const bool zeigen = txtErrorTextBox->isHidden();
        txtErrorTextBox->setVisible(zeigen);
        // Shown on its page, so that the log is in view at once.
        if (zeigen) {
            // The option strip sits inside the last tab of sevTabStripDienst, so the outer tab and
            // the inner page both have to be brought to the front.
            sevTabStripDienst->setCurrentIndex(sevTabStripDienst->count() - 1);
            optionen->setCurrentWidget(seite);
        }
    });
    connect(standard, &QPushButton::clicked, this, [this] { cmdNeueReferenzAlsStandard_Click(); });
    // Both widgets were made by the map window. Adding them to the grid makes this page their
    // parent, so they move here with the connections they already have.
    if (k.cmdWebDienste && k.chkLegendeShow) {
        g->addWidget(k.cmdWebDienste, r, 0, 1, 2);
        g->addWidget(k.chkLegendeShow, r++, 2);
    }
    g->setRowStretch(r, 1);
    // The fourth tab holds the option tab strip.
    auto* rahmen = new QWidget;
    auto* rahmenLayout = new QVBoxLayout(rahmen);
    rahmenLayout->setContentsMargins(0, 0, 0, 0);
    rahmenLayout->addWidget(optionen);
    // Added after the three levels, this tab gets index 3, the value sevTabStripDienst_Click tests
    // for. Adding a tab before it would break that test and the one for the level pages.
    sevTabStripDienst->addTab(rahmen, QStringLiteral("Optionen"));
    // The options panel is narrow: a button needs no more than its text, and a long service
    // name does not widen its box; so every page fits the panel's width.
    for (QPushButton* b : sevTabStripDienst->findChildren<QPushButton*>()) {
        // findChildren searches all depths, and the option strip is already inside, so the buttons
        // of its pages are narrowed too. Placed before the strip is moved in, the loop would miss
        // them.
        b->setSizePolicy(QSizePolicy::Preferred, b->sizePolicy().verticalPolicy());
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
    }
    for (QComboBox* c : sevTabStripDienst->findChildren<QComboBox*>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
    }

    DateiÖffnen = [](const QString& datei) { DateiExternÖffnen(datei); };
    // Web addresses only; a browser that does not open gets the message naming the address.
    Öffnen = [](const QString& adresse) {
        if (AdresseOeffenbar(adresse))
            DateiExternÖffnen(adresse);
    };
}

// The map window owns both the build and these controls; they end together.
KartenEbenen::~KartenEbenen()
{
    // The callable captured this object. It is emptied so that a later reload of the service list
    // does not reach a destroyed window.
    DienstListeNeuGeladen = nullptr;
    // The registration points at this window: it goes with it.
    if (merkmaleAngebunden)
        KartenfensterAnbindungen().Merkmale = {};
}

Ausgabebild& KartenEbenen::Ausgabe()
{
    // Made on the first call and owned here. Later calls return the same object, so what it holds
    // lasts from one output to the next.
    if (!ausgabe)
        ausgabe = std::make_unique<WebAusgabebild>(*this);
    return *ausgabe;
}

void KartenEbenen::sevTabStripDienstFreigeben() { sevTabStripDienst->setEnabled(true); }

void KartenEbenen::Form_Load()
{
    // The list in memory, else the list file; without the file the lists stay as they are
    // and the catalogue window's title asks for a list, and a file that cannot be read says so.
    QString fehler;
    if (DienstAnzahl() > 0 || EbenenDienstListeLaden(QString(), &fehler))
        WebServiceListeLaden();
    else if (WebServiceFensterTitel.isEmpty() && !fehler.isEmpty())
        Meldungen().Zeigen(fehler, QStringLiteral("Tessaro"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    // Muted until the box is filled: adding entries to an empty combo box selects the first one,
    // which would run coboDienstVorlage_Click as if the user had picked that preset.
    const bool alt = coboDienstVorlage->blockSignals(true);
    coboDienstVorlage->clear();
    const QString datei = ProgrammOrdner + QStringLiteral("/config/ALKIS_WebMapDienst.dat");
    if (DateiVorhanden(datei)) {
        QFile f(datei);
        if (f.open(QIODevice::ReadOnly)) {
            QString text = VonAnsi(f.readAll());
            // "a\r\nb\r\n" becomes "a" and "b": the line ends are unified and one closing break is
            // cut, as it would otherwise leave an empty preset at the end of the list.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            coboDienstVorlage->addItems(text.split(QLatin1Char('\n')));
        }
    } else {
        coboDienstVorlage->addItem(QStringLiteral("ohne"));
    }
    // Nothing is selected, only the text reads "ohne". A later pick is therefore a change of the
    // index, that of the first entry too, and runs the handler.
    coboDienstVorlage->setCurrentIndex(-1);
    coboDienstVorlage->setEditText(QStringLiteral("ohne"));
    coboDienstVorlage->blockSignals(alt);
    MapBitmapFaktor = Faktor(QStringLiteral("MapBitmapFaktor_nur_ALKIS"));
    MapBitmapFaktorBox->setText(MapBitmapFaktor);
    EbenenBildOptionen& w = KartenEbenenWerte();
    w.kontrast[0] = w.kontrast[1] = w.kontrast[2] = 0;
    w.helligkeit[1] = 1;
    Stumm(chkProtokoll, Einstellung(QStringLiteral("ProtokollMapAnfrage")) == QLatin1String("ja"));
}

void KartenEbenen::WebServiceListeLaden()
{
    LayerEbene[0]->clear();
    for (int i = 0; i < 3; ++i) {
        // Clearing and refilling change the index; without the muting WMSEbene_Click would run for
        // entries nobody picked and start builds in the middle of the loading.
        const bool alt = WMSEbene[i]->blockSignals(true);
        WMSEbene[i]->clear();
        WMSEbene[i]->addItems(DienstNamen());
        // Levels 2 and 3 get "ohne" behind the services and start on it; level 1 has no such entry
        // and starts unselected. The service row is the index plus 1, and "ohne" lies past the
        // last row: with 5 services it has index 5.
        if (i > 0) {
            WMSEbene[i]->addItem(QStringLiteral("ohne"));
            WMSEbene[i]->setCurrentIndex(WMSEbene[i]->count() - 1);
        } else {
            WMSEbene[i]->setCurrentIndex(-1);
        }
        WMSEbene[i]->blockSignals(alt);
    }
}

// ebene counts from 1. The address comes back as web holds it, not in the masked form the box
// shows, so it should not be displayed or logged as it is.
QString KartenEbenen::Anfrage(int ebene) const { return web.txtMapURLEb[ebene - 1]; }

void KartenEbenen::VorDemAufbau()
{
    // The option frames are locked while a build runs.
    sevTabStripDienst->setEnabled(false);
    KartenEingaben& e = karte.Eingaben();
    // Pointers to the input fields, so that the loop can read a wish and write back the name that
    // stands. If the last build left "A" and other code writes "B", the field differs from both
    // and "B" is selected. If the user picked "C" in the box, the field still reads "A" and the
    // box wins.
    QString* namen[3] = {&e.WMSEbene1, &e.WMSEbene2, &e.WMSEbene3};
    for (int i = 0; i < 3; ++i) {
        // A level name that other code set in the inputs since the last build selects the
        // entry of that name (without running the level's handler).
        if (*namen[i] != letzteNamen[i] && *namen[i] != WMSEbene[i]->currentText()) {
            const int ix = WMSEbene[i]->findText(*namen[i], Qt::MatchExactly | Qt::MatchCaseSensitive);
            const bool alt = WMSEbene[i]->blockSignals(true);
            WMSEbene[i]->setCurrentIndex(ix);
            // A name missing from the list gives index -1, and setting that index empties the
            // text. The name is therefore put in by hand and reaches web.wahl together with index
            // -1.
            if (ix < 0)
                WMSEbene[i]->setEditText(*namen[i]);
            WMSEbene[i]->blockSignals(alt);
        }
        web.wahl.name[i] = WMSEbene[i]->currentText();
        web.wahl.index[i] = WMSEbene[i]->currentIndex();
        // The name to which WMSEbene_Click goes back when it refuses a service at the present
        // scale.
        WMSEbeneVorher[i] = web.wahl.name[i];
        *namen[i] = letzteNamen[i] = web.wahl.name[i];
    }
    EbenenBildOptionen& w = KartenEbenenWerte();
    // The two blend values are read from their sliders at this moment. Brightness, contrast and
    // grey come from the record as the handlers left it.
    w.transp1 = TranspEb1->value();
    w.transp2 = TranspEb2->value();
    web.optionen = w;
    web.optionen.freistellung1 = chkFreistellungTxtEb1->isChecked();
    web.optionen.freistellung2 = chkFreistellungTxtEb2->isChecked();
    web.optionen.sw1 = chkBitmapSwEb1->isChecked();
    web.optionen.sw2 = chkBitmapSwEb2->isChecked();
    web.optionen.weiß1 = chkBitmapWeiss->isChecked();
    web.optionen.weiß2 = chkBitmapWeissEb2->isChecked();
    web.optionen.trans1 = chkTransEb1->isChecked();
    web.optionen.trans2 = chkTransEb2->isChecked();
    web.arbeitsordner = Arbeitsordner();
    web.protokoll = chkProtokoll->isChecked();
    web.druckFaktor = Val(MapSpeichernWordFaktor->text());
    const double s = Val(Zeitlimit());
    // The setting is in seconds: "5" becomes 5000 ms. Zero, a negative or an unusable value gives
    // 60000 ms, one minute. The same limit serves the feature requests and the manual requests.
    web.http.gesamtMs = s > 0 ? long(GanzzahlAbgeschnitten(s * 1000)) : 60000;
    // The factor is kept as text. An unusable entry draws at "1.0", while the box itself keeps
    // what was typed.
    MapBitmapFaktor = Val(MapBitmapFaktorBox->text()) > 0 ? MapBitmapFaktorBox->text() : QStringLiteral("1.0");
}

void KartenEbenen::OptionsrahmenEnabled(bool enabled)
{
    karte.OptionsfeldEnabled(enabled);
    if (!optionenSeiten)
        return;
    for (int i = 0; i < optionenSeiten->count(); ++i)
        ContainerSteuerelementeEnabled(&karte, optionenSeiten->widget(i), enabled);
}

void KartenEbenen::NachDemAufbau()
{
    sevTabStripDienst->setEnabled(true);
    // The print, the Word extract and the plot box show the notice of the levels shown.
    ::MapQuellenangabe = web.MapQuellenangabe;
    for (int i = 0; i < 3; ++i)
        txtMapURLEb[i]->setText(AdresseMaskieren(web.txtMapURLEb[i]));
    txtMapRequest->setText(web.txtMapRequest);
    Stumm(chkTransEb1, web.chkTransEb1);
    // The build appends its entries to its own text; only what is new goes into the box, at
    // its caret, so that the entries other windows put there stay.
    if (web.txtErrorTextBox.size() > logGezeigt)
        karte.ProtokollEinfügen(web.txtErrorTextBox.mid(logGezeigt));
    // With 120 characters shown and 150 in the text, 30 were passed on. The mark is also set when
    // the text has become shorter; otherwise entries up to the old length would be skipped later.
    logGezeigt = web.txtErrorTextBox.size();
}

// The gate for redraws that may come in groups: it holds them back while a preset or an "ohne"
// button changes several levels. Direct calls of karte.MapLoad pass it by.
void KartenEbenen::Neuzeichnen()
{
    if (MapAutoZeichnen)
        karte.MapLoad();
}

void KartenEbenen::ListeFüllen(int ebene)
{
    QListWidget* l = LayerEbene[ebene - 1];
    l->clear();
    l->setVisible(false);
    // Rows count from 1: index 0 is row 1, and no selection (-1) gives row 0, which stands for no
    // service.
    const int zeile = WMSEbene[ebene - 1]->currentIndex() + 1;
    if (WMSEbene[ebene - 1]->currentText() != QLatin1String("ohne")) {
        const LayerListe ll = LayerListeFüllen(liste.Dienst(zeile), ebene);
        for (int i = 0; i < ll.einträge.size(); ++i) {
            // Passing the list to the constructor appends the entry and makes the list its owner,
            // so clear() deletes it.
            auto* item = new QListWidgetItem(ll.einträge[i], l);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(ll.häkchen[i] ? Qt::Checked : Qt::Unchecked);
        }
        if (l->count() > 0)
            l->setCurrentRow(0);
    }
    l->setVisible(true);
}

void KartenEbenen::WMSEbene_Click(int ebene)
{
    QComboBox* c = WMSEbene[ebene - 1];
    c->view()->setMinimumWidth(205);
    // BB-ALKIS on level 1 or 2 has to pass the scale check. If it fails, the box goes back, muted,
    // to the name of the last build, and layer list, factor and notice stay untouched. The text is
    // set as well, for a name that findText does not know.
    if (ebene < 3 && TextVor(c->currentText(), QStringLiteral(",")) == QLatin1String("BB-ALKIS") &&
        !karte.Aufbau().MaßstabGrenzePrüfen(MapMaßstabMax)) {
        const bool alt = c->blockSignals(true);
        c->setCurrentIndex(c->findText(WMSEbeneVorher[ebene - 1]));
        c->setEditText(WMSEbeneVorher[ebene - 1]);
        c->blockSignals(alt);
        return;
    }
    const QString text = c->currentText();
    EbenenBildOptionen& w = KartenEbenenWerte();
    if (ebene == 2) {
        MapGrauEb[1]->setVisible(true);
        // Without a service on level 2 there is nothing to turn grey, so the box is hidden. Both
        // choices also take black and white off level 1.
        if (text == QLatin1String("ohne") || text == QLatin1String("BB-TOP")) {
            MapGrauEb[1]->setVisible(text != QLatin1String("ohne"));
            w.helligkeit[1] = 1;
            chkBitmapSwEb1->setChecked(false);
        }
    }
    // Off while the level changes: this tick is what LayerEbene_MouseUp asks before it loads the
    // map. At the end it is switched on, whatever it was before.
    karte.chkAutoZeichnen->setChecked(false);
    ListeFüllen(ebene);
    if (ebene == 1) {
        // The factor has to be in the box before Neuzeichnen below, because VorDemAufbau reads it
        // from there when the build starts.
        MapBitmapFaktor = Faktor(text == QLatin1String("BB-ALKIS") ? QStringLiteral("MapBitmapFaktor_nur_ALKIS")
                                                                         : QStringLiteral("MapBitmapFaktor_allgemein"));
        MapBitmapFaktorBox->setText(MapBitmapFaktor);
        const WebDienst d = liste.Dienst(c->currentIndex() + 1);
        // Until the next build is done the notice names level 1 alone. NachDemAufbau then replaces
        // the global text with the notice the build worked out.
        web.MapQuellenangabe = QuellenangabeForm(TrimZeichen(d.mapLizenz), QString::number(QDate::currentDate().year()));
        ::MapQuellenangabe = web.MapQuellenangabe;
        ::WMSEbene1Zeile = QString::number(c->currentIndex() + 1);
    }
    Neuzeichnen();
    karte.chkAutoZeichnen->setChecked(true);
    if (ebene == 1) {
        chkBitmapSwEb1->setChecked(text == QLatin1String("BB-ALKIS") &&
                                   Einstellung(QStringLiteral("AlkisMapDarstellungSW")) == QLatin1String("ja"));
        LegendeNachfahren(c->currentIndex() + 1);
    }
}

void KartenEbenen::chkLegendeShow_Click(bool an)
{
    auto zeigen = [this](int index, const QString& titel, bool leeren) {
        LegendeGeöffnet = true;
        if (LegendeZeigen)
            LegendeZeigen(index, titel, leeren);
        // Lets the legend window appear before a message box may stop the flow.
        DoEvents();
    };
    LegendeDienstIndex = 0;
    if (!an) {
        LegendeGeöffnet = false;
        if (LegendeSchließen)
            LegendeSchließen();
        return;
    }
    // Level 1 is asked first and level 3 second; level 2 takes no part. If level 1 has no legend,
    // the window is shown emptied under its name before level 3 is tried.
    const WebDienst eins = liste.Dienst(WMSEbene[0]->currentIndex() + 1);
    if (!eins.urlLegende.isEmpty()) {
        zeigen(0, QStringLiteral("Legende zu: ") + SatzText(eins.name), false);
        return;
    }
    zeigen(0, QStringLiteral("Legende zu: ") + SatzText(eins.name), true);
    const int drei = WMSEbene[2]->currentIndex();
    // -1 is no selection, and an index equal to the number of services is the "ohne" entry. Both
    // mean that level 3 has no service.
    if (drei < 0 || drei >= liste.Anzahl()) {
        // Unticking emits toggled and runs this method again with an = false, so the legend is
        // already closed when the message appears.
        karte.chkLegendeShow->setChecked(false);
        Meldungen().Zeigen(QStringLiteral("Zum WMS-Dienst: ") + SatzText(eins.name) +
                               QStringLiteral(" wurde keine Legende vorgefunden!   "),
                           QStringLiteral("Legende ") + SatzText(eins.name), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
        return;
    }
    const WebDienst d = liste.Dienst(drei + 1);
    if (!d.urlLegende.isEmpty()) {
        zeigen(drei, QStringLiteral("Legende zu: ") + SatzText(d.name), false);
        return;
    }
    zeigen(drei, QStringLiteral("Legende zu: ") + SatzText(d.name), true);
    Meldungen().Zeigen(QStringLiteral("Legende für aufgerufenden WMS-Dienst nicht vorhanden!   "), QStringLiteral("Tessaro"),
                       Knöpfe::Ok, Symbol::Information, Antwort::Ok);
    karte.chkLegendeShow->setChecked(false);
}

void KartenEbenen::LegendeNachfahren(int zeile)
{
    // Follows a change of level 1 only while the legend is switched on; it does not open one by
    // itself.
    if (!karte.chkLegendeShow || !karte.chkLegendeShow->isChecked())
        return;
    const WebDienst d = liste.Dienst(zeile);
    const QString titel = QStringLiteral("Legende zu: ") + SatzText(d.name);
    if (!d.urlLegende.isEmpty()) {
        if (LegendeZeigen)
            LegendeZeigen(0, titel, false);
        return;
    }
    // Level 1 has no legend: the one of level 3 is kept, or the legend goes off.
    const int drei = WMSEbene[2]->currentIndex();
    if (drei < 0 || drei >= liste.Anzahl()) {
        // Closes the legend through chkLegendeShow_Click. This way out gives no message, unlike
        // the same case when the user ticks the box.
        karte.chkLegendeShow->setChecked(false);
        return;
    }
    if (LegendeZeigen)
        LegendeZeigen(drei, titel, true);
    DoEvents();
    Meldungen().Zeigen(QStringLiteral("Legende für aufgerufenden WMS-Dienst nicht vorhanden!   "), QStringLiteral("Tessaro"),
                       Knöpfe::Ok, Symbol::Information, Antwort::Ok);
}

bool KartenEbenen::eventFilter(QObject* o, QEvent* e)
{
    // The filter sees the release before the list does, so the tick has not changed yet. The zero
    // timer runs LayerEbene_MouseUp once the list has handled the event, when checkState gives the
    // new value.
    if (e->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < 3; ++i)
            if (o == LayerEbene[i]->viewport())
                QTimer::singleShot(0, this, [this, i] { LayerEbene_MouseUp(i + 1); });
    if (o == MapBitmapFaktorBox && e->type() == QEvent::KeyPress) {
        const int t = static_cast<QKeyEvent*>(e)->key();
        if (t == Qt::Key_Return || t == Qt::Key_Enter) {
            MapBitmapFaktor_Enter();
            // The key is used up here and goes neither to the line edit nor on to the window.
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

void KartenEbenen::LayerEbene_MouseUp(int ebene)
{
    QListWidget* l = LayerEbene[ebene - 1];
    const int zeile = WMSEbene[ebene - 1]->currentIndex() + 1;
    // One value per layer, in the order of the list. The write-back relies on that order, so the
    // entries must stand as ListeFüllen put them in.
    std::vector<bool> h;
    for (int i = 0; i < l->count(); ++i)
        h.push_back(l->item(i)->checkState() == Qt::Checked);
    // The entry "ohne" has an index past the last service and no row to write to.
    if (zeile <= liste.Anzahl() && WMSEbene[ebene - 1]->currentText() != QLatin1String("ohne")) {
        QString fehler;
        // A failure without a text passes quietly; only one that brings a text is reported.
        if (!LayerRückschreiben(liste, zeile, h, &fehler) && !fehler.isEmpty())
            Meldung(QStringLiteral("Fehler: [") + fehler + QLatin1Char(']'));
        // The first tick is shown as h holds it after the call, so that the list agrees with what
        // was handed to the service row.
        if (!h.empty() && l->count() > 0)
            l->item(0)->setCheckState(h[0] ? Qt::Checked : Qt::Unchecked);
    }
    if (karte.chkAutoZeichnen->isChecked())
        karte.MapLoad();
}

void KartenEbenen::LayerEbeneAlleAuswählen(int ebene, bool alle)
{
    // This method starts no build of its own and does not set the tick again. LayerEbene_MouseUp
    // therefore does not load the map either until another handler switches it back on.
    karte.chkAutoZeichnen->setChecked(false);
    QListWidget* l = LayerEbene[ebene - 1];
    std::vector<bool> h(size_t(l->count()), true);
    const int zeile = WMSEbene[ebene - 1]->currentIndex() + 1;
    if (WMSEbene[ebene - 1]->currentText() != QLatin1String("ohne"))
        LayerAlleAuswählen(liste, zeile, h, alle);
    // The first layer stays ticked when all are taken away: with 4 layers and alle = false the
    // ticks are on, off, off, off.
    for (int i = 0; i < l->count(); ++i)
        l->item(i)->setCheckState(alle || i == 0 ? Qt::Checked : Qt::Unchecked);
    if (l->count() > 0)
        l->setCurrentRow(0);
}

bool KartenEbenen::Wählen(int ebene, const QString& name)
{
    QComboBox* c = WMSEbene[ebene - 1];
    // The whole name has to match, upper and lower case included. An unknown name leaves the level
    // as it stands and gives false; the callers here ignore the result and go on with the next
    // level.
    const int ix = c->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (ix < 0)
        return false;
    if (c->currentIndex() == ix)
        WMSEbene_Click(ebene);   // the entry already stands: its list is refilled the same way
    else
        c->setCurrentIndex(ix);
    return true;
}

void KartenEbenen::btnOhne_Click(int ebene)
{
    // Each Wählen runs WMSEbene_Click, whose redraw would build with only one of the two levels
    // changed. With the flag off that redraw is skipped, and MapLoad follows when both levels are
    // set.
    MapAutoZeichnen = false;
    // The button of level 1 clears levels 2 and 3 so that level 1 remains alone; the other two
    // clear their own level.
    if (ebene == 1 || ebene == 2)
        Wählen(2, QStringLiteral("ohne"));
    if (ebene == 1 || ebene == 3)
        Wählen(3, QStringLiteral("ohne"));
    karte.chkAutoZeichnen->setChecked(true);
    MapAutoZeichnen = true;
    karte.MapLoad();
}

void KartenEbenen::coboDienstVorlage_Click()
{
    MapAutoZeichnen = false;
    MapBitmapFaktor = Faktor(QStringLiteral("MapBitmapFaktor_allgemein"));
    MapBitmapFaktorBox->setText(MapBitmapFaktor);
    // Muted, because currentChanged would run sevTabStripDienst_Click while the levels still hold
    // the old services. It is called by hand further down.
    const bool alt = sevTabStripDienst->blockSignals(true);
    sevTabStripDienst->setCurrentIndex(0);
    sevTabStripDienst->blockSignals(alt);
    const QStringList teile = VorlageTeile(coboDienstVorlage->currentText());
    const VorlageRegel r = VorlageRegelFinden(teile.join(QLatin1Char('/')));
    EbenenBildOptionen& w = KartenEbenenWerte();
    // The rule's flags name the values that go back to 0. StummRegler moves the slider without a
    // signal, so the record is written beside it.
    if (r.transp1) { w.transp1 = 0; StummRegler(TranspEb1, 0); }
    if (r.transp2) { w.transp2 = 0; StummRegler(TranspEb2, 0); }
    if (r.hell2) { w.helligkeit[1] = 0; StummRegler(Helligkeit[1], 0); }
    if (r.kontr2) { w.kontrast[1] = 0; StummRegler(Kontrast[1], 0); }
    if (r.hell3) { w.helligkeit[2] = 0; StummRegler(Helligkeit[2], 0); }
    if (r.kontr3) { w.kontrast[2] = 0; StummRegler(Kontrast[2], 0); }
    if (r.freistellung) {
        chkFreistellungTxtEb1->setChecked(true);
        chkFreistellungTxtEb2->setChecked(true);
    }
    if (r.alkisFaktor) {
        MapBitmapFaktor = Faktor(QStringLiteral("MapBitmapFaktor_nur_ALKIS"));
        MapBitmapFaktorBox->setText(MapBitmapFaktor);
    }
    // Parts beyond the third are ignored. A preset of two parts leaves level 3 as it was, and so
    // does a name that is not in the list.
    for (int i = 0; i < 3 && i < teile.size(); ++i)
        Wählen(i + 1, teile[i]);
    // Back to index -1, so that picking the same preset again is a change and runs it again.
    // Muted, as this is no pick.
    const bool a = coboDienstVorlage->blockSignals(true);
    coboDienstVorlage->setCurrentIndex(-1);
    coboDienstVorlage->setEditText(QStringLiteral("ohne"));
    coboDienstVorlage->blockSignals(a);
    karte.chkAutoZeichnen->setChecked(true);
    MapAutoZeichnen = true;
    // Sets the blend ticks from the newly chosen services. It has to come before MapLoad, since
    // VorDemAufbau copies these ticks into the build.
    sevTabStripDienst_Click();
    karte.MapLoad();
    chkBitmapSwEb1->setChecked(WMSEbene[0]->currentText() == QLatin1String("BB-ALKIS") &&
                               Einstellung(QStringLiteral("AlkisMapDarstellungSW")) == QLatin1String("ja"));
}

void KartenEbenen::MapBitmapFaktor_Enter()
{
    // The text is put in order first, because VorDemAufbau takes the factor from the box once
    // MapLoad starts the build.
    MapBitmapFaktorBox->setText(BitmapFaktorFormatieren(MapBitmapFaktorBox->text()));
    karte.MapLoad();
}

void KartenEbenen::sevTabStripDienst_Click()
{
    // Indexes 0 to 2 are the level pages. Coming to the options tab brings its strip to the first
    // page and changes no tick.
    if (sevTabStripDienst->currentIndex() > 2) {
        if (sevTabStripDienst->currentIndex() == 3 && optionenSeiten)
            optionenSeiten->setCurrentIndex(0);
        return;
    }
    // chkTransEb1 follows the service of level 1 and chkTransEb2 that of level 2. If level 2 is
    // "ohne", a transparent level 1 ticks chkTransEb2 as well; if level 1 is not transparent, that
    // box stays as it was.
    const bool t1 = liste.Dienst(WMSEbene[0]->currentIndex() + 1).transparenz;
    chkTransEb1->setChecked(t1);
    if (t1 && WMSEbene[1]->currentText() == QLatin1String("ohne"))
        chkTransEb2->setChecked(true);
    if (WMSEbene[1]->currentIndex() < 0 || WMSEbene[1]->currentText() == QLatin1String("ohne"))
        return;
    chkTransEb2->setChecked(liste.Dienst(WMSEbene[1]->currentIndex() + 1).transparenz);
}

void KartenEbenen::Regler_MouseUp(QSlider* s)
{
    EbenenBildOptionen& w = KartenEbenenWerte();
    // Ends up pointing at the record field of the released slider. An unknown slider leaves it
    // null and nothing happens. An unchanged value ends the method too, so a press without a move
    // starts no build.
    int* wert = nullptr;
    for (int i = 0; i < 3; ++i) {
        if (s == Helligkeit[i])
            wert = &w.helligkeit[i];
        if (s == Kontrast[i])
            wert = &w.kontrast[i];
    }
    if (s == TranspEb1)
        wert = &w.transp1;
    if (s == TranspEb2)
        wert = &w.transp2;
    if (!wert || *wert == s->value())
        return;
    *wert = s->value();
    Neuzeichnen();
}

void KartenEbenen::HelligkeitReset_Click(int ebene)
{
    EbenenBildOptionen& w = KartenEbenenWerte();
    StummRegler(Helligkeit[ebene - 1], 0);
    StummRegler(Kontrast[ebene - 1], 0);
    w.helligkeit[ebene - 1] = w.kontrast[ebene - 1] = 0;
    // Loads whether or not a value changed and without asking MapAutoZeichnen. The handlers of the
    // inverted black boxes rely on this for their redraw.
    karte.MapLoad();
}

void KartenEbenen::TransReset_Click(int ebene)
{
    EbenenBildOptionen& w = KartenEbenenWerte();
    StummRegler(ebene == 1 ? TranspEb1 : TranspEb2, 0);
    (ebene == 1 ? w.transp1 : w.transp2) = 0;
    karte.MapLoad();
}

Druckbild KartenEbenen::DruckbildErstellen(const QString& bildFormat, double druckBreite, double druckHöhe, bool plotbox)
{
    KartenEingaben& e = karte.Eingaben();
    // A print picture is a normal build with the print flags set: the size goes in through the
    // inputs, and the result comes back in web.letztesDruckbild.
    e.MapDruckPNG = true;
    e.MapPlotbox = plotbox;
    e.DruckBreite = druckBreite;
    e.DruckHöhe = druckHöhe;
    web.druck = true;
    web.bildFormat = bildFormat;
    // Emptied first, so that a build that delivers nothing returns an empty picture and not the
    // one of the previous print.
    web.letztesDruckbild = Druckbild();
    web.punktdateiZeichnen = [this, druckBreite](QImage& bild) {
        // With the point file switched off, not named or not on disk the picture stays as it is.
        if (!karte.Eingaben().PunktdateiAn || GGVisDatei.isEmpty() || !DateiVorhanden(GGVisDatei))
            return;
        Zeichenbild z(bild.width(), bild.height());
        z.setPicture(Picture(bild));
        PunktOptionen o;
        // A picture 3000 wide for a print width of 1000 draws the points at three times their
        // size, so they keep their proportion to the map. A width of 0 draws them at 1.
        o.Größenfaktor = druckBreite > 0 ? bild.width() / druckBreite : 1;
        MapDrawLoad(GGVisDatei, z, o);
        bild = z.Image().Bild();
    };
    karte.MapLoad();
    // The flags are taken back so that the next MapLoad draws for the screen again. This counts on
    // MapLoad having finished the build when it returns.
    e.MapDruckPNG = false;
    web.druck = false;
    web.punktdateiZeichnen = nullptr;
    return web.letztesDruckbild;
}

FeatureInfoAntwort KartenEbenen::WMSGetFeatureInfo(int zeile, int x, int y)
{
    const WebDienst d = liste.Dienst(zeile);
    // Row 0 marks a row without a service. The empty answer marked false carries no request, so
    // there is nothing to send for it.
    if (d.zeile == 0)
        return {QString(), false};
    FeatureInfoEingabe e;
    e.dienst = d;
    // A protected service whose login cannot be had is not asked at all.
    if (d.zugang && !GridZugangLesen(d, &e.benutzer, &e.passwort))
        return {QString(), false};
    e.mitteRechts = MapMitteRechtswert;
    e.mitteHoch = MapMitteHochwert;
    e.meterJePunkt = MapMeterJePunkt;
    e.bildBreite = MapBildBreite;
    e.bildHöhe = MapBildHöhe;
    e.bitmapFaktor = MapBitmapFaktor;
    e.epsg = EPSG;
    e.x = x;
    e.y = y;
    const FeatureInfoAnfrage a = FeatureInfoAnfrageBilden(e);
    if (a.maßstabHinweis)
        Meldungen().Zeigen(QStringLiteral("Web-Service: ") + SatzText(d.name) +
                               QStringLiteral("\nBitte korrigieren Sie unter 'Map-Service' mit der Funktion 'Maßstab' den "
                                              "Bereich in 'von ... bis'!   "),
                           QStringLiteral("WMS-Anfrage Maßstabsanpassung nicht möglich!      "), Knöpfe::Ok,
                           Symbol::Information, Antwort::Ok);
    // The request as it is sent is kept for the "Info" button, while the box gets the text made
    // for display. The two must not be swapped.
    FeatureInfoLetzte = a.anfrage;
    txtMapGetFeatureInfo->setText(a.anzeige);
    // The info tool sends the requests of all services of the click together; the part of
    // each is made when its answer is there.
    auto sendung = std::make_shared<FeatureInfoSendung>();
    sendung->dienst = d.name;
    sendung->anfrage = a.anfrage;
    sendung->benutzer = e.benutzer;
    sendung->passwort = e.passwort;
    sendung->gesamtMs = web.http.gesamtMs;
    sendung->kopie = chkSpeichernWMSInfo->isChecked();
    // Runs later, when the answer is in. Display text and copy tick are captured by value, so the
    // tick as it stood at the click decides, not as it stands on arrival.
    sendung->erledigt = [this, anzeige = a.anzeige, kopie = sendung->kopie](const HttpAntwort& zweite) {
        karte.ProtokollEinfügen(QStringLiteral("\r\n----------") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
                                QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) +
                                QStringLiteral("----------\r\n") + anzeige);
        // A failed request writes a copy as well, with nothing behind "Ergebnis:".
        if (kopie)
            // The answers of a click come together, and another instance may save in the
            // same second: each copy gets a name no file holds ("_2", "_3" ... behind the stamp).
            DateiNeuSchreiben(web.arbeitsordner + ZeitStempel(), QStringLiteral(".html"),
                              QStringLiteral("Anfrage: \r\n") + anzeige + QStringLiteral("\r\nErgebnis: \r\n") +
                                  (zweite.erfolg ? HttpTextDekodieren(zweite.inhalt, zweite.inhaltsTyp) : QString()));
    };
    FeatureInfoAntwort offen(QString(), false);
    offen.sendung = std::move(sendung);
    return offen;
}

void KartenEbenen::InfoAbfrage(int x, int y)
{
    const Merkmalsinformation& m = KartenfensterAnbindungen().Merkmale;
    // The hooks are used as they are registered at the moment of the click. Where those for level
    // 1 are missing, row 1 and an empty name stand in.
    MerkmalsinfoAbfragen(m, x, y, m.Ebene1Zeile ? m.Ebene1Zeile() : 1, m.Ebene1Name ? m.Ebene1Name() : QString());
}

void KartenEbenen::MerkmaleAnbinden()
{
    // The map's information click asks these levels and shows the answers in their window;
    // the layer control, when loaded, names the services instead (its own registration).
    Merkmalsinformation& m = KartenfensterAnbindungen().Merkmale;
    m.WMSGetFeatureInfo = [this](int zeile, int x, int y, bool) { return WMSGetFeatureInfo(zeile, x, y); };
    m.Ebene1Zeile = [this] { return WMSEbene[0]->currentIndex() + 1; };
    m.Ebene1Name = [this] { return WMSEbene[0]->currentText(); };
    // Unloaded, the window goes with its page: the answers of the last click (twenty of 4 MiB
    // may be 160 MB as text) are not kept beside those of the next.
    m.FensterEntladen = [this] {
        // The pointer has to be emptied with the window, since Zeigen makes a new window only when
        // it is null.
        delete browser;
        browser = nullptr;
    };
    m.Zeigen = [this](const QList<FeatureInfoAntwort>& antworten, const QString& dienst) {
        // Made at the first answer and kept until FensterEntladen. The map window is its parent
        // and deletes it if it is still there at the end.
        if (!browser)
            browser = new FormWebBrowser(&karte);
        // Tick and folder are read when the window asks, not now. An empty text means that no
        // copies are wanted.
        browser->SpeicherOrdner = [this] { return chkSpeichernWMSInfo->isChecked() ? web.arbeitsordner : QString(); };
        browser->show();
        // The window names the services from the page it is given.
        browser->SeiteSetzen(antworten, dienst.isEmpty() ? 1 : 0.8);
        return browser->FeatureInfoText;
    };
    m.LayerControlZeilen = [this]() -> std::optional<std::vector<int>> {
        // A missing hook and an empty list both become nullopt, so the receiver has one case to
        // test for "no rows named".
        const std::vector<int> z = InfoDienstZeilen ? InfoDienstZeilen() : std::vector<int>();
        return z.empty() ? std::nullopt : std::optional<std::vector<int>>(z);
    };
    // Notes that the registration was made here; the destructor clears it only then.
    merkmaleAngebunden = true;
}

void KartenEbenen::cmdExplorerEb_Click(int ebene)
{
    // The box shows the address masked; the browser gets it as it was requested.
    const QString adresse = web.txtMapURLEb[ebene - 1];
    // Both settings have to be filled for the detour through the page; the test of the host keeps
    // an empty one from matching any address.
    const QString host = Einstellung(QStringLiteral("OrthophotoHost"));
    const QString seite = Einstellung(QStringLiteral("OrthophotoSeite"));
    if (ebene == 3 && !host.isEmpty() && adresse.contains(host) && !seite.isEmpty()) {
        // The timer is bound to this object and does not fire once the object is gone. It holds
        // the address by value, as a new build may change web.txtMapURLEb within the five seconds.
        Öffnen(seite);
        // The service's own page is opened first; the request follows after five seconds.
        QTimer::singleShot(5000, this, [this, adresse] { Öffnen(adresse); });
        return;
    }
    Öffnen(adresse);
}

void KartenEbenen::cmdExplorerRequest_Click(bool featureInfo)
{
    // The "Info" button repeats the stored request, because its box shows the display text. The
    // other button sends its box as typed.
    const QString r = featureInfo ? FeatureInfoLetzte : txtMapRequest->text();
    if (r.isEmpty())
        return;
    // The working directory as it stands, also before the map's first build.
    const QString f = ProzessArbeitsname(Arbeitsordner(), QStringLiteral("WebServiceAnfrage"),
                                         featureInfo ? QStringLiteral(".html") : QStringLiteral(".dat"));
    // Removed first, so that the test of existence and size below cannot take an earlier answer
    // for the new one.
    QFile::remove(f);
    HttpOptionen o;
    o.gesamtMs = web.http.gesamtMs;
    // The login of the service the request goes to (level 1's first), never another host's.
    QString benutzer, passwort;
    // With level 1 on row 3 of 4 the order is 3, 1, 2, 4. If several services begin with the same
    // address, the login of the one on level 1 is used.
    std::vector<int> reihe{WMSEbene[0]->currentIndex() + 1};
    for (int z = 1; z <= liste.Anzahl(); ++z)
        if (z != reihe.front())
            reihe.push_back(z);
    for (int z : reihe) {
        const WebDienst d = liste.Dienst(z);
        // A service lends its login only to a request that begins with its base address. Rows
        // without an address are skipped, as any text begins with the empty one.
        if (d.zeile == 0 || d.url.isEmpty() || !r.startsWith(d.url))
            continue;
        if (d.zugang) {
            // A protected service is asked for its capabilities with the login first, once;
            // the answer is not used (the login opens the service for the request).
            const QString capabilities =
                d.url + AnfrageTrenner(d.url) + QStringLiteral("REQUEST=GetCapabilities&VERSION=1.1.1&SERVICE=WMS");
            // Without a login for the service nothing is sent, not even the request itself.
            if (!GridZugangFürAdresse(d, capabilities, &benutzer, &passwort))
                return;
            HttpGetText(capabilities, benutzer, passwort, o);
            // The login is fetched again for the address that is sent next; a refusal ends the
            // method before that request goes out.
            if (!GridZugangFürAdresse(d, r, &benutzer, &passwort))
                return;
        }
        // The first match ends the search. A service without protection, or no match at all,
        // leaves name and password empty.
        break;
    }
    const QString antwort = HttpGetText(r, benutzer, passwort, o);
    DateiSchreiben(f, antwort);
    // A file that was not written and an answer of two bytes or fewer both count as failed and are
    // not opened.
    if (!DateiVorhanden(f) || DateiGröße(f) <= 2) {
        Meldungen().Zeigen(QStringLiteral("Anfrage fehlgeschlagen!   "), QStringLiteral("manueller Request"), Knöpfe::Ok,
                           Symbol::Warnung, Antwort::Ok);
        return;
    }
    // Only the saved answer is opened, with the program the desktop names for its type.
    DateiÖffnen(f);
}

void KartenEbenen::cmdNeueReferenzAlsStandard_Click()
{
    // "Ja" overwrites the stored start view: Return keeps it.
    if (!Frage(QStringLiteral("Web-Service, Zentrumskoordinate, Maßstab und EPSG als Standardvoreinstellung übernehmen?   "),
               QStringLiteral("Starteinstellung bearbeiten"), false))
        return;
    const QString p = KatavoDatPfad();
    if (!DateiVorhanden(p))
        return;
    // The copy comes before the first change: without it the settings file stays as it is.
    const QString sicherung = DateiSicherungAnlegen(p);
    if (sicherung.isEmpty()) {
        Meldung(QStringLiteral("Fehler: [Sicherung von Katavo.dat nicht möglich]"));
        return;
    }
    const KartenEingaben& e = karte.Eingaben();
    // Each call replaces the line that begins with the given key. The name stored here is what
    // DienstListeNeuGeladen later looks for among the entries of level 1.
    DateiZeileErsetzen(p, QStringLiteral("StartMapWebService ="), QStringLiteral("StartMapWebService =") + WMSEbene[0]->currentText());
    DateiZeileErsetzen(p, QStringLiteral("StartMapWebServiceKoo ="), QStringLiteral("StartMapWebServiceKoo =") + e.txtMapReferenzkoordinaten);
    DateiZeileErsetzen(p, QStringLiteral("StartMapWebServiceEPSG ="), QStringLiteral("StartMapWebServiceEPSG =") + e.txtEPSG);
    DateiZeileErsetzen(p, QStringLiteral("StartMapWebServiceMaßstab ="), QStringLiteral("StartMapWebServiceMaßstab =") + e.comboMapMaßstabManu);
    // Emptied after the last of the four lines, so that the next reading of a setting gets the new
    // values without a restart.
    EinstellungenCacheLeeren();
    // The user learns where the earlier start view is kept, to take it back by hand.
    Meldungen().Zeigen(QStringLiteral("Systemdatei Katavo.dat erfolgreich geändert!   \n"
                                      "Die bisherige Fassung ist gesichert in: ") +
                           PfadText(sicherung) + QStringLiteral("   "),
                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
}

void KartenEbenen::AufrufGoogle()
{
    const KartenEingaben& e = karte.Eingaben();
    // The scale text is split at ":", so "1:2000" gives 2000. The reference coordinate is split at
    // ";", easting first, and turned into latitude and longitude for the address.
    const double m = Val(TextFeld(e.MapAnzMaßstab, 2, QStringLiteral(":")));
    ProjKoordinate p;
    p.Rechtswert = Val(TextFeld(e.txtMapReferenzkoordinaten, 1, QStringLiteral(";")));
    p.Hochwert = Val(TextFeld(e.txtMapReferenzkoordinaten, 2, QStringLiteral(";")));
    const GeoKoordinate g = GeographischAusUTM(p, 0);
    const QString a = WeltkarteAdresse(EinstellungOderVorgabe(QStringLiteral("WebKarteWeltkarte")), g.Breite, g.Laenge, m);
    // The address goes to the clipboard before it is opened, so the user still has it when no
    // browser comes up.
    QApplication::clipboard()->setText(a);
    Öffnen(a);
}

void KartenEbenen::AufrufLGB()
{
    const KartenEingaben& e = karte.Eingaben();
    const double m = Val(TextFeld(e.MapAnzMaßstab, 2, QStringLiteral(":")));
    // Here the map centre is passed in the map's own coordinates without conversion, together with
    // the names standing on levels 1 and 3.
    const QString a = LandesportalAdresse(EinstellungOderVorgabe(QStringLiteral("WebKarteLandesportal")),
                                          WMSEbene[0]->currentText(), WMSEbene[2]->currentText(), MapMitteRechtswert,
                                          MapMitteHochwert, m);
    QApplication::clipboard()->setText(a);
    Öffnen(a);
}

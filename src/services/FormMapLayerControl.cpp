/*
 * Lets the user gather web map services, set their order and look, and have them drawn onto the
 * map. The service list file fills the left-hand grid; a double click or a quick selection takes
 * services into the selection grid, whose row order is the drawing order, and the layer grid and
 * the sliders show its current row. Slider and layer changes go into that row and the matching
 * service row, and reach the list file when the user saves. The layer run sees the window through
 * the callbacks set in the constructor and hands back a finished picture. FensterBeschäftigt and
 * the run's own state hold off clicks meanwhile. Form_Load has to succeed before the window is
 * shown.
 */
#include "services/FormMapLayerControl.h"

#include "common/datagrid.h"
#include "common/datei.h"
#include "common/dialognamen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/klartext.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "common/anzeigetext.h"
#include "common/zitat.h"
#include "common/dienste/dienstliste.h"
#include "map/fenster/FormMap.h"
#include "map/druckzustand.h"
#include "map/kartenzustand.h"
#include "map/web/kartenebenen.h"
#include "common/dienste/wfszugang.h"
#include "services/ebenen_raster.h"
#include "services/layer_texte.h"
#include "services/schnellwahl_datei.h"
#include "services/FormMapLegende.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Integer division, so a remainder of twips is dropped rather than rounded.
constexpr int Px(int twips) { return twips / TwipsJePixel; }

// Red text for the rows whose last request brought no picture.
class AuswahlDelegat : public QStyledItemDelegate
{
public:
    // The grid is also the delegate's parent, so the delegate is destroyed with it and the raw
    // pointer stays usable for the delegate's life.
    AuswahlDelegat(DataGrid* g) : QStyledItemDelegate(g), grid(g) {}
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        // The base class fills the option from the model first; the red must come afterwards or it
        // would be overwritten.
        QStyledItemDelegate::initStyleOption(o, i);
        // Grid rows count from 1, model rows from 0. The row's stored text colour 255 is the mark
        // that becomes red here.
        if (ZeileTextfarbe(*grid, i.row() + 1) == 255)
            o->palette.setColor(QPalette::Text, Qt::red);
    }

private:
    DataGrid* grid;
};

// Ends in a slash, so a file name can be appended directly.
QString WebServiceOrdnerPfad()
{
    return ProgrammOrdner + QStringLiteral("/config/");
}

}  // namespace

// Builds the widgets, the layout, the signal connections and the surroundings of the layer run,
// but reads no service data: that is left to Form_Load. Without a separate parent the map window
// becomes the parent. The map pointer may be null, which is why the callbacks below test it before
// use.
FormMapLayerControl::FormMapLayerControl(FormMap* k, std::unique_ptr<LayerLader> lader, QWidget* eltern)
    : QDialog(eltern ? eltern : static_cast<QWidget*>(k)), karte(k)
{
    setWindowFlag(Qt::Window);
    setModal(false);
    setObjectName(QStringLiteral("FormMapLayerControl"));
    gridDienste = new DataGrid(this, QStringLiteral("gridDienste"));
    gridAuswahlDienste = new DataGrid(this, QStringLiteral("gridAuswahlDienste"));
    gridLayer = new DataGrid(this, QStringLiteral("gridLayer"));
    // Hidden work grid: cmdDatenÜbernehmen_Click hands it to DarstellungZurückschreiben together
    // with the list file, so saving does not go through the visible service grid.
    GridWebService = new DataGrid(this, QStringLiteral("GridWebService"));
    GridWebService->hide();
    // The cells change through this class's handlers, not through typing, and the rows must keep
    // their order because handlers address them by row number.
    for (DataGrid* g : {gridDienste, gridAuswahlDienste, gridLayer}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSortingEnabled(false);
    }
    for (DataGrid* g : {gridDienste, gridAuswahlDienste, gridLayer})
        g->SetzeFarbschema(Qt::white, Qt::white, QColor(213, 228, 242), QColor(227, 239, 255));
    gridAuswahlDienste->setItemDelegate(new AuswahlDelegat(gridAuswahlDienste));
    // Tooltip events of a header arrive at its viewport, so the filter has to sit there and not on
    // the header itself.
    gridAuswahlDienste->horizontalHeader()->viewport()->installEventFilter(this);

    cmdTessaro = new QPushButton(QStringLiteral("Tessaro"));
    // This button stays hidden, yet it shares its handler with the visible save button and is
    // enabled and disabled along with cmdTessaro.
    cmdDatenÜbernehmen = new QPushButton(QStringLiteral("Daten übernehmen"));
    cmdDatenÜbernehmen->hide();
    cmdWmsDienstSpeichern = new QPushButton(QStringLiteral("WebService sichern"));
    cmdWmsDienstSpeichern->setToolTip(QStringLiteral("alle Änderungen speichern"));
    chkEWmsAufrufTessaro = new QCheckBox(QStringLiteral("alle WMS-Dienste im Tessaro aufrufen"));
    chkEWmsAufrufTessaro->setToolTip(QStringLiteral("alle Web-Service beim Verschieben im Tessaro gleich mit aufrufen"));
    chkInfoNurMarkiert = new QCheckBox(QStringLiteral("WMS-Info nur für markierte Zeile"));
    chkDemoKatavo = new QCheckBox;
    chkDemoKatavo->setToolTip(QStringLiteral(
        "Demo-Betrieb WMS-Dienst, jede 3. Sekunde laufender Einzelaufruf, Hintergrundebene bleibt "));
    txtWMSDienstAbbruchAnfrage = new QLineEdit(QStringLiteral("10"));
    txtWMSDienstAbbruchAnfrage->setMaximumWidth(Px(600));
    Label3 = KlartextLabelNeu(QStringLiteral("Abbruch Anfrage:"));
    Label4 = KlartextLabelNeu(QStringLiteral("sec"));
    Label14 = KlartextLabelNeu(QStringLiteral("Schnellauswahl WMS-Dienst:"));
    txtgridLayerCaption = new QLabel(QStringLiteral("WMS-Dienst"));
    KlartextLabel(txtgridLayerCaption);   // layer names of the service
    sevProgressBar = new QProgressBar;
    sevProgressBar->setTextVisible(false);
    DemoTimer = new QTimer(this);
    // Three seconds, the interval the check box's tooltip names. The timer stands still during a
    // run, so the time counts from the end of one run to the start of the next.
    DemoTimer->setInterval(3000);
    sevFrame1 = new QFrame;
    auto regler = [](int min, int max, int schritt) {
        auto* s = new QSlider(Qt::Horizontal);
        s->setRange(min, max);
        s->setPageStep(schritt);
        return s;
    };
    Transparenz = regler(0, 100, 10);
    Helligkeit = regler(-100, 100, 20);
    Kontrast = regler(-100, 100, 10);
    // Placeholder texts; ZeileZeigen replaces them with the sliders' real values as soon as a
    // service row is shown.
    lblTransparenz = KlartextLabelNeu(QStringLiteral("100"));
    lblHelligkeit = KlartextLabelNeu(QStringLiteral("100"));
    lblKontrast = KlartextLabelNeu(QStringLiteral("100"));
    cmdBitmapReset = new QPushButton(QStringLiteral("x"));
    cmdBitmapReset->setToolTip(QStringLiteral("3 x Standard"));
    cmbVorlageWMSDienstVorlage = new QComboBox;
    cmbVorlageWMSDienstVorlage->setEditable(true);
    // With the default policy, pressing Enter in the text field would add an item here without a
    // partner in cmbVorlageWMSDienst, and the two boxes would no longer match index by index.
    cmbVorlageWMSDienstVorlage->setInsertPolicy(QComboBox::NoInsert);
    KombiEscaptZeigen(cmbVorlageWMSDienstVorlage);   // the quick selections' names, read from their file
    // Item n holds the service names that belong to item n of the visible box. Whoever fills or
    // clears one box must do the same to the other.
    cmbVorlageWMSDienst = new QComboBox(this);   // never shown: the window owns it, so it goes with it
    cmbVorlageWMSDienst->hide();
    cmbBatchWMSAnfrage = new QComboBox(this);
    cmbBatchWMSAnfrage->addItem(QStringLiteral("ohne"));
    cmbBatchWMSAnfrage->hide();
    cmbVorlageWMSDienstAdd = new QPushButton(QStringLiteral("+"));
    cmbVorlageWMSDienstAdd->setToolTip(QStringLiteral("Auswahl WMS-Dienste neu"));
    cmbVorlageWMSDienstRefresch = new QPushButton(QStringLiteral("speichern"));
    cmbVorlageWMSDienstRefresch->setToolTip(QStringLiteral("Auswahl WMS-Dienste aktualisieren"));
    cmbVorlageWMSDienstDel = new QPushButton(QStringLiteral("-"));
    cmbVorlageWMSDienstDel->setToolTip(QStringLiteral("Auswahl WMS-Dienst löschen"));
    cmbVorlageWMSDienstEdit = new QPushButton(QStringLiteral("..."));
    cmbVorlageWMSDienstEdit->setToolTip(QStringLiteral("Vorlage editieren"));
    MenuPopUp = new QMenu(QStringLiteral("PopUp"), this);
    const char* einträge[] = {"Dienst löschen", "Dienst |< zum Anfang schieben", "Dienst < eine Zeile höher schieben",
                              "Dienst > eine Zeile tiefer schieben", "Dienst >| zum Ende schieben"};
    // The entry's position plus 1 is the index mnuPopUp_Click looks up in its own action table, so
    // both lists must keep the same order. The index is captured by value because the loop
    // variable is gone when the entry is chosen.
    for (int i = 0; i < 5; ++i) {
        QAction* a = MenuPopUp->addAction(QString::fromUtf8(einträge[i]));
        a->setObjectName(QStringLiteral("mnuPopUp%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, i] { mnuPopUp_Click(i + 1); });
    }
    Line2 = new QFrame;
    Line2->setFrameShape(QFrame::HLine);

    // Layout: the service grid on the left takes half of any extra width, the right-hand
    // column the other half; the selection grid takes the extra height.
    auto* haupt = new QGridLayout(this);
    auto* oben = new QHBoxLayout;
    oben->addWidget(Label14);
    oben->addWidget(cmbVorlageWMSDienstVorlage, 1);
    for (QWidget* w : {static_cast<QWidget*>(cmbVorlageWMSDienstAdd), static_cast<QWidget*>(cmbVorlageWMSDienstRefresch),
                       static_cast<QWidget*>(cmbVorlageWMSDienstDel), static_cast<QWidget*>(cmbVorlageWMSDienstEdit),
                       static_cast<QWidget*>(chkDemoKatavo)})
        oben->addWidget(w);
    haupt->addLayout(oben, 0, 0, 1, 2);
    haupt->addWidget(gridDienste, 1, 0);
    auto* rechts = new QVBoxLayout;
    gridAuswahlDienste->setMinimumWidth(Px(6735));
    rechts->addWidget(gridAuswahlDienste, 1);
    rechts->addWidget(txtgridLayerCaption);
    auto* zeit = new QHBoxLayout;
    zeit->addWidget(Label3);
    zeit->addWidget(txtWMSDienstAbbruchAnfrage);
    zeit->addWidget(Label4);
    zeit->addStretch(1);
    rechts->addLayout(zeit);
    rechts->addWidget(chkEWmsAufrufTessaro);
    rechts->addWidget(chkInfoNurMarkiert);
    gridLayer->setFixedHeight(Px(2295));
    rechts->addWidget(gridLayer);
    auto* regelung = new QGridLayout(sevFrame1);
    int z = 0;
    // One grid row per slider: title, slider, value. The row number advances with the last of the
    // three widgets, so the increment must stay in that call.
    for (auto [titel, s, l] : {std::tuple{"Transparenz", Transparenz, lblTransparenz},
                               std::tuple{"Helligkeit", Helligkeit, lblHelligkeit},
                               std::tuple{"Kontrast", Kontrast, lblKontrast}}) {
        regelung->addWidget(KlartextLabelNeu(QString::fromUtf8(titel)), z, 0);
        regelung->addWidget(s, z, 1);
        regelung->addWidget(l, z++, 2);
    }
    regelung->addWidget(cmdBitmapReset, 0, 3);
    rechts->addWidget(sevFrame1);
    haupt->addLayout(rechts, 1, 1);
    haupt->addWidget(Line2, 2, 0, 1, 2);
    auto* unten = new QHBoxLayout;
    unten->addWidget(sevProgressBar, 1);
    unten->addWidget(cmdWmsDienstSpeichern);
    unten->addWidget(cmdTessaro);
    unten->addWidget(cmdDatenÜbernehmen);
    haupt->addLayout(unten, 3, 0, 1, 2);
    haupt->setColumnStretch(0, 1);
    haupt->setColumnStretch(1, 1);
    haupt->setRowStretch(1, 1);
    setMinimumSize(Px(11191), Px(10740));
    resize(Px(12000), Px(10800));

    connect(cmdTessaro, &QPushButton::clicked, this, [this] { cmdTessaro_Click(); });
    connect(cmdDatenÜbernehmen, &QPushButton::clicked, this, [this] { cmdDatenÜbernehmen_Click(); });
    connect(cmdWmsDienstSpeichern, &QPushButton::clicked, this, [this] { cmdDatenÜbernehmen_Click(); });
    connect(cmdBitmapReset, &QPushButton::clicked, this, [this] { cmdBitmapReset_Click(); });
    // Uses clicked and not toggled, so that a change of the box made by code does not start or
    // stop the slide show.
    connect(chkDemoKatavo, &QCheckBox::clicked, this, [this] { chkDemoKatavo_Click(); });
    connect(DemoTimer, &QTimer::timeout, this, [this] { DemoTimer_Timer(); });
    // valueChanged covers dragging, keys and clicks on the groove. The release stores the value
    // once more, also when the slider was pressed without being moved and no change was signalled.
    connect(Transparenz, &QSlider::valueChanged, this, [this] { TransparenzSetzen(); });
    connect(Transparenz, &QSlider::sliderReleased, this, [this] { TransparenzSetzen(); });
    connect(Helligkeit, &QSlider::valueChanged, this, [this] { HelligkeitSetzen(); });
    connect(Helligkeit, &QSlider::sliderReleased, this, [this] { HelligkeitSetzen(); });
    connect(Kontrast, &QSlider::valueChanged, this, [this] { KontrastSetzen(); });
    connect(Kontrast, &QSlider::sliderReleased, this, [this] { KontrastSetzen(); });
    // setText raises textChanged again, so this handler calls itself once with the normalised
    // text. The comparison ends that recursion, which requires that a normalised text normalises
    // to itself.
    connect(txtWMSDienstAbbruchAnfrage, &QLineEdit::textChanged, this, [this](const QString& t) {
        const QString n = ZeitlimitNormalisieren(t);
        if (n != t)
            txtWMSDienstAbbruchAnfrage->setText(n);
    });
    // activated comes from a choice by the user. currentIndexChanged would also fire when
    // VorlagenLaden or the save handler sets the index, and would then replace the current
    // selection of services.
    connect(cmbVorlageWMSDienstVorlage, qOverload<int>(&QComboBox::activated), this,
            [this](int) { cmbVorlageWMSDienstVorlage_Click(); });
    connect(cmbVorlageWMSDienstAdd, &QPushButton::clicked, this, [this] { cmbVorlageWMSDienstAdd_Click(); });
    connect(cmbVorlageWMSDienstRefresch, &QPushButton::clicked, this, [this] { cmbVorlageWMSDienstRefresch_Click(); });
    connect(cmbVorlageWMSDienstDel, &QPushButton::clicked, this, [this] { cmbVorlageWMSDienstDel_Click(); });
    connect(cmbVorlageWMSDienstEdit, &QPushButton::clicked, this, [this] { cmbVorlageWMSDienstEdit_Click(); });
    connect(gridDienste, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { gridDienste_Event27(i.row() + 1); });
    // For a check cell the tick is turned back first, so the click handler finds the state from
    // before the click. It then switches the cell itself or, during a run, leaves it alone.
    connect(gridAuswahlDienste, &DataGrid::ZellKlick, this, [this](int zeile, int spalte, int knopf, int umschalt) {
        // The grid ticks a check cell itself on a left click: the window decides instead.
        if (knopf == 1)
            if (const DataGridSpalte* s = gridAuswahlDienste->Spalte(spalte); s && s->art == SpaltenArt::Häkchen)
                gridAuswahlDienste->SetzeHäkchen(zeile, spalte, !gridAuswahlDienste->Häkchen(zeile, spalte));
        AuswahlDienstKlick(zeile, spalte, knopf, umschalt, false);
    });
    // The new index is invalid when the grid loses its current row, for example when its rows are
    // cleared; there is nothing to show then.
    connect(gridAuswahlDienste->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid())
                    gridAuswahlDienste_RowChange(i.row() + 1);
            });
    connect(gridAuswahlDienste, &DataGrid::KopfKlick, this, [this](int spalte, int*, bool* behandelt) {
        *behandelt = true;   // the selection is the drawing order: it never sorts
        gridAuswahlDienste_HeaderClick(spalte);
    });
    // The grid's own tick is undone here too, so that gridLayer_CellClick reads the old ticks and
    // lets LayerKlick work out the new ones. A click on another cell of the row, or with another
    // button, reaches the handler as well.
    connect(gridLayer, &DataGrid::ZellKlick, this, [this](int zeile, int spalte, int knopf, int) {
        if (knopf == 1)
            if (const DataGridSpalte* s = gridLayer->Spalte(spalte); s && s->art == SpaltenArt::Häkchen)
                gridLayer->SetzeHäkchen(zeile, spalte, !gridLayer->Häkchen(zeile, spalte));
        gridLayer_CellClick(zeile);
    });

    listenDatei = DienstListeStandardDatei();
    schnellwahlDatei = WebServiceOrdnerPfad() + QStringLiteral("ALKIS_WMSDienstErweitert.dat");
    arbeitsordner = tempArbeitsverzeichnis;

    // The run knows no widgets: what it reads or changes in the window passes through these
    // callbacks. They capture this pointer, so the run must not outlive the window, which owns it
    // through lauf.
    EbenenLaufUmgebung u;
    u.auswahl = gridAuswahlDienste;
    u.layerLeeren = [this] { gridLayer->ZeilenLeeren(); };
    // The picture takes the size of the map canvas; without a map window the global picture size
    // stands in, cut to whole pixels.
    u.bildGröße = [this] {
        if (!karte)
            return QSize(GanzzahlAbgeschnittenInt(MapBildBreite), GanzzahlAbgeschnittenInt(MapBildHöhe));
        return QSize(karte->Leinwand().Breite(), karte->Leinwand().Höhe());
    };
    u.bitmapFaktor = [] { return ::MapBitmapFaktor; };
    u.maßstabText = [this] { return karte ? karte->comboMapMaßstabManu->currentText() : QString(); };
    u.zeitlimitText = [this] { return txtWMSDienstAbbruchAnfrage->text(); };
    u.demo = [this] { return chkDemoKatavo->isChecked(); };
    u.bitteWarten = [this](bool an, const QString& t) {
        if (karte)
            karte->BitteWarten(an, t);
    };
    u.beschriftung = [this](const QString& t) { AnzeigeSetzen(txtgridLayerCaption, t); };
    u.protokoll = [this](const QString& t) {
        if (!karte)
            return;
        karte->ProtokollEinfügen(t);
    };
    // A maximum of 0 would switch the bar to Qt's endless busy display, so at least 1 is set. The
    // value is capped because Qt ignores one beyond the range: for w = 5 and m = 0 the bar gets
    // maximum 1 and value 1 and stands full.
    u.fortschritt = [this](int w, int m) {
        sevProgressBar->setMaximum(std::max(m, 1));
        sevProgressBar->setValue(std::min(w, std::max(m, 1)));
    };
    u.bedienungFrei = [this](bool an) {
        cmdTessaro->setEnabled(an);
        cmdDatenÜbernehmen->setEnabled(an);
    };
    // While the flag is set, row changes and clicks in the selection grid are ignored, so the run
    // can move the current row without the layer list being rebuilt at each step.
    u.beschäftigt = [this](bool an) { FensterBeschäftigt = an; };
    // The caller's user name and password are written when access data for the address are found;
    // otherwise both keep what the caller put there.
    u.zugang = [](const QString& key, const QString& dienstUrl, const QString& url, QString* benutzer,
                  QString* passwort) {
        WfsZugangDaten d;
        if (ZugangFürAdresse(key, dienstUrl, url, &d)) {
            *benutzer = d.benutzer;
            *passwort = d.passwort;
        }
        d.passwort.fill(QLatin1Char(' '));
    };
    u.quellenangabe = [](const QString& q) { ::MapQuellenangabe = q; };
    u.bildFertig = [this](const QImage& bild) {
        if (!karte)
            return;
        // The composite becomes the map and its backup; without one the map keeps the
        // picture it had (its backup stays, so that no plot frame is saved into it).
        if (!bild.isNull()) {
            // The picture is converted to the format the canvas already has, or to RGB32 when the
            // canvas is still empty. Offset and backup follow at once, before the paper format
            // below draws on the map, so the backup holds the bare picture.
            QImage& ziel = karte->Leinwand().Karte().Leinwand();
            ziel = bild.convertToFormat(ziel.isNull() ? QImage::Format_RGB32 : ziel.format());
            karte->Leinwand().Versatz = QPoint();
            karte->Leinwand().SicherungAnlegen();
        }
        // The paper format draws the plot frame, the scale bar and the source notice, and
        // takes the print picture from the middle of the new map.
        if (karte->comboMapFormat_Click)
            karte->comboMapFormat_Click();
        karte->PictureMap->update();
    };
    // The row number comes from the run, so it is checked against the grid as it stands now.
    u.aktuelleZeile = [this](int z) {
        if (z >= 1 && z <= gridAuswahlDienste->ZeilenAnzahl())
            gridAuswahlDienste->SetzeAktuelleZeile(z);
    };
    u.neuZeichnen = [this] { gridAuswahlDienste->viewport()->update(); };
    u.anfrageListe = [this](const QStringList& l) {
        cmbBatchWMSAnfrage->clear();
        cmbBatchWMSAnfrage->addItems(l);
    };
    // Takes the map extent, coordinate system and working directory at the moment of the call,
    // since the map may have moved since the window was built. It goes through lauf because u
    // itself is moved into the run below and ceases to exist with the constructor.
    u.kartenwerte = [this] {
        EbenenLaufUmgebung& x = lauf->Umgebung();
        x.arbeitsordner = arbeitsordner;
        x.epsg = EPSG;
        x.mapXMin = ::MapXMin;
        x.mapYMin = ::MapYMin;
        x.mapXMax = ::MapXMax;
        x.mapYMax = ::MapYMax;
    };
    lauf = std::make_unique<EbenenLauf>(std::move(u), std::move(lader));
    // Counterpart to cmdTessaro_Click, which stops the timer. The box is read again here because
    // the user may have ended the slide show during the run.
    connect(lauf.get(), &EbenenLauf::Beendet, this, [this] {
        gridAuswahlDienste->viewport()->update();
        if (chkDemoKatavo->isChecked() && !DemoTimer->isActive())
            DemoTimer->start();
    });
}

// Covers a window destroyed without being closed. After a normal close the flag in Form_Unload
// makes this second call do nothing.
FormMapLayerControl::~FormMapLayerControl() { Form_Unload(); }

bool FormMapLayerControl::SpalteVorhanden(DataGrid* grid, const QString& schlüssel, bool hinzufügen, const QString& art)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::SpalteVorhanden(grid, schlüssel, hinzufügen, art);
}

void FormMapLayerControl::Fehler(const QString& beschreibung)
{
    Meldungen().Zeigen(QStringLiteral("Fehler: ") + beschreibung, QStringLiteral("Web-Dienst"), Knöpfe::Ok,
                       Symbol::Fehler, Antwort::Ok);
}

// True while this window is changing its grids or a run is going. Handlers that rebuild or reorder
// the selection ask this first, because a run works on the rows of the same grid.
bool FormMapLayerControl::Gesperrt() const { return FensterBeschäftigt || lauf->Läuft(); }

// Loads the service list into both grids and then the quick selections; true means the window can
// be shown. Both grids read the same file, so columns added and saved for the first are there for
// the second. Every early return releases the lock of the grid it was working on.
bool FormMapLayerControl::Form_Load()
{
    gridDienste->SetzeSperre(true);
    setWindowTitle(QStringLiteral("eWMS-Bearbeitung Map-Service: ") + PfadText(listenDatei));
    // Without the list file the window is of no use. The close is queued, so it runs from the
    // event loop after this method has returned false to its caller.
    if (!DateiVorhanden(listenDatei)) {
        gridDienste->SetzeSperre(false);
        Meldungen().Zeigen(QStringLiteral("Web-Service Datei: \"") + PfadText(listenDatei) + QStringLiteral("\" nicht vorhanden!   \n") +
                               QStringLiteral("Bitte Web-Service installieren!   \nAbbruch!   "),
                           QStringLiteral("Tessaro"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        // Only this window closes; the program and the map go on.
        QTimer::singleShot(0, this, [this] { close(); });
        return false;
    }
    QString fehler;
    if (!gridDienste->DateiLaden(listenDatei, &fehler)) {
        gridDienste->SetzeSperre(false);
        Fehler(fehler);
        return false;
    }
    bool fehlte = false;
    // The call must stand to the left of ||. The other way round, the first missing column would
    // make the rest of the expression short-circuit, and later missing columns would not be added.
    for (const auto& s : GarantierteSpalten())
        fehlte = !::SpalteVorhanden(gridDienste, s.first, true, s.second) || fehlte;
    // The file is rewritten only if a column was missing, and before DienstGridEinrichten runs, so
    // that set-up does not get into the file. A failed save is reported, but loading goes on with
    // the completed grid.
    if (fehlte && !gridDienste->DateiSpeichern(listenDatei, &fehler))
        Fehler(fehler);
    DienstGridEinrichten(*gridDienste);
    gridDienste->SetzeSperre(false);
    gridAuswahlDienste->SetzeSperre(true);
    if (!gridAuswahlDienste->DateiLaden(listenDatei, &fehler)) {
        gridAuswahlDienste->SetzeSperre(false);
        Fehler(fehler);
        return false;
    }
    // Done again for this grid because saving the completed file may have failed, in which case it
    // has just loaded the file without the added columns.
    for (const auto& s : GarantierteSpalten())
        ::SpalteVorhanden(gridAuswahlDienste, s.first, true, s.second);
    AuswahlGridEinrichten(*gridAuswahlDienste);
    gridAuswahlDienste->SetzeSperre(false);
    LayerLeeren();
    VorlagenLaden();
    return true;
}

// Removes the layer rows and the service name in the heading but keeps the columns. Before the
// first service has been shown the column "Layer" may not exist; its number is then 0 and the
// heading is left alone.
void FormMapLayerControl::LayerLeeren()
{
    gridLayer->SetzeSperre(true);
    gridLayer->ZeilenLeeren();
    if (const int s = gridLayer->SpaltenNummer(QStringLiteral("Layer")))
        gridLayer->SetzeSpaltenTitel(s, QString());
    gridLayer->SetzeSperre(false);
}

void FormMapLayerControl::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QDialog::closeEvent(e);
}

// Ends the slide show, switches off the map's information button and removes the layer files. Both
// closeEvent and the destructor come here, and the flag lets the work happen once.
void FormMapLayerControl::Form_Unload()
{
    if (entladen)
        return;
    entladen = true;
    DemoTimer->stop();
    if (karte) {
        // The information click asks the services chosen in this window, so its button is released
        // when the window goes. The zoom mode is reset only if the button was in fact pressed.
        if (QAction* info = karte->Knopf(QStringLiteral("btnMapInfo")); info && info->isChecked()) {
            info->setChecked(false);
            MapZoomFensterModus = false;
        }
    }
    // Only layer files of the working directory go, whatever a list file put into DateiWMS.
    for (int r = 1; r <= gridAuswahlDienste->ZeilenAnzahl(); ++r) {
        const QString p = gridAuswahlDienste->Zelle(r, QStringLiteral("DateiWMS"));
        if (IstEbenenDatei(p, arbeitsordner))
            QFile::remove(p);
    }
    // An empty path has to be kept out, because QDir would take it for the current directory of
    // the program. The pass over the directory also finds layer files that no grid row names any
    // more, such as those of a service removed from the selection.
    if (!arbeitsordner.isEmpty()) {
        const QDir d(arbeitsordner);
        for (const QString& f : d.entryList({QStringLiteral("#e*")}, QDir::Files | QDir::Hidden))
            if (IstEbenenDatei(d.filePath(f), arbeitsordner))
                QFile::remove(d.filePath(f));
    }
}

void FormMapLayerControl::resizeEvent(QResizeEvent* e)
{
    // The service grid takes half of the width beyond the designed one; the right-hand
    // column, laid out beside it, takes the other half.
    const int dW2 = GanzzahlGeradeInt((width() - Px(11190)) / 2.0);
    // Below the designed width the difference is negative and max keeps the grid at its base
    // width. With 200 pixels more than designed, dW2 is 100 and the grid becomes 100 pixels wider.
    gridDienste->setFixedWidth(Px(3975) + std::max(0, dW2));
    QDialog::resizeEvent(e);
}

bool FormMapLayerControl::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::ToolTip && o == gridAuswahlDienste->horizontalHeader()->viewport()) {
        auto* h = static_cast<QHelpEvent*>(e);
        // Beyond the last column logicalIndexAt answers -1, so column 0 is asked for, which is no
        // grid column as these count from 1. An empty tooltip text passes the event on to the base
        // class.
        const int logisch = gridAuswahlDienste->horizontalHeader()->logicalIndexAt(h->pos());
        const QString t = KopfTooltip(gridAuswahlDienste->SpaltenTitel(logisch + 1));
        if (!t.isEmpty()) {
            QToolTip::showText(h->globalPos(), t);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Common way into a layer run for the button, the slide show and the map window after a build.
void FormMapLayerControl::cmdTessaro_Click()
{
    // The slide show's timer waits while a run goes; it starts again when the run ends.
    if (DemoTimer->isActive())
        DemoTimer->stop();
    lauf->Starten();
}

// Stores a slider's value in the current selection row and in the service row it came from, so
// that the two grids agree. Without a current row neither cells nor label change. Nothing is
// written to the file here; cmdDatenÜbernehmen_Click does that.
void FormMapLayerControl::SliderSetzen(QSlider* s, QLabel* l, const QString& spalte)
{
    const int r = gridAuswahlDienste->AktuelleZeile();
    if (r < 1 || r > gridAuswahlDienste->ZeilenAnzahl())
        return;
    const QString v = QString::number(s->value());
    gridAuswahlDienste->SetzeZelle(r, spalte, v);
    // Row 0 means that the service list has no matching row; the value then stays in the selection
    // alone.
    if (const int d = DienstZeileVon(*gridAuswahlDienste, *gridDienste, r))
        gridDienste->SetzeZelle(d, spalte, v);
    l->setText(v);
}

void FormMapLayerControl::TransparenzSetzen() { SliderSetzen(Transparenz, lblTransparenz, QStringLiteral("vTransparenz")); }
void FormMapLayerControl::HelligkeitSetzen() { SliderSetzen(Helligkeit, lblHelligkeit, QStringLiteral("vHelligkeit")); }
void FormMapLayerControl::KontrastSetzen() { SliderSetzen(Kontrast, lblKontrast, QStringLiteral("vKontrast")); }

void FormMapLayerControl::cmdBitmapReset_Click()
{
    for (QSlider* s : {Transparenz, Helligkeit, Kontrast}) {
        // Qt signals no change for a slider that already stands at 0. The signals are therefore
        // blocked and the three setters called below, so each value is stored exactly once
        // whatever the slider showed before.
        const QSignalBlocker b(s);
        s->setValue(0);
    }
    TransparenzSetzen();
    HelligkeitSetzen();
    KontrastSetzen();
}

// Decides what a click in the selection grid does: the right button opens the menu, the left
// button on a switch column toggles it, and anything else shows the row's sliders and layers.
// Callers that just want the row shown pass button 0, which can reach neither of the first two
// branches.
void FormMapLayerControl::AuswahlDienstKlick(int zeile, int spalte, int knopf, int, bool ohneRefresh)
{
    if (FensterBeschäftigt || zeile <= 0 || zeile > gridAuswahlDienste->ZeilenAnzahl())
        return;
    if (knopf == 2) {
        // The menu's actions work on the current row, so the clicked row has to become current
        // before the menu opens.
        gridAuswahlDienste->SetzeAktuelleZeile(zeile);
        MenuPopUp->popup(QCursor::pos());
        return;
    }
    const QString schlüssel = gridAuswahlDienste->SpaltenSchlüssel(spalte);
    if (knopf == 1 && IstSchalterSpalte(schlüssel)) {
        // The run reads these switches, so they stay as they are until it ends.
        if (lauf->Läuft())
            return;
        SchalterUmschalten(*gridAuswahlDienste, *gridDienste, zeile, schlüssel);
        gridAuswahlDienste->viewport()->update();
        return;
    }
    ZeileZeigen(zeile, ohneRefresh);
}

// Shows one selection row in the sliders and the layer grid. With ohneRefresh the layer grid stays
// locked on return and the caller has to release it, as gridDienste_Event27 does after its own
// changes.
void FormMapLayerControl::ZeileZeigen(int zeile, bool ohneRefresh)
{
    DataGrid& a = *gridAuswahlDienste;
    for (QSlider* s : {Transparenz, Helligkeit, Kontrast})
        s->setEnabled(true);
    const struct { QSlider* s; QLabel* l; const char* k; } regler[] = {
        {Transparenz, lblTransparenz, "vTransparenz"}, {Helligkeit, lblHelligkeit, "vHelligkeit"}, {Kontrast, lblKontrast, "vKontrast"}};
    for (const auto& r : regler) {
        const QString k = QString::fromUtf8(r.k);
        // A service without a stored setting gets "0" written into its cell, the same value
        // cmdBitmapReset_Click sets.
        if (a.Zelle(zeile, k).isEmpty())
            a.SetzeZelle(zeile, k, QStringLiteral("0"));
        // Loading a slider must not write its value into another row.
        const QSignalBlocker b(r.s);
        // The label takes the slider's value, not the cell's, so it shows what the range allows. A
        // vTransparenz of "150" puts the slider, which ends at 100, at 100 and the label reads
        // 100, while the cell keeps "150".
        r.s->setValue(GanzzahlGeradeInt(Val(a.Zelle(zeile, k))));
        r.l->setText(QString::number(r.s->value()));
    }
    gridLayer->SetzeSperre(true);
    // The columns are rebuilt for each row because the heading carries the service name. Their
    // order is fixed: the cells below and gridLayer_CellClick address them by number, with the
    // tick in column 2 and the title in column 3.
    gridLayer->AllesLeeren();
    gridLayer->SpalteHinzufügen(QStringLiteral("id"), QStringLiteral("id"), 500, 0, false);
    gridLayer->SpalteHinzufügen(QStringLiteral("chkLayer"), QString(), 500, 0, true, SpaltenArt::Häkchen);
    const QString name = a.Zelle(zeile, QStringLiteral("Web-Service"));
    gridLayer->SpalteHinzufügen(QStringLiteral("Layer"), name, 4550, 0, true);
    gridLayer->SpalteHinzufügen(QStringLiteral("LayerWMS"), QStringLiteral("LayerWMS"), 4000, 0, false);
    gridLayer->SpalteHinzufügen(QStringLiteral("LayerAuswahl"), QStringLiteral("LayerAuswahl"), 4000, 0, false);
    for (const LayerEintrag& e : LayerEinträge(a.Zelle(zeile, QStringLiteral("Layer")), a.Zelle(zeile, QStringLiteral("LayerAuswahl")))) {
        const int r = gridLayer->ZeileHinzufügen();
        gridLayer->SetzeZelle(r, 1, QString::number(e.id));
        gridLayer->SetzeZelle(r, 2, WahrText(e.an));
        gridLayer->SetzeZelle(r, 3, e.titel);
        gridLayer->SetzeZelle(r, 4, e.wms);
        gridLayer->SetzeZelle(r, 5, e.flag);
    }
    gridLayer->SpalteAnInhaltAnpassen(3);
    gridLayer->SetzeSpaltenTitel(3, QStringLiteral("Layer ") + SatzText(name));
    AnzeigeSetzen(txtgridLayerCaption, QStringLiteral("Layer ") + SatzText(name));
    if (!ohneRefresh)
        gridLayer->SetzeSperre(false);
}

// Applies a click to the ticks of the layer list and stores the result as text in LayerAuswahl of
// the current selection row and its service row. It is refused during a run, which leaves the
// ticks as they were.
void FormMapLayerControl::gridLayer_CellClick(int zeile)
{
    if (zeile < 1 || zeile > gridLayer->ZeilenAnzahl() || lauf->Läuft())
        return;
    // Entry 0 of this vector is grid row 1, hence the r - 1 when the ticks are written back;
    // LayerKlick gets the clicked row counted from 1.
    std::vector<bool> an;
    for (int r = 1; r <= gridLayer->ZeilenAnzahl(); ++r)
        an.push_back(gridLayer->Häkchen(r, 2));
    an = LayerKlick(an, zeile);
    gridLayer->SetzeSperre(true);
    for (int r = 1; r <= int(an.size()); ++r)
        gridLayer->SetzeHäkchen(r, 2, an[std::size_t(r - 1)]);
    gridLayer->SetzeSperre(false);
    const QString wahl = LayerAuswahlText(an);
    // The layer list shows the current row of the selection, so the choice belongs to that row.
    // Without one the ticks change on screen but are stored nowhere.
    const int a = gridAuswahlDienste->AktuelleZeile();
    if (a >= 1 && a <= gridAuswahlDienste->ZeilenAnzahl()) {
        gridAuswahlDienste->SetzeZelle(a, QStringLiteral("LayerAuswahl"), wahl);
        if (const int d = DienstZeileVon(*gridAuswahlDienste, *gridDienste, a))
            gridDienste->SetzeZelle(d, QStringLiteral("LayerAuswahl"), wahl);
    }
}

// Takes the double-clicked service into the selection and shows it. DienstÜbernehmen answers with
// the new row, or with a negative number if the service is already there, which brings a message.
void FormMapLayerControl::gridDienste_Event27(int zeile)
{
    if (zeile <= 0 || lauf->Läuft())
        return;
    gridDienste->SetzeSperre(true);
    gridAuswahlDienste->SetzeSperre(true);
    const int neu = DienstÜbernehmen(*gridDienste, *gridAuswahlDienste, zeile, SchnellauswahlLäuft);
    if (neu < 0) {
        gridDienste->SetzeSperre(false);
        gridAuswahlDienste->SetzeSperre(false);
        Meldungen().Zeigen(QStringLiteral("WMS-Dienst schon übertragen!   "), QStringLiteral("Auswahl WMS-Dienst"),
                           Knöpfe::Ok, Symbol::Information, Antwort::Ok);
        return;
    }
    if (neu > 0 && !FensterBeschäftigt) {
        const bool alt = FensterBeschäftigt;
        FensterBeschäftigt = true;   // the row change below must not show the previous row
        gridAuswahlDienste->SetzeAktuelleZeile(neu);
        FensterBeschäftigt = alt;
        // Called directly because the row change above was held off by the flag. The layer grid
        // remains locked and is released with the other two below.
        ZeileZeigen(neu, true);
    }
    gridDienste->SetzeSperre(false);
    gridAuswahlDienste->SetzeSperre(false);
    gridLayer->SetzeSperre(false);
}

void FormMapLayerControl::gridAuswahlDienste_RowChange(int zeile)
{
    if (zeile <= 0 || FensterBeschäftigt)
        return;
    // Button 0 leads past the menu and the switches straight to ZeileZeigen, so moving with the
    // arrow keys shows a row without toggling anything.
    AuswahlDienstKlick(zeile, 1, 0, 0, false);
}

void FormMapLayerControl::gridAuswahlDienste_HeaderClick(int spalte)
{
    if (lauf->Läuft())
        return;
    // Recognised by its title, so the position of the column does not matter. A click on another
    // heading merely goes to the first row, as this one does too.
    if (gridAuswahlDienste->SpaltenTitel(spalte) == QLatin1String("AN"))
        KopfKlickAN(*gridAuswahlDienste);
    if (gridAuswahlDienste->ZeilenAnzahl() > 0)
        gridAuswahlDienste->SetzeAktuelleZeile(1);
    gridAuswahlDienste->viewport()->update();
}

// Carries out a menu entry on the current selection row. Index 1 to 5 picks the action word, so
// index 3 gives "vor" and moves the service one row up. Anything outside that range is ignored.
void FormMapLayerControl::mnuPopUp_Click(int index)
{
    static const char* aktionen[] = {"delete", "first", "vor", "zurück", "last"};
    if (index < 1 || index > 5 || Gesperrt())
        return;
    const QString a = QString::fromUtf8(aktionen[index - 1]);
    int aktuell = 0;
    gridAuswahlDienste->SetzeSperre(true);
    const bool getan = AuswahlZeileVerschieben(*gridAuswahlDienste, gridAuswahlDienste->AktuelleZeile(), a, &aktuell);
    gridAuswahlDienste->SetzeSperre(false);
    if (!getan)
        return;
    // After a move the same service is still the current one, so its layers and sliders on screen
    // remain right and need no reload. After a deletion they are cleared just below.
    FensterBeschäftigt = true;
    gridAuswahlDienste->SetzeAktuelleZeile(aktuell);
    FensterBeschäftigt = false;
    if (a == QLatin1String("delete") || gridAuswahlDienste->ZeilenAnzahl() == 0) {
        LayerLeeren();
        // No service is shown any more, so the sliders have nothing to act on; ZeileZeigen enables
        // them again.
        for (QSlider* s : {Transparenz, Helligkeit, Kontrast})
            s->setEnabled(false);
    }
    if (gridAuswahlDienste->ZeilenAnzahl() == 0)
        txtgridLayerCaption->setText(QStringLiteral("WMS-Dienst"));
}

// Saves the display settings of the selection to the service list after a question. A list that
// cannot be loaded or saved ends with an error. Services of the selection that the list does not
// contain are named afterwards, when the others are already saved.
void FormMapLayerControl::cmdDatenÜbernehmen_Click()
{
    if (!Frage(QStringLiteral("Änderungen der Darstellung der WMS-Dienste in WMS-Datenbank übernehmen?   "),
               QStringLiteral("WMS-Dienste")))
        return;
    const RückschreibErgebnis e = DarstellungZurückschreiben(*GridWebService, *gridAuswahlDienste, listenDatei);
    if (!e.geladen) {
        Fehler(QStringLiteral("Dienstliste nicht geladen, nichts gespeichert: ") + e.fehler);
        return;
    }
    if (!e.gespeichert) {
        Fehler(QStringLiteral("Dienstliste nicht gespeichert: ") + e.fehler);
        return;
    }
    if (!e.nichtZugeordnet.isEmpty()) {
        // names of the service list: texts of a file
        QStringList namen;
        for (const QString& n : e.nichtZugeordnet)
            namen << SatzText(n);
        Meldungen().Zeigen(QStringLiteral("Nicht in der Dienstliste gefunden, nicht gespeichert:   \n") +
                               namen.join(QLatin1Char('\n')),
                           QStringLiteral("WMS-Dienste"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    }
}

void FormMapLayerControl::chkDemoKatavo_Click()
{
    // Ticking or unticking the box puts the slide show back to its beginning.
    DemoEbeneNr = 0;
    if (karte)
        karte->DemoZoomKleiner = true;
    if (chkDemoKatavo->isChecked())
        DemoTimer->start();
    else
        DemoTimer->stop();
}

// One step of the slide show: DemoSchritt prepares the selection and a run draws it. The run stops
// the timer and its end starts it again, so a slow service delays the next step instead of piling
// up requests. Without a step the timer simply goes on.
void FormMapLayerControl::DemoTimer_Timer()
{
    if (lauf->Läuft())
        return;
    gridAuswahlDienste->SetzeSperre(true);
    const bool schritt = DemoSchritt(*gridAuswahlDienste, DemoEbeneNr);
    gridAuswahlDienste->SetzeSperre(false);
    if (schritt)
        cmdTessaro_Click();
}

// Fills the visible box with the names and the hidden one with the service lists, in step. If the
// file could not be read, both get the single entry "ohne", so the indexes still match.
void FormMapLayerControl::VorlagenLaden()
{
    bool da = false;
    const std::vector<Schnellwahl> e = SchnellwahlLesen(schnellwahlDatei, &da);
    cmbVorlageWMSDienstVorlage->clear();
    cmbVorlageWMSDienst->clear();
    if (da) {
        for (const auto& s : e) {
            cmbVorlageWMSDienstVorlage->addItem(s.name);
            cmbVorlageWMSDienst->addItem(s.liste);
        }
    } else {
        cmbVorlageWMSDienstVorlage->addItem(QStringLiteral("ohne"));
        cmbVorlageWMSDienst->addItem(QStringLiteral("ohne"));
    }
    // No entry is chosen after loading. The text has to be set second, because index -1 empties
    // the field.
    cmbVorlageWMSDienstVorlage->setCurrentIndex(-1);
    cmbVorlageWMSDienstVorlage->setEditText(QStringLiteral("ohne"));
}

// Replaces the whole selection by the services of the chosen quick selection, then shows the first
// of them.
void FormMapLayerControl::cmbVorlageWMSDienstVorlage_Click()
{
    if (cmbVorlageWMSDienstVorlage->currentText().trimmed().isEmpty() || Gesperrt())
        return;
    const int pos = cmbVorlageWMSDienstVorlage->currentIndex();
    // The index is taken from the visible box and used in the hidden one, so it must lie within
    // the hidden one too; -1 means that no entry is chosen.
    if (pos < 0 || pos >= cmbVorlageWMSDienst->count())
        return;
    Sanduhr sanduhr;
    cmbVorlageWMSDienstVorlage->setEnabled(false);
    const QStringList namen = SchnellwahlNamen(cmbVorlageWMSDienst->itemText(pos));
    gridAuswahlDienste->ZeilenLeeren();
    gridDienste->SetzeSperre(true);
    gridAuswahlDienste->SetzeSperre(true);
    gridLayer->ZeilenLeeren();
    gridLayer->SetzeSperre(true);
    // Both flags must be set before the rows are taken over: the first tells DienstÜbernehmen's
    // other caller that a quick selection is being filled, the second keeps the row changes from
    // building a layer list for each service.
    SchnellauswahlLäuft = true;
    FensterBeschäftigt = true;
    // Without this column w is 0 and no name is looked up. A name the service list no longer
    // contains gives row 0 and is passed over without a message, while the remaining names are
    // still taken.
    const int w = gridDienste->SpaltenNummer(QStringLiteral("Web-Service"));
    for (const QString& name : namen)
        if (const int r = w > 0 ? gridDienste->SuchenGleich(name, w, 1) : 0)
            DienstÜbernehmen(*gridDienste, *gridAuswahlDienste, r, true);
    SchnellauswahlLäuft = false;
    FensterBeschäftigt = false;
    for (DataGrid* g : {gridDienste, gridAuswahlDienste, gridLayer})
        g->SetzeSperre(false);
    txtgridLayerCaption->setText(QStringLiteral("WMS-Dienst"));
    LayerLeeren();
    for (QSlider* s : {Transparenz, Helligkeit, Kontrast})
        s->setEnabled(false);
    cmbVorlageWMSDienstVorlage->setEnabled(true);
    if (gridAuswahlDienste->ZeilenAnzahl() > 0) {
        // Row 1 may already be current, and then no row change would be signalled. The signal is
        // therefore suppressed and the row shown by the direct call, once in either case.
        FensterBeschäftigt = true;
        gridAuswahlDienste->SetzeAktuelleZeile(1);
        FensterBeschäftigt = false;
        AuswahlDienstKlick(1, 2, 0, 0, false);
    }
}

namespace {
// The service names in row order, joined by semicolons, for example "A;B;C"; an empty selection
// gives an empty text. This is the form kept in cmbVorlageWMSDienst and split again by
// SchnellwahlNamen.
QString AktuelleAuswahl(const DataGrid& g)
{
    QStringList n;
    for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
        n << g.Zelle(r, QStringLiteral("Web-Service"));
    return n.join(QLatin1Char(';'));
}
}  // namespace

// Adds the present selection as a new quick selection at the end of the file. The file must
// already exist; it is not created here. An empty name becomes "Vorlage".
void FormMapLayerControl::cmbVorlageWMSDienstAdd_Click()
{
    QString name = cmbVorlageWMSDienstVorlage->currentText();
    const QString liste = AktuelleAuswahl(*gridAuswahlDienste);
    if (!DateiVorhanden(schnellwahlDatei)) {
        Meldungen().Zeigen(QStringLiteral("Schnellauswahl nicht gespeichert: Datei \"") + PfadText(schnellwahlDatei) +
                               QStringLiteral("\" nicht vorhanden!   "),
                           QStringLiteral("Web-Dienst"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return;
    }
    bool abgebrochen = false;
    name = Meldungen().Eingabe(QStringLiteral("Name Schnellauswahl WMS-Dienst:"), QStringLiteral("Schnellauswahl WMS-Dienst"),
                               QString(), &abgebrochen);
    if (name.isEmpty())
        name = QStringLiteral("Vorlage");
    QString fehler;
    if (!SchnellwahlAnhängen(schnellwahlDatei, {name, liste}, &fehler)) {
        Fehler(fehler);
        return;
    }
    DoEvents();
    VorlagenLaden();
    // VorlagenLaden has just put "ohne" into the field, so the new name can be shown only after
    // it.
    cmbVorlageWMSDienstVorlage->setEditText(name);
    Meldungen().Zeigen(QStringLiteral("Schnellauswahl WMS-Dienst mit \"") + SatzText(name) + QStringLiteral("\" erweitert!   "),
                       QStringLiteral("Web-Dienst"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
}

// Stores the present selection under the chosen quick selection. The file is written anew from
// both boxes, which is why they have to hold the complete and matching lists.
void FormMapLayerControl::cmbVorlageWMSDienstRefresch_Click()
{
    const QString name = cmbVorlageWMSDienstVorlage->currentText();
    const int pos = cmbVorlageWMSDienstVorlage->currentIndex();
    if (!DateiVorhanden(schnellwahlDatei)) {
        Meldungen().Zeigen(QStringLiteral("Schnellauswahl nicht gespeichert: Datei \"") + PfadText(schnellwahlDatei) +
                               QStringLiteral("\" nicht vorhanden!   "),
                           QStringLiteral("Web-Dienst"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return;
    }
    // Typing in the field changes the text but not the index. Comparing the two keeps an entry
    // chosen earlier from being overwritten when another name stands in the field.
    if (pos < 0 || pos >= cmbVorlageWMSDienst->count() || cmbVorlageWMSDienstVorlage->itemText(pos) != name) {
        Meldungen().Zeigen(QStringLiteral("Keine Schnellauswahl gewählt, nichts gespeichert!   "),
                           QStringLiteral("Web-Dienst"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return;
    }
    cmbVorlageWMSDienst->setItemText(pos, AktuelleAuswahl(*gridAuswahlDienste));
    std::vector<Schnellwahl> e;
    for (int i = 0; i < cmbVorlageWMSDienstVorlage->count(); ++i)
        e.push_back({cmbVorlageWMSDienstVorlage->itemText(i), cmbVorlageWMSDienst->itemText(i)});
    QString fehler;
    if (!SchnellwahlSchreiben(schnellwahlDatei, e, &fehler)) {
        Fehler(fehler);
        return;
    }
    DoEvents();
    VorlagenLaden();
    // Reloading dropped the choice, so it is restored by index. Setting it from code does not
    // raise activated, so the selection grid is not filled again.
    cmbVorlageWMSDienstVorlage->setCurrentIndex(pos);
    Meldungen().Zeigen(QStringLiteral("Schnellauswahl WMS-Dienst \"") + SatzText(name) + QStringLiteral("\" aktualisiert!   "),
                       QStringLiteral("Web-Dienst"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
}

// Deletes the chosen quick selection from the file and then empties the selection grid and the
// layer list. "ohne" stands for no choice and is not deleted.
void FormMapLayerControl::cmbVorlageWMSDienstDel_Click()
{
    const QString name = cmbVorlageWMSDienstVorlage->currentText();
    if (name == QLatin1String("ohne") || Gesperrt())
        return;
    if (!Frage(QStringLiteral("Schnellauswahl WMS-Dienst: \"") + SatzText(name) + QStringLiteral("\" löschen?   "),
               QStringLiteral("Web-Dienst"), false))
        return;
    if (!DateiVorhanden(schnellwahlDatei)) {
        Meldungen().Zeigen(QStringLiteral("Nichts gelöscht: Datei \"") + PfadText(schnellwahlDatei) + QStringLiteral("\" nicht vorhanden!   "),
                           QStringLiteral("Web-Dienst"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return;
    }
    QString fehler;
    // The order matters: if no backup could be made, the right-hand side is not evaluated and the
    // file stays untouched. The error text is still empty in that case, which is how the message
    // below tells the two failures apart.
    if (SchnellwahlSichern(schnellwahlDatei).isEmpty() ||
        !SchnellwahlLöschen(schnellwahlDatei, name, cmbVorlageWMSDienstVorlage->currentIndex(), &fehler)) {
        Fehler(fehler.isEmpty() ? QStringLiteral("Sicherung der Schnellauswahl nicht möglich") : fehler);
        return;
    }
    DoEvents();
    VorlagenLaden();
    gridAuswahlDienste->ZeilenLeeren();
    LayerLeeren();
    Meldungen().Zeigen(QStringLiteral("Schnellauswahl WMS-Dienst: \"") + SatzText(name) + QStringLiteral("\" gelöscht!   "),
                       QStringLiteral("Web-Dienst"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
}

// Opens the quick selection file in an external program, after a backup; without the file or the
// backup nothing is opened. The boxes are not reloaded here, so edits appear after the next
// VorlagenLaden.
void FormMapLayerControl::cmbVorlageWMSDienstEdit_Click()
{
    if (!DateiVorhanden(schnellwahlDatei))
        return;
    if (SchnellwahlSichern(schnellwahlDatei).isEmpty())
        return;
    DateiExternÖffnen(schnellwahlDatei);
    DoEvents();
}

// ---- Registration with the map window ------------------------------------------------

namespace {
// Becomes null by itself when the window is deleted after closing, so the next click on the map's
// button builds a new one.
QPointer<FormMapLayerControl> geladen;

// Closing the map window unloads the layer control window.
class KartenSchluss : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter hears the event before the map window does, so this window unloads while the
        // map still exists. The event is passed on and the map closes as usual.
        if (e->type() == QEvent::Close && geladen)
            geladen->close();
        return QObject::eventFilter(o, e);
    }
};
}

// Null while no layer control window exists, so callers have to test the answer.
FormMapLayerControl* LayerControlWennGeladen() { return geladen; }

namespace {
// What every new map window gets of this window: its button, the run after a build, the
// services of the information click, the close and the legend.
void LayerControlErweitern(FormMap& karte)
{
    // The lambda keeps a copy of this pointer and does not depend on the reference parameter,
    // which ends with this function.
    FormMap* k = &karte;
    QObject::connect(karte.cmdWebDienste, &QPushButton::clicked, &karte, [k] {
        if (!geladen) {
            geladen = new FormMapLayerControl(k);
            // Closing then deletes the window and clears geladen; reopening therefore loads the
            // service list afresh.
            geladen->setAttribute(Qt::WA_DeleteOnClose);
            if (!geladen->Form_Load())
                return;
        }
        geladen->show();
        geladen->raise();
    });
    karte.NachMapLoad.push_back([] {
        // Starts a run after a map build only if the window is visible, its box is ticked and a
        // refresh was requested. The request is cleared afterwards, so one request leads to one
        // run.
        if (geladen && geladen->isVisible() && geladen->chkEWmsAufrufTessaro->isChecked() && MapLayerControlAktualisieren) {
            geladen->cmdTessaro_Click();
            MapLayerControlAktualisieren = false;
        }
    });
    // The information click asks the chosen services while this window is loaded: the
    // current row only, or all of them in drawing order.
    if (karte.WebEbenen)
        karte.WebEbenen->InfoDienstZeilen = [] {
            std::vector<int> zeilen;
            if (!geladen)
                return zeilen;
            DataGrid* g = geladen->gridAuswahlDienste;
            auto nehmen = [&](int r) {
                // The information click needs rows of the service list, not of the selection, so
                // each name is translated. A name without a row there is left out.
                if (const int d = DienstZeile(g->Zelle(r, QStringLiteral("Web-Service"))); d > 0)
                    zeilen.push_back(d);
            };
            if (geladen->chkInfoNurMarkiert->isChecked()) {
                if (g->AktuelleZeile() > 0)
                    nehmen(g->AktuelleZeile());
            } else {
                for (int r = 1; r <= g->ZeilenAnzahl(); ++r)
                    nehmen(r);
            }
            return zeilen;
        };
    // The map window owns the filter, so it goes together with the window it watches.
    karte.installEventFilter(new KartenSchluss(&karte));
    LegendeAnbinden(karte);
}
}  // namespace

void LayerControlAnbinden()
{
    // Once while it stands in the map's list: a list emptied meanwhile takes it again.
    for (const auto& e : FormMap::Erweiterungen)
        if (const auto* f = e.target<void (*)(FormMap&)>(); f && *f == &LayerControlErweitern)
            return;
    // Stored as a plain function pointer, because std::function objects cannot be compared with
    // each other and the search above recognises the entry by that pointer.
    FormMap::Erweiterungen.push_back(&LayerControlErweitern);
}

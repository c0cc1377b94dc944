/*
 * Builds the tile window and handles its controls, from the choice of service to the ticks that
 * decide which tiles count as requests. The constructor creates and wires the controls; Form_Load
 * then fills them and must run before the window is used. Choosing a service sets the shared
 * address and layer list, while scale, size and format stay in their controls. Tick changes from
 * the list and from the map meet in HäkchenWechsel, which keeps the tile table, the shared count
 * KachelAnzahl, the marks on the pan picture and the button text in step. A grid row, the record
 * id and the position in KachelSätze stand for the same tile throughout. Form_Unload stops a
 * running download before it closes and deletes the tile database.
 */
#include "output/FormMapsLoad.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QFile>
#include <optional>

#include "common/anzeigetext.h"
#include "common/dialognamen.h"
#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/klartext.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "mainwindow/hauptzustand.h"
#include "common/dienste/dienstliste.h"
#include "common/zitat.h"
#include "output/kachel_tabelle.h"
#include "map/kachel_zustand.h"

namespace {

// The order matters: comboMaßstabMap_Click turns the position in this list, counted from 1, into
// the last three digits of the level. An entry inserted in the middle shifts the numbers of those
// after it.
const QStringList Maßstäbe = {"500",  "750",   "1000",  "1500",   "3000",   "5000",
                              "10000", "25000", "50000", "100000", "250000", "500000"};

}  // namespace

// The start values are set before the signals are connected, so no handler runs during
// construction. Service names and the target folder are filled in by Form_Load.
FormMapsLoad::FormMapsLoad(KachelKarte& k, QWidget* eltern) : QDialog(eltern), karte(k)
{
    setWindowTitle(QStringLiteral("Map-Kacheln"));
    setModal(false);
    auto* haupt = new QHBoxLayout(this);

    FrameMapsLoadOpt = new QFrame(this);
    FrameMapsLoadOpt->setFrameShape(QFrame::StyledPanel);
    auto* opt = new QGridLayout(FrameMapsLoadOpt);
    // r is the current grid row and is raised with the last widget of a row. A control added in
    // the middle of a row must leave it unchanged, or the rest of that row slips down.
    int r = 0;
    opt->addWidget(KlartextLabelNeu(QStringLiteral("Auswahl")), r++, 0, 1, 3);
    opt->addWidget(KlartextLabelNeu(QStringLiteral("Dienst:")), r, 0);
    comboDienst = new QComboBox;
    // A service's name can be hundreds of characters long: the box keeps a width of its own
    // rather than that of its longest name, so that the window stays on the screen.
    comboDienst->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboDienst->setMinimumContentsLength(20);
    opt->addWidget(comboDienst, r, 1);
    BtnMapsLoad = new QPushButton(QStringLiteral("Karte"));
    BtnMapsLoad->setToolTip(QStringLiteral("Dienst in der Karte zeigen"));
    opt->addWidget(BtnMapsLoad, r++, 2);
    ListDienst = new QListWidget;
    ListDienst->setSelectionMode(QAbstractItemView::MultiSelection);
    ListeEscaptZeigen(ListDienst, Listenart::Wort);   // the layers of the service
    opt->addWidget(ListDienst, r++, 0, 1, 3);
    opt->addWidget(KlartextLabelNeu(QStringLiteral("Maßstab 1:")), r, 0);
    comboMaßstabMap = new QComboBox;
    comboMaßstabMap->addItems(Maßstäbe);
    // Filling an empty combo box selects its first entry; -1 takes that back, so that no scale
    // counts as chosen until the user picks one.
    comboMaßstabMap->setCurrentIndex(-1);
    opt->addWidget(comboMaßstabMap, r, 1);
    txtMaßstabMapFrei = new QLineEdit;
    opt->addWidget(txtMaßstabMapFrei, r++, 2);
    opt->addWidget(KlartextLabelNeu(QStringLiteral("Breite/Höhe:")), r, 0);
    // The start value is also the upper limit that txtMapBreiteHöhePix_Change enforces.
    txtMapBreiteHöhePix = new QLineEdit(QStringLiteral("2000"));
    opt->addWidget(txtMapBreiteHöhePix, r, 1);
    opt->addWidget(KlartextLabelNeu(QStringLiteral("in Pixel")), r++, 2);
    BreiteHöheMinus = new QPushButton(QStringLiteral("-"));
    BreiteHöheMinus->setToolTip(QStringLiteral("Breite/Höhe - 100"));
    BreiteHöhePlus = new QPushButton(QStringLiteral("+"));
    BreiteHöhePlus->setToolTip(QStringLiteral("Breite/Höhe + 100"));
    chkVisAnzMap = new QCheckBox(QStringLiteral("Map"));
    opt->addWidget(BreiteHöheMinus, r, 0);
    opt->addWidget(BreiteHöhePlus, r, 1);
    opt->addWidget(chkVisAnzMap, r++, 2);
    opt->addWidget(KlartextLabelNeu(QStringLiteral("Bitmap-Faktor:")), r, 0);
    txtBitmapFaktor = new QLineEdit(QStringLiteral("1.0"));
    txtBitmapFaktor->setToolTip(
        QStringLiteral("Qualität des Dienstes: je größer die Zahl, um so detailierter die Darstellung"));
    opt->addWidget(txtBitmapFaktor, r++, 1);
    opt->addWidget(KlartextLabelNeu(QStringLiteral("Ebene:")), r, 0);
    txtMapsEbene = new QLineEdit(QStringLiteral("1"));
    opt->addWidget(txtMapsEbene, r++, 1);
    chkMeridianKZ = new QCheckBox(QStringLiteral("mit voller Meridiankennziffer"));
    opt->addWidget(chkMeridianKZ, r++, 0, 1, 3);
    opt->addWidget(KlartextLabelNeu(QStringLiteral("speichern als:")), r, 0);
    sevFormat0 = new QRadioButton(QStringLiteral("jpeg"));
    sevFormat1 = new QRadioButton(QStringLiteral("png"));
    sevFormat0->setChecked(true);
    opt->addWidget(sevFormat0, r, 1);
    opt->addWidget(sevFormat1, r++, 2);
    PngSW = new QCheckBox(QStringLiteral("Farbe 1 Bit"));
    opt->addWidget(PngSW, r++, 1, 1, 2);
    chkProtokoll = new QCheckBox(QStringLiteral("Protokoll URL-Anfrage"));
    opt->addWidget(chkProtokoll, r++, 0, 1, 3);
    BtnMapsLoadZielPfad = new QPushButton(QStringLiteral("Zielordner..."));
    opt->addWidget(BtnMapsLoadZielPfad, r++, 0);
    lblMapsLoadXMLZielOrdner = new QLabel;
    KlartextLabel(lblMapsLoadXMLZielOrdner);   // a path
    lblMapsLoadXMLZielOrdner->setWordWrap(true);
    opt->addWidget(lblMapsLoadXMLZielOrdner, r++, 0, 1, 3);
    BtnMapsLoadWiederherstellen = new QPushButton(QStringLiteral("Wiederherstellen"));
    BtnMapsLoadWiederherstellen->setToolTip(QStringLiteral("Lage von Kacheln wiederherstellen"));
    opt->addWidget(BtnMapsLoadWiederherstellen, r++, 0, 1, 3);

    FrameMapsGo = new QFrame(this);
    FrameMapsGo->setFrameShape(QFrame::StyledPanel);
    auto* go = new QVBoxLayout(FrameMapsGo);
    cmdMapBerechne = new QPushButton(QStringLiteral("Anzahl berechnen"));
    cmdMapAuswahlReverse = new QPushButton(QStringLiteral("alle Anfragen abwählen"));
    ChkMapKachelnBearbeiten = new QCheckBox(QStringLiteral("Auswahl in Karte bearbeiten"));
    cmdMapAnfrage = new QPushButton(QStringLiteral("Anfragen speichern"));
    for (QWidget* w : std::initializer_list<QWidget*>{cmdMapBerechne, cmdMapAuswahlReverse, ChkMapKachelnBearbeiten,
                                                      cmdMapAnfrage})
        go->addWidget(w);
    go->addStretch();
    cmdAbbruch = new QPushButton(QStringLiteral("Abbruch"));
    cmdEnde = new QPushButton(QStringLiteral("Ende"));

    auto* links = new QVBoxLayout;
    links->addWidget(FrameMapsLoadOpt);
    links->addWidget(FrameMapsGo);
    auto* knöpfe = new QHBoxLayout;
    knöpfe->addWidget(cmdAbbruch);
    knöpfe->addWidget(cmdEnde);
    links->addLayout(knöpfe);
    haupt->addLayout(links);

    auto* rechts = new QVBoxLayout;
    // Created without a parent: adding the layout to the main layout makes the dialog its owner.
    GridMapsLoad = new DataGrid(nullptr, QStringLiteral("GridMapsLoad"));
    GridMapsLoad->SetzeBeschriftung(QStringLiteral("Map-Anfrage"));
    rechts->addWidget(GridMapsLoad, 1);
    ProgressBar = new QProgressBar;
    ProgressBar->setValue(0);
    rechts->addWidget(ProgressBar);
    haupt->addLayout(rechts, 1);

    // The wait frame belongs to no layout, so it can lie over the other controls.
    // WarteRahmenZeigen therefore has to place it by hand.
    xpFrameBitteWarten = new QFrame(this);
    xpFrameBitteWarten->setFrameShape(QFrame::Box);
    xpFrameBitteWarten->setAutoFillBackground(true);
    xpFrameBitteWarten->resize(320, 60);
    LabelBitteWarten = new QLabel(xpFrameBitteWarten);
    KlartextLabel(LabelBitteWarten);
    LabelBitteWarten->setGeometry(10, 10, 300, 40);
    xpFrameBitteWarten->hide();

    Timer2 = new QTimer(this);
    Timer2->setInterval(500);

    // activated reports only choices made by the user. Code that sets the index itself has to call
    // comboDienst_Click afterwards, as Form_Load does.
    connect(comboDienst, &QComboBox::activated, this, [this](int) { comboDienst_Click(); });
    connect(ListDienst, &QListWidget::itemClicked, this, [this] { ListDienst_MouseUp(); });
    connect(BtnMapsLoad, &QPushButton::clicked, this, [this] { BtnMapsLoad_Click(); });
    // Picking another scale raises both signals and so runs comboMaßstabMap_Click twice with the
    // same result. Picking the same scale again raises only activated, which puts its value back
    // into the free field.
    connect(comboMaßstabMap, &QComboBox::activated, this, [this](int) { comboMaßstabMap_Click(); });
    connect(comboMaßstabMap, &QComboBox::currentTextChanged, this, [this] { comboMaßstabMap_Change(); });
    connect(txtMapsEbene, &QLineEdit::textChanged, this, [this] { txtMapsEbene_Change(); });
    connect(txtMapBreiteHöhePix, &QLineEdit::textChanged, this, [this] { txtMapBreiteHöhePix_Change(); });
    connect(BreiteHöheMinus, &QPushButton::clicked, this, [this] { BreiteHöheMinus_Click(); });
    connect(BreiteHöhePlus, &QPushButton::clicked, this, [this] { BreiteHöhePlus_Click(); });
    // returnPressed carries no key, so the one that the handler tests for is passed here.
    connect(txtBitmapFaktor, &QLineEdit::returnPressed, this, [this] { txtBitmapFaktor_KeyPress(Qt::Key_Return); });
    connect(sevFormat0, &QRadioButton::clicked, this, [this] { sevFormat_Click(0); });
    connect(sevFormat1, &QRadioButton::clicked, this, [this] { sevFormat_Click(1); });
    connect(BtnMapsLoadZielPfad, &QPushButton::clicked, this, [this] { BtnMapsLoadZielPfad_Click(); });
    // toggled also fires when the program changes the box, so the setChecked(false) in Form_Unload
    // reaches the handler too.
    connect(ChkMapKachelnBearbeiten, &QCheckBox::toggled, this, [this] { ChkMapKachelnBearbeiten_Click(); });
    connect(cmdMapBerechne, &QPushButton::clicked, this, [this] { cmdMapBerechne_Click(); });
    connect(cmdMapAuswahlReverse, &QPushButton::clicked, this, [this] { cmdMapAuswahlReverse_Click(); });
    connect(cmdMapAnfrage, &QPushButton::clicked, this, [this] { cmdMapAnfrage_Click(); });
    connect(cmdAbbruch, &QPushButton::clicked, this, [this] { cmdAbbruch_Click(); });
    connect(cmdEnde, &QPushButton::clicked, this, [this] { cmdEnde_Click(); });
    connect(BtnMapsLoadWiederherstellen, &QPushButton::clicked, this, [this] { BtnMapsLoadWiederherstellen_Click(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    // The list reports a click on a check box after the tick has changed: the state left
    // is the opposite of the one it shows now.
    connect(GridMapsLoad, &DataGrid::ZellKlick, this, [this](int zeile, int spalte, int knopf, int) {
        if (knopf == 1 && spalte == Spalte(QStringLiteral("cb")) && spalte > 0)
            HäkchenWechsel(zeile, !GridMapsLoad->Häkchen(zeile, spalte));
    });
    resize(1000, 640);
}

FormMapsLoad::~FormMapsLoad() = default;

// Columns are looked up by key at each use, so the handlers do not depend on their order. Callers
// that may meet a list without the column test for a number above 0.
int FormMapsLoad::Spalte(const QString& schlüssel) const { return GridMapsLoad->SpaltenNummer(schlüssel); }

void FormMapsLoad::Form_Load()
{
    laden = true;
    Timer2->stop();
    chkProtokoll->setChecked(ProtokollMapAnfrage2 == 1);
    KachelZielOrdner = tempArbeitsverzeichnis;
    lblMapsLoadXMLZielOrdner->setText(QStringLiteral("Anfragen speichern unter: ") + PfadText(KachelZielOrdner));
    comboDienst->clear();
    comboDienst->addItems(AnzeigeWorte(DienstNamen()));
    // addItems has just selected the first service. Without this reset it would look chosen
    // although its address and layers were not loaded.
    comboDienst->setCurrentIndex(-1);
    // Any position of the level-1 service is carried over, the first entry too.
    const int p = karte.WMSEbene1Position();
    if (p >= 0 && p < comboDienst->count()) {
        comboDienst->setCurrentIndex(p);
        comboDienst_Click();
    }
    PngSW->setEnabled(false);
    laden = false;
    geladen = true;
}

// Loads address and layers of the chosen service. Combo positions start at 0 and rows of the
// service table at 1, hence p + 1. Example: Layer "A~B}{C" with LayerAuswahl "true,false" gives
// the entries "A; B" (selected) and "C", and KachelLayerListe becomes "A".
void FormMapsLoad::comboDienst_Click()
{
    const int p = comboDienst->currentIndex();
    cmdMapBerechne->setEnabled(true);
    ListDienst->clear();
    if (p < 0 || p + 1 > DienstAnzahl())
        return;   // the previous address and layers stay
    const int zeile = p + 1;
    KachelDienstURL = DienstZelle(zeile, QStringLiteral("URL"));
    const QStringList namen = TextTeilen(DienstZelle(zeile, QStringLiteral("Layer")), QStringLiteral("}{"));
    const QStringList auswahl = TextTeilen(DienstZelle(zeile, QStringLiteral("LayerAuswahl")), QStringLiteral(","));
    QStringList gewählt;
    for (int k = 0; k < namen.size(); ++k) {
        auto* eintrag = new QListWidgetItem(QString(namen[k]).replace(QLatin1Char('~'), QStringLiteral("; ")), ListDienst);
        // A service with fewer flags than layers leaves the remaining layers unselected; only the
        // exact text "true" selects one.
        const bool an = k < auswahl.size() && auswahl[k] == QLatin1String("true");
        eintrag->setSelected(an);
        // Only the part before the first semicolon goes into the layer list; the rest of the entry
        // is for display.
        if (an)
            gewählt << TextVor(eintrag->text(), QStringLiteral(";"));
    }
    KachelLayerListe = gewählt.join(QLatin1Char(','));
    cmdMapBerechne->setEnabled(true);
    // Address and layers have just changed, so saving is locked while computing stays open.
    cmdMapAnfrage->setEnabled(false);
    txtMapBreiteHöhePix->setText(QStringLiteral("2000"));
}

// Writes the selection back to the service table as one flag per layer in list order, the form
// that comboDienst_Click reads when the service is chosen again.
void FormMapsLoad::ListDienst_MouseUp()
{
    const int zeile = comboDienst->currentIndex() + 1;
    if (ListDienst->count() == 0 || zeile < 1)
        return;
    QString schalter;
    bool eine = false;
    for (int k = 0; k < ListDienst->count(); ++k) {
        const bool an = ListDienst->item(k)->isSelected();
        eine = eine || an;
        schalter += an ? QStringLiteral("true,") : QStringLiteral("false,");
    }
    // At least one layer stays selected: if the last one was switched off, the first is switched
    // on again. mid(6) cuts off the leading "false,"; with three layers "false,false,false,"
    // becomes "true,false,false,".
    if (!eine) {
        ListDienst->item(0)->setSelected(true);
        schalter = QStringLiteral("true,") + schalter.mid(6);
    }
    // Removes the comma after the last flag, which would otherwise yield an extra empty part when
    // the text is split again.
    schalter.chop(1);
    DienstZelleSetzen(zeile, QStringLiteral("LayerAuswahl"), schalter);
}

void FormMapsLoad::BtnMapsLoad_Click()
{
    if (!karte.AutoZeichnen())
        return;
    // In a list with multiple selection the current entry is the one last moved to and need not be
    // selected. If there is none, an empty layer name is passed on.
    QListWidgetItem* eintrag = ListDienst->currentItem();
    karte.WMSEbene1Wählen(comboDienst->currentIndex(), eintrag ? TextVor(eintrag->text(), QStringLiteral(";")) : QString());
}

void FormMapsLoad::comboMaßstabMap_Change()
{
    cmdMapBerechne->setEnabled(true);
    comboMaßstabMap_Click();
}

void FormMapsLoad::comboMaßstabMap_Click()
{
    txtMaßstabMapFrei->setText(comboMaßstabMap->currentText());
    // The level is the text of the map's level-1 row followed by the scale position in three
    // digits. "5000" stands at index 5 and adds "006"; with no scale chosen, index -1 adds "000".
    txtMapsEbene->setText(karte.WMSEbene1Zeile() + ZahlFormat(comboMaßstabMap->currentIndex() + 1, QStringLiteral("000")));
}

void FormMapsLoad::txtMapsEbene_Change() { cmdMapBerechne->setEnabled(true); }

// Keeps the size between 0 and 2000 pixels. Small numbers are left alone so that "1500" can be
// typed digit by digit. A correction calls this handler once more through textChanged, and ends
// there because 2000 and 500 are both within the range.
void FormMapsLoad::txtMapBreiteHöhePix_Change()
{
    cmdMapBerechne->setEnabled(true);
    const double n = Val(txtMapBreiteHöhePix->text());
    if (n > 2000)
        txtMapBreiteHöhePix->setText(QStringLiteral("2000"));
    else if (n < 0)
        txtMapBreiteHöhePix->setText(QStringLiteral("500"));
}

void FormMapsLoad::BreiteHöheMinus_Click()
{
    cmdMapBerechne->setEnabled(true);
    // The limits are applied by the change handler: 50 - 100 gives -50, which becomes 500, while
    // 100 - 100 stays at 0.
    txtMapBreiteHöhePix->setText(ZahlText(Val(txtMapBreiteHöhePix->text()) - 100));
    // With "Map" ticked, each step recomputes the tiles at once. This must follow setText, so that
    // the computation reads the corrected size.
    if (chkVisAnzMap->isChecked())
        cmdMapBerechne_Click();
}

void FormMapsLoad::BreiteHöhePlus_Click()
{
    cmdMapBerechne->setEnabled(true);
    // At the upper end the change handler cuts the value back: 1950 + 100 gives 2050 and ends as
    // 2000.
    txtMapBreiteHöhePix->setText(ZahlText(Val(txtMapBreiteHöhePix->text()) + 100));
    if (chkVisAnzMap->isChecked())
        cmdMapBerechne_Click();
}

// Normalises the factor when Return is pressed: "1,5" becomes "1.5", and a text whose value is 0
// is replaced by "1.0".
void FormMapsLoad::txtBitmapFaktor_KeyPress(int taste)
{
    if (taste != Qt::Key_Return && taste != Qt::Key_Enter)
        return;
    txtBitmapFaktor->setText(KommaZuPunkt(txtBitmapFaktor->text()));
    if (Val(txtBitmapFaktor->text()) == 0)
        txtBitmapFaktor->setText(QStringLiteral("1.0"));
}

// One-bit colour is offered for png only (index 1). The tick is cleared on each click, also when
// png is clicked a second time.
void FormMapsLoad::sevFormat_Click(int index)
{
    PngSW->setChecked(false);
    PngSW->setEnabled(index == 1);
}

QString FormMapsLoad::OrdnerWählen(const QString& titel)
{
    return Meldungen().OrdnerWählen(titel, KachelZielOrdner);
}

// Sets the folder for the tiles. An empty answer selects the working folder and does not keep the
// previous one. A closing slash is added where it is missing, so "/data/kacheln" becomes
// "/data/kacheln/" and has the same form as the working folder.
void FormMapsLoad::BtnMapsLoadZielPfad_Click()
{
    QString ordner = OrdnerWählen(QStringLiteral("Ordnerauswahl für Kacheldaten "));
    if (ordner.isEmpty())
        ordner = tempArbeitsverzeichnis;
    else if (!ordner.endsWith(QLatin1Char('/')))
        ordner += QLatin1Char('/');
    KachelZielOrdner = ordner;
    lblMapsLoadXMLZielOrdner->setText(QStringLiteral("Anfragen speichern unter: ") + PfadText(KachelZielOrdner));
    const int pfad = Spalte(QStringLiteral("Pfad"));
    // Rows already in the list carry their own target folder and have to follow the new one.
    if (pfad > 0)
        for (int z = 1; z <= GridMapsLoad->ZeilenAnzahl(); ++z)
            GridMapsLoad->SetzeZelle(z, pfad, KachelZielOrdner);
}

void FormMapsLoad::ChkMapKachelnBearbeiten_Click() { MapKachelnBearbeiten = ChkMapKachelnBearbeiten->isChecked(); }

// Stops on two levels: the shared mark KachelAbbruch, and the downloader itself, which does not
// exist before the first download run. Computing is unlocked so that the user can start again.
void FormMapsLoad::cmdAbbruch_Click()
{
    cmdMapBerechne->setEnabled(true);
    KachelAbbruch = true;
    if (lader)
        lader->Abbrechen();
}

void FormMapsLoad::Timer2_Timer()
{
    // The event loop serves the window while the timer runs; nothing else is to do.
}

void FormMapsLoad::cmdEnde_Click() { close(); }

// "Ende" only calls close() and so arrives here as well, which keeps the clean-up in one place.
void FormMapsLoad::closeEvent(QCloseEvent* ereignis)
{
    Form_Unload();
    QDialog::closeEvent(ereignis);
}

// The order matters. The downloader is stopped first, then the database is closed, and only then
// is its file deleted, since an open file cannot be removed on every platform. The map is loaded
// again last.
void FormMapsLoad::Form_Unload()
{
    geladen = false;
    MapKachelnBearbeiten = false;
    ChkMapKachelnBearbeiten->setChecked(false);
    if (lader)
        lader->Abbrechen();
    KachelAbbruch = true;
    if (KachelDatenbank.IstOffen())
        KachelDatenbank.Schließen();
    // With an empty name the path would be the working folder itself, so nothing is deleted then.
    if (!KachelDatenbankDatei.isEmpty())
        QFile::remove(tempArbeitsverzeichnis + KachelDatenbankDatei);
    karte.MapLoad();
}

void FormMapsLoad::WarteRahmenZeigen(bool zeigen, const QString& text)
{
    // Centred anew on each call, because the window may have been resized. At 1000 x 640 the frame
    // of 320 x 60 lands at (340, 290).
    xpFrameBitteWarten->move((width() - xpFrameBitteWarten->width()) / 2, (height() - xpFrameBitteWarten->height()) / 2);
    LabelBitteWarten->setText(text);
    xpFrameBitteWarten->setVisible(zeigen);
    if (zeigen)
        xpFrameBitteWarten->raise();
}

// Switches the controls inside the two left frames one by one. "Abbruch", "Ende" and the list lie
// outside them and stay usable. true enables each control whatever its state was before, so a
// caller that needs one off, such as PngSW for jpeg, must set that afterwards.
void FormMapsLoad::RahmenAktiv(bool an)
{
    for (QFrame* f : {FrameMapsLoadOpt, FrameMapsGo})
        for (QWidget* w : f->findChildren<QWidget*>())
            w->setEnabled(an);
}

// ---- marks on the map ----------------------------------------------------------------------

void FormMapsLoad::MarkeZeichnen(const QString& Ylu, const QString& Xlu, const QString& Yro, const QString& Xro,
                                 const QColor& farbe, bool kreuz)
{
    if (MapMeterJePunkt == 0)
        return;   // no map picture to place the marks in
    // Draws straight into the pan picture of the map. The marks become visible when the caller
    // runs SchwenkbildZeigen, so many tiles can be drawn before one refresh.
    QImage& bild = karte.Schwenkbild();
    if (bild.isNull())
        return;
    QPainter p(&bild);
    p.setPen(QPen(farbe, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // The Y coordinates give the horizontal position in the picture and the X coordinates the
    // vertical one. l and u come from the lower left corner of the tile, r and o from the upper
    // right one.
    const double l = KoordinateZuBildX(Ylu), u = KoordinateZuBildY(Xlu);
    const double r = KoordinateZuBildX(Yro), o = KoordinateZuBildY(Xro);
    if (kreuz) {
        p.drawLine(QPointF(l, u), QPointF(r, o));
        p.drawLine(QPointF(l, o), QPointF(r, u));
    }
    // QRectF expects the top left and bottom right corners, hence the mixed pairs (l, o) and (r,
    // u).
    p.drawRect(QRectF(QPointF(l, o), QPointF(r, u)));
}

void FormMapsLoad::ZeileMarkieren(int zeile, const QColor& farbe)
{
    // Takes the corners from the list row and not from the tile table, so it needs no database
    // access.
    MarkeZeichnen(GridMapsLoad->Zelle(zeile, QStringLiteral("Ylu")), GridMapsLoad->Zelle(zeile, QStringLiteral("Xlu")),
                  GridMapsLoad->Zelle(zeile, QStringLiteral("Yro")), GridMapsLoad->Zelle(zeile, QStringLiteral("Xro")),
                  farbe, true);
    karte.SchwenkbildZeigen();
}

// ---- selection -----------------------------------------------------------------------------

void FormMapsLoad::GridMapsLoad_RowCheckChange(int zeile)
{
    // The tick is passed on as it stands, as the state being left. The click connection in the
    // constructor negates it, because there the tick has already changed.
    HäkchenWechsel(zeile, GridMapsLoad->Häkchen(zeile, Spalte(QStringLiteral("cb"))));
}

// Brings count, tile table, picture and button text in line with one changed tick. The row number
// is also used as the record id, so the list must not be sorted or filtered differently from the
// table.
void FormMapsLoad::HäkchenWechsel(int zeile, bool warAngehakt)
{
    if (KachelEreignisseSperren)
        return;
    Sanduhr sanduhr;
    DoEvents();
    // Tested after DoEvents, so that a change made by an event handled there still counts.
    if (!KachelListeBereit)
        return;
    const QColor rot(255, 0, 0), grün(0, 255, 0);
    if (warAngehakt) {
        // Unticking only adds something to the picture, a red cross over the tile, so the other
        // marks can stay.
        --KachelAnzahl;
        MarkeZeichnen(GridMapsLoad->Zelle(zeile, QStringLiteral("Ylu")), GridMapsLoad->Zelle(zeile, QStringLiteral("Xlu")),
                      GridMapsLoad->Zelle(zeile, QStringLiteral("Yro")), GridMapsLoad->Zelle(zeile, QStringLiteral("Xro")),
                      rot, true);
        try {
            KachelCheckSetzen(KachelDatenbank, zeile, false);
        } catch (const DBFehler&) {
            // The list tick is what the download run reads.
        }
    } else {
        ++KachelAnzahl;
        // A red cross cannot be taken out of the picture singly. When a tile is ticked again, the
        // picture is emptied and the marks of all tiles are redrawn from the table.
        karte.SchwenkbildLeeren();
        std::vector<KachelSatz> sätze;
        try {
            KachelCheckSetzen(KachelDatenbank, zeile, true);
            sätze = KachelSätze(KachelDatenbank);
        } catch (const DBFehler&) {
        }
        // Green frames for all tiles come first and the red crosses after them. Neighbouring tiles
        // share edges, and in the other order a green frame would cover part of a red one.
        for (const KachelSatz& s : sätze)
            MarkeZeichnen(s.YLu, s.XLu, s.YRo, s.XRo, grün, false);
        for (size_t i = 0; i < sätze.size(); ++i)
            if (int(i) + 1 != zeile && !sätze[i].check)
                MarkeZeichnen(sätze[i].YLu, sätze[i].XLu, sätze[i].YRo, sätze[i].XRo, rot, true);
    }
    karte.SchwenkbildZeigen();
    cmdMapAnfrage->setText(QString::number(KachelAnzahl) + QStringLiteral(" Anfragen speichern"));
}

// Unticks all rows and does not invert the selection, so the count can simply be set to 0 at the
// end.
void FormMapsLoad::cmdMapAuswahlReverse_Click()
{
    {
        Sanduhr sanduhr;
        WarteRahmenZeigen(true, QStringLiteral("MAP-Anfragen werden neu gezeichnet..."));
        DoEvents();
        // While this is set, HäkchenWechsel returns at once, so no tick change is counted or drawn
        // there in addition to the work of this loop.
        KachelEreignisseSperren = true;
        std::vector<KachelSatz> sätze;
        try {
            sätze = KachelSätze(KachelDatenbank);
        } catch (const DBFehler&) {
        }
        const int cb = Spalte(QStringLiteral("cb"));
        // One transaction spans the updates of all rows. It is optional because the database may
        // be closed; the list is then still unticked.
        std::optional<Transaktion> t;
        try {
            if (KachelDatenbank.IstOffen())
                t.emplace(KachelDatenbank);
        } catch (const DBFehler&) {
        }
        for (int i = 1; i <= GridMapsLoad->ZeilenAnzahl(); ++i) {
            GridMapsLoad->SetzeHäkchen(i, cb, false);
            // Rows without a matching record only lose their tick. An error on one record does not
            // keep the following rows from being handled.
            if (size_t(i) <= sätze.size()) {
                const KachelSatz& s = sätze[size_t(i) - 1];
                try {
                    KachelCheckSetzen(KachelDatenbank, s.id, false);
                } catch (const DBFehler&) {
                }
                MarkeZeichnen(s.YLu, s.XLu, s.YRo, s.XRo, QColor(255, 0, 0), true);
            }
        }
        if (t)
            t->Bestätigen();
        karte.SchwenkbildZeigen();
        KachelEreignisseSperren = false;
        WarteRahmenZeigen(false, QString());
    }
    KachelAnzahl = 0;
    cmdMapAnfrage->setText(QStringLiteral("0 Anfragen speichern"));
}

// Turns a click on the map into a tick change of the tile at that point. db is only searched,
// while the change is written to KachelDatenbank, so both must hold the same tiles.
void FormMapsLoad::MapKachelnBearbeitenFunction(double x, double y, Datenbank& db)
{
    // Written as a negation so that a coordinate that is not a number is turned away too, since
    // comparisons with it are false.
    if (!(x >= 10000 && y >= 10000))
        return;
    int id = 0;
    try {
        id = KachelAmPunkt(db, x, y);
    } catch (const DBFehler&) {
        return;
    }
    // The id found is used as a row number from here on, so a value outside the list ends the
    // click without effect.
    if (id < 1 || id > GridMapsLoad->ZeilenAnzahl())
        return;
    const int cb = Spalte(QStringLiteral("cb"));
    // Read before the tick is set, because HäkchenWechsel needs the state being left.
    const bool war = GridMapsLoad->Häkchen(id, cb);
    GridMapsLoad->SetzeSperre(true);
    GridMapsLoad->SetzeHäkchen(id, cb, !war);
    GridMapsLoad->SetzeSperre(false);
    GridMapsLoad->Aktualisieren();
    // The list does not report ticks set by the program: the tick change is handled here,
    // which also writes the record.
    HäkchenWechsel(id, war);
}

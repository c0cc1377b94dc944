/*
 * Builds a modal dialog that picks one of four import or export targets with its options, and
 * turns the choice into settings of the owning FormALKIS window and into global flags. The
 * constructor creates the controls, gives them and the flags a starting state and connects the
 * handlers last, so that order decides which changes reach the window. While the dialog is open,
 * ticks are mirrored into the window's check boxes and a click on a target sets the export flags.
 * The import button writes the remaining flags and starts the window's Timer1; Ausführen shows the
 * dialog and treats an end without that start as a cancellation.
 */
#include "nasimport/window/FormNasDarstellung.h"

#include "common/global.h"
#include "nasimport/window/FormALKIS.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Captions of target 2: the plain one while chkNaBerechnung is off, "mit" once it is on, "ohne"
// after a quick mode was ticked, which switches the window's area adjustment off.
const QString Option2 = QStringLiteral("Import direkt in den Katavo");
const QString Option2Mit = QStringLiteral("Import direkt in den Katavo mit Flächenanpassung an BF");
const QString Option2Ohne = QStringLiteral("Import direkt in den Katavo ohne Flächenanpassung an BF");

// Appends one check box as a row of its own to `l`. Each step of `einzug` indents by 20 pixels, so
// 2 gives 40. The box belongs to `eltern` and addLayout hands the row to `l`, so nothing here is
// deleted by hand.
QCheckBox* Box(QWidget* eltern, QVBoxLayout* l, int einzug, const char* name, const char* titel, const char* tipp = "")
{
    auto* c = new QCheckBox(QString::fromUtf8(titel), eltern);
    c->setObjectName(QString::fromUtf8(name));
    // The default tip is an empty string whose first character is already the terminator, so no
    // tooltip is set; `tipp` must not be null.
    if (*tipp)
        c->setToolTip(QString::fromUtf8(tipp));
    auto* zeile = new QHBoxLayout;
    zeile->addSpacing(20 * einzug);
    zeile->addWidget(c, 1);
    l->addLayout(zeile);
    return c;
}

}  // namespace

// `fenster` must not be null: besides being the Qt parent it is written to before the constructor
// ends.
FormNasDarstellung::FormNasDarstellung(FormALKIS* fenster) : QDialog(fenster), f(fenster)
{
    setObjectName(QStringLiteral("FormNasDarstellung"));
    setWindowTitle(QStringLiteral("NAS/ALKIS-Optionen"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    auto* gruppe = new QButtonGroup(this);
    // `i` is both the index in NASOption and the id in the group, while the rows appear in the
    // order of the calls: 2, 3, 0, 1. Rearranging the calls changes the look but not the meaning
    // of the numbers.
    auto option = [&](int i, const QString& titel) {
        NASOption[i] = new QRadioButton(titel, this);
        NASOption[i]->setObjectName(QStringLiteral("NASOption%1").arg(i));
        gruppe->addButton(NASOption[i], i);
        l->addWidget(NASOption[i]);
    };
    option(2, Option2);
    chkNaBerechnung = Box(this, l, 1, "chkNaBerechnung", "berechne und prüfe Nutzungsart, Bodenschätzung und BOV",
                          "Berechnung oder Verschneidung und Prüfung von Flächen ohne amtlichen Charakter, sie kann auch "
                          "später durchgeführt werden.");
    chkQuickNaBerechnung = Box(this, l, 2, "chkQuickNaBerechnung", "nur ausgewählte NA-Flächen und Bodenschätzung berechnen",
                               "AX_Bodenschaetzung;AX_Landwirtschaft;AX_FlaecheGemischterNutzung;AX_Wald;AX_Gehoelz;"
                               "AX_UnkultivierteFlaeche;AX_UnlandVegetationsloseFlaeche");
    chkQuickBSBerechnung = Box(this, l, 2, "chkQuickBSBerechnung", "nur Bodenschätzung berechnen", "AX_Bodenschaetzung");
    chkQuickBROBBerechnung = Box(this, l, 2, "chkQuickBROBBerechnung", "nur Bau-, Raum- oder Bodenordnungsrecht (BOV)",
                                 "prüfe ob Flurstück im BOV o.ä. liegt");
    chkQuickLWBerechnung = Box(this, l, 2, "chkQuickLWBerechnung", "nur Landwirtschaft berechnen", "AX_Landwirtschaft");
    option(3, QStringLiteral("Import in den Orbisan"));
    option(0, QStringLiteral("Export direkt nach Geograf"));
    chkSQLGGmitSchraffur = Box(this, l, 1, "chkSQLGGmitSchraffur", "mit Schraffur Gebäude");
    option(1, QStringLiteral("Export direkt nach DXF"));
    chkSQLDXFmitPunktbeschriftung = Box(this, l, 1, "chkSQLDXFmitPunktbeschriftung", "mit Beschriftung Punktnummer");
    chkSQLDXFmitSachdaten = Box(this, l, 1, "chkSQLDXFmitSachdaten", "mit Sachdatenbeschriftung Punkt GWT");
    chkKatavoSuchbegriffGemarkung =
        Box(this, l, 0, "chkKatavoSuchbegriffGemarkung", "Flurstückssuche im Katavo vereinfachen",
            "Auswahl Flurstück nach Gemarkung und Flur, gilt ab 5000 Flurstücken, verlangsamt den Import");
    chkWriteAlkisProtokolldatei = Box(this, l, 0, "chkWriteAlkisProtokolldatei", "Protokolldatei nicht schreiben");
    FormNasEinlesenAbbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    FormNasEinlesenAbbruch->setObjectName(QStringLiteral("FormNasEinlesenAbbruch"));
    FormNasEinlesen = new QPushButton(QStringLiteral("weiter mit Import in Orbisan"), this);
    FormNasEinlesen->setObjectName(QStringLiteral("FormNasEinlesen"));
    FormNasEinlesen->setDefault(true);
    auto* knöpfe = new QHBoxLayout;
    knöpfe->addWidget(FormNasEinlesenAbbruch);
    knöpfe->addStretch();
    knöpfe->addWidget(FormNasEinlesen);
    l->addLayout(knöpfe);

    // Initial states; loading runs no option handler (the handlers are connected after).
    NASOption[2]->setChecked(true);
    for (QCheckBox* c : {chkQuickNaBerechnung, chkQuickBSBerechnung, chkQuickBROBBerechnung, chkQuickLWBerechnung,
                         chkSQLGGmitSchraffur, chkSQLDXFmitPunktbeschriftung, chkSQLDXFmitSachdaten})
        c->setEnabled(false);
    chkSQLGGmitSchraffur->setChecked(true);
    chkKatavoSuchbegriffGemarkung->setChecked(NASSuchbegriffGemarkung != 0);
    chkWriteAlkisProtokolldatei->setChecked(true);
    // The tab order is the window's own, not the layout's, and the dialog opens on its first
    // control, the import button.
    const QList<QWidget*> reihe = {FormNasEinlesen,        chkNaBerechnung,        chkQuickNaBerechnung,
                                   chkQuickBSBerechnung,   chkSQLGGmitSchraffur,   chkKatavoSuchbegriffGemarkung,
                                   FormNasEinlesenAbbruch, chkQuickBROBBerechnung, NASOption[0],
                                   NASOption[1],           NASOption[2],           NASOption[3],
                                   chkSQLDXFmitPunktbeschriftung, chkSQLDXFmitSachdaten, chkWriteAlkisProtokolldatei,
                                   chkQuickLWBerechnung};
    // Links neighbours pairwise, so the loop starts at 1: the first pass puts chkNaBerechnung
    // after the import button.
    for (qsizetype i = 1; i < reihe.size(); ++i)
        setTabOrder(reihe[i - 1], reihe[i]);
    FormNasEinlesen->setFocus();
    // Qt lets Tab into the group reach the option that had the focus last (at first the first
    // one); here it is the chosen one, whichever way it was chosen.
    const auto tabZurWahl = [this] {
        for (QRadioButton* b : NASOption)
            b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    // Listens to toggled because a check set by code emits no clicked. A change of choice fires
    // for the button losing the check and for the one gaining it; each run goes over all four, so
    // the last one leaves the right policies.
    for (QRadioButton* o : NASOption)
        connect(o, &QRadioButton::toggled, this, tabZurWahl);
    // Needed once by hand, since target 2 was checked before the connections existed.
    tabZurWahl();

    // These flags match the preselected target 2, so pressing import without clicking a target
    // finds no direct export left over from an earlier dialog.
    NASImportAbbruch = false;
    NASDirektExport = false;
    NASDirektExportDXF = false;
    Setzen01(f->chkALKISDXFmitPunktbeschriftung, 0);
    Setzen01(f->chkALKISDXFmitSachdaten, 0);

    // Uses clicked, not toggled, so the rule runs for the chosen target and not also for the one
    // that loses its check.
    for (int i = 0; i < 4; ++i)
        connect(NASOption[i], &QRadioButton::clicked, this, [this, i] { NASOption_Click(i); });
    // Carries the calculation switch into the window, together with the area adjustment, and opens
    // or locks the four quick modes in both places.
    connect(chkNaBerechnung, &QCheckBox::toggled, this, [this](bool an) {
        QCheckBox* fenster[4] = {f->chkQuickNaBerechnung, f->chkQuickBSBerechnung, f->chkQuickBROBBerechnung,
                                 f->chkQuickLWBerechnung};
        QCheckBox* eigene[4] = {chkQuickNaBerechnung, chkQuickBSBerechnung, chkQuickBROBBerechnung, chkQuickLWBerechnung};
        Setzen01(f->chkMitNaBerechnung, an);
        Setzen01(f->chkMitFlächenAnpassung, an);
        for (QCheckBox* c : fenster)
            c->setEnabled(an);
        for (QCheckBox* c : eigene)
            c->setEnabled(an);
        // Only the dialog's own quick boxes are cleared here; a toggled signal from one of them
        // goes through QuickRegel, which clears its counterpart in the window.
        if (!an)
            for (QCheckBox* c : eigene)
                Setzen01(c, 0);
        // Stays last because QuickRegel writes the "mit" caption when a quick box is cleared,
        // which would otherwise replace the plain one.
        NASOption[2]->setText(an ? Option2Mit : Option2);
    });
    QCheckBox* eigene[4] = {chkQuickNaBerechnung, chkQuickBSBerechnung, chkQuickBROBBerechnung, chkQuickLWBerechnung};
    for (int x = 0; x < 4; ++x)
        connect(eigene[x], &QCheckBox::toggled, this, [this, x](bool an) { QuickRegel(x, an); });
    connect(chkSQLGGmitSchraffur, &QCheckBox::toggled, this, [this](bool an) { Setzen01(f->chkSQLGGmitSchraffur, an); });
    // The box started from the global NASSuchbegriffGemarkung, but a later change goes to the
    // window's box and leaves that global untouched here.
    connect(chkKatavoSuchbegriffGemarkung, &QCheckBox::toggled, this,
            [this](bool an) { Setzen01(f->chkKatavoSuchbegriffGemarkung, an); });
    connect(chkWriteAlkisProtokolldatei, &QCheckBox::toggled, this,
            [this](bool an) { Setzen01(f->chkWriteAlkisProtokolldatei, an); });
    connect(FormNasEinlesen, &QPushButton::clicked, this, [this] { FormNasEinlesen_Click(); });
    connect(FormNasEinlesenAbbruch, &QPushButton::clicked, this, [this] { FormNasEinlesenAbbruch_Click(); });
}

// One rule for the four quick modes: ticking one leaves it the only one, in the window and
// here, and the window's adjustment off; clearing it clears it in the window.
void FormNasDarstellung::QuickRegel(int x, bool an)
{
    QCheckBox* fenster[4] = {f->chkQuickNaBerechnung, f->chkQuickBSBerechnung, f->chkQuickBROBBerechnung,
                             f->chkQuickLWBerechnung};
    QCheckBox* eigene[4] = {chkQuickNaBerechnung, chkQuickBSBerechnung, chkQuickBROBBerechnung, chkQuickLWBerechnung};
    // Clearing a mode touches only its own box in the window, so the nested calls made while
    // another mode takes over leave the new mode's tick alone.
    if (!an) {
        Setzen01(fenster[x], 0);
        NASOption[2]->setText(Option2Mit);
        return;
    }
    // The order in which the window's boxes are set, per mode (Na, BS, BROB, LW).
    static const int folge[4][4] = {{0, 1, 2, 3}, {2, 1, 0, 3}, {0, 1, 2, 3}, {2, 1, 0, 3}};
    // For x = 1 the order is 2, 1, 0, 3: BROB is cleared, BS ticked, then Na and LW cleared.
    for (int i : folge[x])
        Setzen01(fenster[i], i == x);
    Setzen01(f->chkMitFlächenAnpassung, 0);
    // Repeats the choice on the dialog's boxes; clearing a ticked neighbour can call this rule
    // again with `an` false.
    for (int i = 0; i < 4; ++i)
        Setzen01(eigene[i], i == x);
    // Written after the loop, since such a nested call sets the "mit" caption.
    NASOption[2]->setText(Option2Ohne);
}

// The window's two hatching options take the state the dialog's box shows: ticking a box
// that is ticked already (as it starts) changes nothing the window would hear of.
void FormNasDarstellung::SchraffurÜbergeben()
{
    Setzen01(f->chkSQLGGmitSchraffur, Wert01(chkSQLGGmitSchraffur));
}

// Applies the target with the given NASOption number, not its position in the dialog; other
// numbers do nothing. The two flags come out as export without DXF for 0, both set for 1 and both
// clear for 2 and 3.
void FormNasDarstellung::NASOption_Click(int index)
{
    const auto dxfBoxen = [this](bool an) {
        chkSQLDXFmitPunktbeschriftung->setEnabled(an);
        chkSQLDXFmitSachdaten->setEnabled(an);
    };
    switch (index) {
    case 0:
        for (QCheckBox* c : {chkNaBerechnung, chkQuickBSBerechnung, chkQuickNaBerechnung})
            c->setEnabled(false);
        chkSQLGGmitSchraffur->setEnabled(true);
        NASDirektExportDXF = false;
        NASDirektExport = true;
        Setzen01(chkSQLGGmitSchraffur, 1);
        SchraffurÜbergeben();
        dxfBoxen(false);
        break;
    case 1:
        for (QCheckBox* c : {chkNaBerechnung, chkQuickBSBerechnung, chkQuickNaBerechnung})
            c->setEnabled(false);
        // The hatching is forced on and handed over before the box is locked, so with DXF the user
        // sees the tick but cannot remove it.
        Setzen01(chkSQLGGmitSchraffur, 1);
        SchraffurÜbergeben();
        NASDirektExportDXF = true;
        NASDirektExport = true;
        chkSQLGGmitSchraffur->setEnabled(false);
        dxfBoxen(true);
        break;
    case 2:
        NASDirektExportDXF = false;
        NASDirektExport = false;
        chkNaBerechnung->setEnabled(true);
        Setzen01(chkSQLGGmitSchraffur, 0);
        chkSQLGGmitSchraffur->setEnabled(false);
        for (QCheckBox* c : {chkQuickNaBerechnung, chkQuickBSBerechnung, chkQuickBROBBerechnung})
            c->setEnabled(false);
        dxfBoxen(false);
        break;
    case 3:
        // The same flags as for target 2; the two are told apart by NASDirektNachKatavo, which the
        // import button sets.
        NASDirektExportDXF = false;
        NASDirektExport = false;
        for (QCheckBox* c : {chkNaBerechnung, chkQuickBSBerechnung, chkQuickNaBerechnung})
            c->setEnabled(false);
        // Clearing the calculation box also resets the window's calculation and adjustment through
        // its toggled handler, if it was ticked.
        Setzen01(chkNaBerechnung, 0);
        Setzen01(chkQuickNaBerechnung, 0);
        Setzen01(chkQuickBSBerechnung, 0);
        chkQuickBROBBerechnung->setEnabled(false);
        dxfBoxen(false);
        break;
    default:
        break;
    }
}

// Settles the remaining flags and starts the job. Nothing is imported in this method: the work
// hangs on Timer1, so the flags have to be written before it starts.
void FormNasDarstellung::FormNasEinlesen_Click()
{
    NASImportAbbruch = false;
    NASDirektNachKatavo = NASOption[2]->isChecked();
    // The two DXF boxes have no toggled handler, so their state leaves the dialog only here,
    // through globals.
    DXFmitSachdaten = Wert01(chkSQLDXFmitSachdaten);
    DXFmitPunktnummer = Wert01(chkSQLDXFmitPunktbeschriftung);
    SchraffurÜbergeben();
    f->sevTabStripAlkis->setCurrentIndex(0);
    f->Timer1->start();
    // Must be set before the dialog closes, because Ausführen reads it, not the dialog's result
    // code, to tell a start from a cancellation.
    gestartet = true;
    accept();
}

void FormNasDarstellung::FormNasEinlesenAbbruch_Click()
{
    NASImportAbbruch = true;
    f->sevTabStripAlkis->setCurrentIndex(0);
    reject();
}

// Runs the dialog to its end. On return either the import was started or NASImportAbbruch is set.
void FormNasDarstellung::Ausführen()
{
    // Reset on each run, so a start from an earlier showing of the same dialog does not count.
    gestartet = false;
    // A NASDialogAusführer that is set takes the place of exec; unless it gets the import button's
    // handler to run, the outcome counts as cancelled.
    if (NASDialogAusführer)
        NASDialogAusführer(*this);
    else
        exec();
    if (!gestartet) {
        // The close box and Escape cancel as "Abbruch" does; the job driver stays off.
        NASImportAbbruch = true;
        f->sevTabStripAlkis->setCurrentIndex(0);
    }
}

/*
 * Asks how WLDGE data are to be read and leaves the answers in shared variables that outlive the
 * dialog. The constructor builds the controls, connects them and then calls Form_Load, which sets
 * the defaults and locks what ImportFormat and ImportXMLFormat rule out. The handlers keep the
 * boxes for complete and partial reading opposite to each other by switching one another through
 * their toggled signals. Some values are written at the click and others only by the continue
 * button, so DarstellungAbbruch tells whether the answers were confirmed.
 */
#include "mainwindow/FormLadeoptionen.h"

#include "common/ereignisse.h"
#include "mainwindow/hauptzustand.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The starting values are set before the signals are connected, so no handler runs while controls
// are still being created.
FormDatenbankDarstellung::FormDatenbankDarstellung(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("FormDatenbankDarstellung"));
    setWindowTitle(QStringLiteral("WLDGE-Daten"));
    sevFrame2 = new QGroupBox(QStringLiteral("Optionen"), this);
    auto box = [this](const char* name, const char* titel, const char* tipp, bool an) {
        auto* c = new QCheckBox(QString::fromUtf8(titel), sevFrame2);
        c->setObjectName(QString::fromUtf8(name));
        c->setToolTip(QString::fromUtf8(tipp));
        c->setChecked(an);
        sevFrame2->layout()->addWidget(c);
        return c;
    };
    // The lambda adds its box to this layout, so the layout must exist before the first call;
    // layout() would return null otherwise.
    new QVBoxLayout(sevFrame2);
    chkKatavoSuchbegriffGemarkung = box("chkKatavoSuchbegriffGemarkung", "Flurstückssuche vereinfachen",
                                        "Auswahl Flurstück nach Gemarkung und Flur", false);
    ALBNutzungTasächlich = box("ALBNutzungTasächlich", "tatsächliche Nutzung vollständig",
                               "Nutzung pro NA unverschlüsselt", true);
    chkAlbTeilweise = box("chkAlbTeilweise", "WLDGE-Daten teilweise einlesen",
                          "hier werden nur die wichtigsten Informationen, wie Flurstücksnummer, Eigentümer, "
                          "Grundbuchblattnummer etc., aus der WLDGE-Datei importiert",
                          false);
    chkAlbKomplett = box("chkAlbKomplett", "WLDGE-Daten komplett einlesen",
                         "mittels SQL-Datenbank können (z.Z. fast) alle Informationen der WLDGE-Datei im "
                         "Datenanforderungsformat 32 ausgwertet werden",
                         true);
    ALBNameVornameUmdrehen = box("ALBNameVornameUmdrehen", "[Name, Vorname] in [Vorname Name] ändern", "", false);

    sevFrameDatendarstellung = new QGroupBox(QStringLiteral("Datendarstellung"), this);
    sevFrameDatendarstellung->setObjectName(QStringLiteral("sevFrameDatendarstellung"));
    EigentümerJeFlurstück1 =
        new QRadioButton(QStringLiteral("alle Eigentümer je Flurstück eine Datenzeile"), sevFrameDatendarstellung);
    EigentümerJeFlurstück2 =
        new QRadioButton(QStringLiteral("je Eigentümer und Flurstück eine Datenzeile"), sevFrameDatendarstellung);
    EigentümerJeFlurstück1->setObjectName(QStringLiteral("EigentümerJeFlurstück1"));
    EigentümerJeFlurstück2->setObjectName(QStringLiteral("EigentümerJeFlurstück2"));
    EigentümerJeFlurstück2->setChecked(true);
    auto* gruppe = new QButtonGroup(this);
    gruppe->addButton(EigentümerJeFlurstück1, 1);
    gruppe->addButton(EigentümerJeFlurstück2, 2);
    auto* dl = new QVBoxLayout(sevFrameDatendarstellung);
    dl->addWidget(EigentümerJeFlurstück1);
    dl->addWidget(EigentümerJeFlurstück2);

    CmdEigentümerJeFlurstück = new QPushButton(QStringLiteral("weiter mit Import in Katavo"), this);
    CmdEigentümerJeFlurstück->setObjectName(QStringLiteral("CmdEigentümerJeFlurstück"));
    cmdAbbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    cmdAbbruch->setObjectName(QStringLiteral("cmdAbbruch"));
    auto* knöpfe = new QHBoxLayout;
    knöpfe->addWidget(CmdEigentümerJeFlurstück);
    knöpfe->addWidget(cmdAbbruch);
    auto* l = new QVBoxLayout(this);
    l->addWidget(sevFrame2);
    l->addWidget(sevFrameDatendarstellung);
    l->addLayout(knöpfe);

    connect(chkAlbKomplett, &QCheckBox::toggled, this, [this] { chkAlbKomplett_Click(); });
    connect(chkAlbTeilweise, &QCheckBox::toggled, this, [this] { chkAlbTeilweise_Click(); });
    connect(ALBNameVornameUmdrehen, &QCheckBox::toggled, this, [this] { ALBNameVornameUmdrehen_Click(); });
    connect(ALBNutzungTasächlich, &QCheckBox::toggled, this, [this] { ALBNutzungTasächlich_Click(); });
    // idClicked reports clicks but not setChecked, so a choice moved by code does not come back
    // into the handler. The toggled signals above do report changes made by code, and the handlers
    // build on that.
    connect(gruppe, &QButtonGroup::idClicked, this, [this](int id) { EigentümerJeFlurstück_Click(id); });
    connect(CmdEigentümerJeFlurstück, &QPushButton::clicked, this, [this] { CmdEigentümerJeFlurstück_Click(); });
    connect(cmdAbbruch, &QPushButton::clicked, this, [this] { cmdAbbruch_Click(); });
    Form_Load();
}

void FormDatenbankDarstellung::Form_Load()
{
    // Set directly, because setChecked(true) on a box that is already checked emits no toggled,
    // and chkAlbKomplett_Click would not run.
    ALBKomplett = 1;
    chkAlbKomplett->setChecked(true);
    chkAlbTeilweise->setChecked(false);
    EigentümerJeFlurstück2->setChecked(true);
    ALBNameVornameUmdrehen->setChecked(false);
    ALBNameVornameUmdrehenWert = 0;
    ALBNutzungTatsächlich = 1;

    if (ImportXMLFormat) {
        for (QRadioButton* o : {EigentümerJeFlurstück1, EigentümerJeFlurstück2})
            o->setPalette(palette());
        // Complete reading is the default here and allows only one row per owner. Choosing partial
        // reading enables this button again.
        EigentümerJeFlurstück1->setEnabled(false);
        EigentümerJeFlurstück2->setEnabled(true);
        EigentümerJeFlurstück2->setChecked(true);
    } else {
        // The captions take the button face colour, so that they vanish into the background.
        for (QRadioButton* o : {EigentümerJeFlurstück1, EigentümerJeFlurstück2}) {
            o->setEnabled(false);
            QPalette p = o->palette();
            // A disabled button is drawn with the Disabled group and an enabled one with Active or
            // Inactive, so the colour has to be set in all three.
            for (auto gruppe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                p.setColor(gruppe, QPalette::WindowText, p.color(gruppe, QPalette::Window));
                p.setColor(gruppe, QPalette::ButtonText, p.color(gruppe, QPalette::Window));
            }
            o->setPalette(p);
        }
    }
    // A dynamic property; setting it does not enable or disable the frame.
    sevFrameDatendarstellung->setProperty("aktiv", ImportXMLFormat);
    setWindowTitle(QStringLiteral("WLDGE-") + ImportFormat + QStringLiteral("-Datenformat"));

    // XML fixes the choice to complete reading and "35" to partial reading; for other values both
    // boxes stay open to the user.
    if (ImportFormat == QLatin1String("XML")) {
        chkAlbKomplett->setChecked(true);
        chkAlbTeilweise->setChecked(false);
        chkAlbKomplett->setEnabled(false);
        chkAlbTeilweise->setEnabled(false);
    } else if (ImportFormat == QLatin1String("35")) {
        // Runs the handlers at once: chkAlbKomplett_Click sets ALBKomplett to 0 and checks
        // chkAlbTeilweise, whose handler enables EigentümerJeFlurstück1.
        chkAlbKomplett->setChecked(false);
        chkAlbTeilweise->setChecked(true);
        chkAlbKomplett->setEnabled(false);
        chkAlbTeilweise->setEnabled(false);
        // Has to follow the switch above, which has just enabled this button. The second button
        // stays checked, so continuing gives EigentümerJeFlurstückWert false.
        EigentümerJeFlurstück1->setEnabled(false);
        EigentümerJeFlurstück2->setEnabled(false);
    }
    geladen = true;
}

// Each change of this box sets the other to the opposite, which calls chkAlbTeilweise_Click. That
// handler sets this box to the state it already has, no further signal follows, and the mutual
// calls end there.
void FormDatenbankDarstellung::chkAlbKomplett_Click()
{
    if (chkAlbKomplett->isChecked()) {
        ALBKomplett = 1;
        chkAlbTeilweise->setChecked(false);
    } else {
        ALBKomplett = 0;
        chkAlbTeilweise->setChecked(true);
    }
    // Disabling a radio button does not uncheck it, so a choice made during partial reading is
    // moved to the second button here.
    if (chkAlbKomplett->isChecked() && EigentümerJeFlurstück1->isChecked())
        EigentümerJeFlurstück2->setChecked(true);
    DoEvents();
}

// Does not write ALBKomplett itself: the setChecked on chkAlbKomplett brings chkAlbKomplett_Click
// to do it.
void FormDatenbankDarstellung::chkAlbTeilweise_Click()
{
    if (chkAlbTeilweise->isChecked()) {
        chkAlbKomplett->setChecked(false);
        EigentümerJeFlurstück1->setEnabled(true);
    } else {
        chkAlbKomplett->setChecked(true);
        EigentümerJeFlurstück1->setEnabled(false);
    }
}

// Ignores the index and looks at the buttons themselves. One row for all owners cannot be combined
// with complete reading, so the choice jumps back to the second button.
void FormDatenbankDarstellung::EigentümerJeFlurstück_Click(int)
{
    if (chkAlbKomplett->isChecked() && EigentümerJeFlurstück1->isChecked())
        EigentümerJeFlurstück2->setChecked(true);
    DoEvents();
}

// Written at the click and not on continue, so the value keeps its last state even after
// "Abbruch".
void FormDatenbankDarstellung::ALBNameVornameUmdrehen_Click()
{
    ALBNameVornameUmdrehenWert = ALBNameVornameUmdrehen->isChecked() ? 1 : 0;
    DoEvents();
}

void FormDatenbankDarstellung::ALBNutzungTasächlich_Click()
{
    ALBNutzungTatsächlich = ALBNutzungTasächlich->isChecked() ? 1 : 0;
    DoEvents();
}

// The row layout and the simplified search are taken over only here. DarstellungAbbruch is cleared
// explicitly because, being shared, it may still be true from an earlier cancel.
void FormDatenbankDarstellung::CmdEigentümerJeFlurstück_Click()
{
    DarstellungAbbruch = false;
    EigentümerJeFlurstückWert = EigentümerJeFlurstück1->isChecked();
    FlurstückssucheVereinfacht = chkKatavoSuchbegriffGemarkung->isChecked();
    QDialog::accept();
}

void FormDatenbankDarstellung::cmdAbbruch_Click()
{
    DarstellungAbbruch = true;
    // The base class is named on purpose: a plain reject() would call the override below, which
    // calls this method again without end.
    QDialog::reject();
}

// QDialog sends Escape and the close box through this virtual method, so the cancel flag is set on
// these ways out too.
void FormDatenbankDarstellung::reject()
{
    cmdAbbruch_Click();
}

// The constructor already evaluates the import format, so a change to it after this point has no
// effect on the controls.
void LadeoptionenZeigen(QWidget* eltern)
{
    FormDatenbankDarstellung d(eltern);
    ModalAusführen(d);
}

/*
 * Lets the user pick the columns and settings of an export and keeps them in global GG variables
 * that outlive the dialog. The constructor builds the widgets, connects them and then has
 * Form_Load fill them from those globals. Clicks move entries between the column lists, and the
 * number fields correct themselves while being typed in. Output kind and meridian number reach the
 * globals at once, so cancelling does not take them back; columns, level, kind number and check
 * boxes are stored only by cmdWeiter_Click. GGExportAbbruch tells afterwards which way the dialog
 * was left.
 */
#include "exchange/FormExportGG.h"

#include "common/klartext.h"
#include "common/zahl.h"
#include "exchange/geograf_optionen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

QString GGZahlfeldNormalisieren(const QString& text)
{
    // Rounding down comes before the sign is dropped: 2.7 gives 2, but -2.5 becomes -3 and then 3.
    // Applied to its own result the function changes nothing, and Normalisieren depends on that to
    // come to an end.
    return ZahlText(std::abs(std::floor(Val(text))));
}

QString GGMeridianAusFeld(const QString& text)
{
    const QString s = ZahlText(GanzzahlGerade(Val(text)));
    // Zero stands for no meridian number and is returned as an empty text.
    return s == QLatin1String("0") ? QString() : s;
}

// Builds everything in code; the parents given to the widgets own and delete them. Form_Load has
// to come last, as it uses all the widgets and its changes to the fields already run the connected
// handlers.
FormExportGG::FormExportGG(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("FormExportGG"));
    setWindowTitle(QStringLiteral("Auswahl GG-Out-Export in Bezug auf die Georeferenzierung in den ALB-Daten"));
    setModal(true);

    sevFrame1 = new QGroupBox(QStringLiteral("Die Voreinstellungen werden bis zum Programmende gespeichert"), this);
    sevFrame1->setObjectName(QStringLiteral("sevFrame1"));
    auto* außen = new QVBoxLayout(this);
    außen->addWidget(sevFrame1);
    auto* raster = new QGridLayout(sevFrame1);

    ListAlleSpalten = new QListWidget(sevFrame1);
    ListAlleSpalten->setObjectName(QStringLiteral("ListAlleSpalten"));
    ListAlleSpalten->setToolTip(QStringLiteral("Auswahl mit anklicken"));
    ListAusgabeSpalten = new QListWidget(sevFrame1);
    ListAusgabeSpalten->setObjectName(QStringLiteral("ListAusgabeSpalten"));
    ListAusgabeSpalten->setToolTip(QStringLiteral("Abwahl mit anklicken"));
    raster->addWidget(ListAlleSpalten, 0, 0, 2, 1);
    raster->addWidget(KlartextLabelNeu(QStringLiteral("> > "), sevFrame1), 0, 1, 2, 1);
    raster->addWidget(ListAusgabeSpalten, 0, 2, 2, 1);

    sevFrame2 = new QGroupBox(QStringLiteral("Vorgaben"), sevFrame1);
    sevFrame2->setObjectName(QStringLiteral("sevFrame2"));
    auto* vorgaben = new QVBoxLayout(sevFrame2);
    // Takes the member pointer by reference and fills it. The order of the calls is the order of
    // the buttons in the frame.
    auto knopf = [&](QPushButton*& k, const char* name, const QString& text) {
        k = new QPushButton(text, sevFrame2);
        k->setObjectName(QString::fromUtf8(name));
        vorgaben->addWidget(k);
    };
    knopf(cmdAllesAuswählen, "cmdAllesAuswählen", QStringLiteral("alles auswählen"));
    knopf(cmdAllesAbwählen, "cmdAllesAbwählen", QStringLiteral("alles löschen"));
    knopf(cmdAL, "cmdAL", QStringLiteral("nur Name, Fläche"));
    vorgaben->addWidget(KlartextLabelNeu(QStringLiteral(" Beschriftung"), sevFrame2));
    const QString titel[5] = {QStringLiteral("ohne"), QStringLiteral("alle  "), QStringLiteral("nur plausible Beschriftung"),
                              QStringLiteral("für Geograf Stempel-A "), QStringLiteral("für Geograf Stempel-B")};
    const QString tipps[5] = {QStringLiteral("reine Datenausgabe ohne Datentypzuordnung"),
                              QStringLiteral("alle Daten werden entsprechend Spaltenname beschriftet"),
                              QStringLiteral("plausible Daten werden entsprechend beschriftet"), QString(), QString()};
    // The index of a button is the value stored in GGAusgabeArt, so the order of the titles must
    // not change. Having the same parent, the five radio buttons exclude one another.
    for (int i = 0; i < 5; ++i) {
        optAusgabeBeschreibung[i] = new QRadioButton(titel[i], sevFrame2);
        optAusgabeBeschreibung[i]->setObjectName(QStringLiteral("optAusgabeBeschreibung_%1").arg(i));
        optAusgabeBeschreibung[i]->setToolTip(tipps[i]);
        vorgaben->addWidget(optAusgabeBeschreibung[i]);
        // `clicked` comes from the user and not from setChecked, which is why Form_Load calls the
        // handler itself. The index is captured by value because the loop variable is gone by
        // then.
        connect(optAusgabeBeschreibung[i], &QRadioButton::clicked, this, [this, i] { optAusgabeBeschreibung_Click(i); });
    }
    vorgaben->addWidget(KlartextLabelNeu(QStringLiteral(" Export-Geograf"), sevFrame2));
    // The start texts are set before the change signals are connected, so no handler runs for
    // them. Form_Load then puts the stored values for level and kind in their place.
    auto feld = [&](QLineEdit*& f, const char* name, const QString& beschriftung, const QString& text,
                    const QString& tipp) {
        auto* zeile = new QHBoxLayout;
        zeile->addWidget(KlartextLabelNeu(beschriftung, sevFrame2));
        f = new QLineEdit(text, sevFrame2);
        f->setObjectName(QString::fromUtf8(name));
        f->setToolTip(tipp);
        zeile->addWidget(f);
        vorgaben->addLayout(zeile);
    };
    feld(txtGGEbene, "txtGGEbene", QStringLiteral("Ebene"), QStringLiteral("0"), QStringLiteral("Auswahl Ebene Geografausgabe"));
    feld(txtGGArt, "txtGGArt", QStringLiteral("Art"), QStringLiteral("1"), QStringLiteral("Auswahl Art Geografausgabe"));
    feld(txtGGMKZ, "txtGGMKZ", QStringLiteral("Meridiankennziffer"), QStringLiteral("3"),
         QStringLiteral("zusätzliche Meridiankennziffer"));
    vorgaben->addWidget(KlartextLabelNeu(QStringLiteral(" sonstiges"), sevFrame2));
    chkFührendeNullenEntfernen = new QCheckBox(QStringLiteral("ohne führende Nullen"), sevFrame2);
    chkFührendeNullenEntfernen->setObjectName(QStringLiteral("chkFührendeNullenEntfernen"));
    chkFührendeNullenEntfernen->setToolTip(QStringLiteral("Zahlen werden für die Ausgabe neu aufbereitet"));
    vorgaben->addWidget(chkFührendeNullenEntfernen);
    vorgaben->addWidget(KlartextLabelNeu(QStringLiteral("für GeoGraf Stempel:"), sevFrame2));
    chkAllesEineZeile = new QCheckBox(QStringLiteral("eine Zeile pro Flst/Gbb"), sevFrame2);
    chkAllesEineZeile->setObjectName(QStringLiteral("chkAllesEineZeile"));
    chkAllesEineZeile->setToolTip(QStringLiteral("für Stempela/b-Ausgabe eine Zeile pro ident. Flurstück/Grundbuchblatt"));
    chkAllesEineZeile->setChecked(true);
    vorgaben->addWidget(chkAllesEineZeile);
    raster->addWidget(sevFrame2, 0, 3);

    auto* knöpfe = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Abbruch"), sevFrame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    cmdWeiter = new QPushButton(QStringLiteral("weiter"), sevFrame1);
    cmdWeiter->setObjectName(QStringLiteral("cmdWeiter"));
    knöpfe->addWidget(Command1);
    knöpfe->addWidget(cmdWeiter);
    raster->addLayout(knöpfe, 1, 3);

    connect(ListAlleSpalten, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* e) { ListAlleSpalten_Click(ListAlleSpalten->row(e)); });
    connect(ListAusgabeSpalten, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* e) { ListAusgabeSpalten_Click(ListAusgabeSpalten->row(e)); });
    connect(cmdAllesAuswählen, &QPushButton::clicked, this, [this] { cmdAllesAuswählen_Click(); });
    connect(cmdAllesAbwählen, &QPushButton::clicked, this, [this] { cmdAllesAbwählen_Click(); });
    connect(cmdAL, &QPushButton::clicked, this, [this] { cmdAL_Click(); });
    connect(txtGGArt, &QLineEdit::textChanged, this, [this] { txtGGArt_Change(); });
    connect(txtGGEbene, &QLineEdit::textChanged, this, [this] { txtGGEbene_Change(); });
    connect(txtGGMKZ, &QLineEdit::textChanged, this, [this] { txtGGMKZ_Change(); });
    connect(cmdWeiter, &QPushButton::clicked, this, [this] { cmdWeiter_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    Form_Load();
}

void FormExportGG::Form_Load()
{
    GGMeridianKZ.clear();
    ListAlleSpalten->clear();
    ListAlleSpalten->addItems(GGSpaltenSchlüssel());
    ListAusgabeSpalten->clear();
    // Bounded by the stored count and by the real length of the list, so a count that is too large
    // reads nothing beyond the end.
    for (int i = 0; i < GGSpaltenAnzahl && i < GGSpalten.size(); ++i)
        ListAusgabeSpalten->addItem(GGSpalten[i]);
    chkFührendeNullenEntfernen->setChecked(GGAlsStempel);
    // A stored value outside 0 to 4 leaves all options unchecked.
    if (GGAusgabeArt >= 0 && GGAusgabeArt < 5) {
        optAusgabeBeschreibung[GGAusgabeArt]->setChecked(true);
        // For 3 and 4 this call replaces the columns just loaded with the fixed stamp selection,
        // so the list must be filled before it.
        optAusgabeBeschreibung_Click(GGAusgabeArt);
    }
    txtGGEbene->setText(GGZahlfeldNormalisieren(QString::number(GGEbene)));
    txtGGArt->setText(GGZahlfeldNormalisieren(QString::number(GGArt)));
    txtGGMKZ->setText(QStringLiteral("3"));
    // The field already holds "3" from the constructor, and QLineEdit reports only real changes.
    // The setText above thus starts no handler, and GGMeridianKZ, emptied at the top, would stay
    // empty without this line.
    GGMeridianKZ = ZahlText(GanzzahlGerade(Val(txtGGMKZ->text())));
}

void FormExportGG::Hinzufügen(int nummer, const QString& schlüssel)
{
    ListAusgabeSpalten->addItem(GGEintrag(nummer, schlüssel));
}

// Appends the clicked column without looking for it in the output list, so a second click adds it
// a second time. Choosing "Flurstück" this way also sets the kind field; the buttons that fill the
// list go past this method and leave that field alone.
void FormExportGG::ListAlleSpalten_Click(int index)
{
    if (index < 0 || index >= ListAlleSpalten->count())
        return;
    const QString schlüssel = ListAlleSpalten->item(index)->text();
    Hinzufügen(index + 1, schlüssel);
    if (schlüssel == QStringLiteral("Flurstück"))
        txtGGArt->setText(QStringLiteral("233"));
}

void FormExportGG::ListAusgabeSpalten_Click(int index)
{
    // takeItem hands the entry over to the caller, who has to delete it; the list no longer does.
    if (index >= 0 && index < ListAusgabeSpalten->count())
        delete ListAusgabeSpalten->takeItem(index);
}

void FormExportGG::cmdAllesAuswählen_Click()
{
    // Clearing first makes the result the same however often the button is pressed, and drops any
    // order chosen by hand.
    ListAusgabeSpalten->clear();
    const QStringList& s = GGSpaltenSchlüssel();
    for (int i = 0; i < s.size(); ++i)
        Hinzufügen(i, s[i]);
}

void FormExportGG::cmdAllesAbwählen_Click() { ListAusgabeSpalten->clear(); }

void FormExportGG::cmdAL_Click()
{
    ListAusgabeSpalten->clear();
    const QStringList& s = GGSpaltenSchlüssel();
    for (const char* k : {"Name", "Fläche"})
        Hinzufügen(int(s.indexOf(QString::fromUtf8(k))), QString::fromUtf8(k));
    optAusgabeBeschreibung[2]->setFocus();
}

// Runs on a click and from Form_Load. Options 3 and 4 put seven fixed columns in place of the
// present selection; the others keep the list as it is.
void FormExportGG::optAusgabeBeschreibung_Click(int index)
{
    if (index < 0 || index > 4)
        return;
    // Reset for every option and set again only for 3 and 4, so changing back from a stamp option
    // also clears it.
    GGOhneDialog = false;
    GGAusgabeArt = index;
    if (!optAusgabeBeschreibung[index]->isChecked())
        optAusgabeBeschreibung[index]->setChecked(true);
    if (index == 3 || index == 4) {
        GGOhneDialog = true;
        ListAusgabeSpalten->clear();
        const QStringList& s = GGSpaltenSchlüssel();
        for (const char* k : {"Flurstück", "Fläche", "Grundbuchblatt", "BVNR", "Anteil_Grundstück", "Name", "Namenszusatz"})
            Hinzufügen(int(s.indexOf(QString::fromUtf8(k))), QString::fromUtf8(k));
    }
}

void FormExportGG::Normalisieren(QLineEdit* feld)
{
    // Typing "007" gives "7", which is written back; the second run compares "7" with "7" and
    // stops. Without the comparison each run would set the text again.
    const QString n = GGZahlfeldNormalisieren(feld->text());
    if (n != feld->text())
        feld->setText(n);   // runs the change handler once more, which then finds nothing to do
}

void FormExportGG::txtGGArt_Change() { Normalisieren(txtGGArt); }
void FormExportGG::txtGGEbene_Change() { Normalisieren(txtGGEbene); }

// Stores the number with every change but leaves the field as typed, unlike the two fields above.
void FormExportGG::txtGGMKZ_Change() { GGMeridianKZ = GGMeridianAusFeld(txtGGMKZ->text()); }

void FormExportGG::cmdWeiter_Click()
{
    // Rebuilt from the list on screen, order and repeated entries included. The count is stored
    // along with it, because Form_Load reads both.
    GGSpalten.clear();
    for (int i = 0; i < ListAusgabeSpalten->count(); ++i)
        GGSpalten << ListAusgabeSpalten->item(i)->text();
    GGSpaltenAnzahl = int(GGSpalten.size());
    GGAlsStempel = chkFührendeNullenEntfernen->isChecked();
    GGEineZeileProFlstGbb = chkAllesEineZeile->isChecked();
    // 16-bit whole numbers: a value that does not fit keeps the previous one.
    auto ganz16 = [](const QString& text, int& ziel) {
        // The test uses the rounded value: 32767 is stored, while 32768 or 40000 leaves the old
        // number in `ziel`. No message tells the user about it.
        const double v = std::round(Val(text));
        if (v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max())
            ziel = GanzzahlGeradeInt(Val(text));
    };
    ganz16(txtGGArt->text(), GGArt);
    ganz16(txtGGEbene->text(), GGEbene);
    // Set before accept(), so the flag is already right when the dialog reports its end.
    GGExportAbbruch = false;
    accept();
}

void FormExportGG::Command1_Click()
{
    GGExportAbbruch = true;
    // The base class is named on purpose: a plain reject() would reach the override below, which
    // calls this method again without end.
    QDialog::reject();
}

// Qt calls this for the Escape key and when the window is closed, so both count as a cancelled
// export just like the button.
void FormExportGG::reject() { Command1_Click(); }

/*
 * Builds the tool window that shows a parcel's short information and holds the options for the
 * map's click and hover. The constructor creates the controls, connects them, then runs Form_Load,
 * which opens the parcel database if needed and decides whether hovering is offered, and
 * Form_Resize, which picks one of two fixed heights. The window does no searching itself:
 * AlbKurzinfoZeigen and KurzinfoBeimBewegen read its check boxes and write into its text box. Its
 * buttons act on the grid, the list and the owner label, which are tested for presence before use.
 */
#include "map/info/miniladen.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/datagrid.h"
#include "common/datei.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "database/dao.h"
#include "nasimport/nasstatus.h"

namespace {

// The design lengths are twips: 15 to a pixel at 96 dpi. The window's outer heights
// 7710 and 2910 less 480 for caption and border give the client heights.
constexpr int Twips = 15;
constexpr int Rahmen = 480;

}  // namespace

// (7710 - 480) / 15 = 482 pixels, and (2910 - 480) / 15 = 162 for the options alone; both divide
// without remainder.
int FormXMLMiniLaden::HöheMitText() { return (7710 - Rahmen) / Twips; }
int FormXMLMiniLaden::HöheNurOptionen() { return (2910 - Rahmen) / Twips; }

FormXMLMiniLaden::FormXMLMiniLaden(QWidget* eigentümer) : QWidget(eigentümer, Qt::Tool)
{
    setObjectName(QStringLiteral("FormXMLMiniLaden"));
    setWindowTitle(QStringLiteral("Eigentümerinfo - Beschriftung - Visualisierung"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(8, 8, 8, 0);
    l->setSpacing(5);
    txtXMLMiniLaden = new QPlainTextEdit;
    txtXMLMiniLaden->setObjectName(QStringLiteral("txtXMLMiniLaden"));
    txtXMLMiniLaden->setReadOnly(true);
    // The stretch of 1 gives the text box the height left over by the options frame, which is
    // fixed at 2175 / 15 = 145 pixels.
    l->addWidget(txtXMLMiniLaden, 1);

    FrameOhneDaten = new QFrame;
    FrameOhneDaten->setObjectName(QStringLiteral("FrameOhneDaten"));
    FrameOhneDaten->setFixedHeight(2175 / Twips);
    auto* unten = new QVBoxLayout(FrameOhneDaten);
    unten->setContentsMargins(0, 0, 0, 0);
    sevFrame2 = new QFrame;
    sevFrame2->setObjectName(QStringLiteral("sevFrame2"));
    sevFrame2->setFrameShape(QFrame::StyledPanel);
    auto* optionen = new QVBoxLayout(sevFrame2);
    // The boxes are created without a parent; adding them to the layout below hands them to the
    // frame, which then deletes them.
    auto prüfkasten = [](const char* name, const char* text, const char* tipp) {
        auto* c = new QCheckBox(QString::fromUtf8(text));
        c->setObjectName(QString::fromUtf8(name));
        c->setToolTip(QString::fromUtf8(tipp));
        return c;
    };
    chkVisualisierung = prüfkasten("chkVisualisierung", "Visualisierung Flurstücksumring per Mause-Move",
                                   "nur mit XML-Daten aus dem Orbisan möglich");
    chkBeschriftenEigent = prüfkasten("chkBeschriftenEigent", "Eigentümer anzeigen", "");
    chkXMLFKZmarkieren = prüfkasten("chkXMLFKZmarkieren", "Flurstück in 1.Spalte im Katavo markieren",
                                    "mit der Maus ausgewählte Flurstücke im Katavo markieren (Spalte checkdruck)");
    chkXMLFKZspeichern = prüfkasten("chkXMLFKZspeichern", "FKZ speichern",
                                    "Mit der Maus ausgewählte Flurstücke als Liste speichern. Verzeichnis wie "
                                    "XML-Datei, \"...FKZ.lst\"");
    for (QCheckBox* c : {chkVisualisierung, chkBeschriftenEigent, chkXMLFKZmarkieren, chkXMLFKZspeichern})
        optionen->addWidget(c);
    cmdXMLFKZclear = new QPushButton(QStringLiteral("Auswahl FKZ löschen"));
    cmdXMLFKZclear->setObjectName(QStringLiteral("cmdXMLFKZclear"));
    optionen->addWidget(cmdXMLFKZclear);
    unten->addWidget(sevFrame2, 1);
    XMLFKZschließen = new QPushButton(QStringLiteral("Ende"));
    XMLFKZschließen->setObjectName(QStringLiteral("XMLFKZschließen"));
    unten->addWidget(XMLFKZschließen, 0, Qt::AlignRight);
    l->addWidget(FrameOhneDaten);

    // The signal clicked comes from the user alone, so the setChecked calls in Form_Load do not
    // run the handlers. The two boxes without a connection are simply read when a parcel is shown.
    connect(chkVisualisierung, &QCheckBox::clicked, this, [this] { chkVisualisierung_Click(); });
    connect(chkXMLFKZmarkieren, &QCheckBox::clicked, this, [this] { chkXMLFKZmarkieren_Click(); });
    connect(cmdXMLFKZclear, &QPushButton::clicked, this, [this] { cmdXMLFKZclear_Click(); });
    connect(XMLFKZschließen, &QPushButton::clicked, this, [this] { XMLFKZschließen_Click(); });
    // The map's tool pointer does not stay on over this window.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(txtXMLMiniLaden), txtXMLMiniLaden->viewport(),
                       static_cast<QWidget*>(FrameOhneDaten), static_cast<QWidget*>(sevFrame2),
                       static_cast<QWidget*>(XMLFKZschließen)}) {
        // Without tracking, moves arrive only while a button is held. The text box's viewport is
        // in the list because it, not the text box, receives the mouse events over the text.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    // The height given here is provisional: Form_Resize fixes the one that suits MiniLadenAusMap.
    resize(4815 / Twips, HöheMitText());
    Form_Load();
    Form_Resize();
}

void FormXMLMiniLaden::Form_Load()
{
    try {
        QApplication::clipboard()->setText(QString());
        const QString pfad = QDir(tempArbeitsverzeichnis).filePath(ALKISDatenbankDatei);
        // An already open database is kept, since ALKISDatenbank is shared with other code. Both
        // names must be set, as the joined path would otherwise not name the database file.
        if (!ALKISDatenbankDatei.isEmpty() && !tempArbeitsverzeichnis.isEmpty() && DateiVorhanden(pfad) &&
            !ALKISDatenbank.IstOffen())
            ALKISDatenbank = Datenbank::Öffnen(pfad);
        const bool alkis = ALKISDatenbank.IstOffen() && DAO_TableExists(ALKISDatenbank, QStringLiteral("Alkis"));
        // The hover needs the parcel table: without it the box is cleared and locked, and
        // KurzinfoBeimBewegen returns at once when the box is not checked.
        chkVisualisierung->setChecked(alkis);
        chkVisualisierung->setEnabled(alkis);
    } catch (const std::exception& fehler) {
        // A database that fails to open leaves the window usable, with hovering switched off.
        chkVisualisierung->setChecked(false);
        chkVisualisierung->setEnabled(false);
        // DBFehler carries its own description as a QString; for other exceptions the text of
        // what() is read as UTF-8.
        const auto* db = dynamic_cast<const DBFehler*>(&fehler);
        Meldungen().Zeigen(QStringLiteral("Fehler: ") + (db ? db->beschreibung : QString::fromUtf8(fehler.what())) +
                               QStringLiteral(" augetreten! Bitte wenden Sie sichj an den Systemadministrator!   "),
                           QStringLiteral("Tessaro"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
    }
}

void FormXMLMiniLaden::Form_Resize()
{
    // Only the options show when the window was not opened from the map's tool: the
    // frame then covers the text box.
    txtXMLMiniLaden->setVisible(MiniLadenAusMap);
    txtXMLMiniLaden->setEnabled(MiniLadenAusMap);
    const int höhe = MiniLadenAusMap ? HöheMitText() : HöheNurOptionen();
    // setFixedHeight can trigger another resizeEvent, which calls this method again. Comparing
    // both limits first ends that cycle once the height is set.
    if (minimumHeight() != höhe || maximumHeight() != höhe)
        setFixedHeight(höhe);
}

void FormXMLMiniLaden::resizeEvent(QResizeEvent* ereignis)
{
    QWidget::resizeEvent(ereignis);
    Form_Resize();
}

bool FormXMLMiniLaden::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (ereignis->type() == QEvent::MouseMove || ereignis->type() == QEvent::Enter)
        BildschirmMauszeiger(0);
    // The event is observed, not consumed, so the controls still receive it.
    return QWidget::eventFilter(objekt, ereignis);
}

void FormXMLMiniLaden::chkVisualisierung_Click()
{
    // Runs when switching on as well as off, so a name left from an earlier hover does not stay on
    // the map.
    if (labelEigentTemp)
        labelEigentTemp->clear();
}

void FormXMLMiniLaden::chkXMLFKZmarkieren_Click()
{
    if (!grid)
        return;
    const int spalte = grid->SpaltenNummer(QStringLiteral("checkdruck"));
    if (spalte < 1)
        return;
    if (chkXMLFKZmarkieren->isChecked()) {
        // Checking shows the column and moves it to the front; unchecking hides it but leaves its
        // position and the marks in it alone.
        grid->SetzeSpalteSichtbar(spalte, true);
        grid->SetzeSpaltenPosition(spalte, 1);
    } else {
        grid->SetzeSpalteSichtbar(spalte, false);
    }
}

void FormXMLMiniLaden::cmdXMLFKZclear_Click()
{
    if (listXMLFKZ)
        listXMLFKZ->clear();
    if (!grid)
        return;
    grid->SetzeSperre(true);
    // Sorting by these keys puts the owner rows of a parcel next to each other, which
    // RasterFlurstück relies on when it collects them.
    grid->Sortieren(QStringLiteral("Gemarkungsschlüssel,Flur,Flurstück,Eigentümerposition"), 1);
    const int mark = grid->SpaltenNummer(QStringLiteral("checkdruck"));
    for (int r = 1; r <= grid->ZeilenAnzahl(); ++r) {
        // The selection is removed from all rows, including those the user selected by hand; the
        // check marks follow if the column exists.
        grid->SetzeAusgewählt(r, false);
        if (mark > 0)
            grid->SetzeHäkchen(r, mark, false);
    }
    // The early return for a missing grid lies before the lock is set, so the lock and its release
    // stay paired.
    grid->SetzeSperre(false);
    grid->Aktualisieren();
}

void FormXMLMiniLaden::XMLFKZschließen_Click()
{
    // The label sits on the map, not in this window, so closing the window would not remove it.
    if (labelEigentTemp) {
        labelEigentTemp->hide();
        labelEigentTemp->clear();
    }
    if (KarteBeenden)
        KarteBeenden();
    close();
    // Deletion waits for the event loop because this runs inside the clicked signal of a button
    // that the window owns; deleting at once would destroy the sender during its own call.
    deleteLater();
}

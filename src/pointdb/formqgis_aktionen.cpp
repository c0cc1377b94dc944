// The point window's handlers: the point list with search, sort, deletion and height
// history; the display options; the point documents; the line table; the two map buttons.
#include "pointdb/formqgis.h"

#include "common/ereignisse.h"
#include "common/programmname.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "pointdb/darstellung.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

namespace {

// Enter in a line box, without taking the key from the box.
class EnterFilter : public QObject
{
public:
    // The filter becomes a child of eltern, so Qt deletes it together with that object and nobody
    // else has to keep a pointer to it.
    EnterFilter(QObject* eltern, std::function<void()> aktion) : QObject(eltern), aktion(std::move(aktion)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only the press counts; reacting to the release too would run the action twice per
        // keystroke. Key_Return is the main key, Key_Enter the one on the numeric keypad.
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter)
                aktion();
        }
        // Returning false lets the event travel on, so the box still handles Enter itself and
        // emits returnPressed.
        return false;
    }

private:
    std::function<void()> aktion;
};

// The box is both the parent and the watched object, so the filter lives as long as the box. A
// second call for the same box adds a second filter, and Enter then runs both actions.
void BeiEnter(QLineEdit* box, std::function<void()> aktion)
{
    box->installEventFilter(new EnterFilter(box, std::move(aktion)));
}

// The order is binding: linienZeigen and linienÜbernehmen map columns 0 to 5 to the members of
// LinienZeile in this order, and LinienZuweisen is called with fixed column numbers. A moved
// heading needs all of them changed.
const QStringList& LinienSpalten()
{
    static const QStringList s = {QStringLiteral("Linie"), QStringLiteral("Farbe"), QStringLiteral("Y"),
                                  QStringLiteral("X"), QStringLiteral("Breite"), QStringLiteral("Style")};
    return s;
}

}  // namespace

// The heading is compared exactly, including case, and columns without a header item are skipped.
// Of two equal headings the leftmost wins; -1 means there is no such column.
int FormQGIS::spalte(const QTableWidget* grid, const QString& key) const
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == key)
            return c;
    return -1;
}

QString FormQGIS::zelle(const QTableWidget* grid, int zeile, const QString& key) const
{
    const int c = spalte(grid, key);
    // An unknown column, a row outside the grid and a cell without an item all give an empty text.
    // That is why callers may pass currentRow() even when it is -1.
    if (c < 0 || zeile < 0 || zeile >= grid->rowCount() || !grid->item(zeile, c))
        return QString();
    return grid->item(zeile, c)->text();
}

QList<int> FormQGIS::gewählteZeilen(const QTableWidget* grid) const
{
    QList<int> zeilen;
    // selectedRows() lists a row only when all its cells are selected, and promises no order. The
    // sort below gives callers the rows from top to bottom.
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        zeilen << i.row();
    std::sort(zeilen.begin(), zeilen.end());
    return zeilen;
}

void FormQGIS::verbinden()
{
    connect(sevTabStripDienst, &QTabWidget::tabBarClicked, this, [this](int i) {
        // The next map drawing renders the point and line overlay anew.
        z.QGISBBoxGezeichnet.clear();
        // Tabs 0 and 1 share one caption. Other indexes, such as the -1 Qt sends for a click
        // beside the tabs, leave the caption alone. The caption does not steer the button:
        // QGISPunktwolkeEinpassen_Click decides by whether z.linien holds rows.
        if (i == 0 || i == 1)
            QGISPunktwolkeEinpassen->setText(QStringLiteral("Punke einpassen"));
        else if (i == 2)
            QGISPunktwolkeEinpassen->setText(QStringLiteral("Linien einpassen"));
    });
    // activated fires only when the user picks an entry, so filling or setting the box from code
    // does not open a table.
    connect(ComboTabl, qOverload<int>(&QComboBox::activated), this, [this](int) { QGIS_öffnen(ComboTabl->currentText()); });
    connect(QGISAbfrageNormalisiert, &QCheckBox::clicked, this, [this] {
        // The box changes which rows the list holds, so the table has to be opened again; without
        // a database file there is nothing to reopen.
        if (!z.QGISDatenbankDatei.isEmpty())
            QGIS_öffnen(ComboTabl->currentText());
    });
    connect(QGISHardzoom, &QPushButton::clicked, this, [this] { QGISHardzoom_Click(); });
    connect(QGISPunktwolkeEinpassen, &QPushButton::clicked, this, [this] { QGISPunktwolkeEinpassen_Click(); });
    connect(QGISPktNr, &QLineEdit::returnPressed, this, [this] { QGISsuche_Click(); });
    connect(QGISsuche, &QPushButton::clicked, this, [this] { QGISsuche_Click(); });
    connect(QGISSortNachNr, &QPushButton::clicked, this, [this] { QGISSortNachNr_Click(); });
    connect(QGISZeileLöschen, &QPushButton::clicked, this, [this] { QGISZeileLöschen_Click(); });
    // Selected rows and the current row can change independently, for instance with Ctrl and a
    // click, so both signals refresh the copy held in z.
    connect(GridQGIS->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { auswahlMerken(); });
    connect(GridQGIS->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { auswahlMerken(); });

    // Point documents.
    connect(QGISBeschreibungPfad, &QLineEdit::textChanged, this, [this](const QString& t) { z.QGISBeschreibungPfad = t; });
    connect(OptZorvak, &QRadioButton::clicked, this, [this] {
        if (OptZorvak->isChecked())
            QGISBeschreibungPfad->setText(UnterordnerRegel(QGISBeschreibungPfad->text(), true));
    });
    connect(optYldren, &QRadioButton::clicked, this, [this] {
        if (optYldren->isChecked())
            QGISBeschreibungPfad->setText(UnterordnerRegel(QGISBeschreibungPfad->text(), false));
    });
    connect(QGIS_LW, &QPushButton::clicked, this, [this] {
        // An unset callback is treated like an empty answer: the path stays as it is.
        const QString ordner = VerzeichnisAuswählen ? VerzeichnisAuswählen(QStringLiteral("BBB")) : QString();
        if (ordner.isEmpty())
            return;
        QGISBeschreibungPfad->setText(ordner);
        QGISBeschreibungPfad->setFocus();
        // end(false) puts the cursor behind the last character without selecting, which scrolls
        // the end of a long path into view.
        QGISBeschreibungPfad->end(false);
    });
    connect(QGISLinksPrüfen, &QPushButton::clicked, this, [this] {
        if (!QFileInfo::exists(QGISBeschreibungPfad->text()) || QGISBeschreibungPfad->text().isEmpty()) {
            meldung(QStringLiteral("QGIS Verzeichnis prüfen"), QStringLiteral("gewähltes Verzeichnis existieret nicht!   "));
            return;
        }
        // LinksPrüfen receives only the table name; which of the two buttons was pressed reaches
        // it through this flag, so the flag must be set before the call.
        z.QGISLinksLöschenModus = false;
        // An empty folder is reported, and the check still runs: no point gets a link.
        const QStringList namen = VerzeichnisListe(QGISBeschreibungPfad->text());
        // all_of is true for an empty list as well, so leer covers both no names at all and a list
        // of nothing but empty names.
        const bool leer = std::all_of(namen.begin(), namen.end(), [](const QString& n) { return n.isEmpty(); });
        if (!z.QGISDatenbankDatei.isEmpty() && !ComboTabl->currentText().isEmpty() && leer)
            meldung(QStringLiteral("QGIS Verzeichnis prüfen"), QStringLiteral("Das Verzeichnis enthält keine Daten!   "));
        LinksPrüfen(ComboTabl->currentText());
    });
    connect(QGISLinksLöschen, &QPushButton::clicked, this, [this] {
        z.QGISLinksLöschenModus = true;
        LinksPrüfen(ComboTabl->currentText());
    });
    connect(chkPunktNurMitFestpktbeschr, &QCheckBox::clicked, this, [this](bool an) {
        z.PunktNurMitNachweis = an;
        if (karte)
            karte->MapLoad();
    });

    // Line table.
    connect(btnÜbernahmeLinienNummer, &QPushButton::clicked, this, [this] { LinienZuweisen(0, txtLinienNummer->text()); });
    connect(btnÜbernahmeBreite, &QPushButton::clicked, this, [this] { LinienZuweisen(4, LinienBreite(txtLinienbreite->text())); });
    // The cell receives the row number of the clicked entry, so the third colour is stored as "2".
    // Reordering the entries of this list, or of the line styles, would change the meaning of
    // files already saved.
    connect(ListLinienfarbe, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { LinienZuweisen(1, QString::number(ListLinienfarbe->row(i))); });
    connect(ListLinienform, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { LinienZuweisen(5, QString::number(ListLinienform->row(i))); });
    connect(chkQGISLinienZeichnen, &QCheckBox::toggled, this, [this](bool an) { z.chkQGISLinienZeichnen = an; });
    // Qt has toggled the box before clicked arrives, and the final setChecked does not emit
    // clicked again. With four open rows a tick adds a fifth equal to the first; a later click to
    // untick finds the ring closed, keeps the five rows and ticks the box again.
    connect(chkQGISLinienUmringSchließen, &QCheckBox::clicked, this, [this](bool angehakt) {
        linienFüllen = true;
        const bool an = RingSchließen(z.linien, angehakt);
        linienFüllen = false;
        linienZeigen();
        chkQGISLinienUmringSchließen->setChecked(an);
        chkQGISLinienUmringSchließen->setText(RingBeschriftung(an));
    });
    connect(sevGridLinien, &QTableWidget::itemChanged, this, [this] {
        // itemChanged also fires when code sets items. Without this guard a half-filled grid would
        // be copied over z.linien.
        if (linienFüllen)
            return;
        linienÜbernehmen();
        ringPrüfen();
    });
    connect(QGISLinienSpeichern, &QPushButton::clicked, this, [this] { QGISLinienSpeichern_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    BeiEnter(txtLinienbreite, [this] {
        // Enter only corrects the box and redraws: "0" becomes "1". The selected rows get the
        // width through btnÜbernahmeBreite.
        if (Val(txtLinienbreite->text()) < 1)
            txtLinienbreite->setText(QStringLiteral("1"));
        if (karte)
            karte->MapLoad();
    });
}

void FormQGIS::optionenVerbinden()
{
    // Every option below makes the next map drawing render the point overlay anew; none
    // of them redraws the map itself.
    auto leeren = [this] { z.QGISBBoxGezeichnet.clear(); };
    connect(QGISVisualisierung, &QButtonGroup::idClicked, this, [this](int id) { z.QGISVisualisierung = id; });
    connect(comboBeschriftung, &QComboBox::currentTextChanged, this, [this](const QString& t) { z.comboBeschriftung = t; });
    connect(QGISDatenNeuzeichnenBeiMapÄnderung, &QCheckBox::toggled, this,
            [this](bool an) { z.QGISDatenNeuzeichnenBeiMapÄnderung = an; });
    connect(QGISTransparenzPunktvektorfarbe, &QSlider::valueChanged, this,
            [this](int v) { z.QGISTransparenzPunktvektorfarbe = v; });
    connect(comboTextfarbe, qOverload<int>(&QComboBox::activated), this, [this, leeren](int i) {
        leeren();
        // Entries 0 to 16 are looked up in QGISTextfarben(); with another index the stored colour
        // stays.
        if (i >= 0 && i < 17)
            z.QGISTextfarbe = QString::number(QGISTextfarben()[i]);
    });
    // These boxes need nothing beyond copying their state, so a further option of this kind is one
    // more row. Boxes that invert their value or switch another box off have their own connections
    // below.
    const std::pair<QCheckBox*, bool PunktZustand::*> schalter[] = {
        {QGISDatenKürzen, &PunktZustand::QGISDatenKürzen},
        {QGISFontBeschriftung, &PunktZustand::QGISFontBeschriftung},
        {QGISPunktvektorform, &PunktZustand::QGISPunktvektorform},
        {QGISVektGrößer, &PunktZustand::QGISVektGrößer},
        {QGISVisualisierung6stellig, &PunktZustand::QGISVisualisierung6stellig},
    };
    // Set by code or by the user alike, a change of state runs the handling.
    for (const auto& [box, feld] : schalter)
        connect(box, &QCheckBox::toggled, this, [this, leeren, feld = feld](bool an) {
            leeren();
            // feld is captured with an initialiser because C++17 does not let a lambda capture a
            // structured binding by name. Each connection thus keeps the pointer to its own
            // member.
            z.*feld = an;
        });
    connect(QGISFontFüllung, &QCheckBox::toggled, this, [this, leeren](bool an) {
        leeren();
        // The value is stored inverted: ticked is 0, unticked is 1.
        z.QGISFontFüllungWert = an ? 0 : 1;
    });
    connect(QGISFontTransparent, &QCheckBox::toggled, this, [this, leeren](bool an) {
        leeren();
        z.QGISFontTransparent = an;
        // This box and QGISTxtFreigestellt exclude each other, though both may be off. Unticking
        // the other one runs its handler with an == false, which touches no box, so the two
        // handlers cannot call each other endlessly.
        if (an)
            QGISTxtFreigestellt->setChecked(false);
    });
    connect(QGISTxtFreigestellt, &QCheckBox::toggled, this, [this, leeren](bool an) {
        leeren();
        z.QGISTxtFreigestellt = an;
        if (an)
            QGISFontTransparent->setChecked(false);
    });
    connect(txtQGISPunktGröße, &QLineEdit::textChanged, this, [this, leeren](const QString& t) {
        leeren();
        // The conversion runs on every keystroke, so z holds a converted size even while the user
        // is still typing.
        z.QGISPunktGröße = PunktGröße(t);
    });
    // The raw text goes to z with each keystroke. It is normalised only on Enter or in
    // QGISHardzoom_Click, and the setText done there brings the new text back into z through this
    // same signal.
    connect(QGIStxtVektorAb, &QLineEdit::textChanged, this, [this](const QString& t) { z.QGIStxtVektorAb = t; });
    connect(QGIStxtPunktvektorfarbe, &QLineEdit::textChanged, this, [this](const QString& t) { z.QGIStxtPunktvektorfarbe = t; });
    BeiEnter(QGIStxtVektorAb, [this] { schwelleNormalisieren(QGIStxtVektorAb); });
    BeiEnter(QGIStxtPunktvektorfarbe, [this] { schwelleNormalisieren(QGIStxtPunktvektorfarbe); });
    connect(QGISPunktvektorfarbe, &QCheckBox::clicked, this, [this] { vektorfarbeUmschalten(); });
    connect(QGISBeschreibung, &QButtonGroup::idClicked, this, [this] { beschreibungGewählt(); });
}

void FormQGIS::schwelleNormalisieren(QLineEdit* box)
{
    z.QGISBBoxGezeichnet.clear();
    // An empty or non-numeric text is left for the user to correct.
    double d = 0;
    // d only serves the test; the new text is built from the box's original content. KommaZuPunkt
    // comes first so that a decimal comma passes as a number.
    if (!ZahlLesen(KommaZuPunkt(box->text()).trimmed(), &d))
        return;
    box->setText(SchwelleNormalisieren(box->text()));
}

void FormQGIS::vektorfarbeUmschalten()
{
    z.QGISBBoxGezeichnet.clear();
    // Only this box's own state is written to z by hand, because its connection is the one to this
    // method. The other controls changed below update z through their toggled and textChanged
    // handlers.
    z.QGISPunktvektorfarbe = QGISPunktvektorfarbe->isChecked();
    if (QGISPunktvektorfarbe->isChecked()) {
        // Without points the thresholds keep their texts.
        const auto [oben, unten] = VektorSchwellen(z.QGISDatenbankDatei);
        if (!oben.isEmpty())
            QGIStxtPunktvektorfarbe->setText(oben);
        if (!unten.isEmpty())
            QGIStxtVektorAb->setText(unten);
        QGISPunktvektorform->setChecked(true);
        txtQGISPunktGröße->setText(QStringLiteral("3"));
        QGISFontFüllung->setChecked(true);
    } else {
        // Unticking sets fixed values and does not bring back what the user had before; both
        // threshold texts stay as they are.
        QGISPunktvektorform->setChecked(false);
        txtQGISPunktGröße->setText(QStringLiteral("1"));
        QGISFontFüllung->setChecked(false);
    }
}

void FormQGIS::beschreibungGewählt()
{
    z.QGISBeschreibung = QGISBeschreibung->checkedId();
    statusPanels[1]->clear();
    // Mode 0 is the one in which GridQGIS_MouseUp opens a document for the picked row; choosing it
    // also resets the map's mouse tools.
    if (z.QGISBeschreibung == 0 && karte)
        karte->MauswerkzeugeZurücksetzen();
}

// ---- point list ------------------------------------------------------------------------

void FormQGIS::auswahlMerken()
{
    // The overlay's modes "markiert" and "einzel" draw these rows.
    z.listenFelder.clear();
    // Rows are stored as plain text lists, so their cells can be told apart only by position in
    // this list of headings. A column without a heading adds an empty name to keep the positions
    // aligned.
    for (int c = 0; c < GridQGIS->columnCount(); ++c)
        z.listenFelder << (GridQGIS->horizontalHeaderItem(c) ? GridQGIS->horizontalHeaderItem(c)->text() : QString());
    z.listenZeilen = GridQGIS->rowCount();
    auto zeileText = [this](int r) {
        QStringList t;
        for (int c = 0; c < GridQGIS->columnCount(); ++c)
            t << (GridQGIS->item(r, c) ? GridQGIS->item(r, c)->text() : QString());
        return t;
    };
    z.markierteZeilen.clear();
    // gewählteZeilen dereferences the selection model, so its existence is tested first.
    if (GridQGIS->selectionModel())
        for (int r : gewählteZeilen(GridQGIS))
            z.markierteZeilen.push_back(zeileText(r));
    // The current row need not be selected, so it is kept apart from the marked rows. Without a
    // current row the index is -1 and the stored row becomes an empty list.
    const int aktuell = GridQGIS->currentRow();
    z.aktuelleZeile = aktuell >= 0 && aktuell < GridQGIS->rowCount() ? zeileText(aktuell) : QStringList();
}

void FormQGIS::listeSortieren()
{
    // By NrDummy, then jahr: the stable sort by the second key first.
    const int nr = spalte(GridQGIS, QStringLiteral("NrDummy")), jahr = spalte(GridQGIS, QStringLiteral("jahr"));
    GridQGIS->setUpdatesEnabled(false);
    // Rows (2, 2001), (1, 2005), (1, 1999) as NrDummy and jahr become (1, 1999), (2, 2001), (1,
    // 2005) here, and (1, 1999), (1, 2005), (2, 2001) after the next sort. Swapping the two sorts
    // would order the list by year instead.
    if (jahr >= 0)
        GridQGIS->sortItems(jahr, Qt::AscendingOrder);
    if (nr >= 0)
        GridQGIS->sortItems(nr, Qt::AscendingOrder);
    GridQGIS->setUpdatesEnabled(true);
    // Sorting moves the texts to other rows, so the copy in z is renewed explicitly instead of
    // relying on a selection signal.
    auswahlMerken();
}

void FormQGIS::QGISSortNachNr_Click()
{
    setCursor(Qt::WaitCursor);
    listeSortieren();
    unsetCursor();
}

void FormQGIS::GridQGIS_MouseUp()
{
    PunktBefehl(z, [this] {
        const int r = GridQGIS->currentRow();
        // The scale is changed before PktInfoAnzeigen sets the map centre. A scale number of
        // 250000 or more becomes 10000; 249999 stays.
        if (QGISKooToMap->isChecked() && karte && Val(karte->MaßstabText()) >= 250000)
            karte->MaßstabSetzen(QStringLiteral("10000"));
        // This must precede PktInfoAnzeigen, which takes the number for the height history from
        // this box and not from the grid.
        if (r >= 0)
            QGISPktNr->setText(zelle(GridQGIS, r, QStringLiteral("rev_pnr")));
        PktInfoAnzeigen();
        // With "Beschreibung nach Auswahl anzeigen" the picked point's document opens.
        if (z.QGISBeschreibung == 0 && r >= 0) {
            // The link column is read as text: empty, "0" and "false" in any case mean no
            // document, anything else, such as "1" or "True", means there is one.
            const QString l = zelle(GridQGIS, r, QStringLiteral("link"));
            const bool gesetzt = !l.isEmpty() && l != QLatin1String("0") &&
                                 l.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
            if (gesetzt && !z.QGISBeschreibungPfad.isEmpty())
                PunktDokumentÖffnen(z.QGISBeschreibungPfad, QGISPktNr->text());
        }
    });
}

void FormQGIS::QGISsuche_Click()
{
    PunktBefehl(z, [this] {
        // A literal prefix of the point number; the first matching row becomes current.
        const QString text = QGISPktNr->text();
        const int c = spalte(GridQGIS, QStringLiteral("rev_pnr"));
        int gefunden = -1;
        // Without the column the loop does not run and the search ends in the message. An empty
        // search text is a prefix of every number, so it picks the first row that has a cell
        // there. Upper and lower case are distinguished.
        for (int r = 0; c >= 0 && r < GridQGIS->rowCount(); ++r)
            if (GridQGIS->item(r, c) && GridQGIS->item(r, c)->text().startsWith(text)) {
                gefunden = r;
                break;
            }
        if (gefunden < 0)
            meldung(QStringLiteral("Katavo"), QStringLiteral("Kein Datensatz mit den angegebenen Kriterien gefunden!"));
        else
            GridQGIS->setCurrentCell(gefunden, std::max(c, 0));
        PktInfoAnzeigen();
    });
}

void FormQGIS::PktInfoAnzeigen()
{
    // A list without this column holds no coordinates to show, so the method ends without a
    // message.
    if (spalte(GridQGIS, QStringLiteral("y_utm")) < 0)
        return;
    const int r = GridQGIS->currentRow();
    const QString y = zelle(GridQGIS, r, QStringLiteral("y_utm")), x = zelle(GridQGIS, r, QStringLiteral("x_utm"));
    // Both values must be zero for the message. A missing cell yields an empty text, which counts
    // as zero here too.
    if (Val(y) == 0 && Val(x) == 0) {
        meldung(QStringLiteral("Datenbank"), QStringLiteral("Punktnummer: ") + zelle(GridQGIS, r, QStringLiteral("rev_pnr")) +
                                                 QStringLiteral("\nPunktkoordinaten = NULL!   \nBitte prüfen Sie Ihre Punktdatenbank!   "));
        return;
    }
    setCursor(Qt::WaitCursor);
    const PunktListe historie = HöhenHistorie(z.QGISDatenbankDatei, QGISPktNr->text());
    listeZeigen(QGISPktInfo, historie);
    if (QGISPktInfo->rowCount() > 0)
        QGISPktInfo->setCurrentCell(0, 0);
    // The third value of the first history row is shown as the current height, so the display
    // depends on the row order HöhenHistorie delivers. An empty history gives an empty text and
    // ends in "Punkt ohne Höhe".
    const QString neu = historie.zeilen.empty() ? QString() : historie.zeilen.front().value(2);
    const QString höhe = PunktZahlFormat(neu, QStringLiteral("0.0000"));
    // The formatted text is tested, not the raw value, so a height that shows as zero with four
    // decimals counts as missing.
    if (Val(höhe) != 0)
        QGISaktHöhe->setText(höhe + QStringLiteral(" m"));
    else
        QGISaktHöhe->setText(QStringLiteral("Punkt ohne Höhe"));
    QGISPktInfo->resizeColumnsToContents();
    QGISAnzPunkte->setText(QStringLiteral("Treffer: %1").arg(QGISPktInfo->rowCount()));
    // The map moves only for exactly one selected row, and both coordinates must differ from zero,
    // which is stricter than the test above.
    if (QGISKooToMap->isChecked() && karte && gewählteZeilen(GridQGIS).size() == 1 && Val(y) != 0 && Val(x) != 0)
        karte->ReferenzSetzen(y + QLatin1Char(' ') + x);
    unsetCursor();
}

void FormQGIS::QGISZeileLöschen_Click()
{
    PunktBefehl(z, [this] {
        const QList<int> zeilen = gewählteZeilen(GridQGIS);
        const int n = int(zeilen.size());
        if (n == 0) {
            meldung(QStringLiteral("Katavo"), QStringLiteral("Es sind keine Daten zum löschen markiert!   "));
            return;
        }
        const QString text = n == 1 ? QStringLiteral("Soll die selektierte Datenzeile unwiederbringlich gelöscht werden?   ")
                                    : QStringLiteral("Sollen die %1 selektierten Datenzeilen unwiederbringlich gelöscht werden?   ").arg(n);
        // Only the answer 0 continues; every other answer leaves the data untouched.
        if (frage(QStringLiteral("Katavo"), text) != 0)
            return;
        setCursor(Qt::WaitCursor);
        // In the list of one row per point a row stands for the point with all its years;
        // in the list of all rows only the selected measurements go.
        const bool nurDieseZeilen = !QGISAbfrageNormalisiert->isChecked();
        // Number and year are copied out of the grid first, because the points are identified by
        // these texts; row numbers lose their meaning once the list is loaded again.
        std::vector<std::pair<QString, QString>> auswahl;
        for (int r : zeilen)
            auswahl.emplace_back(zelle(GridQGIS, r, QStringLiteral("rev_pnr")), zelle(GridQGIS, r, QStringLiteral("jahr")));
        ProgressBar->setMaximum(std::max(n - 1, 0));
        PunkteLöschen(z.QGISDatenbankDatei, ComboTabl->currentText(), auswahl, nurDieseZeilen,
                      [this](int k, int) { ProgressBar->setValue(k); });
        ProgressBar->setValue(0);
        unsetCursor();
        // The list is read anew from the database, so it has to be sorted again; listeSortieren
        // also renews the rows remembered in z.
        QGIS_öffnen(ComboTabl->currentText());
        listeSortieren();
    });
}

// ---- map buttons -----------------------------------------------------------------------

void FormQGIS::QGISPunktwolkeEinpassen_Click()
{
    if (!karte)
        return;
    // The button stays disabled until the end, so a click processed during the fit cannot start a
    // second one.
    QGISPunktwolkeEinpassen->setEnabled(false);
    // Loaded lines take precedence: the points are fitted only when the line table is empty.
    if (!z.linien.empty()) {
        // Lines: the first vertex at 1:25000; the points are drawn once, at that scale.
        chkQGISLinienZeichnen->setChecked(false);
        ProgressBar->setValue(0);
        const double y = Val(z.linien.front().y), x = Val(z.linien.front().x);
        double d = 0;
        // Only if both texts are numbers is the centre written without decimals, so "32400000.2"
        // and "5700000.1" give "32400000;5700000". Otherwise the raw texts go to the map, which
        // then decides about them.
        const bool zahlen = ZahlLesen(z.linien.front().y, &d) && ZahlLesen(z.linien.front().x, &d);
        const QString mitte = zahlen ? ZahlFormat(y, QStringLiteral("0")) + QLatin1Char(';') + ZahlFormat(x, QStringLiteral("0"))
                                     : z.linien.front().y + QLatin1Char(';') + z.linien.front().x;
        z.QGISDatenGeladen = false;
        const bool zentriert = karte->ReferenzSetzen(mitte);
        // The flag is restored whether or not the centre was accepted; leaving it false would keep
        // the data marked as not loaded after a refusal.
        z.QGISDatenGeladen = true;
        // A centre the map refused ends the fit: the map keeps its centre and scale.
        if (zentriert)
            karte->MaßstabSetzen(QStringLiteral("25000"));
        // The toggled handler carries this to z, so line drawing is off during the fit and on
        // afterwards, whatever the box showed before.
        chkQGISLinienZeichnen->setChecked(true);
    } else if (!z.QGISDatenbankDatei.isEmpty()) {
        QGISVisualisierung->button(0)->setChecked(true);
        // Checking the button from code does not emit idClicked, so the mode has to be written to
        // z here as well.
        z.QGISVisualisierung = 0;
        // The scale box takes a scale on the screen, where a pixel is 72 / dpi points: the
        // picture is measured in points, else the margin shrinks by that factor.
        const double dpi = karte->BildschirmDpi() > 0 ? karte->BildschirmDpi() : 96;
        // At 96 dpi a picture 800 pixels wide is passed as 800 * 72 / 96 = 600 points. A
        // resolution of zero or less is replaced by 96 above, which also avoids a division by
        // zero.
        const Einpassung e = PunktwolkeEinpassen(z.QGISDatenbankDatei, karte->BildBreitePunkte() * 72 / dpi,
                                                 karte->BildHöhePunkte() * 72 / dpi,
                                                 [this](int anzahl, int wert) {
                                                     // The maximum is at least 1 because a QProgressBar
                                                     // with the range 0 to 0 shows a busy indicator
                                                     // instead of a value.
                                                     ProgressBar->setMaximum(std::max(anzahl, 1));
                                                     ProgressBar->setValue(wert);
                                                 });
        ProgressBar->setValue(0);
        if (e.gültig) {
            // Centred without the points first, then scaled with them: drawn once.
            z.QGISDatenGeladen = false;
            const bool zentriert = karte->ReferenzSetzen(ZahlFormat(e.rechts, QStringLiteral("0")) + QLatin1Char(';') +
                                                         ZahlFormat(e.hoch, QStringLiteral("0")));
            z.QGISDatenGeladen = true;
            // Points without a common centre (in two zones, say) get the map's message for
            // the centre, and the map keeps its centre and scale.
            if (zentriert)
                karte->MaßstabSetzen(QString::number(e.maßstab));
        }
    }
    QGISPunktwolkeEinpassen->setEnabled(true);
    DoEvents();
}

void FormQGIS::QGISHardzoom_Click()
{
    // The user may click without having pressed Enter in the boxes, so both thresholds are
    // normalised before MapLoad; setText passes them on to z.
    schwelleNormalisieren(QGIStxtVektorAb);
    schwelleNormalisieren(QGIStxtPunktvektorfarbe);
    z.QGISBBoxGezeichnet.clear();
    if (!karte)
        return;
    setCursor(Qt::WaitCursor);
    karte->MapLoad();
    unsetCursor();
    karte->Neuzeichnen();
}

// ---- line table ------------------------------------------------------------------------

void FormQGIS::linienZeigen()
{
    linienFüllen = true;
    sevGridLinien->setUpdatesEnabled(false);
    // clear() removes the headings too, so they are set again. The column count comes first,
    // because labels are assigned only to existing columns.
    sevGridLinien->clear();
    sevGridLinien->setColumnCount(6);
    sevGridLinien->setHorizontalHeaderLabels(LinienSpalten());
    sevGridLinien->setRowCount(int(z.linien.size()));
    for (int r = 0; r < int(z.linien.size()); ++r) {
        const LinienZeile& l = z.linien[r];
        const QString zellen[] = {l.linie, l.farbe, l.y, l.x, l.breite, l.style};
        // The table takes ownership of each item and deletes it when the cell is replaced or
        // cleared.
        for (int c = 0; c < 6; ++c)
            sevGridLinien->setItem(r, c, new QTableWidgetItem(zellen[c]));
    }
    sevGridLinien->resizeColumnsToContents();
    // Widths the user's grid settings hold win over the fitted ones; none are stored here.
    const QStringList breiten = QSettings(EinstellungsOrganisation(), QStringLiteral("sevGridLinien"))
                                    .value(QStringLiteral("ColWidths")).toStringList();
    // Stored widths "80", "0", "120" set columns 0 and 2 and leave column 1 at its fitted width. A
    // text that is no number reads as 0 and is skipped likewise; entries after the sixth are
    // ignored.
    for (int c = 0; c < std::min(int(breiten.size()), 6); ++c)
        if (breiten[c].toInt() > 0)
            sevGridLinien->setColumnWidth(c, breiten[c].toInt());
    sevGridLinien->setUpdatesEnabled(true);
    if (!z.linien.empty())
        sevGridLinien->setCurrentCell(0, 0);
    linienFüllen = false;
}

void FormQGIS::linienÜbernehmen()
{
    // The grid's cells, as the user edited them, are the line table the map draws.
    std::vector<LinienZeile> neu;
    for (int r = 0; r < sevGridLinien->rowCount(); ++r) {
        auto t = [&](int c) { return sevGridLinien->item(r, c) ? sevGridLinien->item(r, c)->text() : QString(); };
        // The braces fill LinienZeile in the order of its members. A cell without an item becomes
        // an empty text, so z.linien keeps one entry per grid row.
        neu.push_back({t(0), t(1), t(2), t(3), t(4), t(5)});
    }
    z.linien = neu;
    z.QGISBBoxGezeichnet.clear();
}

void FormQGIS::ringPrüfen()
{
    const bool zu = LinienGeschlossen(z.linien);
    // setChecked does not emit clicked, so showing the state never adds a closing row.
    chkQGISLinienUmringSchließen->setChecked(zu);
    chkQGISLinienUmringSchließen->setText(RingBeschriftung(zu));
}

void FormQGIS::LinienZuweisen(int spalteNr, const QString& wert)
{
    const QList<int> zeilen = gewählteZeilen(sevGridLinien);
    // Until linienZeigen has set up the six columns, or while no row is selected, there is nothing
    // to assign to.
    if (zeilen.isEmpty() || sevGridLinien->columnCount() < 6)
        return;
    setCursor(Qt::WaitCursor);
    ProgressBar->setMaximum(std::max(int(zeilen.size()) - 1, 0));
    // Without the flag each setText would trigger itemChanged and copy the whole grid again; this
    // way it is copied once, after the loop.
    linienFüllen = true;
    int k = 0;
    for (int r : zeilen) {
        ProgressBar->setValue(k++);
        // item() is null for a cell that was never filled, so one is created before its text is
        // set.
        if (!sevGridLinien->item(r, spalteNr))
            sevGridLinien->setItem(r, spalteNr, new QTableWidgetItem);
        sevGridLinien->item(r, spalteNr)->setText(wert);
    }
    linienFüllen = false;
    linienÜbernehmen();
    ringPrüfen();
    ProgressBar->setValue(0);
    unsetCursor();
}

void FormQGIS::QGISLinienSpeichern_Click()
{
    QString ziel = LinienDateiName(z.QGISDatei);
    // The user is asked for a name only when none can be derived from the chosen file. If there is
    // still none, the method ends without a message.
    if (ziel.isEmpty() && speicherName)
        ziel = speicherName(QStringLiteral("Linien speichern"));
    if (ziel.isEmpty())
        return;
    setCursor(Qt::WaitCursor);
    const LinienErgebnis e = LinienSpeichern(ziel, z.linien);
    unsetCursor();
    // Title and text come from the result for success and failure alike, so there is no separate
    // error branch.
    meldung(e.titel, e.meldung);
}

// Draws like QGISHardzoom_Click, but neither normalises the thresholds nor clears the overlay
// marker.
void FormQGIS::Command3_Click()
{
    if (!karte)
        return;
    setCursor(Qt::WaitCursor);
    karte->MapLoad();
    unsetCursor();
    karte->Neuzeichnen();
}

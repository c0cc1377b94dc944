/*
 * Searches a DataGrid for a term, selects the rows that go with the hit, and hosts that search in
 * a small panel. A click or Enter in SuchPanel copies its boxes into a SuchEingabe and calls
 * GridSuchen, which pads the term to the stored digit widths, sorts, looks for a row that passes
 * the Gemarkung and Flur filters and extends the selection downwards from it. The padded term then
 * goes back into the term box. The widths come from SuchStellenFür or SuchStellenAusGrid and must
 * fit the loaded data before a search runs. SuchZustand carries the last hit and the running mark
 * number from one search to the next.
 */
#include "mainwindow/suche.h"

#include "common/datagrid.h"
#include "common/dialognamen.h"
#include "common/ereignisse.h"
#include "common/klartext.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/zahl.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

// Only the widths that differ from the defaults of SuchStellen are set here; Fläche and Zähler
// keep 9 and 5 for all kinds. WLDGE deliberately shares the ALBXML widths through the missing
// break.
SuchStellen SuchStellenFür(Datenart art)
{
    SuchStellen s;  // ALKIS: Flur 4, denominator 4, sheet 7
    switch (art) {
    case Datenart::ALKIS: break;
    case Datenart::WLDGE:  // quick reader, format 32: sheet = 5 characters of the holding key
    case Datenart::ALBXML: s.flur = 3; s.nenner = 3; s.grundbuchblatt = 5; break;
    case Datenart::WLDGEVollständig: s.flur = 3; s.nenner = 3; s.grundbuchblatt = 6; break;
    // Width 0 makes ZahlAufStellen hand the typed sheet back unchanged.
    case Datenart::WLDGE35: s.flur = 3; s.nenner = 3; s.grundbuchblatt = 0; break;  // number text
    }
    return s;
}

// The empty text counts as no number, so that a blank cell cannot fix a width of 0 and end the
// scan for its field.
static bool NurZiffern(const QString& t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

// Column number 0 stands for a column the grid lacks, and rows count from 1. Each field is settled
// by the first cell that fits and is not looked at again; fields that stay unsettled keep the
// defaults.
SuchStellen SuchStellenAusGrid(const DataGrid& grid)
{
    SuchStellen s;
    const int flur = grid.SpaltenNummer(QStringLiteral("Flur"));
    const int flst = grid.SpaltenNummer(QStringLiteral("Flurstück"));
    const int blatt = grid.SpaltenNummer(QStringLiteral("Grundbuchblatt"));
    bool flurGefunden = false, nennerGefunden = false, blattGefunden = false;
    // The scan reads at most 5000 rows, which bounds the time on a large grid that has a field
    // without a usable cell.
    const int zeilen = std::min(grid.ZeilenAnzahl(), 5000);
    for (int z = 1; z <= zeilen && !(flurGefunden && nennerGefunden && blattGefunden); ++z) {
        if (!flurGefunden && flur) {
            const QString t = grid.Zelle(z, flur);
            if (NurZiffern(t)) {
                s.flur = int(t.size());
                flurGefunden = true;
            }
        }
        if (!nennerGefunden && flst) {
            const QString t = grid.Zelle(z, flst);
            // The slash has precedence, the underscore counts only where there is no slash.
            // "00012/0003" gives p = 5, so zähler = 5 and nenner = 10 - 5 - 1 = 4.
            const qsizetype p = t.indexOf(u'/') >= 0 ? t.indexOf(u'/') : t.indexOf(u'_');
            // Both sides must be filled and all digits: "12/" or "/3" says nothing about the
            // widths, and the next row is tried.
            if (p > 0 && NurZiffern(t.left(p)) && NurZiffern(t.mid(p + 1))) {
                s.zähler = int(p);
                s.nenner = int(t.size() - p - 1);
                nennerGefunden = true;
            }
        }
        if (!blattGefunden && blatt) {
            const QString t = grid.Zelle(z, blatt);
            if (NurZiffern(t)) {
                // A sheet with a leading zero shows the stored width; one without tells none.
                s.grundbuchblatt = t.startsWith(u'0') ? int(t.size()) : 0;
                // Set even when the width became 0: the first all-digit cell decides, and later
                // rows cannot change it.
                blattGefunden = true;
            }
        }
    }
    return s;
}

// The format is a run of `stellen` zeros: "7" with 4 digits is formatted with "0000" and becomes
// "0007".
QString ZahlAufStellen(const QString& text, int stellen)
{
    double w;
    // The order of the tests matters: w has no start value and may be used only after ZahlLesen
    // has answered true.
    if (stellen <= 0 || text.isEmpty() || !ZahlLesen(text, &w))
        return text;
    return ZahlFormat(w, QString(stellen, u'0'));
}

// Applying this twice changes nothing more, which the panel needs because it writes the result
// back into the term box and reads it again for the next search. Fields not named here keep the
// term as typed.
QString SuchbegriffNormalisieren(const QString& feld, const QString& begriff, const SuchStellen& st)
{
    if (feld == QStringLiteral("Fläche"))
        return ZahlAufStellen(begriff, st.fläche);
    if (feld == QLatin1String("Grundbuchblatt"))
        return ZahlAufStellen(begriff, st.grundbuchblatt);
    if (feld == QLatin1String("Flur"))
        return ZahlAufStellen(begriff, st.flur);
    if (feld == QStringLiteral("Flurstück")) {
        // The underscore is tried first, and the separator the user typed is kept. With widths 5
        // and 4, "12/3" becomes "00012/0003", while "12/" becomes "00012/", because the empty part
        // stays empty.
        for (QChar trenner : {QChar(u'_'), QChar(u'/')}) {
            const qsizetype p = begriff.indexOf(trenner);
            if (p >= 0)
                return ZahlAufStellen(begriff.left(p), st.zähler) + trenner +
                       ZahlAufStellen(begriff.mid(p + 1), st.nenner);
        }
        // A number without a separator gets a denominator of zeros: "12" becomes "00012/0000" with
        // widths 5 and 4, or "00012/0" when the denominator width is 0.
        return ZahlAufStellen(begriff, st.zähler) + u'/' +
               (st.nenner > 0 ? QString(st.nenner, u'0') : QStringLiteral("0"));
    }
    return begriff;
}

static QString Selektiert(const DataGrid& grid)
{
    return QString::number(grid.AnzahlAusgewählt()) + QStringLiteral(" Zeile(n) selektiert  ");
}

// Works in four steps: normalise, sort, find, select. The grid's lock is taken once and must be
// released on each way out after that; z.GefundeneZeile is 0 after a search without a hit.
bool GridSuchen(DataGrid& grid, SuchEingabe& e, SuchZustand& z, const SuchStellen& stellen,
                const SuchDienste& d)
{
    // A blank term leaves before anything is touched: no sorting, no message, and z keeps the
    // earlier hit.
    if (TrimZeichen(e.begriff, QStringLiteral(" ")).isEmpty())
        return false;
    // The services are optional, and calling an empty std::function would throw, so both are
    // tested here once for all callers below.
    auto status = [&](const QString& t) {
        if (d.status)
            d.status(t);
    };
    auto fokus = [&] {
        if (d.fokusBegriff)
            d.fokusBegriff();
    };
    // Written into e itself, because the caller shows the normalised term; begriff below is a
    // reference to it.
    e.begriff = SuchbegriffNormalisieren(e.suchenInFeld, e.begriff, stellen);
    const QString& begriff = e.begriff;
    bool gefunden = false;
    grid.SetzeSperre(true);
    try {
        const bool gemGefüllt = !e.gemarkung.isEmpty();
        const bool flurGefüllt = !e.flur.isEmpty();
        if (z.EigentümerJeFlurstückWert) {
            // In this mode the grid is sorted by the one chosen field, and z.SortierSpalten keeps
            // its earlier value.
            grid.Sortieren(std::vector<int>{grid.SpaltenNummer(e.sortierenNachFeld)}, 1);
        } else {
            // The column names contain umlauts, so they are converted from UTF-8.
            const auto nr = [&](const char* k) { return grid.SpaltenNummer(QString::fromUtf8(k)); };
            const int suchSp = grid.SpaltenNummer(e.suchenInFeld);
            const int sortSp = grid.SpaltenNummer(e.sortierenNachFeld);
            std::vector<int> liste;
            // The order of columns decides which rows become neighbours. With both filters,
            // Gemarkung and Flur lead; otherwise the searched column leads, so that rows with
            // equal values there lie together, as the selection loop below needs.
            if (gemGefüllt && flurGefüllt)
                liste = {nr("Gemarkungsschlüssel"), nr("Flur"), sortSp, suchSp,
                         nr("Eigentümerposition"), nr("Flurstück")};
            else if (flurGefüllt)
                liste = {suchSp, nr("Flur"), nr("Gemarkungsschlüssel"), sortSp,
                         nr("Eigentümerposition"), nr("Flurstück")};
            else
                liste = {suchSp, nr("Gemarkungsschlüssel"), nr("Flur"), sortSp,
                         nr("Grundbuchblatt"), nr("Eigentümerposition"), nr("Flurstück")};
            QStringList teile;
            for (int n : liste)
                teile << QString::number(n);
            // The column numbers are kept as text, such as "3, 7, 2", and the same text drives the
            // sort.
            z.SortierSpalten = teile.join(QStringLiteral(", "));
            grid.Sortieren(z.SortierSpalten, 1);
        }
        grid.SetzeAktuelleZeile(1);
        int start = 1;
        const int zeilen = grid.ZeilenAnzahl();
        // Each pass either ends the loop or moves start past a hit that failed a filter, so no row
        // is tested twice.
        for (;;) {
            // A start past the last row (a last-row hit that failed a filter) is no hit.
            if (start > zeilen) {
                // Without this reset the row that failed the filter would still stand in
                // GefundeneZeile and be treated as a hit. With 10 rows and a rejected hit in row
                // 10, start is 11 and the search ends here.
                z.GefundeneZeile = 0;
                break;
            }
            const int suchSp = grid.SpaltenNummer(e.suchenInFeld);
            // The asterisk is added for this call only; the messages and the term box show the
            // term without it.
            z.GefundeneZeile = grid.Suchen(begriff + QStringLiteral("*"), suchSp, start, false);
            if (z.GefundeneZeile == 0)
                break;
            // An empty filter accepts any row. Both filters compare the whole cell text, and only
            // the term is normalised, so a Flur has to be given as the grid shows it.
            if ((gemGefüllt && grid.Zelle(z.GefundeneZeile, QStringLiteral("Gemarkung")) != e.gemarkung) ||
                (flurGefüllt && grid.Zelle(z.GefundeneZeile, QStringLiteral("Flur")) != e.flur)) {
                start = z.GefundeneZeile + 1;
                // After a rejected hit in the last row, start lies one past the end, hence the
                // limit.
                grid.SetzeAktuelleZeile(std::min(start, zeilen));
                continue;
            }
            break;
        }

        const bool lageplan = e.spaltenansicht == QLatin1String("AL-amtl.Lageplan");
        // The number runs on from earlier searches because it lives in z: if MarkierteZeile was 4,
        // the next row gets " 5". The count goes up before it is written.
        auto markieren = [&](int zeile) {
            grid.SetzeZelle(zeile, QStringLiteral("checkdruck"), QStringLiteral("True"));
            ++z.MarkierteZeile;
            grid.SetzeZelle(zeile, QStringLiteral("ID_GG"), QStringLiteral(" ") + QString::number(z.MarkierteZeile));
        };

        if (z.GefundeneZeile == 0) {
            // The lock is lifted so that the grid is drawn while the message stands over it, and
            // taken again afterwards, because the common end of the function releases it.
            grid.SetzeSperre(false);
            grid.Aktualisieren();
            if (e.gemarkung.trimmed().isEmpty()) {
                Meldungen().Zeigen(QStringLiteral("Der Suchbegriff <") + begriff +
                                       QStringLiteral("> wurde nicht gefunden!   "),
                                   QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
                DoEvents();
            } else {
                Meldungen().Zeigen(QStringLiteral("Der Suchbegriff <") + begriff +
                                       QStringLiteral("> Gemarkung: ") + e.gemarkung +
                                       QStringLiteral(", Flur: ") + e.flur +
                                       QStringLiteral(" wurde nicht gefunden!   "),
                                   QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
            }
            grid.SetzeSperre(true);
            // The view goes back to the hit of an earlier search, since sorting and the search
            // loop have moved the current row.
            grid.SetzeErsteSichtbareZeile(z.LetzterSuchtreffer - 3);
            grid.SetzeAktuelleZeile(z.LetzterSuchtreffer);
            fokus();
        } else {
            gefunden = true;
            const int treffer = z.GefundeneZeile;
            // Three rows above the hit stay in view as context: a hit in row 20 puts row 17 at the
            // top.
            grid.SetzeErsteSichtbareZeile(treffer - 3);
            grid.SetzeAktuelleZeile(treffer);
            // The hit is selected with the rows that belong to it: the current row alone
            // carries no highlight, and the count in the status bar is what the user marked.
            grid.SetzeAusgewählt(treffer, true);
            if (lageplan)
                markieren(treffer);
            // Recorded only for an accepted hit, so a later search that fails can return here.
            z.LetzterSuchtreffer = treffer;
            if (treffer < zeilen) {
                const int suchSp = grid.SpaltenNummer(e.suchenInFeld);
                const int flst = grid.SpaltenNummer(QStringLiteral("Flurstück"));
                const int gem = grid.SpaltenNummer(QStringLiteral("Gemarkung"));
                const int flur = grid.SpaltenNummer(QStringLiteral("Flur"));
                // Compares with the hit's row, not with the row before, so the run cannot drift
                // from one value to another.
                const auto gleich = [&](int zeile, int spalte) {
                    return grid.ZelleUtf8(zeile, spalte) == grid.ZelleUtf8(treffer, spalte);
                };
                // Stops at the first row that does not belong, relying on the sort order. If the
                // hit is row 12, rows 13 and 14 match and 15 does not, rows 12 to 14 are selected,
                // even if row 20 would match again.
                for (int k = 1; treffer + k <= zeilen; ++k) {
                    const int r = treffer + k;
                    // With a filter set, rows belong together by Flurstück; without one, by the
                    // searched column, where the cell must equal the hit's cell, not merely fit
                    // the term.
                    bool gehört;
                    if (gemGefüllt && flurGefüllt)
                        gehört = gleich(r, flst);
                    else if (gemGefüllt)
                        gehört = gleich(r, flst) && gleich(r, gem);
                    else if (flurGefüllt)
                        gehört = gleich(r, flst) && gleich(r, flur);
                    else
                        gehört = gleich(r, suchSp);
                    if (!gehört)
                        break;
                    grid.SetzeAusgewählt(r, true);
                    if (lageplan)
                        markieren(r);
                    status(Selektiert(grid));
                    // Only the unfiltered run lets events through, after each 100 further rows:
                    // 250 matching rows after the hit do so at k = 100 and 200.
                    if (!gemGefüllt && !flurGefüllt && k % 100 == 0) {
                        BildschirmMauszeiger(11);
                        DoEvents();
                    }
                }
            }
            fokus();
        }
    } catch (const std::exception& fehler) {
        Meldungen().Zeigen(QStringLiteral("Fehler: [") + QString::fromUtf8(fehler.what()) +
                               QStringLiteral("]\n! Bitte Daten bereinigen!   "),
                           QStringLiteral("Katavo: Fehler Suchbegriff!"), Knöpfe::Ok, Symbol::Fehler,
                           Antwort::Ok);
        // The window is given back as a job that failed leaves it: drawing on, no wait
        // frame, the normal pointer; what was selected and marked before stays.
        grid.SetzeSperre(false);
        grid.Aktualisieren();
        if (d.warteRahmenVerbergen)
            d.warteRahmenVerbergen();
        BildschirmMauszeiger(0);
        // Answers false even if a hit was already found when the exception came.
        return false;
    }
    // Common end for hit and no hit. The status shows the grid's whole selection, so after a
    // failed search it still counts rows selected earlier.
    grid.SetzeSperre(false);
    grid.Aktualisieren();
    status(Selektiert(grid));
    BildschirmMauszeiger(0);
    return gefunden;
}

// ---- panel --------------------------------------------------------------------------------

SuchPanel::SuchPanel(DataGrid* grid, SuchZustand* zustand, QWidget* eltern)
    : QGroupBox(QStringLiteral("Begriff suchen und markieren"), eltern), grid(grid), zustand(zustand)
{
    setObjectName(QStringLiteral("FrameAlbSuchen"));
    KatavoSuchbegriffGemarkung = new QComboBox(this);
    KatavoSuchbegriffGemarkung->setEditable(true);
    // Typed text must not become a list entry when Enter is pressed.
    KatavoSuchbegriffGemarkung->setInsertPolicy(QComboBox::NoInsert);
    KombiEscaptZeigen(KatavoSuchbegriffGemarkung);   // a delivery's Gemarkung names
    KatavoSuchbegriffFlur = new QLineEdit(this);
    KatavoSuchenInFeld = new QComboBox(this);
    KatavoSortierenNachFeld = new QComboBox(this);
    KatavoSuchbegriff = new QLineEdit(this);
    CmdKatavoSuchbegriff = new QPushButton(QStringLiteral("suchen/markieren"), this);
    KatavoSuchbegriffGemarkung->setObjectName(QStringLiteral("KatavoSuchbegriffGemarkung"));
    KatavoSuchbegriffFlur->setObjectName(QStringLiteral("KatavoSuchbegriffFlur"));
    KatavoSuchenInFeld->setObjectName(QStringLiteral("KatavoSuchenInFeld"));
    KatavoSortierenNachFeld->setObjectName(QStringLiteral("KatavoSortierenNachFeld"));
    KatavoSuchbegriff->setObjectName(QStringLiteral("KatavoSuchbegriff"));
    CmdKatavoSuchbegriff->setObjectName(QStringLiteral("CmdKatavoSuchbegriff"));
    // The boxes list the grid's field names and a delivery's Gemarkungen, long ones too: each
    // keeps a width of its own, so that the panel and the window stay on a small screen.
    for (QComboBox* c : {KatavoSuchbegriffGemarkung, KatavoSuchenInFeld, KatavoSortierenNachFeld}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(12);
    }

    auto* raster = new QGridLayout(this);
    // The order of this table is the order of the rows in the panel.
    const std::pair<const char*, QWidget*> zeilen[] = {
        {"Gemarkung", KatavoSuchbegriffGemarkung}, {"Flur", KatavoSuchbegriffFlur},
        {"suchen in", KatavoSuchenInFeld},         {"sortieren nach", KatavoSortierenNachFeld},
        {"Begriff", KatavoSuchbegriff}};
    int r = 0;
    for (const auto& [text, w] : zeilen) {
        raster->addWidget(KlartextLabelNeu(QString::fromUtf8(text), this), r, 0);
        // The increment comes with the second widget, so label and box share a row; after the five
        // pairs r is 5, the row of the button.
        raster->addWidget(w, r++, 1);
    }
    raster->addWidget(CmdKatavoSuchbegriff, r, 0, 1, 2);

    // Enter in the three boxes arrives through the key filter, before the key takes effect.
    KatavoSuchbegriff->installEventFilter(this);
    KatavoSuchbegriffFlur->installEventFilter(this);
    // Keys typed into an editable box go to its inner line edit, so the filter sits there.
    // lineEdit() is null until setEditable(true) has been called, which is why that comes first.
    KatavoSuchbegriffGemarkung->lineEdit()->installEventFilter(this);
    KatavoSuchenInFeld->installEventFilter(this);
    connect(CmdKatavoSuchbegriff, &QPushButton::clicked, this, [this] { CmdKatavoSuchbegriff_Click(); });
    // editTextChanged also fires when code sets the text, while activated below comes only from
    // the user's choice.
    connect(KatavoSuchbegriffGemarkung, &QComboBox::editTextChanged, this,
            [this] { KatavoSuchbegriffGemarkung_Change(); });
    connect(KatavoSuchbegriffGemarkung, &QComboBox::activated, this,
            [this] { KatavoSuchbegriffGemarkung_Click(); });
    connect(KatavoSuchenInFeld, &QComboBox::activated, this, [this] { KatavoSuchenInFeld_Click(); });
}

// The panel does not own grid and zustand; both are dereferenced here and must be valid whenever a
// search can start.
void SuchPanel::CmdKatavoSuchbegriff_Click()
{
    if (TrimZeichen(KatavoSuchbegriff->text(), QStringLiteral(" ")).isEmpty())
        return;
    SuchEingabe e;
    e.begriff = KatavoSuchbegriff->text();
    e.suchenInFeld = KatavoSuchenInFeld->currentText();
    e.sortierenNachFeld = KatavoSortierenNachFeld->currentText();
    e.gemarkung = KatavoSuchbegriffGemarkung->currentText();
    e.flur = KatavoSuchbegriffFlur->text();
    // Without a host function the view name is empty, and the search selects rows but marks none.
    e.spaltenansicht = spaltenansicht ? spaltenansicht() : QString();
    SuchDienste d;
    d.status = status;
    d.fokusBegriff = [this] { KatavoSuchbegriff->setFocus(); };
    d.warteRahmenVerbergen = warteRahmenVerbergen;
    GridSuchen(*grid, e, *zustand, stellen, d);
    // The box takes over the normalised term whether or not there was a hit: a typed "12" may now
    // read "00012/0000".
    KatavoSuchbegriff->setText(e.begriff);
}

// Keeps the Flur box in step: an empty Gemarkung empties it, "*" puts "*" there, and other text
// leaves it alone.
void SuchPanel::KatavoSuchbegriffGemarkung_Change()
{
    const QString t = KatavoSuchbegriffGemarkung->currentText();
    if (t.isEmpty())
        KatavoSuchbegriffFlur->clear();
    if (t == QLatin1String("*"))
        KatavoSuchbegriffFlur->setText(QStringLiteral("*"));
}

// Splits a chosen entry at its commas: "Musterdorf, Flur: 4" puts "Musterdorf" into this box and
// "4" into the Flur box. An entry without a comma stays as it is.
void SuchPanel::KatavoSuchbegriffGemarkung_Click()
{
    const QStringList teile = KatavoSuchbegriffGemarkung->currentText().split(u',');
    if (teile.size() < 2)
        return;
    const QString flur = QString(teile[1]).remove(QStringLiteral("Flur:")).trimmed();
    const QString gemarkung = teile[0].trimmed();
    // Setting the text runs KatavoSuchbegriffGemarkung_Change at once, which may clear or
    // overwrite the Flur; the Flur is therefore set after it.
    KatavoSuchbegriffGemarkung->setEditText(gemarkung);
    KatavoSuchbegriffFlur->setText(flur);
}

// Copies the index, not the text, so both boxes must list the same fields in the same order.
void SuchPanel::KatavoSuchenInFeld_Click()
{
    KatavoSortierenNachFeld->setCurrentIndex(KatavoSuchenInFeld->currentIndex());
}

void SuchPanel::KatavoSuchbegriff_KeyPress(int taste)
{
    if (taste != 13)
        return;
    CmdKatavoSuchbegriff_Click();
    // The whole term is selected after the search, so that the next typing replaces it.
    KatavoSuchbegriff->setSelection(0, int(KatavoSuchbegriff->text().size()));
}

void SuchPanel::KatavoSuchbegriffGemarkung_KeyPress(int taste)
{
    // Runs for each key, and since the filter sees the key first, the text is still the one before
    // that key.
    KatavoSuchbegriffGemarkung_Change();
    if (taste == 13)
        CmdKatavoSuchbegriff_Click();
}

void SuchPanel::KatavoSuchbegriffFlur_KeyPress(int taste)
{
    if (taste == 13)
        CmdKatavoSuchbegriff_Click();
    KatavoSuchbegriffFlur->setSelection(0, int(KatavoSuchbegriffFlur->text().size()));
}

// Answering true swallows the key, so the box itself does not act on Enter as well. Events not
// handled here go on to the base class.
bool SuchPanel::eventFilter(QObject* o, QEvent* e)
{
    // The sort field also follows when the box loses the focus; the event is still passed on.
    if (e->type() == QEvent::FocusOut && o == KatavoSuchenInFeld) {
        KatavoSuchenInFeld_Click();
    } else if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Return and the keypad's Enter have different key codes in Qt; both become 13, the value
        // the KeyPress methods test.
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const int taste = enter ? 13 : k->key();
        if (o == KatavoSuchbegriff && enter) {
            KatavoSuchbegriff_KeyPress(taste);
            return true;
        }
        if (o == KatavoSuchbegriffFlur && enter) {
            KatavoSuchbegriffFlur_KeyPress(taste);
            return true;
        }
        if (o == KatavoSuchbegriffGemarkung->lineEdit()) {
            KatavoSuchbegriffGemarkung_KeyPress(taste);
            // Only Enter is swallowed here; other keys must reach the line edit, or nothing could
            // be typed.
            return enter;
        }
    }
    return QGroupBox::eventFilter(o, e);
}

/*
 * Implements a table widget that keeps its own rows, columns, ticks and row selection and shows
 * them through a thin Qt model. Cells lie as UTF-8 in the row store under a column's slot, the
 * ticks of check columns in separate lists, and `anzeige` holds the order in which the columns
 * appear. Changes to the data go through Geändert, which repaints at once or leaves the change
 * pending until Veröffentlichen resets the model and brings header, current row and scroll
 * position in line. Until then the model reports the old shape, so code that touches the view
 * first looks at `gesperrt` and `ausstehend`. Mouse and key handlers change the selection and then
 * tell the owner by signals.
 */
#include "common/datagrid.h"

#include "common/datagrid_intern.h"
#include "common/dialognamen.h"
#include "common/klartext.h"
#include "common/programmname.h"
#include "common/zahl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <iterator>

// ---- helpers ------------------------------------------------------------------------------

static bool IstWahr(std::string_view t)
{
    // Only these exact spellings count: "WAHR" or " 1" is false. SetzeZelle trims its text before
    // asking; the paths that add rows pass the cell as it is.
    return t == "True" || t == "true" || t == "TRUE" || t == "Wahr" || t == "wahr" || t == "-1" ||
           t == "1";
}

// ---- model --------------------------------------------------------------------------------

DataGridModell::DataGridModell(DataGrid* grid) : QAbstractTableModel(grid), grid(grid) {}

// Reports the shape set by the last Zurücksetzen, not the grid's live count; the two differ while
// a change is pending. A valid parent gets 0, because the cells of a table have no children.
int DataGridModell::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : zeilen; }
int DataGridModell::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : spalten; }

static Qt::Alignment QtAusrichtung(Ausrichtung a)
{
    switch (a) {
    case Ausrichtung::Rechts: return Qt::AlignRight | Qt::AlignVCenter;
    case Ausrichtung::Mitte: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant DataGridModell::data(const QModelIndex& i, int rolle) const
{
    // Checked against the grid's live counts and not the model's: after rows or columns were
    // removed, the view may still ask for cells of the old shape, and the access to `spalten`
    // below would run past the end.
    if (!i.isValid() || i.row() >= grid->ZeilenAnzahl() || i.column() >= grid->SpaltenAnzahl())
        return {};
    const DataGridSpalte& s = grid->spalten[std::size_t(i.column())];
    const int zeile = i.row() + 1;
    switch (rolle) {
    case Qt::DisplayRole:
        if (s.art == SpaltenArt::Häkchen)
            return {};
        // a delivery's or a database's value, drawn through the escape: a line feed would
        // make a second line, a right-to-left override reverse the cell; the edit, the
        // search and every copy keep the value itself
        return NamensAnzeige(grid->Anzeige(i.row(), i.column()), Listenart::Wort);
    case Qt::EditRole:
        return grid->Zelle(zeile, i.column() + 1);
    case Qt::CheckStateRole:
        if (s.art == SpaltenArt::Häkchen)
            return grid->Häkchen(zeile, i.column() + 1) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        // The view's own selection is switched off, so a selected row is visible only through this
        // colour. It goes before the column's colour, and that before the stripes; `zeile` counts
        // from 1, so the top row takes farbeUngerade.
        if (grid->Ausgewählt(zeile))
            return grid->farbeAuswahl;
        if (s.hintergrund.isValid())
            return s.hintergrund;
        return (zeile % 2 == 0) ? grid->farbeGerade : grid->farbeUngerade;
    case Qt::ForegroundRole:
        if (grid->Ausgewählt(zeile))
            return QColor(Qt::black);
        if (s.vordergrund.isValid())
            return s.vordergrund;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(QtAusrichtung(s.ausrichtung));
    default:
        return {};
    }
}

QVariant DataGridModell::headerData(int abschnitt, Qt::Orientation o, int rolle) const
{
    if (o == Qt::Vertical) {
        if (rolle == Qt::DisplayRole)
            return abschnitt + 1;
        return {};
    }
    if (abschnitt < 0 || abschnitt >= grid->SpaltenAnzahl())
        return {};
    const DataGridSpalte& s = grid->spalten[std::size_t(abschnitt)];
    if (rolle == Qt::DisplayRole)
        return s.titel;
    if (rolle == Qt::ToolTipRole)
        return KlartextTipp(s.schlüssel);   // a column name may come from an imported file
    if (rolle == Qt::TextAlignmentRole)
        return QVariant::fromValue(QtAusrichtung(s.kopfAusrichtung));
    return {};
}

Qt::ItemFlags DataGridModell::flags(const QModelIndex& i) const
{
    if (!i.isValid())
        return Qt::NoItemFlags;
    // A check column gets neither the editable nor the checkable flag: its tick changes in
    // mousePressEvent and not through setData.
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (i.column() < grid->SpaltenAnzahl() &&
        grid->spalten[std::size_t(i.column())].art == SpaltenArt::Text)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataGridModell::setData(const QModelIndex& i, const QVariant& wert, int rolle)
{
    if (rolle != Qt::EditRole || !i.isValid())
        return false;
    // The receiver may rewrite `text` or refuse the edit by setting `aktion` to anything but 0.
    // Both pointers lead to local variables, so the slot must be connected directly; a queued one
    // would run after they are gone.
    QString text = wert.toString();
    int aktion = 0;
    emit grid->AenderungPruefen(i.row() + 1, i.column() + 1, &text, &aktion);
    if (aktion != 0)
        return false;
    grid->SetzeZelle(i.row() + 1, i.column() + 1, text);
    return true;
}

void DataGridModell::Zurücksetzen(int z, int s)
{
    // The counts may change only between these two calls; Qt requires it, as the view drops its
    // old indexes here and asks for the new shape afterwards.
    beginResetModel();
    zeilen = z;
    spalten = s;
    endResetModel();
}

// ---- filter row ---------------------------------------------------------------------------

DataGridFilterZeile::DataGridFilterZeile(DataGrid* grid) : QWidget(grid), grid(grid)
{
    beschriftung = new QLabel(QStringLiteral("Suche:"), this);
    KlartextLabel(beschriftung);
    beschriftung->setAutoFillBackground(true);
    QPalette pal = beschriftung->palette();
    pal.setColor(QPalette::Window, QColor(227, 239, 255));
    beschriftung->setPalette(pal);
}

QSize DataGridFilterZeile::sizeHint() const
{
    // The fields may not exist yet when the height is wanted, so a throwaway line edit supplies it
    // for the current style and font.
    QLineEdit probe;
    return QSize(100, probe.sizeHint().height());
}

// Makes the number of fields equal to the number of columns by adding or deleting at the end. A
// field belongs to a column number and not to a key, so the number captured for returnPressed
// stays right as long as the field lives.
void DataGridFilterZeile::FelderAbgleichen()
{
    const int n = grid->SpaltenAnzahl();
    while (int(felder.size()) < n) {
        auto* f = new QLineEdit(this);
        f->setFrame(false);
        const int spalte = int(felder.size()) + 1;
        connect(f, &QLineEdit::returnPressed, grid, [this, spalte] { grid->FilterSuche(spalte); });
        felder.push_back(f);
    }
    while (int(felder.size()) > n) {
        delete felder.back();
        felder.pop_back();
    }
}

void DataGridFilterZeile::Anordnen()
{
    // While the grid is locked its columns may differ from what the header shows: a field
    // without a section of the header stays hidden.
    const int n = int(felder.size());
    const int h = height();
    const int links = grid->verticalHeader()->isHidden() ? 0 : grid->verticalHeader()->width();
    beschriftung->setGeometry(0, 0, links, h);
    QHeaderView* kopf = grid->horizontalHeader();
    for (int i = 0; i < n; ++i) {
        QLineEdit* f = felder[std::size_t(i)];
        if (i >= kopf->count() || kopf->isSectionHidden(i)) {
            f->hide();
            continue;
        }
        // sectionViewportPosition already takes the horizontal scrolling into account and may be
        // negative. With `links` 40, a position of -30 and a width of 100, x is 10 and the field
        // ends at 110: partly visible, so it is shown. At a position of -120 it would end at 20,
        // left of the row numbers, and is hidden.
        const int x = links + kopf->sectionViewportPosition(i);
        const int w = kopf->sectionSize(i);
        if (x + w < links || x > width()) {
            f->hide();
            continue;
        }
        f->setGeometry(x, 0, w - 1, h);
        f->show();
    }
    // A field scrolled partly out begins left of `links`; the label must lie above it to cover
    // that piece.
    beschriftung->raise();
}

// ---- grid ---------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget* eltern, const QString& name)
    : QTableView(eltern), name(name), sp(std::make_unique<Speicher>())
{
    setObjectName(name);
    modell = new DataGridModell(this);
    setModel(modell);
    // Selected rows are kept in `auswahl` and painted by DataGridModell, so Qt's selection model
    // serves for the current index alone.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setShowGrid(true);
    setWordWrap(false);
    setAcceptDrops(true);
    setCornerButtonEnabled(false);
    QHeaderView* vh = verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(fontMetrics().height() + 6);
    vh->setMinimumWidth(600 / TwipsJePixel);
    // A press on a row's number selects the row as a press on one of its cells does.
    vh->viewport()->installEventFilter(this);
    QHeaderView* hh = horizontalHeader();
    hh->setSectionsMovable(true);
    hh->setSectionsClickable(true);
    hh->setHighlightSections(false);
    hh->setMinimumSectionSize(4);
    hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(hh, &QHeaderView::sectionMoved, this, [this] { KopfVerschoben(); });
    connect(hh, &QHeaderView::sectionResized, this, [this](int logisch, int, int neu) {
        // Sizes set by KopfAbgleichen also arrive here; without this check the rounded pixels
        // would overwrite the exact width in twips. A hidden section reports size 0, which is not
        // stored, so the column has its old width when it is shown again.
        if (abgleich || logisch < 0 || logisch >= SpaltenAnzahl())
            return;
        if (neu > 0)
            spalten[std::size_t(logisch)].breite = neu * TwipsJePixel;
        if (filter && !filter->isHidden())
            filter->Anordnen();
    });
    connect(hh, &QHeaderView::sectionClicked, this, [this](int logisch) { KopfGeklickt(logisch); });
    filter = new DataGridFilterZeile(this);
    filter->hide();
    beschriftung = new QLabel(this);
    KlartextLabel(beschriftung);   // captions may name tables and files
    beschriftung->setAutoFillBackground(false);
    // Its look is given when it is first shown: most grids never show a caption, and styling
    // a widget is a large share of making a grid. The headers' look likewise waits for the
    // grid's first show: a grid filled and read without being shown (a batch run, a work
    // grid of an import) need not style them.
    beschriftung->hide();
}

void DataGrid::showEvent(QShowEvent* e)
{
    if (!kopfGestaltet)
        KopfGestalten();
    QTableView::showEvent(e);
}

void DataGrid::KopfGestalten()
{
    kopfGestaltet = true;
    const QString stil = QStringLiteral("QHeaderView::section { background-color: %1; "
                                        "border: 1px solid palette(mid); padding: 1px 3px; }")
                             .arg(farbeKopf.name());
    horizontalHeader()->setStyleSheet(stil);
    verticalHeader()->setStyleSheet(stil);
}

DataGrid::~DataGrid() = default;

// Translates a column number, counted from 1, into the column's place in the stored rows. Numbers
// move up when a column is removed, slots do not: after the first of three columns is gone, column
// 1 has slot 1 and column 2 has slot 2. An invalid number gives -1.
int DataGrid::Slot(int spalte) const
{
    if (spalte < 1 || spalte > SpaltenAnzahl())
        return -1;
    return spalten[std::size_t(spalte - 1)].slot;
}

// ---- columns ------------------------------------------------------------------------------

int DataGrid::SpalteHinzufügen(const QString& schlüssel, const QString& titel, int breiteTwips,
                               int einstellung4, bool sichtbar, SpaltenArt art, int einstellung7,
                               int einstellung8, int einstellung9)
{
    // A key names one column: adding it again answers the existing number and ignores all the
    // other arguments.
    if (const int vorhanden = SpaltenNummer(schlüssel))
        return vorhanden;
    DataGridSpalte s;
    s.schlüssel = schlüssel;
    s.titel = titel;
    s.breite = breiteTwips;
    s.sichtbar = sichtbar;
    s.art = art;
    s.einstellung4 = einstellung4;
    s.einstellung7 = einstellung7;
    s.einstellung8 = einstellung8;
    s.einstellung9 = einstellung9;
    s.slot = nächsterSlot++;
    if (art == SpaltenArt::Häkchen)
        s.ausrichtung = Ausrichtung::Mitte;
    // `häkchen` has one list per slot ever given out, and those of text columns stay empty. A
    // check column added to a filled grid starts with an unset tick for each row already there.
    sp->häkchen.resize(std::size_t(nächsterSlot));
    if (art == SpaltenArt::Häkchen)
        sp->häkchen[std::size_t(s.slot)].assign(sp->zeilen.Anzahl(), 0);
    spalten.push_back(s);
    anzeige.push_back(int(spalten.size()) - 1);
    Geändert(Änderung::Struktur);
    return int(spalten.size());
}

// Answers 0 for an unknown key. Spalte(0) is null, so the number can be passed on without a test:
// Zelle with an unknown key gives an empty text, and SetzeZelle does nothing.
int DataGrid::SpaltenNummer(const QString& schlüssel) const
{
    for (std::size_t i = 0; i < spalten.size(); ++i)
        if (spalten[i].schlüssel == schlüssel)
            return int(i) + 1;
    return 0;
}

const DataGridSpalte* DataGrid::Spalte(int nummer) const
{
    return (nummer >= 1 && nummer <= SpaltenAnzahl()) ? &spalten[std::size_t(nummer - 1)] : nullptr;
}

const DataGridSpalte* DataGrid::Spalte(const QString& schlüssel) const
{
    return Spalte(SpaltenNummer(schlüssel));
}

QString DataGrid::SpaltenSchlüssel(int n) const { return Spalte(n) ? Spalte(n)->schlüssel : QString(); }
QString DataGrid::SpaltenTitel(int n) const { return Spalte(n) ? Spalte(n)->titel : QString(); }

void DataGrid::SetzeSpaltenTitel(int n, const QString& titel)
{
    if (!Spalte(n))
        return;
    spalten[std::size_t(n - 1)].titel = titel;
    if (!gesperrt)
        emit modell->headerDataChanged(Qt::Horizontal, n - 1, n - 1);
}

int DataGrid::SpaltenBreite(int n) const { return Spalte(n) ? Spalte(n)->breite : 0; }

void DataGrid::SetzeSpaltenBreite(int n, int twips)
{
    if (!Spalte(n))
        return;
    spalten[std::size_t(n - 1)].breite = std::max(0, twips);
    Geändert(Änderung::Zeilen);  // header state only; cheap when published
}

void DataGrid::SetzeMinBreite(int n, int twips)
{
    if (Spalte(n))
        spalten[std::size_t(n - 1)].minBreite = twips;
}

bool DataGrid::SpalteSichtbar(int n) const { return Spalte(n) && Spalte(n)->sichtbar; }

void DataGrid::SetzeSpalteSichtbar(int n, bool an)
{
    if (!Spalte(n))
        return;
    spalten[std::size_t(n - 1)].sichtbar = an;
    // While a change is pending, the header's sections may not match `spalten`. Then only the flag
    // is set, and Veröffentlichen applies visibility and order together with the new shape.
    if (!gesperrt && !ausstehend)
        KopfAbgleichen();
    else
        ausstehend = true;
}

int DataGrid::SpaltenPosition(int n) const
{
    if (!Spalte(n))
        return 0;
    const auto it = std::find(anzeige.begin(), anzeige.end(), n - 1);
    return int(it - anzeige.begin()) + 1;
}

void DataGrid::SetzeSpaltenPosition(int n, int position)
{
    if (!Spalte(n) || anzeige.empty())
        return;
    // The limit makes the insertion below valid although the list is one shorter by then. Moving
    // column 1 to position 3 in {0, 1, 2} first leaves {1, 2} and then gives {1, 2, 0}.
    position = std::clamp(position, 1, int(anzeige.size()));
    const auto it = std::find(anzeige.begin(), anzeige.end(), n - 1);
    anzeige.erase(it);
    anzeige.insert(anzeige.begin() + (position - 1), n - 1);
    if (!gesperrt && !ausstehend)
        KopfAbgleichen();
    else
        ausstehend = true;
}

int DataGrid::SpalteAnPosition(int position) const
{
    if (position < 1 || position > int(anzeige.size()))
        return 0;
    return anzeige[std::size_t(position - 1)] + 1;
}

void DataGrid::SetzeWertArt(int n, int wertArt)
{
    if (Spalte(n))
        spalten[std::size_t(n - 1)].wertArt = wertArt;
}

void DataGrid::SetzeAusrichtung(int n, Ausrichtung zellen, Ausrichtung kopf)
{
    if (!Spalte(n))
        return;
    spalten[std::size_t(n - 1)].ausrichtung = zellen;
    spalten[std::size_t(n - 1)].kopfAusrichtung = kopf;
    if (!gesperrt)
        viewport()->update();
}

void DataGrid::SetzeFormat(int n, const QString& format)
{
    if (Spalte(n))
        spalten[std::size_t(n - 1)].format = format;
}

void DataGrid::SetzeFarben(int n, const QColor& hinter, const QColor& vorder)
{
    if (!Spalte(n))
        return;
    spalten[std::size_t(n - 1)].hintergrund = hinter;
    spalten[std::size_t(n - 1)].vordergrund = vorder;
    if (!gesperrt)
        viewport()->update();
}

void DataGrid::SpalteEntfernen(int n)
{
    if (!Spalte(n))
        return;
    // Read before the column is erased; afterwards the number n belongs to its successor.
    const int slot = spalten[std::size_t(n - 1)].slot;
    if (std::size_t(slot) < sp->häkchen.size())
        sp->häkchen[std::size_t(slot)].clear();
    spalten.erase(spalten.begin() + (n - 1));
    anzeige.erase(std::find(anzeige.begin(), anzeige.end(), n - 1));
    // `anzeige` has to stay a permutation of the column indexes, so those above the removed one
    // move down. Removing column 1 from {2, 0, 1} leaves {2, 1}, which becomes {1, 0}.
    for (int& a : anzeige)
        if (a > n - 1)
            --a;
    // The cells stay in the records until the rows are written anew; the slot is not reused.
    Geändert(Änderung::Struktur);
}

// Sets the width from the title and a sample of the cells, measured as they are displayed, with
// number formats applied. The title is measured in the header's font and the cells in the grid's,
// as the two may differ.
void DataGrid::SpalteAnInhaltAnpassen(int n)
{
    const DataGridSpalte* s = Spalte(n);
    if (!s)
        return;
    const QFontMetrics fm(font());
    const QFontMetrics fk(horizontalHeader()->font());
    int px = fk.horizontalAdvance(s->titel) + 12;
    const int zeilen = ZeilenAnzahl();
    // A cell is measured by its first characters: a column never needs to be wider than
    // they are, and laying out a text of many thousand characters for each sampled row
    // would take seconds.
    constexpr qsizetype gemessen = 1000;
    // Rows of a join repeat their texts: each distinct text is laid out once.
    QSet<QString> schonGemessen;
    auto messen = [&](int von, int bis) {
        for (int z = std::max(1, von); z <= std::min(zeilen, bis); ++z) {
            QString t = Anzeige(z - 1, n - 1);
            if (t.isEmpty())
                continue;
            if (t.size() > gemessen)
                t.truncate(gemessen);
            if (schonGemessen.contains(t))
                continue;
            px = std::max(px, fm.horizontalAdvance(t) + 8);
            schonGemessen.insert(t);
        }
    };
    // A sample keeps this fast on a million rows: the first rows and those in view.
    messen(1, 2000);
    // This range may overlap the first 2000 rows; texts met there are already in `schonGemessen`
    // and are not laid out again.
    const int erste = ErsteSichtbareZeile();
    messen(erste, erste + 100);
    // Measured in pixels but stored in twips. A minimum set with SetzeMinBreite wins over a
    // smaller result.
    spalten[std::size_t(n - 1)].breite = std::max(px * TwipsJePixel, s->minBreite);
    Geändert(Änderung::Zeilen);
}

void DataGrid::SpalteZeigen(int n)
{
    if (!Spalte(n) || gesperrt || ausstehend)
        return;
    horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(n - 1));
}

// ---- rows ---------------------------------------------------------------------------------

int DataGrid::ZeilenAnzahl() const { return int(sp->zeilen.Anzahl()); }

int DataGrid::ZeileHinzufügen() { return ZeileHinzufügenUtf8(nullptr, 0); }

// Splits a line at its tabs into one new row. With 3 columns, "a\tb" passes on 2 cells, and
// "a\t\tc\td" passes a, an empty cell and c, while d is dropped. The fields are views into `utf8`,
// which therefore has to live until the row is added.
int DataGrid::ZeileHinzufügen(const QString& tabText)
{
    const QByteArray utf8 = tabText.toUtf8();
    std::vector<std::string_view> felder;
    felder.reserve(spalten.size());
    std::string_view rest(utf8.constData(), std::size_t(utf8.size()));
    while (int(felder.size()) < SpaltenAnzahl()) {
        const std::size_t tab = rest.find('\t');
        felder.push_back(rest.substr(0, tab));
        if (tab == std::string_view::npos)
            break;
        rest.remove_prefix(tab + 1);
    }
    return ZeileHinzufügenUtf8(felder.data(), int(felder.size()));
}

// Appends a row and answers its number, counted from 1. Surplus cells are ignored. Every check
// column gets an entry for the row even if no cell was given for it, since the lists of ticks are
// indexed by row.
int DataGrid::ZeileHinzufügenUtf8(const std::string_view* zellen, int anzahl)
{
    anzahl = std::min(anzahl, SpaltenAnzahl());
    const std::size_t zeile = sp->zeilen.Anzahl();
    // True when column i has slot i throughout and no slot is left over from a removed column; the
    // caller's cells can then go to the store as they stand. Otherwise they are spread by slot:
    // with slots 0 and 2 in use, the cells a and b become a, empty, b.
    bool identisch = nächsterSlot == SpaltenAnzahl();
    bool häkchen = false;
    for (int i = 0; i < SpaltenAnzahl(); ++i) {
        const DataGridSpalte& s = spalten[std::size_t(i)];
        identisch = identisch && s.slot == i;
        häkchen = häkchen || s.art == SpaltenArt::Häkchen;
    }
    if (identisch && !häkchen) {
        sp->zeilen.Anhängen(zellen, anzahl);
    } else {
        // Kept from call to call, so that filling many rows does not allocate a new list for each.
        // The assign clears what the previous row left in it.
        thread_local std::vector<std::string_view> fächer;
        fächer.assign(std::size_t(nächsterSlot), std::string_view());
        for (int i = 0; i < anzahl; ++i) {
            const DataGridSpalte& s = spalten[std::size_t(i)];
            // The cell of a check column is not stored as text on this path; its value goes into
            // the column's list of ticks below.
            if (s.art == SpaltenArt::Text)
                fächer[std::size_t(s.slot)] = zellen[i];
        }
        sp->zeilen.Anhängen(fächer.data(), nächsterSlot);
    }
    for (const DataGridSpalte& s : spalten)
        if (s.art == SpaltenArt::Häkchen) {
            auto& h = sp->häkchen[std::size_t(s.slot)];
            if (h.size() != zeile + 1)
                h.resize(zeile + 1, 0);
        }
    for (int i = 0; i < anzahl; ++i) {
        const DataGridSpalte& s = spalten[std::size_t(i)];
        if (s.art == SpaltenArt::Häkchen)
            sp->häkchen[std::size_t(s.slot)][zeile] = IstWahr(zellen[i]) ? 1 : 0;
    }
    auswahl.push_back(0);
    Geändert(Änderung::Zeilen);
    return int(zeile) + 1;
}

std::size_t DataGrid::ZeilenSpeicherBytes() const
{
    return sp->zeilen.Bytes();
}

std::size_t DataGrid::GeschriebeneZeilen() const
{
    return sp->zeilen.GeschriebeneSätze();
}

void DataGrid::ZeilenÜbernehmen(DataGridSpeicher&& neu, const std::vector<std::uint32_t>& ordnung,
                                const std::function<void(std::size_t)>& fortschritt)
{
    // The finished store can be moved in whole only if the grid is empty, `ordnung` has as many
    // entries as `neu` has rows, and each text column's slot equals its position. Otherwise the
    // rows are read column by column and added one at a time. The slot of a check column does not
    // matter, because its cells are turned into ticks by column position.
    bool eigeneOrdnung = ZeilenAnzahl() == 0 && ordnung.size() == neu.Anzahl();
    for (int i = 0; i < SpaltenAnzahl(); ++i) {
        const DataGridSpalte& s = spalten[std::size_t(i)];
        eigeneOrdnung = eigeneOrdnung && (s.art == SpaltenArt::Häkchen || s.slot == i);
    }
    if (!eigeneOrdnung) {
        std::vector<std::string_view> zellen(static_cast<std::size_t>(SpaltenAnzahl()));
        std::size_t k = 0;
        for (std::uint32_t z : ordnung) {
            for (int i = 0; i < SpaltenAnzahl(); ++i)
                zellen[std::size_t(i)] = neu.Zelle(z, i);
            ZeileHinzufügenUtf8(zellen.data(), SpaltenAnzahl());
            if (++k % 20 == 0 && fortschritt)
                fortschritt(k);
        }
        return;
    }
    // A check column's cell would have ticked it, as the row-by-row path reads it.
    const std::size_t n = ordnung.size();
    neu.Umordnen(ordnung, fortschritt);
    sp->zeilen = std::move(neu);
    for (int i = 0; i < SpaltenAnzahl(); ++i) {
        const DataGridSpalte& s = spalten[std::size_t(i)];
        if (s.art != SpaltenArt::Häkchen)
            continue;
        auto& h = sp->häkchen[std::size_t(s.slot)];
        h.assign(n, 0);
        // Read after the reordering and the move, so that tick z belongs to row z in its new
        // place.
        for (std::size_t z = 0; z < n; ++z)
            h[z] = IstWahr(sp->zeilen.Zelle(z, i)) ? 1 : 0;
    }
    auswahl.assign(n, 0);
    anzahlAusgewählt = 0;
    Geändert(Änderung::Zeilen);
}

// Rows, ticks and selection flags share one index, so all three lose the entry z together; leaving
// one out would shift the following rows against each other.
void DataGrid::ZeileEntfernen(int zeile)
{
    if (!ZeileGültig(zeile))
        return;
    const std::size_t z = std::size_t(zeile - 1);
    sp->zeilen.Entfernen(z);
    for (auto& h : sp->häkchen)
        if (z < h.size())
            h.erase(h.begin() + std::ptrdiff_t(z));
    // The flag has to be read before it is erased, or anzahlAusgewählt would no longer match the
    // flags.
    if (auswahl[z])
        --anzahlAusgewählt;
    auswahl.erase(auswahl.begin() + std::ptrdiff_t(z));
    // Removing the last of 5 rows while it is current makes row 4 current; in a grid that has
    // become empty the value is 0, meaning no current row.
    if (aktuelleZeile > ZeilenAnzahl())
        aktuelleZeile = ZeilenAnzahl();
    Geändert(Änderung::Zeilen);
}

// Removes all selected rows and answers how many there were. The rows that stay are collected by
// index first, then the store and the ticks are rebuilt from that list, so the cost does not grow
// with the number of rows removed one by one.
int DataGrid::AusgewählteZeilenEntfernen()
{
    if (anzahlAusgewählt == 0)
        return 0;
    const int gesamt = anzahlAusgewählt;
    int erledigt = 0;
    // Rebuild in one pass instead of erasing row by row.
    std::vector<std::uint32_t> bleiben;
    bleiben.reserve(auswahl.size());
    for (std::size_t i = 0; i < auswahl.size(); ++i) {
        if (!auswahl[i]) {
            bleiben.push_back(std::uint32_t(i));
        } else if (++erledigt % 20 == 0 || erledigt == gesamt) {
            // Reported at each 20th row and at the last: 45 rows give 20, 40 and 45. Nothing has
            // been removed yet at this point, and the loop is walking through `auswahl`, so a
            // receiver must not add or remove rows.
            emit LoeschFortschritt(erledigt, gesamt);
        }
    }
    DataGridSpeicher neu;
    for (std::uint32_t i : bleiben) {
        const char* satz = sp->zeilen.Satz(i);
        // Records may have different numbers of cells, because a column added later does not
        // lengthen older rows; each one is copied with its own count.
        const int n = DataGridSpeicher::Zellen(satz);
        thread_local std::vector<std::string_view> z;
        z.resize(std::size_t(n));
        for (int k = 0; k < n; ++k)
            z[std::size_t(k)] = sp->zeilen.Zelle(satz, k);
        neu.Anhängen(z.data(), n);
    }
    sp->zeilen = std::move(neu);
    for (auto& h : sp->häkchen) {
        // The lists of text columns and of removed columns are empty. Any other list has an entry
        // for each row, which the access h[i] relies on.
        if (h.empty())
            continue;
        std::vector<uint8_t> n2;
        n2.reserve(bleiben.size());
        for (std::uint32_t i : bleiben)
            n2.push_back(h[i]);
        h.swap(n2);
    }
    auswahl.assign(bleiben.size(), 0);
    anzahlAusgewählt = 0;
    aktuelleZeile = std::min(aktuelleZeile, ZeilenAnzahl());
    Geändert(Änderung::Zeilen);
    emit AuswahlGeaendert();
    return gesamt;
}

void DataGrid::ZeilenLeeren()
{
    sp->zeilen.Leeren();
    for (auto& h : sp->häkchen)
        h.clear();
    auswahl.clear();
    anzahlAusgewählt = 0;
    aktuelleZeile = 0;
    Geändert(Änderung::Zeilen);
}

void DataGrid::AllesLeeren()
{
    ZeilenLeeren();
    spalten.clear();
    anzeige.clear();
    sp->häkchen.clear();
    // Slots may start again at 0 here because no row is left that could hold cells under the old
    // ones. SpalteEntfernen, which keeps the rows, must not do this.
    nächsterSlot = 0;
    sortSpalte = -1;
    Geändert(Änderung::Struktur);
}

// Reads the stored text only. For a check column that is not the current tick, because
// SetzeHäkchen writes to the separate list; Zelle and Häkchen give the right value for both kinds.
std::string_view DataGrid::ZelleUtf8(int zeile, int spalte) const
{
    const int slot = Slot(spalte);
    if (slot < 0 || !ZeileGültig(zeile))
        return {};
    return sp->zeilen.Zelle(std::size_t(zeile - 1), slot);
}

QString DataGrid::Zelle(int zeile, int spalte) const
{
    const DataGridSpalte* s = Spalte(spalte);
    if (!s || !ZeileGültig(zeile))
        return {};
    if (s->art == SpaltenArt::Häkchen)
        return Häkchen(zeile, spalte) ? QStringLiteral("True") : QStringLiteral("False");
    const std::string_view t = ZelleUtf8(zeile, spalte);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

QString DataGrid::Zelle(int zeile, const QString& schlüssel) const
{
    return Zelle(zeile, SpaltenNummer(schlüssel));
}

void DataGrid::SetzeZelle(int zeile, int spalte, const QString& text)
{
    const DataGridSpalte* s = Spalte(spalte);
    if (!s || !ZeileGültig(zeile))
        return;
    // SetzeHäkchen sends text columns back to SetzeZelle. The two test for opposite kinds, so a
    // call is passed on once at most.
    if (s->art == SpaltenArt::Häkchen) {
        const QByteArray b = text.trimmed().toUtf8();
        SetzeHäkchen(zeile, spalte, IstWahr(std::string_view(b.constData(), std::size_t(b.size()))));
        return;
    }
    const std::size_t z = std::size_t(zeile - 1);
    const char* satz = sp->zeilen.Satz(z);
    // A row older than the column has no cell at this slot yet. With 2 stored cells and slot 3,
    // the record is rewritten with 4. Cells of removed columns are carried along, as their slots
    // still count.
    const int n = std::max(DataGridSpeicher::Zellen(satz), s->slot + 1);
    std::vector<std::string_view> zellen(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        zellen[std::size_t(k)] = sp->zeilen.Zelle(satz, k);
    // Must stay alive until Ersetzen has run, because the list of cells only views these bytes.
    const QByteArray neu = text.toUtf8();
    zellen[std::size_t(s->slot)] = std::string_view(neu.constData(), std::size_t(neu.size()));
    sp->zeilen.Ersetzen(z, zellen.data(), n);
    Geändert(Änderung::Zelle, zeile);
}

void DataGrid::SetzeZelle(int zeile, const QString& schlüssel, const QString& text)
{
    SetzeZelle(zeile, SpaltenNummer(schlüssel), text);
}

bool DataGrid::Häkchen(int zeile, int spalte) const
{
    const DataGridSpalte* s = Spalte(spalte);
    if (!s || !ZeileGültig(zeile))
        return false;
    if (s->art == SpaltenArt::Häkchen) {
        const auto& h = sp->häkchen[std::size_t(s->slot)];
        return std::size_t(zeile - 1) < h.size() && h[std::size_t(zeile - 1)];
    }
    const std::string_view t = ZelleUtf8(zeile, spalte);
    return IstWahr(t);
}

void DataGrid::SetzeHäkchen(int zeile, int spalte, bool an)
{
    const DataGridSpalte* s = Spalte(spalte);
    if (!s || !ZeileGültig(zeile))
        return;
    if (s->art != SpaltenArt::Häkchen) {
        SetzeZelle(zeile, spalte, an ? QStringLiteral("True") : QStringLiteral("False"));
        return;
    }
    auto& h = sp->häkchen[std::size_t(s->slot)];
    if (h.size() < std::size_t(ZeilenAnzahl()))
        h.resize(std::size_t(ZeilenAnzahl()), 0);
    h[std::size_t(zeile - 1)] = an ? 1 : 0;
    Geändert(Änderung::Zelle, zeile);
}

// ---- current row, scrolling, selection ----------------------------------------------------

int DataGrid::AktuelleZeile() const { return aktuelleZeile; }
int DataGrid::AktuelleSpalte() const { return aktuelleSpalte; }

void DataGrid::SetzeAktuelleZeile(int zeile)
{
    // 0 is allowed and means that there is no current row. While locked or pending only the number
    // is kept, and Veröffentlichen sets the index once the model has the row.
    aktuelleZeile = std::clamp(zeile, 0, ZeilenAnzahl());
    if (!gesperrt && !ausstehend)
        AktuelleZeileZeigen();
}

void DataGrid::AktuelleZeileZeigen()
{
    // Makes currentChanged ignore the index set below. Otherwise the substitute column 0, used
    // when aktuelleSpalte is beyond the published columns, would replace the stored column.
    abgleich = true;
    if (aktuelleZeile >= 1 && aktuelleZeile <= modell->rowCount()) {
        int spalte = std::max(0, aktuelleSpalte - 1);
        if (spalte >= modell->columnCount())
            spalte = 0;
        selectionModel()->setCurrentIndex(modell->index(aktuelleZeile - 1, spalte),
                                          QItemSelectionModel::NoUpdate);
    }
    abgleich = false;
}

void DataGrid::currentChanged(const QModelIndex& aktuell, const QModelIndex& vorher)
{
    QTableView::currentChanged(aktuell, vorher);
    // An index that points nowhere leaves the stored row as it is, so that AktuelleZeileZeigen can
    // restore it after a reset of the model.
    if (abgleich || !aktuell.isValid())
        return;
    aktuelleZeile = aktuell.row() + 1;
    aktuelleSpalte = aktuell.column() + 1;
}

int DataGrid::ErsteSichtbareZeile() const
{
    // The view still shows the old rows here, so the row last asked for is answered instead of the
    // one on screen.
    if (ausstehend || gesperrt)
        return std::max(1, ersteZeile);
    const int r = rowAt(0);
    return r < 0 ? (ZeilenAnzahl() > 0 ? 1 : 0) : r + 1;
}

void DataGrid::SetzeErsteSichtbareZeile(int zeile)
{
    // Remembered as well as applied: Veröffentlichen sets the scroll bar from this value, because
    // a reset of the model loses the position.
    ersteZeile = std::clamp(zeile, 1, std::max(1, ZeilenAnzahl()));
    if (!gesperrt && !ausstehend)
        verticalScrollBar()->setValue(ersteZeile - 1);
}

bool DataGrid::Ausgewählt(int zeile) const
{
    return ZeileGültig(zeile) && auswahl[std::size_t(zeile - 1)];
}

void DataGrid::SetzeAusgewählt(int zeile, bool an)
{
    if (!ZeileGültig(zeile))
        return;
    uint8_t& a = auswahl[std::size_t(zeile - 1)];
    // anzahlAusgewählt must equal the number of set flags, so a call that changes nothing may not
    // count. No signal is sent from here; the mouse and key handlers emit AuswahlGeaendert
    // themselves.
    if (bool(a) == an)
        return;
    a = an ? 1 : 0;
    anzahlAusgewählt += an ? 1 : -1;
    Geändert(Änderung::Zelle, zeile);
}

// `i` counts from 0, the answer from 1, and 0 means there is no such row. With rows 2, 5 and 7
// selected, i = 1 passes row 2, drops to 0 and stops at row 5. Each call searches from the top, so
// a loop over a large selection is costly.
int DataGrid::AusgewählteZeile(int i) const
{
    if (i < 0 || i >= anzahlAusgewählt)
        return 0;
    for (std::size_t z = 0; z < auswahl.size(); ++z)
        if (auswahl[z] && i-- == 0)
            return int(z) + 1;
    return 0;
}

void DataGrid::AuswahlAufheben()
{
    if (anzahlAusgewählt == 0)
        return;
    std::fill(auswahl.begin(), auswahl.end(), 0);
    anzahlAusgewählt = 0;
    if (!gesperrt)
        viewport()->update();
}

void DataGrid::AlleAuswählen()
{
    std::fill(auswahl.begin(), auswahl.end(), 1);
    anzahlAusgewählt = int(auswahl.size());
    if (!gesperrt)
        viewport()->update();
}

// Adds the range to the selection without clearing what is already there, and leaves repainting to
// the caller. The ends may come in either order and are limited to existing rows; rows already
// selected are not counted twice.
void DataGrid::AuswahlBereich(int von, int bis)
{
    if (von > bis)
        std::swap(von, bis);
    for (int z = std::max(1, von); z <= std::min(bis, ZeilenAnzahl()); ++z)
        if (!auswahl[std::size_t(z - 1)]) {
            auswahl[std::size_t(z - 1)] = 1;
            ++anzahlAusgewählt;
        }
}

// ---- display ------------------------------------------------------------------------------

QString DataGrid::Anzeige(int zeile0, int spalte0) const
{
    // Both indexes count from 0 and are not checked here, unlike the public cell functions that
    // count from 1; the caller has to keep them in range.
    const DataGridSpalte& s = spalten[std::size_t(spalte0)];
    const std::string_view v = sp->zeilen.Zelle(std::size_t(zeile0), s.slot);
    QString t = QString::fromUtf8(v.data(), qsizetype(v.size()));
    // Only columns with wertArt 1 and a format are formatted. A text that ZahlLesen cannot read as
    // a number appears unchanged, so a wrong entry stays visible.
    if (s.wertArt == 1 && !s.format.isEmpty() && !t.isEmpty()) {
        double w;
        if (ZahlLesen(t, &w))
            return ZahlFormat(w, s.format);
    }
    return t;
}

void DataGrid::Geändert(Änderung art, int zeile)
{
    // Under the lock a change leaves just the flag, and SetzeSperre(false) publishes it. Without
    // the lock, a timer of 0 ms publishes when control returns to the event loop, so 1000 rows
    // added in a loop cost one reset of the model and not 1000.
    if (gesperrt || ausstehend) {
        ausstehend = true;
        if (!gesperrt && !veröffentlichungGeplant) {
            veröffentlichungGeplant = true;
            QTimer::singleShot(0, this, [this] {
                veröffentlichungGeplant = false;
                // Between planning and firing, the lock may have been set or Aktualisieren may
                // have published already; in both cases there is nothing to do now.
                if (!gesperrt && ausstehend)
                    Veröffentlichen();
            });
        }
        return;
    }
    if (art == Änderung::Zelle && zeile >= 1 && zeile <= modell->rowCount()) {
        viewport()->update(visualRect(modell->index(zeile - 1, 0)).united(
            visualRect(modell->index(zeile - 1, std::max(0, modell->columnCount() - 1)))));
        viewport()->update();
        return;
    }
    if (art == Änderung::Zeilen && modell->columnCount() == SpaltenAnzahl() &&
        modell->rowCount() == ZeilenAnzahl()) {
        // Same shape: new widths or a new order of the rows.
        KopfAbgleichen();
        emit modell->dataChanged(modell->index(0, 0),
                                 modell->index(std::max(0, ZeilenAnzahl() - 1),
                                               std::max(0, SpaltenAnzahl() - 1)));
        return;
    }
    // Many appends in a row without the lock: publish once when control returns.
    ausstehend = true;
    if (!veröffentlichungGeplant) {
        veröffentlichungGeplant = true;
        QTimer::singleShot(0, this, [this] {
            veröffentlichungGeplant = false;
            if (!gesperrt && ausstehend)
                Veröffentlichen();
        });
    }
}

// Brings the view in line with the data. The reset comes before KopfAbgleichen, which does nothing
// while the header has a different number of sections than there are columns. Current row and
// scroll position follow last, because the reset discards them and they need the new rows.
void DataGrid::Veröffentlichen()
{
    ausstehend = false;
    if (filter && !filter->isHidden())
        filter->FelderAbgleichen();
    modell->Zurücksetzen(ZeilenAnzahl(), SpaltenAnzahl());
    KopfAbgleichen();
    AktuelleZeileZeigen();
    if (ersteZeile >= 1)
        verticalScrollBar()->setValue(ersteZeile - 1);
    if (filter && !filter->isHidden())
        filter->Anordnen();
    viewport()->update();
}

void DataGrid::KopfAbgleichen()
{
    QHeaderView* kopf = horizontalHeader();
    if (kopf->count() != SpaltenAnzahl())
        return;
    // Hiding, resizing and moving sections sends the header's signals back into this class; the
    // flag keeps half-finished states from being written into `spalten` and `anzeige`.
    abgleich = true;
    for (int i = 0; i < SpaltenAnzahl(); ++i) {
        const DataGridSpalte& s = spalten[std::size_t(i)];
        kopf->setSectionHidden(i, !s.sichtbar);
        // Half a pixel is added before the integer division, so the width is rounded to the
        // nearest pixel. A visible column keeps at least 1 pixel, even with width 0.
        const int px = std::max(1, (s.breite + TwipsJePixel / 2) / TwipsJePixel);
        if (kopf->sectionSize(i) != px && s.sichtbar)
            kopf->resizeSection(i, px);
    }
    // Works from left to right: the places before v are already right, so the section wanted is at
    // v or further right, and moving it shifts only places from v on. From 0, 1, 2 to {2, 0, 1}
    // takes one move, of section 2 to place 0.
    for (int v = 0; v < int(anzeige.size()); ++v) {
        const int logisch = anzeige[std::size_t(v)];
        const int jetzt = kopf->visualIndex(logisch);
        if (jetzt != v)
            kopf->moveSection(jetzt, v);
    }
    abgleich = false;
    if (filter && !filter->isHidden())
        filter->Anordnen();
}

void DataGrid::KopfVerschoben()
{
    if (abgleich)
        return;
    QHeaderView* kopf = horizontalHeader();
    // While a change is pending the header may have more sections than `anzeige` has entries, and
    // the loop would write past its end.
    if (kopf->count() != SpaltenAnzahl())
        return;
    for (int v = 0; v < kopf->count(); ++v)
        anzeige[std::size_t(v)] = kopf->logicalIndex(v);
    if (filter && !filter->isHidden())
        filter->Anordnen();
}

void DataGrid::SetzeSperre(bool an)
{
    // The lock does not count its calls: after two calls with true, a single false releases it and
    // publishes. Nested users have to remember whether they set it themselves.
    if (gesperrt == an)
        return;
    gesperrt = an;
    viewport()->setUpdatesEnabled(!an);
    if (!an)
        Aktualisieren();
}

void DataGrid::Aktualisieren()
{
    if (gesperrt)
        return;
    // Publishes at once instead of waiting for the timer, for callers that need the view to be
    // current. A timer still running then finds `ausstehend` cleared and does nothing.
    if (ausstehend || modell->rowCount() != ZeilenAnzahl() || modell->columnCount() != SpaltenAnzahl())
        Veröffentlichen();
    else
        viewport()->update();
}

void DataGrid::SetzeBeschriftung(const QString& text)
{
    if (!text.isEmpty() && beschriftung->styleSheet().isEmpty())
        beschriftung->setStyleSheet(QStringLiteral(
            "QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 palette(window), "
            "stop:1 rgb(227,239,255)); padding: 2px 4px; font-weight: bold; }"));
    beschriftung->setText(text);
    beschriftung->setVisible(!text.isEmpty());
    // The caption takes its height from the margin above the header, so showing or hiding it needs
    // a new layout.
    updateGeometries();
}

QString DataGrid::Beschriftung() const { return beschriftung->text(); }

void DataGrid::SetzeFilterZeileSichtbar(bool an)
{
    // The fields are matched to the columns by Veröffentlichen only while the row is visible, so
    // columns added or removed since then are caught up on here.
    if (an)
        filter->FelderAbgleichen();
    filter->setVisible(an);
    updateGeometries();
}

bool DataGrid::FilterZeileSichtbar() const { return !filter->isHidden(); }

void DataGrid::SetzeFilterBeschriftung(const QString& text) { filter->beschriftung->setText(text); }
QString DataGrid::FilterBeschriftung() const { return filter->beschriftung->text(); }

QString DataGrid::FilterText(int spalte) const
{
    if (spalte < 1 || spalte > int(filter->felder.size()))
        return {};
    return filter->felder[std::size_t(spalte - 1)]->text();
}

void DataGrid::SetzeFilterText(int spalte, const QString& text)
{
    filter->FelderAbgleichen();
    filter->Anordnen();
    if (spalte >= 1 && spalte <= int(filter->felder.size()))
        filter->felder[std::size_t(spalte - 1)]->setText(text);
}

// Runs when Return is pressed in a search field. "Abc" is looked up as "Abc*" in that column, and
// a hit becomes the current row and is scrolled into view. SpaltenSuche is sent in any case, even
// for an empty field or without a hit, so the owner can run a search of its own.
void DataGrid::FilterSuche(int spalte)
{
    const QString text = FilterText(spalte);
    if (!text.isEmpty()) {
        const int z = Suchen(text + QStringLiteral("*"), spalte, 1, false);
        if (z > 0) {
            SetzeAktuelleZeile(z);
            if (!gesperrt)
                scrollTo(modell->index(z - 1, spalte - 1));
        }
    }
    emit SpaltenSuche(spalte);
}

void DataGrid::SetzeFarbschema(const QColor& gerade, const QColor& ungerade, const QColor& auswahl_,
                               const QColor& kopf)
{
    farbeGerade = gerade;
    farbeUngerade = ungerade;
    farbeAuswahl = auswahl_;
    farbeKopf = kopf;
    if (kopfGestaltet)
        KopfGestalten();
    viewport()->update();
}

void DataGrid::updateGeometries()
{
    // Setting the margins in BereicheAnordnen resizes the viewport, which can lead back into this
    // method; the flag ends that recursion.
    if (inGeometrie)
        return;
    inGeometrie = true;
    // The base class goes first, because it sets margins for the headers alone; BereicheAnordnen
    // then replaces them with margins that also leave room for caption and filter row.
    QTableView::updateGeometries();
    BereicheAnordnen();
    inGeometrie = false;
}

void DataGrid::BereicheAnordnen()
{
    if (!beschriftung || !filter)
        return;  // still being built
    const int oben = beschriftung->isHidden() ? 0 : beschriftung->sizeHint().height();
    const int filterH = filter->isHidden() ? 0 : filter->sizeHint().height();
    // With neither caption nor filter row, the layout made by the base class is already right.
    if (oben == 0 && filterH == 0)
        return;
    QHeaderView* hh = horizontalHeader();
    QHeaderView* vh = verticalHeader();
    // The headers' sizes as the view's own layout takes them: a header is never narrower
    // than its minimum, so a margin from the size hint alone would let the row numbers
    // cover the first column.
    const int hhH = hh->isHidden() ? 0 : std::clamp(hh->sizeHint().height(), hh->minimumHeight(), hh->maximumHeight());
    const int vhW = vh->isHidden() ? 0 : std::clamp(vh->sizeHint().width(), vh->minimumWidth(), vh->maximumWidth());
    // From top to bottom lie caption, header, filter row and cells. With heights of 20, 22 and 18
    // the cells begin at 60, the filter row at 42 and the header at 20, right below the caption.
    setViewportMargins(vhW, oben + hhH + filterH, 0, 0);
    const QRect vg = viewport()->geometry();
    hh->setGeometry(vg.left(), vg.top() - filterH - hhH, vg.width(), hhH);
    vh->setGeometry(vg.left() - vhW, vg.top(), vhW, vg.height());
    const QRect cr = contentsRect();
    if (oben > 0)
        beschriftung->setGeometry(cr.left(), cr.top(), cr.width(), oben);
    if (filterH > 0) {
        filter->setGeometry(cr.left(), vg.top() - filterH, cr.width(), filterH);
        filter->Anordnen();
    }
    // The corner button of QTableView has no accessor, so it is found as a direct child. It must
    // follow the header, which no longer begins at the top edge.
    for (QAbstractButton* ecke : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        ecke->setGeometry(vg.left() - vhW, vg.top() - filterH - hhH, vhW, hhH);
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && filter && !filter->isHidden())
        filter->Anordnen();
}

// ---- user input ---------------------------------------------------------------------------

static int VBKnopf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

static int VBUmschalt(Qt::KeyboardModifiers m)
{
    // The keys are added as bits: Shift 1, Ctrl 2, Alt 4, so Shift with Alt gives 5.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// Applies a click or a key to the selection. After a click on row 3, Shift on row 7 selects 3 to
// 7, and Shift on row 5 then selects 3 to 5, because Shift leaves the anchor at 3. Ctrl toggles
// one row and moves the anchor there. With both keys, Ctrl decides about the row and the anchor
// stays.
void DataGrid::ZeileWählen(int zeile, Qt::KeyboardModifiers umschalt)
{
    if (umschalt & Qt::ControlModifier) {
        SetzeAusgewählt(zeile, !Ausgewählt(zeile));
    } else if ((umschalt & Qt::ShiftModifier) && ankerZeile > 0) {
        AuswahlAufheben();
        AuswahlBereich(ankerZeile, zeile);
    } else {
        AuswahlAufheben();
        SetzeAusgewählt(zeile, true);
    }
    if (!(umschalt & Qt::ShiftModifier))
        ankerZeile = zeile;
}

void DataGrid::mousePressEvent(QMouseEvent* e)
{
    // Determined before the base class handles the press, so that it names the cell under the
    // pointer even if that handling moves the view.
    const QModelIndex i = indexAt(e->position().toPoint());
    QTableView::mousePressEvent(e);
    if (!i.isValid())
        return;
    const int zeile = i.row() + 1;
    const int spalte = i.column() + 1;
    if (e->button() == Qt::LeftButton) {
        ZeileWählen(zeile, e->modifiers());
        if (spalten[std::size_t(i.column())].art == SpaltenArt::Häkchen)
            SetzeHäkchen(zeile, spalte, !Häkchen(zeile, spalte));
        viewport()->update();
        emit AuswahlGeaendert();
    }
    // Set before the click signals go out, so that receivers reading the current row and column
    // get the cell that was pressed.
    aktuelleZeile = zeile;
    aktuelleSpalte = spalte;
    emit ZeilenKlick(zeile, VBKnopf(e->button()));
    emit ZellKlick(zeile, spalte, VBKnopf(e->button()), VBUmschalt(e->modifiers()));
}

bool DataGrid::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && o == verticalHeader()->viewport()) {
        const auto* m = static_cast<QMouseEvent*>(e);
        // Beside the rows logicalIndexAt gives -1, which makes `zeile` 0, and the check refuses
        // it. The event is not consumed: the header still handles the press itself.
        const int zeile = verticalHeader()->logicalIndexAt(m->position().toPoint()) + 1;
        if (ZeileGültig(zeile)) {
            if (m->button() == Qt::LeftButton) {
                ZeileWählen(zeile, m->modifiers());
                viewport()->update();
                emit AuswahlGeaendert();
            }
            // The header moves the current row itself (and keeps the column).
            aktuelleZeile = zeile;
            emit ZeilenKlick(zeile, VBKnopf(m->button()));
        }
    }
    return QTableView::eventFilter(o, e);
}

void DataGrid::mouseMoveEvent(QMouseEvent* e)
{
    QTableView::mouseMoveEvent(e);
    if (!(e->buttons() & Qt::LeftButton) || ankerZeile < 1)
        return;
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid())
        return;
    // The range is built anew from the anchor at each move, so dragging back makes it smaller.
    // With Ctrl the earlier selection stays and the range is added to it.
    if (!(e->modifiers() & Qt::ControlModifier))
        AuswahlAufheben();
    AuswahlBereich(ankerZeile, i.row() + 1);
    viewport()->update();
    emit AuswahlGeaendert();
}

void DataGrid::keyPressEvent(QKeyEvent* e)
{
    // While a cell is being edited, Delete belongs to the editor and must not remove rows.
    if (e->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        bool abbrechen = false;
        // 0 stands for the selected rows, any other value for the current row alone. Without
        // selection and current row it is 0 too: VorLoeschen is still sent, and
        // AusgewählteZeilenEntfernen then finds nothing to remove.
        const int kennung = anzahlAusgewählt > 0 ? 0 : aktuelleZeile;
        if (kennung == 0 || ZeileGültig(kennung)) {
            emit VorLoeschen(kennung, &abbrechen);
            if (!abbrechen) {
                if (kennung == 0) {
                    AusgewählteZeilenEntfernen();
                } else {
                    ZeileEntfernen(kennung);
                    emit LoeschFortschritt(1, 1);
                }
            }
        }
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        AlleAuswählen();
        emit AuswahlGeaendert();
        e->accept();
        return;
    }
    const int vorher = currentIndex().isValid() ? currentIndex().row() + 1 : 0;
    // A grid of records: Home and End go to the first and the last row, in the current
    // column (a table would only go to the row's first or last column).
    if ((e->key() == Qt::Key_Home || e->key() == Qt::Key_End) && modell->rowCount() > 0 &&
        state() != QAbstractItemView::EditingState) {
        int spalte = currentIndex().isValid() ? currentIndex().column() : -1;
        if (spalte < 0 || isColumnHidden(spalte)) {
            // The first column shown.
            spalte = 0;
            for (int v = 0; v < horizontalHeader()->count(); ++v)
                if (!isColumnHidden(horizontalHeader()->logicalIndex(v))) {
                    spalte = horizontalHeader()->logicalIndex(v);
                    break;
                }
        }
        const QModelIndex ziel = modell->index(e->key() == Qt::Key_Home ? 0 : modell->rowCount() - 1, spalte);
        // NoUpdate moves the current index alone; the row is selected further down by ZeileWählen,
        // as for the other row keys.
        selectionModel()->setCurrentIndex(ziel, QItemSelectionModel::NoUpdate);
        scrollTo(ziel);
        e->accept();
    } else {
        QTableView::keyPressEvent(e);
    }
    // A key that moves the current row selects the row it comes to, as a click does: Shift
    // extends the selection from the anchor, Ctrl moves the current row alone.
    static const int zeilentasten[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    const int jetzt = currentIndex().isValid() ? currentIndex().row() + 1 : 0;
    // `vorher` was taken before the key was handled. Down on the last row leaves the row
    // unchanged, and then the selection stays as it is too.
    if (jetzt == vorher || !ZeileGültig(jetzt) || (e->modifiers() & Qt::ControlModifier) ||
        std::find(std::begin(zeilentasten), std::end(zeilentasten), e->key()) == std::end(zeilentasten))
        return;
    const Qt::KeyboardModifiers umschalt = e->modifiers() & Qt::ShiftModifier;
    // Without an anchor, extending starts at the row just left: Shift and Down from row 4 set the
    // anchor to 4 and select rows 4 and 5.
    if (umschalt && ankerZeile < 1)
        ankerZeile = ZeileGültig(vorher) ? vorher : jetzt;
    ZeileWählen(jetzt, umschalt);
    viewport()->update();
    emit AuswahlGeaendert();
}

void DataGrid::KopfGeklickt(int logisch)
{
    if (logisch < 0 || logisch >= SpaltenAnzahl())
        return;
    // The first click on a column sorts with order 1, the second with 2, the third with 1 again;
    // another column begins at 1. The receiver of KopfKlick may change the order or set
    // `behandelt` to take over the sorting. Any order other than 1 or 2 leaves the rows and the
    // remembered column alone.
    int ordnung = (sortSpalte == logisch && sortOrdnung == 1) ? 2 : 1;
    bool behandelt = false;
    emit KopfKlick(logisch + 1, &ordnung, &behandelt);
    if (behandelt)
        return;
    if (ordnung == 1 || ordnung == 2) {
        Sortieren(std::vector<int>{logisch + 1}, ordnung);
        sortSpalte = logisch;
        sortOrdnung = ordnung;
    }
}

void DataGrid::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        QTableView::dragEnterEvent(e);
}

void DataGrid::dragMoveEvent(QDragMoveEvent* e)
{
    // Accepting the entry is not enough: the base class may refuse the later moves over the cells,
    // and then no drop would arrive.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        QTableView::dragMoveEvent(e);
}

void DataGrid::dropEvent(QDropEvent* e)
{
    QStringList dateien;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile())
            dateien << u.toLocalFile();
    // Only local files are handed on, so a drop mixing files and web addresses delivers the files
    // alone; without any file the base class decides.
    if (!dateien.isEmpty()) {
        e->acceptProposedAction();
        emit DateienAbgelegt(dateien);
        return;
    }
    QTableView::dropEvent(e);
}

// ---- stored widths ------------------------------------------------------------------------

void DataGrid::SpaltenbreitenSpeichern(const QString& abschnitt, const QString& eintrag) const
{
    QSettings einst(EinstellungsOrganisation(), abschnitt.isEmpty() ? name : abschnitt);
    QStringList werte;
    // Stored as key and width, not by position, so the widths still find their columns after
    // columns were added or reordered. A grid without columns removes the entry instead of storing
    // an empty list.
    for (const DataGridSpalte& s : spalten)
        werte << s.schlüssel + QLatin1Char('=') + QString::number(s.breite);
    if (werte.isEmpty())
        einst.remove(eintrag);
    else
        einst.setValue(eintrag, werte);
}

void DataGrid::SpaltenbreitenLaden(const QString& abschnitt, const QString& eintrag)
{
    QSettings einst(EinstellungsOrganisation(), abschnitt.isEmpty() ? name : abschnitt);
    for (const QString& w : einst.value(eintrag).toStringList()) {
        // The last "=" separates the width, since a key may contain the sign itself: "a=b=1200"
        // gives the key "a=b" and the width 1200. An entry without "=" or with an empty key is
        // skipped.
        const qsizetype gleich = w.lastIndexOf(u'=');
        if (gleich <= 0)
            continue;
        bool ok = false;
        const int breite = w.mid(gleich + 1).toInt(&ok);
        const int n = SpaltenNummer(w.left(gleich));
        // Entries for columns this grid does not have, and widths that are no number, are passed
        // over; the columns concerned keep the width they have.
        if (ok && n > 0)
            spalten[std::size_t(n - 1)].breite = breite;
    }
    Geändert(Änderung::Zeilen);
}

#pragma once
// The data grid every window of the program uses: a table view over the program's own row
// store. Columns are addressed by key or by 1-based number (the order in which they were
// added); rows are addressed 1-based in their current (sorted) order.
//
// The store is made for a county's data (millions of rows of 60-70 text columns): every row
// is one record of UTF-8 bytes with 16-bit cell offsets in large shared blocks, check
// columns are one byte per row, the row selection is one byte per row with a running count,
// and a sort permutes the row references only. The view asks for the visible cells alone.
//
// While the update lock is on, no change reaches the view; switching it off (or Refresh)
// publishes everything at once.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QFile;
class QLabel;
class QLineEdit;
class DataGridModell;
class DataGridSpeicher;
class DataGridFilterZeile;

// Twips (the unit of the program's layouts) per screen pixel.
inline constexpr int TwipsJePixel = 15;

enum class SpaltenArt : int { Text = 1, Häkchen = 2 };
enum class Ausrichtung : int { Links = 0, Rechts = 1, Mitte = 2 };

// One column: everything but its cells.
struct DataGridSpalte
{
    QString schlüssel;
    QString titel;
    int breite = 1000;        // twips
    int minBreite = 0;        // twips; fitting to the contents never goes below it
    bool sichtbar = true;
    SpaltenArt art = SpaltenArt::Text;
    int wertArt = 0;          // 0 text, 1 numeric (sorted by value, shown with `format`)
    Ausrichtung ausrichtung = Ausrichtung::Links;
    Ausrichtung kopfAusrichtung = Ausrichtung::Links;
    QString format;           // display pattern of a numeric column ("0000"), empty: as stored
    QColor hintergrund;       // invalid: the grid's row colours
    QColor vordergrund;
    // Settings of the add-column call that the grid keeps for its callers.
    int einstellung4 = 0, einstellung7 = 0, einstellung8 = 0, einstellung9 = 0;
    int slot = 0;             // cell number inside the row records
};

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* eltern = nullptr, const QString& name = QString());
    ~DataGrid() override;

    // ---- Columns -------------------------------------------------------------------------
    // Adds a column at the end and answers its number. An existing key is not added twice:
    // its number is answered and nothing changes.
    int SpalteHinzufügen(const QString& schlüssel, const QString& titel, int breiteTwips,
                         int einstellung4 = 0, bool sichtbar = true,
                         SpaltenArt art = SpaltenArt::Text, int einstellung7 = 0,
                         int einstellung8 = 0, int einstellung9 = 0);
    int SpaltenAnzahl() const { return int(spalten.size()); }
    // 1-based number of the first column with exactly this key; 0 when there is none.
    int SpaltenNummer(const QString& schlüssel) const;
    // Column by number (1-based) or key; nullptr when there is none.
    const DataGridSpalte* Spalte(int nummer) const;
    const DataGridSpalte* Spalte(const QString& schlüssel) const;
    QString SpaltenSchlüssel(int nummer) const;
    QString SpaltenTitel(int nummer) const;
    void SetzeSpaltenTitel(int nummer, const QString& titel);
    int SpaltenBreite(int nummer) const;
    void SetzeSpaltenBreite(int nummer, int twips);
    void SetzeMinBreite(int nummer, int twips);
    bool SpalteSichtbar(int nummer) const;
    void SetzeSpalteSichtbar(int nummer, bool sichtbar);
    // Display position, 1-based over all columns (hidden ones included). Setting it moves
    // the column to that slot; the columns between shift by one.
    int SpaltenPosition(int nummer) const;
    void SetzeSpaltenPosition(int nummer, int position);
    // Number of the column shown at a display position (1-based); 0 outside.
    int SpalteAnPosition(int position) const;
    void SetzeWertArt(int nummer, int wertArt);
    void SetzeAusrichtung(int nummer, Ausrichtung zellen, Ausrichtung kopf);
    void SetzeFormat(int nummer, const QString& format);
    void SetzeFarben(int nummer, const QColor& hintergrund, const QColor& vordergrund);
    // Removes one column with its cells.
    void SpalteEntfernen(int nummer);
    // Fits the width to the caption and the cells (a sample of the rows, the visible ones
    // always among them), never below the minimum width.
    void SpalteAnInhaltAnpassen(int nummer);
    void SpalteZeigen(int nummer);  // scrolls the column into view

    // ---- Rows and cells ------------------------------------------------------------------
    int ZeilenAnzahl() const;
    // Bytes held by the rows' cells (whole blocks), for memory accounting.
    std::size_t ZeilenSpeicherBytes() const;
    // The row records the grid's store has written: one for every row appended and one
    // more each time a row is changed (setting a cell writes its whole row anew). A store
    // taken over or rebuilt brings its own count.
    std::size_t GeschriebeneZeilen() const;
    // Appends an empty row; answers its number.
    int ZeileHinzufügen();
    // Appends a row whose TAB-separated fields fill the columns 1, 2, ... in order (fields
    // beyond the last column are dropped); answers its number.
    int ZeileHinzufügen(const QString& tabText);
    // The fast path for loaders: UTF-8 cells in column order, without conversion.
    int ZeileHinzufügenUtf8(const std::string_view* zellen, int anzahl);
    // The fastest path for loaders that build their rows first: a whole row store whose
    // records hold the cells in column order, taken over in place of the grid's rows, its
    // row ordnung[i] becoming row i + 1 (each row once). Check columns start unticked. A
    // grid that holds rows, or whose columns are not in their storage order, gets the rows
    // appended one by one, as ZeileHinzufügenUtf8 appends them. `fortschritt`, when set,
    // hears the number of rows taken over after every 20th row.
    void ZeilenÜbernehmen(DataGridSpeicher&& zeilen, const std::vector<std::uint32_t>& ordnung,
                          const std::function<void(std::size_t)>& fortschritt = {});
    void ZeileEntfernen(int zeile);
    // Removes the selected rows; answers how many.
    int AusgewählteZeilenEntfernen();
    void ZeilenLeeren();            // all rows, the columns stay
    void AllesLeeren();             // rows and columns

    QString Zelle(int zeile, int spalte) const;
    QString Zelle(int zeile, const QString& schlüssel) const;
    // The stored bytes of a cell (valid until the next change of the grid).
    std::string_view ZelleUtf8(int zeile, int spalte) const;
    void SetzeZelle(int zeile, int spalte, const QString& text);
    void SetzeZelle(int zeile, const QString& schlüssel, const QString& text);
    // Check columns: the tick; text cells read as a Boolean ("True", "Wahr", "-1", "1").
    bool Häkchen(int zeile, int spalte) const;
    void SetzeHäkchen(int zeile, int spalte, bool an);

    // ---- Sort and find -------------------------------------------------------------------
    // Stable sort by a comma-separated list of column keys or numbers ("Gemarkung,Flur" or
    // "3, 6, 12"). Order code 2 sorts descending, every other code ascending. Text compares
    // byte-wise with ASCII letters folded to capitals; numeric columns compare by value;
    // empty cells go to the bottom in both directions. Unknown entries are skipped; an
    // empty list leaves the order as it is.
    void Sortieren(const QString& spaltenListe, int ordnung = 1);
    void Sortieren(const std::vector<int>& spaltenNummern, int ordnung = 1);
    // First row from `startZeile` on (1-based, included) whose cell in `spalte` matches the
    // pattern ("*" any run, "?" one character); 0 when none. Without `exakt` the match
    // ignores case.
    int Suchen(const QString& muster, int spalte, int startZeile = 1, bool exakt = false) const;
    // First row from `startZeile` on whose cell equals the text exactly; 0 when none.
    int SuchenGleich(const QString& text, int spalte, int startZeile = 1) const;
    // The column the grid's own search looks in: letters typed into the grid move the
    // current row to the next row whose cell there begins with them (case ignored). 0, the
    // default, searches in the current column.
    void SetzeSuchspalte(int spalte) { suchspalte = spalte; }
    int Suchspalte() const { return suchspalte; }

    // ---- Current row, scrolling, selection ------------------------------------------------
    int AktuelleZeile() const;                 // 0 when there is none
    void SetzeAktuelleZeile(int zeile);
    int AktuelleSpalte() const;
    int ErsteSichtbareZeile() const;
    void SetzeErsteSichtbareZeile(int zeile);  // below 1: the first row
    bool Ausgewählt(int zeile) const;
    void SetzeAusgewählt(int zeile, bool an);
    int AnzahlAusgewählt() const { return anzahlAusgewählt; }
    // Number of the i-th selected row (i from 0) in row order; 0 when there is none.
    int AusgewählteZeile(int i) const;
    void AuswahlAufheben();
    void AlleAuswählen();

    // ---- Display -------------------------------------------------------------------------
    // The update lock: while on, the view is not redrawn and changes are collected.
    void SetzeSperre(bool an);
    bool Gesperrt() const { return gesperrt; }
    void Aktualisieren();
    void SetzeBeschriftung(const QString& text);   // caption bar; empty hides it
    QString Beschriftung() const;
    void SetzeFilterZeileSichtbar(bool an);
    bool FilterZeileSichtbar() const;
    void SetzeFilterBeschriftung(const QString& text);  // "Suche:"
    QString FilterBeschriftung() const;
    QString FilterText(int spalte) const;
    void SetzeFilterText(int spalte, const QString& text);
    // Colours of even and odd rows, of the selection and of headers.
    void SetzeFarbschema(const QColor& gerade, const QColor& ungerade, const QColor& auswahl,
                         const QColor& kopf);
    // The grid's numeric mode setting (kept for its callers).
    int numerischerModus = 0;
    // Free text for the caller (the number of the column last right-clicked and the like).
    QString tag;
    // Name of the grid (the section of its stored widths).
    QString GridName() const { return name; }

    // ---- Files ---------------------------------------------------------------------------
    // Writes the visible columns in display order: a line of keys, then one line per row,
    // fields joined by `trenner`; Windows-1252, CR LF. With `nurAusgewählte` and at least
    // one selected row only the selected rows. Written to a temporary file and renamed.
    bool TextExportieren(const QString& datei, const QString& trenner, bool nurAusgewählte,
                         QString* fehler = nullptr);
    // The grid's own file (format in datagrid_datei.cpp).
    bool DateiSpeichern(const QString& datei, QString* fehler = nullptr) const;
    bool DateiLaden(const QString& datei, QString* fehler = nullptr);
    // The same from a file already open for reading (`datei` names it in messages).
    bool DateiLaden(QFile& ein, const QString& datei, QString* fehler = nullptr);
    // Column widths in the user's settings of the program (QSettings of the program's
    // organisation, file `abschnitt`, by default the grid's name), entry `eintrag`, as
    // key=twips lines. A grid without columns removes the entry instead of storing an
    // empty (invalid) value.
    void SpaltenbreitenSpeichern(const QString& abschnitt = QString(),
                                 const QString& eintrag = QStringLiteral("ColWidths")) const;
    void SpaltenbreitenLaden(const QString& abschnitt = QString(),
                             const QString& eintrag = QStringLiteral("ColWidths"));

signals:
    // Rows and columns 1-based. Arguments by pointer may be changed by a handler. (Signal
    // names stay ASCII: the meta-object compiler reads no umlauts.)
    void KopfKlick(int spalte, int* sortOrdnung, bool* behandelt);
    void ZellKlick(int zeile, int spalte, int knopf, int umschalt);
    void ZeilenKlick(int zeile, int knopf);
    void AuswahlGeaendert();
    void AenderungPruefen(int zeile, int spalte, QString* text, int* aktion);  // 0 take, 1 refuse, 2 cancel
    void VorLoeschen(int zeilenKennung, bool* abbrechen);  // 0: the selected rows
    void LoeschFortschritt(int erledigt, int gesamt);
    void LadeFortschritt(int erledigt, int gesamt);
    void ExportFortschritt(int erledigt, int gesamt);
    void SpaltenSuche(int spalte);
    void DateienAbgelegt(const QStringList& dateien);

protected:
    void keyboardSearch(const QString& suche) override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& aktuell, const QModelIndex& vorher) override;

private:
    friend class DataGridModell;
    friend class DataGridFilterZeile;
    struct Speicher;

    enum class Änderung { Zelle, Zeilen, Struktur };
    void Geändert(Änderung art, int zeile = 0);
    void Veröffentlichen();
    void KopfAbgleichen();
    void KopfVerschoben();
    int Slot(int spalte) const;   // -1 for a bad column number
    bool ZeileGültig(int zeile) const { return zeile >= 1 && zeile <= ZeilenAnzahl(); }
    QString Anzeige(int zeile0, int spalte0) const;
    void AuswahlBereich(int von, int bis);
    // The selection a left press on the row makes (Ctrl toggles, Shift extends from the anchor).
    void ZeileWählen(int zeile, Qt::KeyboardModifiers umschalt);
    void KopfGeklickt(int logisch);
    void BereicheAnordnen();
    void AktuelleZeileZeigen();
    void FilterSuche(int spalte);

    QString name;
    std::unique_ptr<Speicher> sp;
    std::vector<DataGridSpalte> spalten;
    std::vector<int> anzeige;          // display slot -> column index (0-based)
    std::vector<uint8_t> auswahl;      // per row
    int anzahlAusgewählt = 0;
    int nächsterSlot = 0;
    DataGridModell* modell = nullptr;
    bool gesperrt = false;
    bool ausstehend = false;
    bool abgleich = false;
    bool inGeometrie = false;
    int ankerZeile = 0;
    int aktuelleZeile = 0;
    int aktuelleSpalte = 0;
    int ersteZeile = 0;
    bool veröffentlichungGeplant = false;
    int sortSpalte = -1;
    int suchspalte = 0;
    QString suchPuffer;       // the letters typed in a row, for the search column
    qint64 suchZeit = 0;      // when the last of them came (ms)
    int sortOrdnung = 1;
    QColor farbeGerade{255, 255, 240}, farbeUngerade{250, 250, 255}, farbeAuswahl{213, 228, 242},
        farbeKopf{227, 239, 255};
    bool kopfGestaltet = false;   // the headers' style sheet is set (on first show)
    void KopfGestalten();
    QLabel* beschriftung = nullptr;
    DataGridFilterZeile* filter = nullptr;
};

// Matches a text against a pattern with "*" (any run) and "?" (one character).
bool MusterPasst(const QString& text, const QString& muster, bool exakt);

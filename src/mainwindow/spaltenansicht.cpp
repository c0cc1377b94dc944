/*
 * Reads named column views from a text file and applies them to the main grid by showing, hiding
 * and moving columns. The file is read again whenever a named view is applied, so edits to it take
 * effect without a restart. The width commands work on the grid alone, while the manual command
 * sends the grid's columns through a hand-over struct to a dialog and applies what comes back. The
 * grid commands change columns under the update lock, and ComboColVis keeps that lock on while the
 * XML import is loading.
 */
#include "mainwindow/spaltenansicht.h"

#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/global.h"
#include "common/text.h"
#include "common/zahl.h"
#include "mainwindow/spalten.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>

QString SpaltenansichtDatei()
{
    return ProgrammOrdner + QStringLiteral("/config/ALB_DatenbankSpalten.dat");
}

std::vector<Spaltenansicht> SpaltenansichtenLesen(const QByteArray& inhalt)
{
    std::vector<Spaltenansicht> ansichten;
    QStringList zeilen = VonAnsi(inhalt).split(QStringLiteral("\r\n"));
    // Even empty contents split into one empty string, so there is an element to remove. "A=x", CR
    // LF, "B=y" yields view A alone.
    zeilen.removeLast();  // the text after the last CR LF is never a line
    for (const QString& z : zeilen) {
        Spaltenansicht a;
        a.name = TextFeld(z, 1, QStringLiteral("="));
        a.schlüssel = TextFeld(z, 2, QStringLiteral("=")).split(u';');
        ansichten.push_back(a);
    }
    return ansichten;
}

static std::vector<Spaltenansicht> DateiLesen(const QString& datei, bool* vorhanden)
{
    QFile f(datei);
    *vorhanden = QFileInfo::exists(datei);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return SpaltenansichtenLesen(f.readAll());
}

void SpaltenansichtenLaden(QComboBox* box, const QString& datei)
{
    bool vorhanden;
    const auto ansichten = DateiLesen(datei, &vorhanden);
    // A missing file leaves the old entries in place, which is why existence is reported apart
    // from the list.
    if (!vorhanden)
        return;
    // Refilling changes the current text, so it is saved first. An editable box gets it back even
    // if no view has that name; a fixed one ends with no selection when findText answers -1.
    const QString text = box->currentText();
    box->clear();
    for (const Spaltenansicht& a : ansichten)
        box->addItem(a.name);
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(box->findText(text));
}

float TextBreiteTwips(const QFont& schrift, const QString& text)
{
    return float(QFontMetricsF(schrift).horizontalAdvance(text) * TwipsJePixel);
}

void ComboColVis(DataGrid& grid, const QString& ansicht, const AnsichtUmgebung& u)
{
    grid.SetzeSperre(true);
    const int n = grid.SpaltenAnzahl();
    if (ansicht == QLatin1String("alles")) {
        QStringList schlüssel;
        for (int i = 1; i <= n; ++i)
            schlüssel << grid.SpaltenSchlüssel(i);
        // Positions follow the sorted keys: "Fläche", "Flur", "Flurstück" become 1, 2, 3 when they
        // are the only columns. The column number is looked up again by key because the sort loses
        // it.
        std::stable_sort(schlüssel.begin(), schlüssel.end(),
                         [](const QString& a, const QString& b) { return ListenVergleich(a, b) < 0; });
        for (int k = 0; k < schlüssel.size(); ++k) {
            const int s = grid.SpaltenNummer(schlüssel[k]);
            grid.SetzeSpaltenPosition(s, k + 1);
            grid.SetzeSpalteSichtbar(s, true);
        }
    } else {
        bool vorhanden;
        const auto ansichten = DateiLesen(u.datei, &vorhanden);
        // There is no early exit, so a later line of the same name is applied over an earlier one.
        // A name that matches no line leaves visibility and positions as they are, but the widths,
        // sorting and saving below still run.
        for (const Spaltenansicht& a : ansichten) {
            if (a.name != ansicht)
                continue;
            for (int i = 1; i <= n; ++i)
                grid.SetzeSpalteSichtbar(i, false);
            for (int j = 0; j < a.schlüssel.size(); ++j) {
                const int s = grid.SpaltenNummer(a.schlüssel[j]);
                // An unknown key is skipped but still uses up its place: in "Flur;X;Fläche" with X
                // unknown, "Flur" is given position 1 and "Fläche" position 3.
                if (s == 0)
                    continue;
                grid.SetzeSpalteSichtbar(s, true);
                grid.SetzeSpaltenPosition(s, j + 1);
            }
        }
    }
    SpaltenbreiteNachTitel(grid, {QStringLiteral("Dienststelle")}, u.schrift);
    grid.Sortieren(QStringLiteral("Gemarkung,Flur,Flurstück,Eigentümerposition"), 1);
    // This view alone centres the "ID_GG" column and restarts the caller's counter, and only when
    // rows are loaded and the column exists. The counter pointer may be null.
    if (ansicht == QLatin1String("AL-amtl.Lageplan") && grid.ZeilenAnzahl() >= 1) {
        const int id = grid.SpaltenNummer(QStringLiteral("ID_GG"));
        if (id > 0) {
            grid.SetzeWertArt(id, 1);
            grid.SetzeAusrichtung(id, Ausrichtung::Mitte, Ausrichtung::Mitte);
            if (u.markierteZeile)
                *u.markierteZeile = 0;
        }
    }
    // While the XML import loads, the lock has to stay on, because the import lifts it itself.
    if (!u.xmlDatenLädt) {
        grid.SetzeSperre(false);
        grid.Aktualisieren();
    }
    grid.SpaltenbreitenSpeichern(QStringLiteral("GridKatavo"),
                                 QStringLiteral("ColWidths"));
}

void SpaltenbreiteNachTitel(DataGrid& grid, const QStringList& titel, const QFont& schrift)
{
    for (int i = 1; i <= grid.SpaltenAnzahl(); ++i) {
        for (const QString& t : titel) {
            if (grid.SpaltenTitel(i) != t)
                continue;
            const float a = 1.2f * TextBreiteTwips(schrift, t);
            // The second candidate measures the current width written out as digits: a column of
            // 1200 twips gives five times the drawn width of the text "1200". The larger candidate
            // becomes the new width.
            const float b = 5.0f * TextBreiteTwips(schrift, QString::number(grid.SpaltenBreite(i)));
            grid.SetzeSpaltenBreite(i, GanzzahlGeradeInt(double(b < a ? a : b)));
        }
    }
}

void ALBbtnDbSpaltenbreite_Click(DataGrid& grid, const QFont& schrift)
{
    grid.SetzeSperre(true);
    const int c = grid.SpaltenAnzahl();
    for (int i = 1; i <= c; ++i) {
        const QString titel = grid.SpaltenTitel(i);
        if (titel == QLatin1String("Nutzungsart"))
            continue;
        // The minimum is set ahead of the fit so that it bounds the result: a caption 900 twips
        // wide gives a minimum of 1200, even if the contents are narrower.
        grid.SetzeMinBreite(i, int(std::lround(TextBreiteTwips(schrift, titel) + 300)));
        grid.SpalteAnInhaltAnpassen(i);
    }
}

static void FlurstückSchattieren(DataGrid& grid)
{
    grid.SetzeFarben(grid.SpaltenNummer(QStringLiteral("Flurstück")), QColor(216, 228, 248),
                     QColor(0, 0, 0));
}

// The order matters: the fit sets nearly all widths, so the fixed width of "Fläche" and the upper
// limits have to come after it or they would be overwritten.
void ALBDatenColFormatierung(DataGrid& grid, const QFont& schrift)
{
    ALBbtnDbSpaltenbreite_Click(grid, schrift);
    FlurstückSchattieren(grid);
    grid.SetzeSpaltenBreite(grid.SpaltenNummer(QStringLiteral("Fläche")), 1200);
    static const char* const begrenzt[] = {
        "Nutzung_tatsächlich", "Angaben_Klassifizierung", "Klassifizierung", "Nutzungsart",
        "NA-Schlüssel", "Flurstück-Vorgänger", "BZ", "AZ", "Schätzung", "BZ-AZ-Fläche",
        "Schlüssel_Klassifizierung", "Bezeichnung_Klassifizierung", "NA_Klassifizierung",
        "NA-Fläche", "EMZ"};
    for (const char* k : begrenzt) {
        const int s = grid.SpaltenNummer(QString::fromUtf8(k));
        // This is only an upper limit: a fitted width of 3500 becomes 2000, while 1500 stays. Keys
        // absent from the current column set answer 0 and are passed over.
        if (s > 0 && grid.SpaltenBreite(s) > 2000)
            grid.SetzeSpaltenBreite(s, 2000);
    }
    grid.Aktualisieren();
}

void ALBDatenSpalteMin_Click(DataGrid& grid)
{
    grid.SetzeSperre(true);
    FlurstückSchattieren(grid);
    for (int i = 1; i <= grid.SpaltenAnzahl(); ++i)
        grid.SetzeSpaltenBreite(i, 1000);
    grid.SetzeSperre(false);
    grid.Aktualisieren();
}

QString ALBDatenSpalteEdit_Click(const QString& datei, const std::function<void(const QString&)>& öffnen)
{
    if (!QFileInfo::exists(datei))
        return {};
    // The copy is taken before the file is opened, so it holds the state before editing. The stamp
    // follows the full name, as in "ALB_DatenbankSpalten.dat_<stamp>.dat".
    const QString kopie = datei + QStringLiteral("_") + ZeitStempel() + QStringLiteral(".dat");
    // Two presses within one second give the same name: the newer copy replaces the older.
    QFile::remove(kopie);
    QFile::copy(datei, kopie);
    if (öffnen)
        öffnen(datei);
    else
        DateiExternÖffnen(datei);
    return kopie;
}

QString ALBDatenAnsichtManuell_Click(DataGrid& grid, QComboBox* ansichtBox, const AnsichtUmgebung& u,
                                     const std::function<void(AnsichtAuswahl&)>& dialog)
{
    AnsichtAuswahl a;
    grid.SetzeSperre(true);
    const int n = grid.SpaltenAnzahl();
    a.AnsichtSpaltenAnzahl = n;
    // One extra element lets the indices run from 1 to n like the grid's column numbers; index 0
    // stays unused.
    a.AnsichtSpaltenNamen.assign(std::size_t(n) + 1, QString());
    a.AnsichtSpaltenSichtbar.assign(std::size_t(n) + 1, false);
    QString zwischenablage;
    for (int i = 1; i <= n; ++i) {
        // The column whose number is the display position of column i: a permutation, so
        // every column is listed once with its own key and flag.
        const int c = grid.SpaltenPosition(i);
        a.AnsichtSpaltenNamen[std::size_t(i)] = grid.SpaltenSchlüssel(c);
        a.AnsichtSpaltenSichtbar[std::size_t(i)] = grid.SpalteSichtbar(c);
        // Each key is preceded by a line feed, so the text starts with an empty line.
        zwischenablage += QLatin1Char('\n') + grid.SpaltenSchlüssel(c);
    }
    if (QGuiApplication::clipboard())
        QGuiApplication::clipboard()->setText(zwischenablage);
    // Without a dialog the hand-over stays as filled and counts as confirmed.
    if (dialog)
        dialog(a);
    if (a.AnsichtAbgebrochen) {
        ComboColVis(grid, ansichtBox ? ansichtBox->currentText() : QString(), u);
        // ComboColVis may have lifted the lock; it goes on again so that both branches reach the
        // shared unlock below in the same state.
        grid.SetzeSperre(true);
    } else {
        // The grid no longer matches a named view, so the box shows "ohne". A fixed list lacking
        // that entry ends with no selection.
        if (ansichtBox) {
            if (ansichtBox->isEditable())
                ansichtBox->setEditText(QStringLiteral("ohne"));
            else
                ansichtBox->setCurrentIndex(ansichtBox->findText(QStringLiteral("ohne")));
        }
        for (int i = 1; i <= n; ++i)
            grid.SetzeSpalteSichtbar(i, false);
        // The index in the hand-over is the new position, hidden entries included: if entry 1 is
        // unticked and entry 2 ticked, entry 2 is given position 2. FormALBAnsicht returns the
        // entries sorted, so its order becomes the column order.
        for (int k = 1; k <= n; ++k) {
            const int s = grid.SpaltenNummer(a.AnsichtSpaltenNamen[std::size_t(k)]);
            if (s > 0 && a.AnsichtSpaltenSichtbar[std::size_t(k)]) {
                grid.SetzeSpaltenPosition(s, k);
                grid.SetzeSpalteSichtbar(s, true);
            }
        }
    }
    grid.SetzeSperre(false);
    grid.Aktualisieren();
    grid.SpalteZeigen(1);
    return zwischenablage;
}

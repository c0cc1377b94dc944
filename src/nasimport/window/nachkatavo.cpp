// The compilation as the NAS window runs it, and the transfer of table Alkis into the main
// grid: one pass over the table through the grid's fast loader, the Gemarkung/Flur entries
// collected on the way, then the main window's formats, column view and sort order.
#include "common/anzeigetext.h"
#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/steuerelemente.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "nasimport/areas/flaechen.h"
#include "nasimport/nashelfer.h"
#include "nasimport/nasstatus.h"
#include "nasimport/zusammenstellung.h"
#include "nasimport/window/FormALKIS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QFile>
#include <QFrame>
#include <QPlainTextEdit>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <climits>
#include <sqlite3.h>
#include <string_view>
#include <vector>

namespace {
// The limit itself still counts as small: with 50000 rows every field is transferred, from 50001
// on the fields named in the template are left out.
constexpr long long GroßeTabelle = 50000;

// Adds entries to the Gemarkung box (emptied first with `leeren`) without choosing one:
// an empty combo box would take its first item as its text, which no choice split into
// Gemarkung and Flur. The text stays as it was, and the box's handlers do not run.
void GemFlurEinträgeHinzufügen(QComboBox* box, const QStringList& einträge, bool leeren)
{
    const QSignalBlocker still(box);
    // Read before the box is touched, because filling an empty combo box makes Qt select its first
    // item. Afterwards that automatic choice could not be told from one the user made.
    const bool ohneWahl = leeren || box->currentIndex() < 0;
    const QString text = box->currentText();
    if (leeren)
        box->clear();
    box->addItems(einträge);
    // A box with a real choice is left alone. Otherwise the index goes back first and the text
    // second, since setting the index to -1 clears the edit field and would wipe a text restored
    // before it.
    if (ohneWahl && (box->currentIndex() >= 0 || box->currentText() != text)) {
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}
}  // namespace

// The leading :: below reaches the free function; the bare name would find this method. A missing
// grid is passed as -1, which keeps it apart from an empty one with 0 rows.
void FormALKIS::AuswahlNaBerechnung()
{
    // The choice itself runs headless; the window hands over its box, the table it shows
    // and that table's row count.
    ALKISZusammenstellungFenster& z = ZusammenstellungFenster();
    z.chkMitNaBerechnung = Wert01(chkMitNaBerechnung);
    z.GridDAOTabelle = gezeigteTabelle;
    ::AuswahlNaBerechnung(GridDAO ? GridDAO->ZeilenAnzahl() : -1);
}

// Fills the shared compilation state from the window before a run. The box values are copies taken
// at this moment, so a click during the run does not reach them, while the three callbacks hold
// this window and act on its live controls. ALKISZusammenstellung() takes the callbacks out again
// after the run.
void FormALKIS::ZusammenstellungAnbinden()
{
    ALKISZusammenstellungFenster& z = ZusammenstellungFenster();
    z.chkMitNaBerechnung = Wert01(chkMitNaBerechnung);
    z.chkMitFlächenAnpassung = Wert01(chkMitFlächenAnpassung);
    z.chkQuickNaBerechnung = Wert01(chkQuickNaBerechnung);
    z.chkQuickBSBerechnung = Wert01(chkQuickBSBerechnung);
    z.chkQuickBROBBerechnung = Wert01(chkQuickBROBBerechnung);
    z.chkQuickLWBerechnung = Wert01(chkQuickLWBerechnung);
    z.chkSVGlöschen = Wert01(chkSVGlöschen);
    z.chkNutzung_tatsächlich = Wert01(chkNutzung_tatsächlich);
    z.chkSQLMeridianKZ = Wert01(chkSQLMeridianKZ);
    z.chkWriteAlkisProtokolldatei = Wert01(chkWriteAlkisProtokolldatei);
    z.txtAntragsnr = txtAntragsnr->text();
    z.txtAlkisSystem = txtAlkisSystem->text();
    // The compilation's protocol replaces the import's, which named the stop: it begins with it.
    z.importStopp = NASDatenUnvollständig;
    // All line ends at the tail are cut before the line goes to the log: "Text\r\n" arrives as
    // "Text".
    z.logHinzugefügt = [this](const QString& zeile) {
        QString t = zeile;
        while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        LogZeileAnfügen(t);
    };
    // The maximum is set before the value because a QProgressBar ignores a value outside its
    // range. It is at least 1, as a range of 0 to 0 would turn the bar into a busy indicator: a
    // value of 7 with a maximum of 0 becomes 1 of 1.
    z.anzeigeGeändert = [this] {
        const ALKISZusammenstellungFenster& f = ZusammenstellungFenster();
        AnzeigeSetzen(Label1, f.Label1);
        sevProgressBar1->setMaximum(std::max(1, f.sevProgressBar1Max));
        sevProgressBar1->setValue(std::min(f.sevProgressBar1Wert, std::max(1, f.sevProgressBar1Max)));
        sevProgressBar2->setMaximum(std::max(1, f.sevProgressBar2Max));
        sevProgressBar2->setValue(std::min(f.sevProgressBar2Wert, std::max(1, f.sevProgressBar2Max)));
    };
    z.tabelleZeigen = [this](const QString& tabelle) {
        if (tabelle.isEmpty())
            return;
        ComboTbl->setCurrentText(tabelle);
    };
}

// Runs the free function of the same name between binding and unbinding the window. Callers set
// ALKISZusammenstellungLäuft and ALKISZusammenstellungAuto beforehand, and those that want the
// automatic assignment also call AuswahlNaBerechnung() first.
void FormALKIS::ALKISZusammenstellung()
{
    ZusammenstellungAnbinden();
    ProtokollDatei = NasProtokollDatei();
    ::ALKISZusammenstellung();
    ALKISZusammenstellungFenster& z = ZusammenstellungFenster();
    // The shared state is not owned by this window, so lambdas that captured it must not stay
    // there once the run has returned.
    z.logHinzugefügt = nullptr;
    z.anzeigeGeändert = nullptr;
    z.tabelleZeigen = nullptr;
    z.importStopp.clear();
    // The table check below and a following transfer work on the window's own handle, so it is
    // opened again from the working folder if the run left it closed.
    if (!ALKISDatenbank.IstOffen() && !ALKISDatenbankDatei.isEmpty())
        ALKISDatenbank = Datenbank::Öffnen(tempArbeitsverzeichnis + ALKISDatenbankDatei);
    // The table list now holds the compiled table.
    if (ComboTbl->findText(ALKISTabellenName) < 0 && DAO_TableExists(ALKISDatenbank, ALKISTabellenName))
        ComboTbl->addItem(ALKISTabellenName);
    // The run decides whether a transfer is possible; the toolbar commands for query and
    // assignment override this state after the call.
    Knopf(QStringLiteral("btnNachKatavo"))->setEnabled(z.btnNachKatavoEnabled);
}

// Tells the job driver whether a transfer is worth starting. The checks run from left to right, so
// the table is queried only when the database is open and the table exists, and EXISTS stops at
// the first row instead of counting them all.
bool FormALKIS::AlkisTabelleGefüllt() const
{
    try {
        return ALKISDatenbank.IstOffen() && DAO_TableExists(ALKISDatenbank, ALKISTabellenName) &&
               ALKISDatenbank
                       .Einzelwert(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + Bezeichner(ALKISTabellenName) +
                                   QLatin1Char(')'))
                       .Ganzzahl() != 0;
    } catch (const DBFehler&) {
        return true;   // the transfer names the database's error
    }
}

void FormALKIS::ALKISnachKatavo()
{
    DataGrid* g = zugang.grid;
    if (!g)
        return;
    const QString vorlageText = QStringLiteral("...\\config\\ALB_ALKISImport.dat");
    long long zähler = 0;
    // Shared by the completed transfer and the error path. The early return for an empty table
    // does not use it, so there the NAS window stays in view.
    const auto ende = [this] {
        sevProgressBar1->setValue(0);
        sevProgressBar2->setValue(0);
        hide();
        MainAktivieren();
        BildschirmMauszeiger(0);
    };
    try {
        // Stays false for an empty grid and when ALKISOhneNachfrage suppresses the question:
        // without an explicit yes the load overwrites.
        bool erweitern = false;
        if (g->ZeilenAnzahl() > 0) {
            BildschirmMauszeiger(0);
            DoEvents();
            if (!ALKISOhneNachfrage)
                erweitern = Meldungen().Zeigen(QStringLiteral("<Ja> vorliegende Datenbank wird erweitert   \n<Nein> "
                                                              "vorliegende Datenbank wird überschrieben   "),
                                               QStringLiteral("Auswahl Import NAS-Daten"), Knöpfe::JaNein, Symbol::Frage,
                                               Antwort::Ja) == Antwort::Ja;
            if (!erweitern)
                g->ZeilenLeeren();
            g->Aktualisieren();
            show();
        }
        const bool überschreiben = !erweitern;
        if (zugang.statusNeu)
            zugang.statusNeu();
        // The choice list follows the grid: an overwrite starts it afresh, an extension
        // keeps the entries of the rows it keeps.
        QComboBox* box = zugang.suchbegriffGemarkung;
        if (box && überschreiben)
            GemFlurEinträgeHinzufügen(box, {}, true);
        // Rows of an earlier WLDGE load are gone: their narrower Flur and denominator
        // widths would pad a term so that it matches no NAS row.
        if (überschreiben && zugang.suchstellenNAS)
            zugang.suchstellenNAS();
        Sanduhr sanduhr;
        DoEvents();
        // Thrown as a database error so that the handler at the end logs and shows it in the same
        // form as one from SQLite.
        if (!DAO_TableExists(ALKISDatenbank, ALKISTabellenName))
            throw DBFehler(3078, QStringLiteral("Die Tabelle 'Alkis' wurde nicht gefunden."));
        const long long anzahl =
            ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM ") + Bezeichner(ALKISTabellenName)).Ganzzahl();
        // The row count has 64 bits, the bar takes an int: 0 becomes 1, and 3000000000 becomes
        // INT_MAX.
        sevProgressBar1->setMaximum(int(std::max<long long>(1, std::min<long long>(anzahl, INT_MAX))));
        if (anzahl == 0) {
            Label1->clear();
            sevProgressBar1->setValue(0);
            sevProgressBar2->setValue(0);
            Log(QStringLiteral(", Export beendet..."));
            BildschirmMauszeiger(0);
            Meldungen().Zeigen(QStringLiteral("Es liegen keine Daten in der Tabelle: Alkis zum Export nach Katavo vor!\n"),
                               QStringLiteral("ALKIS-Export"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
            return;
        }
        if (anzahl > GroßeTabelle)
            Meldungen().Zeigen(QString::number(anzahl) + QStringLiteral(" Datenzeilen vorgefunden.\nAufgrund der "
                                                                        "Datengröße werden nur die wichtigsten Daten "
                                                                        "exportiert!   \nVorlage: ") + vorlageText,
                               QStringLiteral("ALKIS nach Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        // Read whatever the table's size, but applied only above GroßeTabelle. Without the file
        // the list stays empty, so even a large table loses no field.
        QStringList vorlage;
        const QString vorlagePfad = PfadNormalisieren(ProgrammOrdner + QStringLiteral("/config/ALB_ALKISImport.dat"));
        if (QFile::exists(vorlagePfad)) {
            for (const QString& z : DateiZeilenLesen(vorlagePfad))
                if (!z.trimmed().isEmpty())
                    vorlage << z.trimmed();
        } else {
            Meldungen().Zeigen(QStringLiteral("Dateivorlage: ") + vorlageText +
                                   QStringLiteral(" fehlt! Es werden alle Daten exportiert!   "),
                               QStringLiteral("ALKIS nach Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        }
        sevProgressBar2->setMaximum(2);
        sevProgressBar2->setValue(1);
        Label1->setText(QStringLiteral("Datenbank vorbereiten..."));
        Log(QStringLiteral(", ALKIS nach ALB: Datenbank vorbereiten..."));
        DoEvents();
        g->SetzeSperre(true);

        // The fields transferred, in table order.
        Anweisung felder = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
        felder.Binden(1, ALKISTabellenName);
        QStringList übertragen;
        int gemarkung = -1, flur = -1;
        while (felder.Schritt()) {
            const QString name = felder.Text(0);
            // The template names the fields to leave out, not the ones to keep.
            if (anzahl > GroßeTabelle && IstInListe(vorlage, name))
                continue;
            übertragen << name;
        }
        // Only an overwrite rebuilds the columns. An extension keeps those that stand, and since
        // the rows are handed over by position without field names, their order has to match the
        // list of transferred fields.
        if (überschreiben) {
            g->AllesLeeren();
            for (const QString& f : übertragen)
                g->SpalteHinzufügen(f, f, 1000);
            // This column comes after the transferred fields and is not part of their count, so
            // the loader hands over no cell for it.
            g->SpalteHinzufügen(QStringLiteral("checkdruck"), QString(), 600, 0, true, SpaltenArt::Häkchen);
        }
        QStringList ausdrücke;
        for (const QString& f : übertragen)
            ausdrücke << Bezeichner(f);
        // Gemarkung and Flur ride along at the end of every row for the search list.
        ausdrücke << Bezeichner(QStringLiteral("Gemarkung")) << Bezeichner(QStringLiteral("Flur"));
        // With 40 transferred fields the cells are columns 0 to 39, Gemarkung is 40 and Flur 41.
        // Both are selected again even if already among the fields, so that their positions hold
        // when the template leaves them out.
        gemarkung = int(übertragen.size());
        flur = gemarkung + 1;
        Anweisung a = ALKISDatenbank.Vorbereiten(QStringLiteral("SELECT ") + ausdrücke.join(QStringLiteral(", ")) +
                                                 QStringLiteral(" FROM ") + Bezeichner(ALKISTabellenName) +
                                                 QStringLiteral(" ORDER BY rowid"));
        Log(QStringLiteral(", ALKIS nach ALB: Gemarkung/Flur einlesen..."));
        Log(QStringLiteral(", ALKIS nach ALB: Daten einlesen..."));
        sevProgressBar1->setValue(0);
        sevProgressBar2->setValue(2);
        Label1->setText(QStringLiteral("0 Zeilen, Import nach Katavo......"));
        DoEvents();
        sqlite3_stmt* st = a.Handle();
        const int n = int(übertragen.size());
        // One buffer serves every row; it has at least one element even if no field is
        // transferred.
        std::vector<std::string_view> zellen(std::size_t(std::max(n, 1)));
        // Each pair once, compared as a whole: "Südheide, 1" is its own entry beside
        // "Südheide, 10".
        QStringList einträge;
        // Starts with what the box already holds, so an extension does not add a pair twice.
        QSet<QString> gesammelt;
        if (box)
            for (int i = 0; i < box->count(); ++i)
                gesammelt.insert(box->itemText(i));
        QString vorherig;
        // The first row with an empty Gemarkung or Flur ends the collecting for the rest of the
        // pass. The pairs found so far are kept, and the rows themselves go on into the grid.
        bool sammeln = true;
        while (a.Schritt()) {
            ++zähler;
            if (zähler % 1000 == 0) {
                sevProgressBar1->setValue(int(std::min<long long>(zähler, INT_MAX)));
                Label1->setText(QStringLiteral("Import nach Katavo, Zeile: ") + QString::number(zähler));
                DoEvents();
            }
            for (int i = 0; i < n; ++i) {
                // The text is fetched before its length, because sqlite3_column_bytes then gives
                // the size of that UTF-8 form. NULL becomes an empty cell. The views point into
                // SQLite's memory and hold only until the next step, so the row is handed over
                // within the same turn.
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                zellen[std::size_t(i)] = t ? std::string_view(t, std::size_t(sqlite3_column_bytes(st, i))) : std::string_view();
            }
            g->ZeileHinzufügenUtf8(zellen.data(), n);
            if (sammeln) {
                const QString gem = a.Text(gemarkung), fl = a.Text(flur);
                if (gem.isEmpty() || fl.isEmpty()) {
                    sammeln = false;
                } else {
                    const QString eintrag = gem + QStringLiteral(", ") + fl;
                    // Neighbouring rows often share a pair, and this comparison spares them the
                    // set lookup. For the pairs A, A, B, A the second A stops here and the last
                    // one is found in the set.
                    if (eintrag != vorherig) {
                        vorherig = eintrag;
                        if (!gesammelt.contains(eintrag)) {
                            gesammelt.insert(eintrag);
                            einträge << eintrag;
                        }
                    }
                }
            }
        }
        if (box)
            GemFlurEinträgeHinzufügen(box, einträge, false);
        // Inside the loop the bar moves only at full thousands; this brings it to the real end,
        // for 2500 rows from 2000 to 2500.
        sevProgressBar1->setValue(int(std::min<long long>(zähler, INT_MAX)));

        Log(QStringLiteral(", ALKIS nach ALB: Grid anpassen..."));
        DoEvents();
        if (g->ZeilenAnzahl() > 0)
            g->SetzeAusgewählt(1, false);
        g->SetzeFilterBeschriftung(QStringLiteral("Suche:"));
        // A column number of 0 means that the grid has no such column, for instance because the
        // template left it out; the format is then skipped.
        if (const int nr = g->SpaltenNummer(QStringLiteral("Flur"))) {
            g->SetzeWertArt(nr, 1);
            g->SetzeFormat(nr, QStringLiteral("0000"));
        }
        if (const int nr = g->SpaltenNummer(QStringLiteral("Fläche"))) {
            g->SetzeWertArt(nr, 1);
            g->SetzeFormat(nr, QStringLiteral("000000000.00"));
        }
        if (zugang.spaltenansichtSetzen)
            zugang.spaltenansichtSetzen();
        Log(QStringLiteral(", ALKIS nach ALB: Grid optimieren..."));
        DoEvents();
        if (zugang.colFormatierung)
            zugang.colFormatierung();
        if (zugang.comboColVis)
            zugang.comboColVis();
        g->SetzeSperre(true);
        // Sorted only after the load, so that the rows of an extension are ordered together with
        // those already there.
        g->Sortieren(QStringLiteral("Gemarkung,Flur,Flurstückskennzeichen,Eigentümerposition"), 1);
        if (g->ZeilenAnzahl() > 0)
            g->SetzeAusgewählt(1, false);
        g->SetzeSperre(false);
        g->Aktualisieren();
        sevProgressBar1->setValue(0);
        sevProgressBar2->setValue(0);
        Label1->clear();
        Log(QStringLiteral(", Daten nach Katavo exportiert..."));
        // Rows of a stopped import look like a whole delivery in the grid: the main window
        // says otherwise until a load replaces them.
        if (!NASDatenUnvollständig.isEmpty() && zugang.tabelleUnvollständig)
            zugang.tabelleUnvollständig(NASDatenUnvollständig);
        DoEvents();
        // The main window is brought forward first, so the area adjustment that may follow runs
        // with the NAS window already hidden.
        ende();
        if (Wert01(chkMitNaBerechnung) == 1 && zugang.naAnpassung)
            zugang.naAnpassung();
    } catch (const DBFehler& f) {
        // The log derives its row from the bar, which moves in thousands, while the message uses
        // the exact counter: an error after 2500 rows is logged as row 2001 and shown as 2500.
        Log(QStringLiteral(", Fehler: ") + f.beschreibung + QStringLiteral(", in Zeile: ") +
            QString::number(sevProgressBar1->value() + 1) + QStringLiteral(" beim Export..."));
        Label1->clear();
        DoEvents();
        Meldungen().Zeigen(QStringLiteral("Err: ") + QString::number(f.nummer) + QLatin1Char('-') + f.beschreibung +
                               QStringLiteral("! Zeile: ") + QString::number(zähler) + QStringLiteral(" - Abbruch!   "),
                           QStringLiteral("ALKIS nach Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        ende();
    }
}

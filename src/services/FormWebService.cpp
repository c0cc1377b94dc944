/*
 * Builds the modal window in which a list of map services is edited in a grid, and carries out its
 * toolbar, context menu, layer panel and cell clicks. The constructor only creates and wires the
 * controls; Form_Load must follow before exec, since it fills the grid from listenDatei. Toolbar
 * actions meet in Coolbar2_ButtonClick by text key, menu entries in mnuPopUp_Click by position,
 * and both work on the grid's current row. Changes stay in the grid until the question on closing
 * or the panel's save button writes them to listenDatei; the save command of the toolbar writes to
 * a chosen file instead.
 */
#include "services/FormWebService.h"
#include "common/zitat.h"

#include "common/anzeigetext.h"
#include "common/atomar.h"
#include "common/datagrid.h"
#include "common/datei.h"
#include "common/dialognamen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/http.h"
#include "common/meldung.h"
#include "common/meldungqt.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "services/dienst_anfrage.h"
#include "services/dienst_spalte.h"
#include "common/dienste/adresse.h"
#include "common/dienste/dienstliste.h"
#include "services/webservice_anfrage.h"
#include "services/webservice_liste.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QCursor>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString Titel = QStringLiteral("Web-Service");

void Hinweis(const QString& text, Symbol symbol, const QString& titel = Titel)
{
    Meldungen().Zeigen(text, titel, Knöpfe::Ok, symbol, Antwort::Ok);
}

// A Yes/No question. Its default button is "Ja", as a question box has it, except where
// "Ja" overwrites or deletes what the user set up (Vorgabe::Nein): there Return keeps it.
enum class Vorgabe { Ja, Nein };
bool JaNein(const QString& text, Vorgabe vorgabe, const QString& titel = Titel)
{
    const Antwort a = Meldungen().Zeigen(text, titel, Knöpfe::JaNein, Symbol::Frage,
                                         vorgabe == Vorgabe::Ja ? Antwort::Ja : Antwort::Nein);
    // The answer is also left as a number text in the shared MsgBoxAntwort, so each question asked
    // here overwrites the one before.
    MsgBoxAntwort = QString::number(a == Antwort::Ja ? MsgBoxErgebnis::Ja : MsgBoxErgebnis::Nein);
    return a == Antwort::Ja;
}

// The tables below hold plain char literals with umlauts, such as "btnDbÖffnen", so they are
// decoded as UTF-8; read as Latin-1 the key would no longer match the one compared in
// Coolbar2_ButtonClick.
QString Q(const char* s) { return QString::fromUtf8(s); }

// The one box after a conversion: every refused row by its number and name with its text
// (cut, since it is a service's), as many as a box can show.
QString AbgelehnteMaßstäbe(const DataGrid& g, const QList<int>& zeilen)
{
    // With 23 refused rows the box lists the first 20 and closes with "... und 3 weitere Zeilen";
    // with exactly 20 that last line is left out.
    constexpr int HöchstensZeilen = 20;
    QString t = QStringLiteral("Fehler: [Maßstab nicht umrechenbar (keine zwei Zahlen, oder der Bereich ist "
                               "verdreht):");
    for (int i = 0; i < zeilen.size() && i < HöchstensZeilen; ++i) {
        const int r = zeilen[i];
        t += QStringLiteral("\nZeile ") + QString::number(r) + QStringLiteral(" \"") +
             g.Zelle(r, QStringLiteral("Web-Service")).left(60) + QStringLiteral("\": ") +
             g.Zelle(r, QStringLiteral("Maßstab")).left(200);
    }
    if (zeilen.size() > HöchstensZeilen)
        t += QStringLiteral("\n... und ") + QString::number(zeilen.size() - HöchstensZeilen) +
             QStringLiteral(" weitere Zeilen");
    return t + QStringLiteral("]\nBitte tragen Sie dort den Bereich von Hand als 'von 1:... bis 1:...' ein!   ");
}

// Lines of a text list whose field count differs from their header were taken as far as
// they go; the user is told, since a ";" inside a value shifts every field after it.
void AbweichendeZeilenMelden(int anzahl)
{
    // A count of 0 stays silent, so callers pass the count on without testing it first.
    if (anzahl > 0)
        Hinweis(QString::number(anzahl) +
                    QStringLiteral(" Zeile(n) mit abweichender Feldzahl (ein \";\" in einem Wert?) - bitte prüfen!   "),
                Symbol::Warnung);
}

// The read-only view of a text file.
void TextAnzeigen(QWidget* eltern, const QString& datei)
{
    QDialog d(eltern);
    TitelSetzen(&d, PfadText(DateinameAusPfad(datei)));
    auto* lay = new QVBoxLayout(&d);
    auto* text = new QPlainTextEdit(&d);
    text->setReadOnly(true);
    // The text goes in as plain text, so markup in a service's answer is shown as it stands and
    // not rendered.
    text->setPlainText(DateiLesen(datei));
    lay->addWidget(text);
    auto* knöpfe = new QDialogButtonBox(QDialogButtonBox::Close, &d);
    // The Close button has the reject role, so the box emits rejected for it and not accepted.
    QObject::connect(knöpfe, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    lay->addWidget(knöpfe);
    d.resize(800, 600);
    d.exec();
}

}  // namespace

// Creates every control and connection but reads no list; the grid stays without rows until
// Form_Load runs.
FormWebService::FormWebService(QWidget* eltern, const QString& datei) : QDialog(eltern), listenDatei(datei)
{
    setObjectName(QStringLiteral("FormWebService"));
    setWindowTitle(QStringLiteral("Bearbeitung"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);

    Coolbar2 = new QToolBar(this);
    Coolbar2->setObjectName(QStringLiteral("Coolbar2"));
    // One entry for each place in the toolbar, in display order. A null key makes a separator, an
    // empty key makes a disabled caption ("Zeile"), and any other key becomes both the object name
    // that Knopf looks for and the word Coolbar2_ButtonClick compares. The last field makes the
    // button checkable.
    const struct
    {
        const char* key;
        const char* text;
        const char* tip;
        bool umschalter;
    } knöpfe[] = {
        {"btnDbÖffnen", "importieren", "", false},
        {"btnDbAnfügen", "anfügen", "", false},
        {"btnDbSpeichern", "speichern", "speichern des Services unter \".../config/WebService.dat\"", false},
        {nullptr, nullptr, nullptr, false},
        {"btnDienstAlle", "alle Dienste neu anfragen", "", false},
        {"btnDienstEinzeln", "Dienst einzeln anfragen", "", false},
        {"btnLayerAnzeigen", "Layer anzeigen", "", true},
        {nullptr, nullptr, nullptr, false},
        {"btnDienstneuanlegen", "Dienst neu anlegen", "", false},
        {nullptr, nullptr, nullptr, false},
        {"btnAnsicht", "Ansicht optimieren", "", false},
        {"btnMaßstabUmrechnung", "Maßstab", "", false},
        {nullptr, nullptr, nullptr, false},
        {"", "Zeile", "", false},
        {"btnZeileFirst", "|<", "Zeile an den Anfang schieben", false},
        {"btnZeilePrev", "<", "Zeile vorwärts schieben", false},
        {"btnZeileNext", ">", "Zeile rückwärts schieben", false},
        {"btnZeileLast", ">|", "Zeile an das Ende schieben", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const auto& k : knöpfe) {
        // The null test has to come first, because the test for an empty key further down
        // dereferences the pointer.
        if (!k.key) {
            Coolbar2->addSeparator();
            continue;
        }
        QAction* a = Coolbar2->addAction(Q(k.text));
        a->setObjectName(Q(k.key));
        a->setToolTip(Q(k.tip));
        a->setCheckable(k.umschalter);
        if (!*k.key) {
            a->setEnabled(false);
            continue;
        }
        // The key is copied into a QString that the lambda keeps by value, since the table is a
        // local of the constructor and is gone when the button is pressed.
        const QString schlüssel = Q(k.key);
        connect(a, &QAction::triggered, this, [this, schlüssel] { Coolbar2_ButtonClick(schlüssel); });
    }
    // The spacer keeps "Ende" at the right end of the toolbar.
    auto* platzhalter = new QWidget(Coolbar2);
    platzhalter->setObjectName(QStringLiteral("btnPlaceholder"));
    platzhalter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Coolbar2->addWidget(platzhalter);
    // "Ende" is added by hand after the loop because it has to follow the spacer; its click takes
    // the same path as the others.
    QAction* ende = Coolbar2->addAction(QStringLiteral("Ende"));
    ende->setObjectName(QStringLiteral("btnEnde"));
    connect(ende, &QAction::triggered, this, [this] { Coolbar2_ButtonClick(QStringLiteral("btnEnde")); });
    lay->addWidget(Coolbar2);

    GridWebService = new DataGrid(this, QStringLiteral("GridWebService"));
    GridWebService->setObjectName(QStringLiteral("GridWebService"));
    GridWebService->SetzeBeschriftung(QStringLiteral("Web-Service - mit [ESC] Maus-Aufruf Menü-Editor"));
    GridWebService->SetzeFilterBeschriftung(QStringLiteral("Suche:"));
    lay->addWidget(GridWebService, 1);
    // The signal hands over pointers to the text and to the action, and the handler answers by
    // writing through them. That works only with a direct call, where the handler has finished
    // before the grid goes on; a queued connection would answer too late.
    connect(GridWebService, &DataGrid::AenderungPruefen, this,
            [this](int z, int s, QString* t, int* a) { GridWebService_ValidateEdit(z, s, t, a); });
    connect(GridWebService, &DataGrid::ZellKlick, this,
            [this](int z, int s, int k, int u) { GridWebService_CellClick(z, s, k, u); });
    // A visible panel follows the clicked row. While it is hidden nothing is filled, because
    // opening it through the toolbar fills it from the current row anyway.
    connect(GridWebService, &DataGrid::ZeilenKlick, this, [this](int z, int) {
        if (FrameListDienst->isVisible())
            GridWebService_Event10(z);
    });

    // The floating layer panel over the grid.
    FrameListDienst = new QFrame(this);
    FrameListDienst->setObjectName(QStringLiteral("FrameListDienst"));
    FrameListDienst->setFrameShape(QFrame::Box);
    // A child widget does not paint a background of its own by default, so without this the grid
    // would show through.
    FrameListDienst->setAutoFillBackground(true);
    auto* pl = new QVBoxLayout(FrameListDienst);
    FrameListDienstInnen = new QGroupBox(QStringLiteral("Layerauswahl"), FrameListDienst);
    FrameListDienstInnen->setObjectName(QStringLiteral("FrameListDienstInnen"));
    // Both the frame and the group box inside it are watched, so a press on either one starts a
    // drag. ListDienst does not exist yet at this point, which is why eventFilter tests its
    // pointers before using them.
    FrameListDienstInnen->installEventFilter(this);
    FrameListDienst->installEventFilter(this);
    auto* il = new QVBoxLayout(FrameListDienstInnen);
    LabelPlotmanCNF = new QLabel(QStringLiteral("ohne"), FrameListDienstInnen);
    // The service name is shown in angle brackets, as in <Name>; with automatic format detection
    // Qt could take that for markup and show nothing.
    LabelPlotmanCNF->setTextFormat(Qt::PlainText);
    il->addWidget(LabelPlotmanCNF);
    ListDienst = new QListWidget(FrameListDienstInnen);
    ListDienst->setObjectName(QStringLiteral("ListDienst"));
    ListDienst->setSelectionMode(QAbstractItemView::MultiSelection);
    // Mouse events of a list view arrive at its viewport, so a filter on the list itself would not
    // see them.
    ListDienst->viewport()->installEventFilter(this);
    ListeEscaptZeigen(ListDienst, Listenart::Wort);   // the service's layer titles: words of its answer
    il->addWidget(ListDienst, 1);
    auto* reihe = new QHBoxLayout;
    const char* beschriftungen[3] = {"alle", "keine", "umkehren"};
    for (int i = 0; i < 3; ++i) {
        // The position is the index handed to LayerPanel::Auswahl: 0 for "alle", 1 for "keine", 2
        // for "umkehren". The captions and that method have to keep the same order.
        cmdkListDienstAuswahl[i] = new QPushButton(Q(beschriftungen[i]), FrameListDienstInnen);
        // Push buttons in a dialog are auto-default buttons unless told otherwise, and Return
        // could then press one of them.
        cmdkListDienstAuswahl[i]->setAutoDefault(false);
        connect(cmdkListDienstAuswahl[i], &QPushButton::clicked, this, [this, i] { cmdkListDienstAuswahl_Click(i); });
        reihe->addWidget(cmdkListDienstAuswahl[i]);
    }
    cmdListDienstÜbernehmen = new QPushButton(QStringLiteral("speichern"), FrameListDienstInnen);
    cmdListDienstÜbernehmen->setAutoDefault(false);
    connect(cmdListDienstÜbernehmen, &QPushButton::clicked, this, [this] { cmdListDienstÜbernehmen_Click(); });
    reihe->addWidget(cmdListDienstÜbernehmen);
    il->addLayout(reihe);
    pl->addWidget(FrameListDienstInnen);
    FrameListDienst->resize(420, 480);
    FrameListDienst->move(60, 80);
    FrameListDienst->hide();

    MenuPopUp = new QMenu(QStringLiteral("PopUp"), this);
    // The position in this array is the number mnuPopUp_Click switches on, and separators count
    // too: "Neue Datenzeile hinzufügen" is 7, "GetCatabilities" 9 and the move to a row 11. An
    // entry put in between shifts all the cases after it.
    const char* einträge[12] = {"Zelle bearbeiten",
                                "Zeile löschen",
                                "Zeile |< zum Anfang schieben",
                                "Zeile < eine Zeile höher schieben",
                                "Zeile > eine Zeile tiefer schieben",
                                "Zeile >| zum Ende schieben",
                                "-",
                                "Neue Datenzeile hinzufügen",
                                "-",
                                "GetCatabilities",
                                "-",
                                "Verschiebe Auswahl nach Zeile (id)"};
    for (int i = 0; i < 12; ++i) {
        QAction* a = Q(einträge[i]) == QLatin1String("-") ? MenuPopUp->addSeparator() : MenuPopUp->addAction(Q(einträge[i]));
        connect(a, &QAction::triggered, this, [this, i] { mnuPopUp_Click(i); });
        mnuPopUp << a;
    }
    resize(1200, 800);
}

FormWebService::~FormWebService() = default;

// Looks a toolbar action up by its exact key and returns nullptr for an unknown one. Separators
// and the "Zeile" caption have no name, and the spacer carries its name on the widget and not on
// the action, so none of these is found by name.
QAction* FormWebService::Knopf(const QString& schlüssel) const
{
    for (QAction* a : Coolbar2->actions())
        if (a->objectName() == schlüssel)
            return a;
    return nullptr;
}

void FormWebService::Form_Load()
{
    ListDienst->clear();
    FrameListDienst->hide();
    QString fehler;
    // The result only decides the title, while the error text is tested separately further down;
    // the window opens in either case, if need be with an empty grid.
    const bool vorhanden = WebServiceListeLaden(*GridWebService, listenDatei, &fehler);
    if (vorhanden)
        TitelSetzen(this, QStringLiteral("WMS-Bearbeitung Map-Service: ") + PfadText(listenDatei));
    // The map found no list to fill its levels from: the window says so this once.
    if (!WebServiceFensterTitel.isEmpty()) {
        // This comes after the normal title and so replaces it. The shared text is then emptied,
        // so the next window opened gets its usual title again.
        setWindowTitle(WebServiceFensterTitel);
        WebServiceFensterTitel.clear();
    }
    if (!fehler.isEmpty())
        Hinweis(fehler, Symbol::Fehler);
    WebServiceSpaltenEinstellen(*GridWebService);
    GridWebService->SetzeSperre(false);
    GridWebService->Aktualisieren();
    if (GridWebService->ZeilenAnzahl() > 0)
        GridWebService->SetzeAktuelleZeile(1);
    // Adding the flag to the present state keeps the other state bits, which a plain assignment
    // would drop.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Sends each toolbar key to its command. The current row is read once at the start; the move
// commands and the layer panel use that number, while the other commands read the row themselves
// if they need it.
void FormWebService::Coolbar2_ButtonClick(const QString& k)
{
    const int z = GridWebService->AktuelleZeile();
    if (k == QStringLiteral("btnDbÖffnen"))
        WebServiceDateiÖffnen();
    else if (k == QStringLiteral("btnDbAnfügen"))
        WebServiceDateiAnfügen();
    else if (k == QLatin1String("btnDbSpeichern"))
        WebServiceSpeichernUnterBefehl();
    else if (k == QLatin1String("btnDienstAlle")) {
        DienstAlleAnfragen();
        // With false the conversion skips its own question, so the user is not asked a second time
        // after the query.
        MaßstabUmrechnenBefehl(false);
    } else if (k == QLatin1String("btnDienstEinzeln")) {
        DienstEinzelnAnfragen();
        MaßstabUmrechnenBefehl(false);
    } else if (k == QLatin1String("btnEnde"))
        WebServiceSchließen();
    else if (k == QLatin1String("btnLayerAnzeigen")) {
        // The action has already changed its checked state when triggered arrives, so checked
        // means that the panel is to be opened now.
        if (Knopf(k)->isChecked()) {
            PanelAnzeigen();
            GridWebService_Event10(z);
        } else {
            FrameListDienst->hide();
        }
    } else if (k == QLatin1String("btnDienstneuanlegen"))
        DienstNeuAnlegen();
    else if (k == QLatin1String("btnZeileFirst"))
        ZeileVerschieben(*GridWebService, z, QStringLiteral("first"));
    else if (k == QLatin1String("btnZeilePrev"))
        ZeileVerschieben(*GridWebService, z, QStringLiteral("vor"));
    else if (k == QLatin1String("btnZeileNext"))
        ZeileVerschieben(*GridWebService, z, QStringLiteral("zurück"));
    else if (k == QLatin1String("btnZeileLast"))
        ZeileVerschieben(*GridWebService, z, QStringLiteral("last"));
    else if (k == QStringLiteral("btnMaßstabUmrechnung"))
        MaßstabUmrechnenBefehl(true);
    else if (k == QLatin1String("btnAnsicht"))
        AnsichtOptimieren();
}

// Replaces the whole list after a question. The chosen filter entry, and not the file's extension,
// decides how the file is read: entry 2 is loaded by the grid itself as a .fil file, the other is
// parsed as .dat text into a copy and then carried over. Both ways end in the same column setup,
// unlocking and refresh.
void FormWebService::WebServiceDateiÖffnen()
{
    int filter = 1;
    const QStringList gewählt = Meldungen().DateienÖffnenMitFilter(
        QStringLiteral("Web-Service öffnen"), DialogOrdner,
        {QStringLiteral("WebService (WebService.dat)"), QStringLiteral("WebService (WebService.fil)")}, &filter, false);
    // A cancelled dialog gives an empty list, for which value(0) returns an empty string, so
    // cancelling ends here without a message.
    const QString datei = gewählt.value(0);
    if (datei.isEmpty())
        return;
    if (!DateiVorhanden(datei)) {
        Hinweis(QStringLiteral("Web-Service \"") + PfadText(datei) + QStringLiteral("\" nicht gefunden! Abbruch!   "), Symbol::Fehler);
        return;
    }
    if (!JaNein(QStringLiteral("Datei \"") + PfadText(datei) + QStringLiteral("\" neu einlesen?\r\n") +
                QStringLiteral("Achtung: Alle Voreinstellungen werden überschrieben!   "),
                Vorgabe::Nein))
        return;
    Sanduhr s;
    DataGrid& g = *GridWebService;
    if (filter == 2) {
        // A grid file that cannot be read leaves the list as it was (the grid takes a file
        // only once it has read all of it).
        g.SetzeSperre(true);
        QString fehler;
        if (!g.DateiLaden(datei, &fehler)) {
            // The lock has to be lifted on this way out too, since the return skips the unlocking
            // at the end.
            g.SetzeSperre(false);
            Hinweis(QStringLiteral("Web-Service Datei: \"") + PfadText(datei) + QStringLiteral("\" nicht lesbar!   \n") + fehler +
                        QStringLiteral("\nAbbruch!   "),
                    Symbol::Fehler);
            return;
        }
        // Runs while the grid is still locked, before the loaded rows are shown.
        ZugängeEntfernen(g);
    } else {
        // Read into a copy first: an unreadable file changes nothing.
        DataGrid neu;
        // The copy gets the grid's own columns, numbered from 1, with the same keys, so that its
        // cells can be carried back by key.
        for (int i = 1; i <= g.SpaltenAnzahl(); ++i) {
            const DataGridSpalte* sp = g.Spalte(i);
            neu.SpalteHinzufügen(sp->schlüssel, sp->titel, sp->breite, 0, sp->sichtbar, sp->art);
        }
        const DatLeseErgebnis e = DatZeilenEinlesen(neu, datei);
        if (!e.ok) {
            Hinweis(QStringLiteral("Web-Service \"") + PfadText(datei) + QStringLiteral("\" nicht lesbar! Abbruch!   "), Symbol::Fehler);
            return;
        }
        g.SetzeSperre(true);
        g.ZeilenLeeren();
        // Columns that only the file knows are requested before the copy loop, because that loop
        // writes by column key and needs a column for each one.
        for (const QString& k : e.unbekannt)
            SpalteVorhanden(&g, k, true);
        for (int r = 1; r <= neu.ZeilenAnzahl(); ++r) {
            const int z = g.ZeileHinzufügen();
            // Cells are matched by key and not by number, so the two grids may hold their columns
            // in a different order.
            for (int i = 1; i <= neu.SpaltenAnzahl(); ++i)
                g.SetzeZelle(z, neu.SpaltenSchlüssel(i), neu.Zelle(r, i));
        }
        IdsNeuNummerieren(g);
        const QFontMetrics fm(font());
        for (int i = 1; i <= g.SpaltenAnzahl(); ++i) {
            g.SetzeSpaltenBreite(i, 1000);
            // The narrowest width is 1.2 times the title's width in the window font, turned from
            // pixels into twips. At 15 twips to the pixel, a title 50 pixels wide gives 1.2 * 50 *
            // 15 = 900. AnsichtOptimieren uses the same rule, so a change belongs in both places.
            g.SetzeMinBreite(i, int(std::lround(1.2 * fm.horizontalAdvance(g.SpaltenTitel(i)) * TwipsJePixel)));
            const QString t = g.SpaltenTitel(i);
            if (t == QLatin1String("Web-Service") || t == QLatin1String("MapLizenz") || t == QLatin1String("URL-Legende"))
                g.SetzeSpaltenBreite(i, 2000);
        }
        AbweichendeZeilenMelden(e.abweichend);
    }
    WebServiceSpaltenEinstellen(g);
    g.SetzeSperre(false);
    g.Aktualisieren();
    if (g.ZeilenAnzahl() >= 1)
        g.SetzeAusgewählt(1, false);
}

// Adds the rows of a .dat file to the present list. Unlike opening, it reads straight into the
// visible grid, with no copy in between, and sets no column widths.
void FormWebService::WebServiceDateiAnfügen()
{
    int filter = 1;
    const QString datei = Meldungen()
                              .DateienÖffnenMitFilter(QStringLiteral("Web-Service anfügen"), DialogOrdner,
                                                      {QStringLiteral("WebService-Format (WebService.dat)")}, &filter, false)
                              .value(0);
    if (datei.isEmpty())
        return;
    if (!DateiVorhanden(datei)) {
        Hinweis(QStringLiteral("Web-Service \"") + PfadText(datei) + QStringLiteral("\" nicht gefunden! Abbruch!   "), Symbol::Fehler);
        return;
    }
    if (!JaNein(QStringLiteral("Soll die Datei <") + PfadText(datei) +
                QStringLiteral("> an die vorhandenen WMS-Daten anhängt werden?   "),
                Vorgabe::Ja))
        return;
    // Declared outside the block because the count is reported after it, once the Sanduhr object
    // has ended.
    DatLeseErgebnis e;
    {
        Sanduhr s;
        GridWebService->SetzeSperre(true);
        e = DatZeilenEinlesen(*GridWebService, datei);
        GridWebService->SetzeSperre(false);
        GridWebService->Aktualisieren();
        if (GridWebService->ZeilenAnzahl() >= 1)
            GridWebService->SetzeAusgewählt(1, false);
    }
    Hinweis(QStringLiteral("Es wurden ") + QString::number(e.zeilen) + QStringLiteral(" Datenzeilen angehängt!   "),
            Symbol::Information);
    AbweichendeZeilenMelden(e.abweichend);
}

void FormWebService::WebServiceSpeichernUnterBefehl()
{
    int filter = 1;
    const QString gewählt = Meldungen().DateiSpeichernMitFilter(QStringLiteral("Auswahl Ausgabe-Datei"), DialogOrdner,
                                                                {QStringLiteral("WebService (*.fil)")}, &filter);
    if (gewählt.isEmpty())
        return;
    // The base carries no extension: a base of "liste" leads to "liste.fil" and "liste.dat", the
    // two names given in the message below.
    const QString basis = SpeicherBasis(gewählt);
    QString fehler;
    QStringList unsicher;
    bool ok;
    {
        Sanduhr s;
        DoEvents();
        ok = WebServiceSpeichernUnter(*GridWebService, basis, &fehler, &unsicher);
    }
    if (!ok) {
        Hinweis(QStringLiteral("Fehler: [") + fehler + QStringLiteral("]"), Symbol::Fehler,
                QStringLiteral("Web-Service speichern unter..."));
        return;
    }
    QString text = QStringLiteral("Web-Service Daten gespeichert unter:    \n") + PfadText(basis + QStringLiteral(".fil")) +
                   QStringLiteral("\n") + PfadText(basis + QStringLiteral(".dat"));
    // A value that the .dat form cannot hold does not make saving fail; the places concerned are
    // named in the success message.
    if (!unsicher.isEmpty())
        text += QStringLiteral("\n\nIn der .dat-Datei nicht vollständig (\";\", Zeilenumbruch oder Zeichen außerhalb Windows-1252 im Wert): ") +
                unsicher.join(QStringLiteral(", "));
    Hinweis(text, Symbol::Information, QStringLiteral("Web-Service speichern unter..."));
}

// Returns false only when saving was wanted and failed; the window then stays open with its
// changes. "Nein" closes it and drops whatever has not been saved, as there is no third answer to
// go back to editing.
bool FormWebService::WebServiceSchließen()
{
    if (JaNein(QStringLiteral("Möchten Sie den Web-Service speichern?   "), Vorgabe::Ja)) {
        QString fehler;
        if (!WebServiceListeSpeichern(*GridWebService, listenDatei, &fehler)) {
            Hinweis(QStringLiteral("Fehler: [") + fehler + QStringLiteral("]\nDie Liste wurde nicht gespeichert.   "),
                    Symbol::Fehler);
            return false;
        }
    }
    DoEvents();
    accept();
    return true;
}

void FormWebService::DienstNeuAnlegen()
{
    NeueDienstZeile(*GridWebService, false);
}

void FormWebService::AnsichtOptimieren()
{
    Sanduhr s;
    DataGrid& g = *GridWebService;
    g.SetzeSperre(true);
    const QFontMetrics fm(font());
    for (int i = 1; i <= g.SpaltenAnzahl(); ++i) {
        g.SetzeSpaltenBreite(i, 1000);
        g.SetzeMinBreite(i, int(std::lround(1.2 * fm.horizontalAdvance(g.SpaltenTitel(i)) * TwipsJePixel)));
        const QString t = g.SpaltenTitel(i);
        if (t == QLatin1String("Web-Service") || t == QLatin1String("MapLizenz") || t == QLatin1String("URL-Legende"))
            g.SetzeSpaltenBreite(i, 2000);
    }
    // This works on the grid's cells and not on its column widths, so the button does more than
    // arrange the view; it runs under the lock and the result appears with the refresh below.
    WebServiceWerteBereinigen(g);
    g.SetzeSperre(false);
    g.Aktualisieren();
}

// Queries the current row's service again after a question whose default is "Nein", as the row's
// settings are replaced. The panel is hidden first, even if the question is then declined.
void FormWebService::DienstEinzelnAnfragen()
{
    FrameListDienst->hide();
    DataGrid& g = *GridWebService;
    const int z = g.AktuelleZeile();
    if (z == 0) {
        Hinweis(QStringLiteral("Wählen Sie bitte zuerst den zu ändernden Web-Service aus!   "), Symbol::Warnung);
        return;
    }
    if (!JaNein(QStringLiteral("Möchten Sie \"") + SatzText(g.Zelle(z, QStringLiteral("Web-Service"))) +
                QStringLiteral("\" neu einlesen?   "),
                Vorgabe::Nein))
        return;
    // Stays at Keine unless the query reports that the service wants a login. It lives outside the
    // block so that the hint appears after the Sanduhr object has ended.
    Anmeldung anmeldung = Anmeldung::Keine;
    {
        Sanduhr s;
        DienstZeileAnfragen(g, z, true, &anmeldung);
        // Column numbers start at 1 and a missing column gives 0, so the width is only set when
        // the column exists.
        if (int n = g.SpaltenNummer(QStringLiteral("Anfrage"))) {
            const QFontMetrics fm(font());
            g.SetzeMinBreite(n, int(std::lround(1.2 * fm.horizontalAdvance(g.SpaltenTitel(n)) * TwipsJePixel)));
            g.SpalteAnInhaltAnpassen(n);
        }
        repaint();
        if (g.ZeilenAnzahl() >= 1)
            g.SetzeAusgewählt(1, false);
    }
    if (anmeldung != Anmeldung::Keine)
        Hinweis(AnmeldungHinweis(g, {{z, anmeldung}}), Symbol::Warnung);
}

// Queries every row in order, keeping each one in view while it runs. Services that want a login
// are gathered and reported in a single box at the end, so no message stops the run halfway.
void FormWebService::DienstAlleAnfragen()
{
    FrameListDienst->hide();
    if (!JaNein(QStringLiteral("Möchten Sie alle Dienste neu anfragen?\r\n") +
                QStringLiteral("Achtung: Alle Voreinstellungen werden dann überschrieben!   "),
                Vorgabe::Nein))
        return;
    DataGrid& g = *GridWebService;
    // The rows whose service wants a login keep "ohne" or "alte Anfrage" like any service
    // out of reach; the user is told of them once, after the run.
    QList<QPair<int, Anmeldung>> ohneZugang;
    // Held in an optional so that it covers the try block and the catch, yet can be ended by hand
    // before the closing message.
    std::optional<Sanduhr> sanduhr;
    sanduhr.emplace();
    try {
        for (const char* k : {"Maßstab", "Style"}) {
            SpalteVorhanden(&g, Q(k), true);
            const int n = g.SpaltenNummer(Q(k));
            g.SetzeAusrichtung(n, Ausrichtung::Links, Ausrichtung::Links);
        }
        const int n = g.ZeilenAnzahl();
        // Events are handled between the rows, so the list can change during the run. The starting
        // count keeps rows added meanwhile from being queried, and the present count stops the
        // loop when rows were removed: with 10 rows at the start and one deleted, it ends after
        // row 9.
        for (int i = 1; i <= n && i <= g.ZeilenAnzahl(); ++i) {
            DoEvents();
            g.SetzeErsteSichtbareZeile(i);
            g.SetzeAktuelleZeile(i);
            Anmeldung anmeldung = Anmeldung::Keine;
            DienstZeileAnfragen(g, i, false, &anmeldung);
            if (anmeldung != Anmeldung::Keine)
                ohneZugang.append({i, anmeldung});
            g.SetzeErsteSichtbareZeile(i);
            g.Aktualisieren();
            // The loop does not return to the event loop until it is done, so the window is
            // painted at once here to show each result as it arrives.
            repaint();
        }
    } catch (const std::exception& e) {
        // An exception ends the whole run, not just one row. Rows already queried keep their
        // results, and the logins gathered so far are still reported below.
        Hinweis(QString::fromUtf8(e.what()), Symbol::Fehler, QStringLiteral("Service Anfrage"));
        g.SetzeErsteSichtbareZeile(1);
        g.Aktualisieren();
    }
    if (g.ZeilenAnzahl() >= 1)
        g.SetzeAusgewählt(1, false);
    sanduhr.reset();
    if (!ohneZugang.isEmpty())
        Hinweis(AnmeldungHinweis(g, ohneZugang), Symbol::Warnung);
}

// Converts the scale entries of the whole grid. The toolbar button asks first, the two query
// commands do not; rows that could not be converted come back by number and are listed in one box.
void FormWebService::MaßstabUmrechnenBefehl(bool fragen)
{
    if (fragen && !JaNein(QStringLiteral("Sollen alle ScaleHint-Angaben in Maßstab 1:? umgerechnet werden?   "), Vorgabe::Ja,
                          QStringLiteral("Web-Service, 96 dpi")))
        return;
    QList<int> abgelehnt;
    {
        Sanduhr s;
        abgelehnt = MaßstabUmrechnen(*GridWebService);
    }
    if (!abgelehnt.isEmpty())
        Hinweis(AbgelehnteMaßstäbe(*GridWebService, abgelehnt), Symbol::Warnung);
}

void FormWebService::PanelAnzeigen()
{
    FrameListDienst->show();
    FrameListDienst->raise();
}

// Fills the panel from a grid row: first the data in panel, then the label and the list from it.
// The row is also noted in the shared WebServiceZeile.
void FormWebService::GridWebService_Event10(int zeile)
{
    WebServiceZeile = zeile;
    panel.Füllen(*GridWebService, zeile);
    AnzeigeSetzen(LabelPlotmanCNF, QLatin1Char('<') + SatzText(panel.dienst) + QLatin1Char('>'));
    LayerListeFüllen(*ListDienst, panel);
    // NoUpdate moves only the current item. Without it, making row 0 current could change the
    // selection that was just set from the panel's marks.
    if (ListDienst->count() > 0)
        ListDienst->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// The user's clicks change only the list's selection, so it is copied into panel.markiert before
// the marks are used. The shorter of the two lengths ends the loop.
void FormWebService::PanelAusListe()
{
    for (int i = 0; i < ListDienst->count() && std::size_t(i) < panel.markiert.size(); ++i)
        panel.markiert[std::size_t(i)] = ListDienst->item(i)->isSelected();
}

void FormWebService::cmdkListDienstAuswahl_Click(int index)
{
    // The clicks have to be taken over first. With marks 1,0,0 and the third layer clicked in
    // addition, the marks become 1,0,1 and "umkehren" gives 0,1,0; worked out from the old marks
    // it would give 0,1,1 and lose the click.
    PanelAusListe();
    panel.Auswahl(index);
    LayerListeMarkieren(*ListDienst, panel.markiert);
    if (ListDienst->count() > 0)
        ListDienst->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// Writes the selection into the grid and then saves the entire list to listenDatei, so other
// unsaved changes in the grid are saved with it. If saving fails the panel stays open, but the
// grid already holds the new selection.
void FormWebService::cmdListDienstÜbernehmen_Click()
{
    PanelAusListe();
    if (!LayerAuswahlÜbernehmen(*GridWebService, panel))
        return;
    QString fehler;
    if (!WebServiceListeSpeichern(*GridWebService, listenDatei, &fehler)) {
        Hinweis(QStringLiteral("Fehler: [") + fehler + QStringLiteral("]"), Symbol::Fehler);
        return;
    }
    FrameListDienst->hide();
    // Hiding the frame does not touch the button. Left checked, its next click would only uncheck
    // it and hide a panel that is already hidden.
    if (QAction* a = Knopf(QStringLiteral("btnLayerAnzeigen")))
        a->setChecked(false);
}

void FormWebService::GridWebService_ValidateEdit(int zeile, int spalte, QString* text, int* aktion)
{
    (void)zeile;
    if (GridWebService->SpaltenSchlüssel(spalte) != QLatin1String("Format"))
        return;
    // The comparison is exact, so "PNG" or "jpg" is refused as well; columns other than Format are
    // not checked here.
    if (*text != QLatin1String("jpeg") && *text != QLatin1String("png")) {
        Hinweis(QStringLiteral("Bitte geben Sie das Format <png> oder <jpeg> vor!   "), Symbol::Warnung);
        *aktion = 1;   // the cell keeps its stored text
    }
}

void FormWebService::GridWebService_CellClick(int zeile, int spalte, int knopf, int umschalt)
{
    (void)umschalt;
    DataGrid& g = *GridWebService;
    if (knopf == 2) {
        // The column is kept as text in the grid's tag, because the menu entry "Zelle bearbeiten"
        // has no other way to learn which cell was clicked.
        g.tag = QString::number(spalte);
        // When MenüZeigen is set it takes the place of the built-in popup, which blocks until it
        // is closed.
        if (MenüZeigen)
            MenüZeigen();
        else
            MenuPopUp->exec(QCursor::pos());
    }
    const int zugang = g.SpaltenNummer(QStringLiteral("Zugang"));
    // A menu command has already run by now and may have removed rows, so the row is checked
    // against the present count. A right click in the Zugang column goes on from here like a left
    // click.
    if (zugang == 0 || spalte != zugang || zeile < 1 || zeile > g.ZeilenAnzahl())
        return;
    const bool jetzt = g.Häkchen(zeile, zugang);
    // A left click has just toggled the tick; a right click left it as it was.
    const bool vorher = knopf == 2 ? jetzt : !jetzt;
    const QString alterKey = g.Zelle(zeile, QStringLiteral("ZugangKey"));
    if (jetzt) {
        bool abgebrochen = false;
        const QString benutzer = Meldungen().Eingabe(QStringLiteral("Geben Sie bitte Ihren User-Name für diesen Dienst ein!   "),
                                                     QStringLiteral("User"), QString(), &abgebrochen);
        QString passwort;
        // Cancelling the name also skips the password box, and either cancel puts the tick back to
        // its earlier state.
        if (!abgebrochen)
            passwort = Meldungen().PasswortEingabe(QStringLiteral("Geben Sie bitte Ihr Passwort für diesen Dienst ein!   "),
                                                   QStringLiteral("Passwort"), &abgebrochen);
        if (abgebrochen) {
            g.SetzeHäkchen(zeile, zugang, vorher);
            return;
        }
        const QString key = ZugangKeyAusName(g.Zelle(zeile, QStringLiteral("Web-Service")));
        QString fehler;
        // The login belongs to the host the row's address names now.
        WfsZugangDaten d{benutzer, passwort, AdresseUrsprung(g.Zelle(zeile, QStringLiteral("URL")))};
        const bool ok = DienstZugangSchreibenKey(key, d, &fehler);
        // Both copies are overwritten with blanks, whether or not the write succeeded, and before
        // the early return below. QString copies share a buffer only until one is written to, so
        // filling one does not fill the other.
        passwort.fill(QLatin1Char(' '));
        d.passwort.fill(QLatin1Char(' '));
        if (!ok) {
            g.SetzeHäkchen(zeile, zugang, vorher);
            Hinweis(QStringLiteral("Fehler: [") + fehler + QStringLiteral("]\nDer Zugang wurde nicht gespeichert.   "),
                    Symbol::Fehler);
            return;
        }
        // The key is stored in the row only after the write succeeded. Deleting later uses this
        // stored key and does not derive it from the name again, so it still fits after the
        // service was renamed.
        g.SetzeZelle(zeile, QStringLiteral("ZugangKey"), key);
        return;
    }
    // Without a stored login there is nothing to delete, so the cleared tick simply stands.
    if (alterKey.isEmpty() || !DienstZugangVorhanden(alterKey))
        return;
    // The tick mirrors the stored login: it is cleared together with the key once deleting worked,
    // and set again when the user declines or deleting fails.
    if (JaNein(QStringLiteral("Soll der vorhandene Zugang gelöscht werden?   "), Vorgabe::Nein)) {
        QString fehler;
        if (DienstZugangLöschen(alterKey, &fehler)) {
            g.SetzeZelle(zeile, QStringLiteral("ZugangKey"), QString());
            g.SetzeHäkchen(zeile, zugang, false);
        } else {
            g.SetzeHäkchen(zeile, zugang, true);
            Hinweis(QStringLiteral("Fehler: [") + fehler + QStringLiteral("]"), Symbol::Fehler);
        }
    } else {
        g.SetzeHäkchen(zeile, zugang, true);
    }
}

// Carries out the menu entry with the given position in the constructor's array. The separators'
// numbers 6, 8 and 10 have no case and end in default.
void FormWebService::mnuPopUp_Click(int index)
{
    DataGrid& g = *GridWebService;
    const int z = g.AktuelleZeile();
    switch (index) {
    case 0: {
        const int c = GanzzahlAbgeschnittenInt(Val(g.tag));
        // The grid counts rows and columns from 1 and its model from 0, so a stored column 3 in
        // row 5 is model index (4, 2). A column number outside the grid opens no editor.
        if (z >= 1 && c >= 1 && c <= g.SpaltenAnzahl())
            g.edit(g.model()->index(z - 1, c - 1));
        break;
    }
    case 1:
        if (z >= 1 && z <= g.ZeilenAnzahl())
            g.ZeileEntfernen(z);
        break;
    case 2: ZeileVerschieben(g, z, QStringLiteral("first")); break;
    case 3: ZeileVerschieben(g, z, QStringLiteral("vor")); break;
    case 4: ZeileVerschieben(g, z, QStringLiteral("zurück")); break;
    case 5: ZeileVerschieben(g, z, QStringLiteral("last")); break;
    case 7: NeueDienstZeile(g, true); break;
    case 9: {
        if (z < 1)
            break;
        const QString f =
            ProzessArbeitsname(tempArbeitsverzeichnis, QStringLiteral("WebServiceAnfrage"), QStringLiteral(".dat"));
        // An answer left from an earlier request is removed first; otherwise a failed write would
        // leave it in place and it would be shown as the new one.
        QFile::remove(f);
        bool leer;
        {
            Sanduhr s;
            // The two cells are joined without anything between them, so whatever separates
            // address and query has to stand in one of the cells.
            const QString adresse = g.Zelle(z, QStringLiteral("URL")) + g.Zelle(z, QStringLiteral("GetCapabilities"));
            QString benutzer, passwort;
            ZeilenZugang(g, z, adresse, &benutzer, &passwort);
            const QString antwort = HttpGetText(adresse, benutzer, passwort, WebServiceHttpOptionen);
            passwort.fill(QLatin1Char(' '));
            try {
                // A failed write raises no message here, because the test below finds the file
                // missing and reports the request as failed.
                DateiSchreiben(f, antwort);
            } catch (const DateiFehler&) {
            }
            // A missing file or one of at most two bytes counts as no answer.
            leer = !DateiVorhanden(f) || DateiGröße(f) <= 2;
        }
        if (leer)
            Hinweis(QStringLiteral("Anfrage fehlgeschlagen!   "), Symbol::Warnung, QStringLiteral("manueller Request"));
        else if (AntwortAnzeigen)
            AntwortAnzeigen(f);
        else
            TextAnzeigen(this, f);
        break;
    }
    case 11: {
        bool abgebrochen = false;
        const QString t = Meldungen().Eingabe(QStringLiteral("Verschiebe Auswahl nach Zeile (id): "),
                                              QStringLiteral("Zeile verschieben"), QString(), &abgebrochen);
        const long long p = GanzzahlGerade(Val(t));
        // The number is limited before it becomes an int: -7 turns into -1, and 5000000000 turns
        // into 1073741824 where a plain cast could not hold it. Cancelling, or a result of 0,
        // moves nothing.
        if (!abgebrochen && p != 0)
            ZeileVerschieben(g, int(std::clamp<long long>(p, -1, 1 << 30)), QStringLiteral("Position"));
        break;
    }
    default: break;
    }
}

void FormWebService::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
}

void FormWebService::keyPressEvent(QKeyEvent* e)
{
    // Escape ends a cell edit in the grid; reaching the window it would close it and drop
    // every unsaved change without the save question. The window closes through "Ende" or
    // its title bar only. Enter neither presses a panel button.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Accepting the event without passing it on keeps it from QDialog, which would reject the
        // dialog on Escape and press the default button on Return.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool FormWebService::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (ListDienst && objekt == ListDienst->viewport()) {
        // The move arrow shows from a press until the mouse moves or is released.
        if (ereignis->type() == QEvent::MouseButtonPress)
            ListDienst->viewport()->setCursor(Qt::SizeAllCursor);
        else if (ereignis->type() == QEvent::MouseMove || ereignis->type() == QEvent::MouseButtonRelease)
            ListDienst->viewport()->unsetCursor();
    }
    if (FrameListDienst && (objekt == FrameListDienst || objekt == FrameListDienstInnen)) {
        if (ereignis->type() == QEvent::MouseButtonPress) {
            // Stores the distance between the mouse and the panel's corner. The mouse is in screen
            // coordinates and the panel in window coordinates, but the same difference is taken
            // off again on moving: mouse (500,300) and panel (60,80) give (440,220), and a move to
            // (520,310) puts the panel at (80,90).
            ziehStart = static_cast<QMouseEvent*>(ereignis)->globalPosition().toPoint() - FrameListDienst->pos();
        } else if (ereignis->type() == QEvent::MouseMove &&
                   (static_cast<QMouseEvent*>(ereignis)->buttons() & Qt::LeftButton)) {
            FrameListDienst->move(static_cast<QMouseEvent*>(ereignis)->globalPosition().toPoint() - ziehStart);
            FrameListDienst->raise();
            // The drag is used up here, while a press is only noted and still passed on.
            return true;
        }
    }
    return QDialog::eventFilter(objekt, ereignis);
}

// Sets the list's selection from the marks in a single call. Neighbouring marks are joined into
// one range: 1,1,0,1 gives the ranges 0 to 1 and 3 to 3, so a long list does not emit a change for
// each layer.
void LayerListeMarkieren(QListWidget& liste, const std::vector<bool>& markiert)
{
    QItemSelection auswahl;
    // List and marks may differ in length; entries beyond the shorter one end up unselected.
    const int n = std::min(liste.count(), int(markiert.size()));
    for (int i = 0; i < n;) {
        if (!markiert[std::size_t(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && markiert[std::size_t(j + 1)])
            ++j;
        auswahl.select(liste.model()->index(i, 0), liste.model()->index(j, 0));
        i = j + 1;
    }
    // The new selection replaces the old one, so marks that are all false clear the list.
    liste.selectionModel()->select(auswahl, QItemSelectionModel::ClearAndSelect);
}

void LayerListeFüllen(QListWidget& liste, const LayerPanel& panel)
{
    liste.clear();
    liste.addItems(panel.titel);
    // The marks can only be set once the items exist, as the ranges are built from the model's
    // rows.
    LayerListeMarkieren(liste, panel.markiert);
}

// Shows the window and returns only when it is closed; it lives on the stack, so it and its grid
// are gone afterwards. Loading comes before exec because exec blocks.
void WebServiceFensterZeigen(QWidget* eltern, const QString& listenDatei)
{
    FormWebService f(eltern, listenDatei);
    f.Form_Load();
    f.exec();
}

// Hangs the window into the WebServiceFensterAufruf hook, so that code which knows only the hook
// can open it.
void WebServiceKatalogAnbinden()
{
    WebServiceFensterAufruf = [](QWidget* eltern, const QString& listenDatei) { WebServiceFensterZeigen(eltern, listenDatei); };
}

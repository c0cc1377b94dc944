/*
 * Builds and runs the place search window: four tabs of input fields, a hit list and a detail grid
 * beside them. The widgets and the state z are two copies of the same data: Einlesen carries the
 * widgets into z, Anzeigen carries z back. User actions that need the search logic go through
 * Ausführen, which reads, runs a free function on z and repaints at the end. The flag läuft marks
 * that span and also keeps list, tab and grid signals caused by the program from being taken for
 * user input. Enter in the input fields is handled by the event filter.
 */
#include "services/FormMapsSuche.h"

#include "services/gazetteer_felder.h"
#include "services/gazetteer_suche.h"
#include "services/gazetteer_treffer.h"

#include "common/dialognamen.h"
#include "common/ereignisse.h"
#include "common/klartext.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The pointer turns null by itself when the window is deleted, so the next FormMapsSucheHolen
// builds a new window instead of returning a dead one.
QPointer<FormMapsSuche> instanz;

// The layouts are designed in twips; 15 twips make a pixel.
constexpr int Twips = 15;

// Widths come in twips and are divided down to whole pixels: 3375 gives 225, 300 gives 20. A width
// of 0 sets no fixed width and leaves the size to the layout, as for KooYX. The field has no
// parent yet; the layout it is added to hands it to the window.
QLineEdit* Feld(const char* name, int breiteTwips, const QString& tipp = QString())
{
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromUtf8(name));
    if (breiteTwips > 0)
        f->setFixedWidth(breiteTwips / Twips);
    if (!tipp.isEmpty())
        f->setToolTip(tipp);
    return f;
}

QPushButton* Knopf(const char* name, const QString& text, const QString& tipp = QString())
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    if (!tipp.isEmpty())
        b->setToolTip(tipp);
    return b;
}

QCheckBox* Kasten(const char* name, const QString& text, const QString& tipp = QString())
{
    auto* c = new QCheckBox(text);
    c->setObjectName(QString::fromUtf8(name));
    if (!tipp.isEmpty())
        c->setToolTip(tipp);
    return c;
}

QFrame* Rahmen(const char* name)
{
    auto* f = new QFrame;
    f->setObjectName(QString::fromUtf8(name));
    return f;
}

}  // namespace

// Builds the widgets from the outside in, then installs the event filters, connects the signals
// and calls Form_Load last. The order matters: findChild needs the frames already placed in the
// window, and Form_Load touches nearly all the widgets.
FormMapsSuche::FormMapsSuche(QWidget* eltern) : QWidget(eltern, Qt::Window)
{
    setObjectName(QStringLiteral("FormMapsSuche"));
    setWindowTitle(QStringLiteral("suche nach ... in Brandenburg"));
    // Closing deletes the window and with it the entered search. Ausführen suspends this attribute
    // while a handler runs.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* haupt = new QHBoxLayout(this);
    FrameMapsSuche = Rahmen("FrameMapsSuche");
    FrameMapsSuche->setFixedWidth(6255 / Twips);
    haupt->addWidget(FrameMapsSuche, 0, Qt::AlignTop);
    auto* links = new QVBoxLayout(FrameMapsSuche);
    links->setContentsMargins(0, 0, 0, 0);

    TabStripSuche = new QTabWidget;
    TabStripSuche->setObjectName(QStringLiteral("TabStripSuche"));
    links->addWidget(TabStripSuche);

    // Tab 1: address or place.
    txtOrt = Feld("txtOrt", 3375);
    txtPLZ = Feld("txtPLZ", 735);
    txtStr = Feld("txtStr", 3375);
    txtNr = Feld("txtNr", 735);
    {
        // The frames of the tabs are kept in no member; they are found again further down by these
        // object names, so a name changed here must be changed in that list too.
        QFrame* f = Rahmen("sevFrame1");
        auto* g = new QGridLayout(f);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Ort:")), 0, 0);
        g->addWidget(txtOrt, 0, 1);
        g->addWidget(KlartextLabelNeu(QStringLiteral("PLZ:")), 0, 2);
        g->addWidget(txtPLZ, 0, 3);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Strasse:")), 1, 0);
        g->addWidget(txtStr, 1, 1);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Nr:")), 1, 2);
        g->addWidget(txtNr, 1, 3);
        TabStripSuche->addTab(f, QStringLiteral(" Adresse oder Ort "));
    }
    // Tab 2: cadastre data.
    txtGem = Feld("txtGem", 1815);
    txtFlur = Feld("txtFlur", 495);
    txtFlst = Feld("txtFlst", 975);
    txtKreis = Feld("txtKreis", 1815);
    txtGemeinde = Feld("txtGemeinde", 1935);
    txtBBox = Feld("txtBBox", 300, QStringLiteral("Koordinaten Bounding Box"));
    txtFKZ = Feld("txtFKZ", 1815, QStringLiteral("Bsp: 12192700500031005000"));
    cmdDel = Knopf("cmdDel", QStringLiteral("x"));
    chkFlstAnzeigen = Kasten("chkFlstAnzeigen", QStringLiteral("gleich zum Flurstück springen"));
    {
        QFrame* f = Rahmen("sevFrame2");
        auto* g = new QGridLayout(f);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Gemarkung:")), 0, 0);
        g->addWidget(txtGem, 0, 1);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Flur:")), 0, 2);
        g->addWidget(txtFlur, 0, 3);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Flurstück:")), 0, 4);
        g->addWidget(txtFlst, 0, 5);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Kreis:")), 1, 0);
        g->addWidget(txtKreis, 1, 1);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Gemeinde:")), 1, 2);
        g->addWidget(txtGemeinde, 1, 3, 1, 2);
        g->addWidget(txtBBox, 1, 5);
        g->addWidget(KlartextLabelNeu(QStringLiteral("FKZ:")), 2, 0);
        g->addWidget(txtFKZ, 2, 1);
        g->addWidget(cmdDel, 2, 2);
        g->addWidget(chkFlstAnzeigen, 2, 3, 1, 3);
        TabStripSuche->addTab(f, QStringLiteral(" Katasteranangaben "));
    }
    // Tab 3: coordinates.
    txtKoord = Feld("txtKoord", 4455);
    {
        QFrame* f = Rahmen("sevFrame5");
        auto* v = new QVBoxLayout(f);
        v->addWidget(KlartextLabelNeu(QStringLiteral("Beispiel: EPSG=25833 Y=385336 X=5716633")));
        v->addWidget(txtKoord);
        TabStripSuche->addTab(f, QStringLiteral(" Koordinaten "));
    }
    // Tab 4: settings.
    txtHostnameEasyToUseGazetteer = Feld("txtHostnameEasyToUseGazetteer", 5655);
    chkEasyToUseGazetteerAnfrage =
        Kasten("chkEasyToUseGazetteerAnfrage", QStringLiteral("Ergebnisse EasyToUseGazetteer unter c:\\temp speichern"));
    {
        QFrame* f = Rahmen("sevFrame6");
        auto* v = new QVBoxLayout(f);
        v->addWidget(KlartextLabelNeu(QStringLiteral("Anfrage easyToUseGazetteer")));
        v->addWidget(txtHostnameEasyToUseGazetteer);
        v->addWidget(chkEasyToUseGazetteerAnfrage);
        TabStripSuche->addTab(f, QStringLiteral(" Vorgaben "));
    }
    // The chains join fields within one tab. On the cadastre tab the order goes from txtGemeinde
    // straight to txtFKZ, leaving txtBBox out.
    setTabOrder(txtOrt, txtPLZ);
    setTabOrder(txtPLZ, txtStr);
    setTabOrder(txtStr, txtNr);
    setTabOrder(txtGem, txtFlur);
    setTabOrder(txtFlur, txtFlst);
    setTabOrder(txtFlst, txtKreis);
    setTabOrder(txtKreis, txtGemeinde);
    setTabOrder(txtGemeinde, txtFKZ);

    {
        auto* zeile = new QHBoxLayout;
        Label12 = KlartextLabelNeu(QStringLiteral("Bitte klicken Sie auf das gewünschten Objekt ..."));
        Label12->setObjectName(QStringLiteral("Label12"));
        cmdDateilDAO = Knopf("cmdDateilDAO", QStringLiteral(">>>"), QStringLiteral("Detail-Informationen"));
        // The division comes first, then the allowance in pixels: 413 / 15 = 27 plus 8 gives 35
        // wide, 300 / 15 = 20 plus 4 gives 24 high.
        cmdDateilDAO->setFixedSize(413 / Twips + 8, 300 / Twips + 4);
        zeile->addWidget(Label12, 1);
        zeile->addWidget(cmdDateilDAO);
        links->addLayout(zeile);
    }
    listSucheNach = new QListWidget;
    listSucheNach->setObjectName(QStringLiteral("listSucheNach"));
    listSucheNach->setFixedHeight(1815 / Twips);
    links->addWidget(listSucheNach);
    ListeEscaptZeigen(listSucheNach, Listenart::Wort);   // the gazetteer's hits: words of its answer

    {
        auto* unten = new QHBoxLayout;
        QFrame* frameSucheNach = Rahmen("FrameSucheNach");
        auto* g = new QGridLayout(frameSucheNach);
        KooYX = Feld("KooYX", 0);
        txtMaxFeature = Feld("txtMaxFeature", 600);
        txtFindFeature = Feld("txtFindFeature", 600);
        g->addWidget(KlartextLabelNeu(QStringLiteral("Koordinaten:")), 0, 0);
        g->addWidget(KooYX, 0, 1, 1, 3);
        g->addWidget(KlartextLabelNeu(QStringLiteral("maximale Anzahl:")), 1, 0);
        g->addWidget(txtMaxFeature, 1, 1);
        g->addWidget(KlartextLabelNeu(QStringLiteral("gefunden:")), 1, 2);
        g->addWidget(txtFindFeature, 1, 3);
        unten->addWidget(frameSucheNach);
        auto* rechts = new QVBoxLayout;
        auto* kästen = new QHBoxLayout;
        chkSchwerpunkt = Kasten("chkSchwerpunkt", QStringLiteral("Schwerpunkt"),
                                QStringLiteral("Referenz auf Schwerpunkt des Objektes setzen"));
        chkSucheEinkringeln =
            Kasten("chkSucheEinkringeln", QStringLiteral("Markierung"), QStringLiteral("Suchanfrage mit Kreis markieren"));
        kästen->addWidget(chkSchwerpunkt);
        kästen->addWidget(chkSucheEinkringeln);
        rechts->addLayout(kästen);
        QFrame* sevFrame4 = Rahmen("sevFrame4");
        auto* knöpfe = new QHBoxLayout(sevFrame4);
        cmdSuchen = Knopf("cmdSuchen", QStringLiteral("Anfrage"));
        cmdSchließen = Knopf("cmdSchließen", QStringLiteral("Ende"));
        knöpfe->addWidget(cmdSuchen);
        knöpfe->addWidget(cmdSchließen);
        rechts->addWidget(sevFrame4);
        unten->addLayout(rechts);
        links->addLayout(unten);
    }

    GridDAO = new QTableWidget;
    GridDAO->setObjectName(QStringLiteral("GridDAO"));
    GridDAO->setWindowTitle(QStringLiteral("Detail-Informationen"));
    GridDAO->setToolTip(QStringLiteral("Detail-Informationen"));
    GridDAO->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListeEscaptZeigen(GridDAO, Listenart::Wort);   // the values of the gazetteer's answer
    GridDAO->setFixedSize(10695 / Twips, 5295 / Twips);
    haupt->addWidget(GridDAO, 0, Qt::AlignTop);

    // Moving the mouse over the window, the list, the tab strip, the frames, the grid and
    // the two buttons gives the default pointer back.
    zeigerZurück = {this, listSucheNach, TabStripSuche, FrameMapsSuche, GridDAO, cmdSuchen, cmdSchließen};
    // findChild searches the whole tree below the window, so frames on tab pages are found as
    // well. A name without a widget would put a null pointer into the list, which the next loop
    // dereferences.
    for (const char* n : {"sevFrame1", "sevFrame2", "sevFrame4", "sevFrame5", "FrameSucheNach"})
        zeigerZurück << findChild<QWidget*>(QString::fromUtf8(n));
    for (QWidget* w : zeigerZurück) {
        // Without tracking, Qt reports mouse moves only while a button is held, and the pointer
        // would not be reset by merely passing over the widget.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    // The nine input fields: whole text selected on focus, Enter rules, completions.
    for (QLineEdit* f : {txtFKZ, txtFlst, txtFlur, txtGem, txtKoord, txtNr, txtOrt, txtPLZ, txtStr})
        f->installEventFilter(this);

    // This handler does not ask for läuft: a change of the box made by Anzeigen reaches the global
    // OrtssucheMarkierung just as a click does.
    connect(chkSucheEinkringeln, &QCheckBox::toggled, this, [](bool an) { OrtssucheMarkierung = an; });
    connect(cmdSuchen, &QPushButton::clicked, this, [this] { cmdSuchen_Click(); });
    connect(cmdDateilDAO, &QPushButton::clicked, this, [this] { cmdDateilDAO_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdSchließen, &QPushButton::clicked, this, [this] { cmdSchließen_Click(); });
    // Qt counts tabs from 0, the search state from 1, hence i + 1. With läuft set the change comes
    // from the program, and the focus and button rules of a user's tab change are left out.
    connect(TabStripSuche, &QTabWidget::currentChanged, this, [this](int i) {
        if (!läuft)
            TabStripSuche_Click(i + 1);
    });
    connect(listSucheNach, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (läuft)
            return;
        // listSucheNach_Click takes its row from z.listIndex, so this must be set before the call.
        z.listIndex = listSucheNach->row(item);
        listSucheNach_Click();
    });
    // Moving through the list with the keys picks the line as a click does; a mouse press
    // moves the line too, and its click follows.
    connect(listSucheNach, &QListWidget::currentRowChanged, this, [this](int zeile) {
        // Row changes without a user behind them are dropped: those made by Anzeigen (läuft), the
        // -1 reported when the list loses its current row, and changes while the focus is
        // elsewhere.
        if (läuft || zeile < 0 || !listSucheNach->hasFocus() || QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        z.listIndex = zeile;
        listSucheNach_Click();
    });
    connect(GridDAO, &QTableWidget::currentCellChanged, this, [this](int zeile, int, int, int) {
        if (!läuft)
            GridDAO_Zeile(zeile);
    });

    Form_Load();
}

// Puts the window back to its starting point: narrow, first tab, fresh state. z is reset before
// Anzeigen, which then overwrites what the widgets still show with the new values.
void FormMapsSuche::Form_Load()
{
    BreiteSetzen(OrtssucheBreiteSchmal);
    BildschirmMauszeiger(0);
    z = OrtssucheZustand{};
    z.tab = 1;
    z.sevGridSuche.clear();
    z.listSucheNach.clear();
    chkFlstAnzeigen->setChecked(true);
    // A real page change would otherwise run TabStripSuche_Click and move the focus while the
    // state is still being set up.
    läuft = true;
    TabStripSuche->setCurrentIndex(0);
    läuft = false;
    Anzeigen();
}

// The detail grid is shown just when the width exceeds OrtssucheBreiteSchmal; hidden, it takes no
// room in the layout. The height stays at 5535 / 15 = 369 pixels for both widths.
void FormMapsSuche::BreiteSetzen(int twips)
{
    breiteTwips = twips;
    GridDAO->setVisible(twips > OrtssucheBreiteSchmal);
    resize(twips / Twips, 5535 / Twips);
}

// Copies the inputs and the current list row into z. The lines of the hit list and the cells of
// the grid are not read back: they flow from z to the widgets alone. listIndex becomes -1 when no
// row is current.
void FormMapsSuche::Einlesen()
{
    z.tab = TabStripSuche->currentIndex() + 1;
    z.txtPLZ = txtPLZ->text();
    z.txtOrt = txtOrt->text();
    z.txtStr = txtStr->text();
    z.txtNr = txtNr->text();
    z.txtGem = txtGem->text();
    z.txtFlur = txtFlur->text();
    z.txtFlst = txtFlst->text();
    z.txtKreis = txtKreis->text();
    z.txtGemeinde = txtGemeinde->text();
    z.txtBBox = txtBBox->text();
    z.txtFKZ = txtFKZ->text();
    z.txtKoord = txtKoord->text();
    z.KooYX = KooYX->text();
    z.txtMaxFeature = txtMaxFeature->text();
    z.txtFindFeature = txtFindFeature->text();
    z.txtHostnameEasyToUseGazetteer = txtHostnameEasyToUseGazetteer->text();
    z.chkEasyToUseGazetteerAnfrage = chkEasyToUseGazetteerAnfrage->isChecked();
    z.chkFlstAnzeigen = chkFlstAnzeigen->isChecked();
    z.chkSchwerpunkt = chkSchwerpunkt->isChecked();
    z.chkSucheEinkringeln = chkSucheEinkringeln->isChecked();
    z.listIndex = listSucheNach->currentRow();
}

// Brings the widgets in line with z and changes texts, list and grid only where they differ. It
// runs with läuft set so that the signals it causes start no handler, and restores the earlier
// value at the end, because it is also called in the middle of a running search.
void FormMapsSuche::Anzeigen()
{
    const bool vorher = läuft;
    läuft = true;
    // setText on an unchanged field would still move the cursor and drop the selection and undo
    // history, hence the comparison.
    auto setzen = [](QLineEdit* f, const QString& t) {
        if (f->text() != t)
            f->setText(t);
    };
    setzen(txtPLZ, z.txtPLZ);
    setzen(txtOrt, z.txtOrt);
    setzen(txtStr, z.txtStr);
    setzen(txtNr, z.txtNr);
    setzen(txtGem, z.txtGem);
    setzen(txtFlur, z.txtFlur);
    setzen(txtFlst, z.txtFlst);
    setzen(txtKreis, z.txtKreis);
    setzen(txtGemeinde, z.txtGemeinde);
    setzen(txtBBox, z.txtBBox);
    setzen(txtFKZ, z.txtFKZ);
    setzen(txtKoord, z.txtKoord);
    setzen(KooYX, z.KooYX);
    setzen(txtMaxFeature, z.txtMaxFeature);
    setzen(txtFindFeature, z.txtFindFeature);
    setzen(txtHostnameEasyToUseGazetteer, z.txtHostnameEasyToUseGazetteer);
    chkEasyToUseGazetteerAnfrage->setChecked(z.chkEasyToUseGazetteerAnfrage);
    chkFlstAnzeigen->setChecked(z.chkFlstAnzeigen);
    chkSchwerpunkt->setChecked(z.chkSchwerpunkt);
    chkSucheEinkringeln->setChecked(z.chkSucheEinkringeln);
    if (TabStripSuche->currentIndex() != z.tab - 1)
        TabStripSuche->setCurrentIndex(z.tab - 1);

    QStringList jetzt;
    for (int i = 0; i < listSucheNach->count(); ++i)
        jetzt << listSucheNach->item(i)->text();
    // The list is refilled only when its lines differ, so an unchanged list keeps its scroll
    // position. The current row is set afterwards in either case, since clear loses it.
    if (jetzt != z.listSucheNach) {
        listSucheNach->clear();
        listSucheNach->addItems(z.listSucheNach);
    }
    listSucheNach->setCurrentRow(z.listIndex);
    // A repaint during a search leaves the list disabled with the rest of the frame.
    listSucheNach->setEnabled(z.listEnabled && !belegt);

    // A change in the number of rows or columns rebuilds the grid, for example from 5 to 8 rows;
    // with equal size the cells are updated in place below.
    if (GridDAO->columnCount() != z.gridDAOSpalten.size() ||
        GridDAO->rowCount() != static_cast<int>(z.gridDAOZeilen.size())) {
        GridDAO->clear();
        GridDAO->setColumnCount(static_cast<int>(z.gridDAOSpalten.size()));
        GridDAO->setHorizontalHeaderLabels(z.gridDAOSpalten);
        GridDAO->setRowCount(static_cast<int>(z.gridDAOZeilen.size()));
    }
    for (int r = 0; r < static_cast<int>(z.gridDAOZeilen.size()); ++r) {
        const QStringList& werte = z.gridDAOZeilen[static_cast<size_t>(r)];
        for (int c = 0; c < z.gridDAOSpalten.size(); ++c) {
            QTableWidgetItem* item = GridDAO->item(r, c);
            // After a rebuild the cells have no items yet, so they are created here. value(c)
            // yields an empty text when a row has fewer values than there are columns, where an
            // index access would be out of range.
            if (!item)
                GridDAO->setItem(r, c, new QTableWidgetItem(werte.value(c)));
            else if (item->text() != werte.value(c))
                item->setText(werte.value(c));
        }
    }
    cmdDateilDAO->setText(z.cmdDateilDAO);
    läuft = vorher;
}

// Frame for the handlers that work on z: read the widgets, run, repaint. A call from within a
// running handler executes directly, without reading or repainting; its changes stay in z until
// the outer call paints them. Reading again there would replace results in z with what the widgets
// still show.
void FormMapsSuche::Ausführen(const std::function<void()>& handler)
{
    if (läuft) {
        handler();
        return;
    }
    Einlesen();
    läuft = true;
    // The handler yields (the search, the batch, their boxes): a close meanwhile must not
    // delete the window and its state under it. It goes once the handler is done.
    const bool löschen = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    geschlossen = false;
    // The cleanup sits in a destructor so that it also runs when the handler leaves by an
    // exception; otherwise läuft would stay set and the window would ignore list, tab and grid
    // input from then on.
    struct Zurück
    {
        FormMapsSuche* f;
        bool löschen;
        ~Zurück()
        {
            f->läuft = false;
            f->setAttribute(Qt::WA_DeleteOnClose, löschen);
            // A close during the handler has only hidden the window, so the postponed deletion is
            // made up for here and the repaint is skipped. deleteLater leaves the object alive
            // until the event loop runs again, so callers may still use members right after
            // Ausführen. A window without delete-on-close lives on and is repainted.
            if (löschen && f->geschlossen) {
                f->deleteLater();
                return;
            }
            f->Anzeigen();
        }
    } zurück{this, löschen};
    handler();
}

void FormMapsSuche::closeEvent(QCloseEvent* e)
{
    // Only a close during a handler needs noting; at other times WA_DeleteOnClose does the
    // deletion itself.
    if (läuft)
        geschlossen = true;
    QWidget::closeEvent(e);
}

// Locks the left side during a search. Disabling the direct children of the frame is enough, as
// widgets inside them follow their parent. belegt is kept so that an Anzeigen in between does not
// enable the hit list again.
void FormMapsSuche::Beschäftigt(bool ja)
{
    belegt = ja;
    BildschirmMauszeiger(ja ? 11 : 0);
    for (QObject* o : FrameMapsSuche->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            w->setEnabled(!ja);
    // The button's own state is set anew from the tab, because a tab change made by the program
    // does not pass through TabStripSuche_Click. Tab 4 holds settings and has nothing to search.
    if (!ja)
        cmdSuchen->setEnabled(z.tab != 4);
}

// Bundles the callbacks through which the search reaches the window. They hold this, so the bundle
// must not outlive the window; cmdSuchen_Click builds it anew for each run, inside Ausführen.
OrtssucheUmgebung FormMapsSuche::Umgebung()
{
    OrtssucheUmgebung u;
    u.beschäftigt = [this](bool ja) { Beschäftigt(ja); };
    u.anzeigen = [this] {
        const bool vorher = läuft;
        Anzeigen();
        läuft = vorher;
    };
    // Calls the free function on z directly, as the search is already inside Ausführen. The map is
    // asked for at the moment of the call; with no Karte set, nullptr is passed.
    u.trefferZeigen = [this] { ::listSucheNach_Click(z, Karte ? Karte() : nullptr); };
    u.protokoll = Protokoll;
    return u;
}

void FormMapsSuche::cmdSuchen_Click()
{
    Ausführen([this] { ::cmdSuchen_Click(z, Umgebung()); });
}

void FormMapsSuche::listSucheNach_Click()
{
    // The list keeps the line clicked; its own state is read again.
    const int zeile = z.listIndex;
    // Ausführen first reads the widgets, which replaces z.listIndex with the list's current row.
    // The row picked by the caller is therefore saved before and put back inside the handler.
    Ausführen([this, zeile] {
        z.listIndex = zeile;
        ::listSucheNach_Click(z, Karte ? Karte() : nullptr);
    });
}

void FormMapsSuche::easyToUseGazetteerKoordAusFKZ(const QString& datei)
{
    // Capturing datei by reference is possible because the handler has finished when Ausführen
    // returns.
    Ausführen([this, &datei] { ::easyToUseGazetteerKoordAusFKZ(datei, z, Warten); });
}

void FormMapsSuche::cmdDateilDAO_Click()
{
    int breite = 0;
    Ausführen([this, &breite] { breite = ::cmdDateilDAO_Click(z); });
    // The width is applied after Ausführen has repainted, so the grid already holds its new cells
    // when it becomes visible.
    BreiteSetzen(breite);
}

void FormMapsSuche::cmdDel_Click()
{
    Ausführen([this] { ::cmdDel_Click(z); });
}

void FormMapsSuche::cmdSchließen_Click() { close(); }

// Takes the tab counted from 1. The first two tabs put the cursor into their first field; the
// other two leave the focus where it is.
void FormMapsSuche::TabStripSuche_Click(int tab)
{
    z.tab = tab;
    cmdSuchen->setEnabled(tab != 4);
    if (tab == 1)
        txtOrt->setFocus();
    else if (tab == 2)
        txtGem->setFocus();
}

void FormMapsSuche::GridDAO_Zeile(int zeile)
{
    Ausführen([this, zeile] { ::GridDAO_Zeile(z, zeile); });
}

// Tidies the field in which Enter was pressed and then starts the search. The coordinate field is
// the exception: it runs no search but goes the way of a picked list line.
void FormMapsSuche::EnterTaste(QLineEdit* feld)
{
    if (feld == txtStr) {
        // Hyphens become blanks, so "Am-Alten-Markt" is searched as "Am Alten Markt". The field
        // itself shows the changed text.
        txtStr->setText(txtStr->text().replace(QLatin1Char('-'), QLatin1Char(' ')));
    } else if (feld == txtGem || feld == txtFlur) {
        txtFKZ->clear();
    } else if (feld == txtFlst) {
        // An FKZ left from an earlier search would otherwise be read into z together with the new
        // parcel. The number is completed here as well because Enter does not move the focus, so
        // the completion on FocusOut has not run yet.
        txtFKZ->clear();
        txtFlst->setText(FlurstückVervollständigen(txtFlst->text()));
    } else if (feld == txtKoord) {
        QString t = txtKoord->text();
        txtKoord->setText(KoordinatenpaarNormalisieren(t));
        z.listIndex = listSucheNach->currentRow();
        // Needed for a call while läuft is set: Ausführen then reads nothing itself, and the
        // normalised coordinates would not reach z.
        Einlesen();
        listSucheNach_Click();
        return;
    }
    cmdSuchen_Click();
}

// Sees the events before the widgets do. Mouse moves reset the pointer; the rest concerns the
// input fields: select on entry, complete on leaving, Enter rules.
bool FormMapsSuche::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (ereignis->type() == QEvent::MouseMove && zeigerZurück.contains(qobject_cast<QWidget*>(objekt)))
        BildschirmMauszeiger(0);
    auto* feld = qobject_cast<QLineEdit*>(objekt);
    if (!feld)
        return QWidget::eventFilter(objekt, ereignis);
    switch (ereignis->type()) {
    case QEvent::FocusIn:
        feld->selectAll();
        break;
    case QEvent::FocusOut:
        if (feld == txtFlst)
            txtFlst->setText(FlurstückVervollständigen(txtFlst->text()));
        else if (feld == txtFlur)
            txtFlur->setText(FlurVervollständigen(txtFlur->text()));
        break;
    case QEvent::KeyPress: {
        // A blank coordinate field ignores every key, Enter included.
        if (feld == txtKoord && TrimZeichen(txtKoord->text(), QStringLiteral(" ")).isEmpty())
            break;
        const int taste = static_cast<QKeyEvent*>(ereignis)->key();
        if (taste == Qt::Key_Return || taste == Qt::Key_Enter)
            EnterTaste(feld);
        break;
    }
    default:
        break;
    }
    // The base class returns false here, so the event goes on to the widget: keys are still typed
    // into the field, also in a blank coordinate field where the Enter rule was skipped.
    return QWidget::eventFilter(objekt, ereignis);
}

// Returns the one search window and creates it on first use. eltern counts only at creation; an
// existing window keeps its parent. Showing the window is left to the caller.
FormMapsSuche& FormMapsSucheHolen(QWidget* eltern)
{
    if (!instanz)
        instanz = new FormMapsSuche(eltern);
    return *instanz;
}

// Unlike FormMapsSucheHolen this creates nothing and gives nullptr when no window exists.
FormMapsSuche* FormMapsSucheInstanz() { return instanz.data(); }

#include "pointdb/formqgis.h"

#include "common/einstellungen.h"
#include "pointdb/darstellung.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QTableWidget* NeuesGrid(QWidget* eltern)
{
    auto* g = new QTableWidget(eltern);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setVisible(false);
    return g;
}

// "Text (*.x)|*.x|..." to the Qt form "Text (*.x);;..."; the caption carries the pattern.
QString QtFilter(const QString& filter)
{
    const QStringList teile = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList aus;
    for (int i = 0; i + 1 < teile.size(); i += 2)
        aus << teile[i];
    return aus.join(QStringLiteral(";;"));
}

} // namespace

FormQGIS::FormQGIS(PunktZustand& zustand, const QString& arbeitsverzeichnis_, PunktKarte* karte_,
                   QWidget* owner)
    : QMainWindow(owner, Qt::Window), z(zustand), arbeitsverzeichnis(arbeitsverzeichnis_), karte(karte_)
{
    setObjectName(QStringLiteral("FormQGIS"));
    setWindowTitle(QStringLiteral("Veltrano"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    dateiWahl = [this](const QString& titel, const QString& filter, const QString& start, int* index) {
        QFileDialog d(this, titel, start);
        const QStringList f = QtFilter(filter).split(QStringLiteral(";;"));
        d.setNameFilters(f);
        if (*index >= 1 && *index <= f.size())
            d.selectNameFilter(f[*index - 1]);
        d.setFileMode(QFileDialog::ExistingFile);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return QString();
        *index = f.indexOf(d.selectedNameFilter()) + 1;
        return d.selectedFiles().first();
    };
    frage = [this](const QString& titel, const QString& text) {
        const auto a = QMessageBox::question(this, titel, text,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return a == QMessageBox::Yes ? 0 : a == QMessageBox::No ? 1 : 2;
    };
    meldung = [this](const QString& titel, const QString& text) { QMessageBox::information(this, titel, text); };

    // Toolbar: the keys identify the commands.
    Coolbar1 = addToolBar(QStringLiteral("Coolbar1"));
    Coolbar1->setObjectName(QStringLiteral("Coolbar1"));
    Coolbar1->setMovable(false);
    const struct { const char* key; const char* text; const char* tip; } knöpfe[] = {
        {"QGISöffnen", "öffnen", ""},
        {"QGISöffnenQGIS", "öffne QGIS", ""},
        {"QGISErweitern", "Datenbank erweitern", ""},
        {"QGISETRS89", "ETRS89 zuordnen", "ETRS89-Koo ergänzen"},
        {"QGISspeichern", "speichern unter", ""},
    };
    for (const auto& k : knöpfe) {
        QAction* a = Coolbar1->addAction(QString::fromUtf8(k.text));
        const QString key = QString::fromUtf8(k.key);
        a->setObjectName(key);
        a->setData(key);
        if (*k.tip)
            a->setToolTip(QString::fromUtf8(k.tip));
        connect(a, &QAction::triggered, this, [this, key] { Coolbar1_ButtonClick(key); });
    }

    auto* mitte = new QWidget(this);
    auto* haupt = new QHBoxLayout(mitte);
    auto* links = new QVBoxLayout;
    haupt->addLayout(links, 7);

    sevTabStripDienst = new QTabWidget(mitte);
    sevTabStripDienst->setObjectName(QStringLiteral("sevTabStripDienst"));
    links->addWidget(sevTabStripDienst, 1);

    // Tab 1: table choice, search, point list and drop box.
    auto* frame5 = new QWidget;
    frame5->setObjectName(QStringLiteral("Frame5"));
    auto* l5 = new QVBoxLayout(frame5);
    auto* zeile5 = new QHBoxLayout;
    ComboTabl = new QComboBox(frame5);
    ComboTabl->setObjectName(QStringLiteral("ComboTabl"));
    txtSuche = new QLineEdit(frame5);
    txtSuche->setObjectName(QStringLiteral("txtSuche"));
    txtDragDrop = new QLabel(QStringLiteral("+ Datei einlesen"), frame5);
    txtDragDrop->setObjectName(QStringLiteral("txtDragDrop"));
    txtDragDrop->setToolTip(QStringLiteral("Drag & Drop"));
    txtDragDrop->setFrameShape(QFrame::Box);
    txtDragDrop->setAcceptDrops(true);
    txtDragDrop->installEventFilter(this);
    zeile5->addWidget(ComboTabl, 1);
    zeile5->addWidget(txtSuche, 1);
    zeile5->addWidget(txtDragDrop);
    l5->addLayout(zeile5);
    grid_Beschriftung = new QLabel(frame5);
    grid_Beschriftung->setObjectName(QStringLiteral("grid_Beschriftung"));
    l5->addWidget(grid_Beschriftung);
    GridQGIS = NeuesGrid(frame5);
    GridQGIS->setObjectName(QStringLiteral("GridQGIS"));
    l5->addWidget(GridQGIS, 1);
    sevTabStripDienst->addTab(frame5, QStringLiteral("Datenbank"));

    // Tab 2: the height history of one point.
    auto* frame1 = new QWidget;
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* l1 = new QVBoxLayout(frame1);
    QGISPktInfo = NeuesGrid(frame1);
    QGISPktInfo->setObjectName(QStringLiteral("QGISPktInfo"));
    l1->addWidget(QGISPktInfo);
    sevTabStripDienst->addTab(frame1, QStringLiteral(" Punkdaten "));

    // Tab 3: the line table and the line colour.
    auto* frame4 = new QWidget;
    frame4->setObjectName(QStringLiteral("Frame4"));
    auto* l4 = new QVBoxLayout(frame4);
    sevGridLinien = NeuesGrid(frame4);
    sevGridLinien->setObjectName(QStringLiteral("sevGridLinien"));
    ListLinienfarbe = new QComboBox(frame4);
    ListLinienfarbe->setObjectName(QStringLiteral("ListLinienfarbe"));
    l4->addWidget(sevGridLinien, 1);
    l4->addWidget(ListLinienfarbe);
    sevTabStripDienst->addTab(frame4, QStringLiteral("Liniendaten"));

    ProgressBar = new QProgressBar(mitte);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    links->addWidget(ProgressBar);

    // Right-hand panel: the text colour and the two map buttons.
    auto* frame2 = new QWidget(mitte);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* l2 = new QVBoxLayout(frame2);
    comboTextfarbe = new QComboBox(frame2);
    comboTextfarbe->setObjectName(QStringLiteral("comboTextfarbe"));
    QGISHardzoom = new QPushButton(QStringLiteral("neu zeichnen"), frame2);
    QGISHardzoom->setObjectName(QStringLiteral("QGISHardzoom"));
    QGISPunktwolkeEinpassen = new QPushButton(QStringLiteral("Punkte einpassen"), frame2);
    QGISPunktwolkeEinpassen->setObjectName(QStringLiteral("QGISPunktwolkeEinpassen"));
    comboBeschriftung = new QComboBox(frame2);
    comboBeschriftung->setObjectName(QStringLiteral("comboBeschriftung"));
    l2->addWidget(comboTextfarbe);
    l2->addWidget(comboBeschriftung);
    l2->addWidget(QGISHardzoom);
    l2->addWidget(QGISPunktwolkeEinpassen);
    l2->addStretch(1);
    haupt->addWidget(frame2, 3);
    setCentralWidget(mitte);

    xpStatusBar1 = statusBar();
    xpStatusBar1->setObjectName(QStringLiteral("xpStatusBar1"));
    for (int i = 1; i <= 6; ++i) {
        auto* p = new QLabel(xpStatusBar1);
        p->setObjectName(QString::number(i));
        xpStatusBar1->addWidget(p, 1);
        statusPanels << p;
    }

    // Load: colour lists from the shared table, the overlay's starting values.
    const auto& namen = QGISFarbnamen();
    for (int i = 0; i < 17; ++i) {
        const QString name = QString::fromUtf8(namen[i]);
        ListLinienfarbe->addItem(i == 16 ? name : QStringLiteral("%1 = %2").arg(i).arg(name));
        comboTextfarbe->addItem(name);
    }
    comboTextfarbe->setCurrentIndex(0);
    // The label field: every field of table QGIS but link.
    for (const QString& feld : PunktFelder())
        if (feld != QLatin1String("link"))
            comboBeschriftung->addItem(feld);
    comboBeschriftung->setCurrentIndex(0);
    sevTabStripDienst->setCurrentIndex(0);
    QGISTextfarbe = QString::number(QGISTextfarben()[0]);
    QGISFontFüllungWert = 1;
    // Template, fallback and documents folder are office settings.
    VorlageSetzen(Einstellung(QStringLiteral("QGISVorlage")), Einstellung(QStringLiteral("QGISVorlageErsatz")));
    if (z.QGISBeschreibungPfad.isEmpty())
        z.QGISBeschreibungPfad = Einstellung(QStringLiteral("QGISBeschreibungOrdner"));
    statusPanels[0]->setText(QStringLiteral("Status  "));
    resize(807, 470);

    connect(comboTextfarbe, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { QGISTextfarbe = QString::number(QGISTextfarben()[i]); });
    connect(sevTabStripDienst, &QTabWidget::tabBarClicked, this, [this](int i) {
        if (i == 0 || i == 1)
            QGISPunktwolkeEinpassen->setText(QStringLiteral("Punke einpassen"));
        else if (i == 2)
            QGISPunktwolkeEinpassen->setText(QStringLiteral("Linien einpassen"));
    });
    connect(ComboTabl, qOverload<int>(&QComboBox::activated), this,
            [this](int) { QGIS_öffnen(ComboTabl->currentText()); });
    connect(QGISHardzoom, &QPushButton::clicked, this, [this] { if (karte) karte->neuZeichnen(); });
    connect(QGISPunktwolkeEinpassen, &QPushButton::clicked, this, [this] {
        if (!karte || z.QGISDatenbankDatei.isEmpty())
            return;
        const Einpassung e = PunktwolkeEinpassen(z.QGISDatenbankDatei, karte->bildBreitePunkte(),
                                                 karte->bildHöhePunkte());
        if (e.gültig)
            karte->einpassen(e.rechts, e.hoch, e.maßstab);
    });
    connect(txtSuche, &QLineEdit::returnPressed, this, [this] {
        if (!z.QGISDatenbankDatei.isEmpty())
            listeZeigen(GridQGIS, PunktSuchen(z.QGISDatenbankDatei, txtSuche->text()));
    });
    connect(GridQGIS, &QTableWidget::cellClicked, this, [this](int r, int) { zeileGewählt(r); });
}

FormQGIS::~FormQGIS()
{
    ArbeitskopienAufräumen(z);
}

void FormQGIS::closeEvent(QCloseEvent* e)
{
    // Only this window's own working copies go; other windows' databases stay open.
    ArbeitskopienAufräumen(z);
    z.QGISDatenGeladen = false;
    QMainWindow::closeEvent(e);
}

bool FormQGIS::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtDragDrop) {
        if (e->type() == QEvent::MouseButtonPress) {
            Coolbar1_ButtonClick(QStringLiteral("QGISöffnen"));
            return true;
        }
        if (e->type() == QEvent::DragEnter) {
            auto* d = static_cast<QDragEnterEvent*>(e);
            if (d->mimeData()->hasUrls())
                d->acceptProposedAction();
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            if (DateiFallenLassen(d->mimeData()))
                d->acceptProposedAction();
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

bool FormQGIS::DateiFallenLassen(const QMimeData* daten)
{
    const QList<QUrl> urls = daten ? daten->urls() : QList<QUrl>();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    // The dropped file becomes the open dialog's starting name.
    letzteDatei = urls.first().toLocalFile();
    Coolbar1_ButtonClick(QStringLiteral("QGISöffnen"));
    return true;
}

void FormQGIS::fehler(const PunktErgebnis& e)
{
    if (!e.ok)
        meldung(e.titel.isEmpty() ? QStringLiteral("Fehler") : e.titel, e.meldung);
}

void FormQGIS::Coolbar1_ButtonClick(const QString& key)
{
    const bool angenommen = PunktBefehl(z, [&] {
        QGISPunktwolkeEinpassen->setEnabled(true);
        setCursor(Qt::WaitCursor);
        if (key == QStringLiteral("QGISöffnen"))
            öffnen(letzteDatei);
        else if (key == QStringLiteral("QGISöffnenQGIS"))
            vorlageÖffnen();
        else if (key == QStringLiteral("QGISErweitern"))
            erweitern();
        else if (key == QStringLiteral("QGISETRS89")) {
            int index = 1;
            const QString datei = dateiWahl(QStringLiteral("ETRS89 zuordnen"),
                                            QStringLiteral("Geograf (*.*)|*.*|"), QString(), &index);
            if (!datei.isEmpty() && !z.QGISDatenbankDatei.isEmpty()) {
                fehler(Etrs89Füllen(z.QGISDatenbankDatei, datei));
                QGIS_öffnen(ComboTabl->currentText());
            }
        } else if (key == QStringLiteral("QGISspeichern")) {
            int index = 1;
            const QString ziel = dateiWahl(QStringLiteral("speichern unter"),
                                           QStringLiteral("SQLite (*.sqlite)|*.sqlite|Excel (*.xlsx)|*.xlsx|Geograf (*.in)|*.in|"),
                                           QString(), &index);
            if (!ziel.isEmpty() && !z.QGISDatenbankDatei.isEmpty()) {
                const QString tab = ComboTabl->currentText().isEmpty() ? QStringLiteral("QGIS") : ComboTabl->currentText();
                if (index == 2)
                    fehler(ExcelExport(z.QGISDatenbankDatei, tab, ziel));
                else if (index == 3)
                    fehler(InExport(z.QGISDatenbankDatei, tab, ziel));
                else
                    fehler(DatenbankKopieren(z.QGISDatenbankDatei, ziel));
            }
        }
        unsetCursor();
    });
    if (!angenommen)
        statusPanels[0]->setText(QStringLiteral("Status  "));
}

void FormQGIS::öffnen(const QString& vorgabe)
{
    int index = 6;
    const QString datei = dateiWahl(QStringLiteral("öffnen"),
        QStringLiteral("Access (*.mdb)|*.mdb|SQL (*.sql)|*.sql|Geograf (*.pkt)|*.pkt|Geograf (*.in)|*.in|Linie (*.*)|*.*|Geograf (*.*)|*.*|"),
        vorgabe, &index);
    z.QGISDatei = datei;
    if (datei.isEmpty())
        return;
    letzteDatei = datei;
    ComboTabl->clear();
    // The previous import's working copy goes, if it is one of ours.
    if (z.eigeneArbeitskopien.contains(z.QGISDatenbankDatei)) {
        QFile::remove(z.QGISDatenbankDatei);
        z.eigeneArbeitskopien.removeAll(z.QGISDatenbankDatei);
    }
    QGISHardzoom->setFocus();
    z.QGISDatenGeladen = true;
    z.QGISDatenbankDatei.clear();
    listenLeeren();
    PunktErgebnis e;
    if (index == 5) {
        const LinienErgebnis le = LinienLesen(datei, &linien);
        linienZeigen();
        sevTabStripDienst->setCurrentIndex(2);
        if (!le.ok)
            meldung(le.titel, le.meldung);
        return;
    }
    if (index == 1)
        e = PunktdatenbankLaden(z, datei, arbeitsverzeichnis);
    else
        e = QGIS_einlesen(z, datei, index != 2, arbeitsverzeichnis);
    fehler(e);
    if (!z.QGISDatenbankDatei.isEmpty())
        tabellenListen(QStringLiteral("QGIS"));
    sevTabStripDienst->setCurrentIndex(0);
}

void FormQGIS::listenLeeren()
{
    for (QTableWidget* g : {GridQGIS, sevGridLinien, QGISPktInfo}) {
        g->clear();
        g->setRowCount(0);
        g->setColumnCount(0);
    }
}

void FormQGIS::listeSortieren()
{
    // By NrDummy, then jahr: the stable sort by the second key first.
    int nr = -1, jahr = -1;
    for (int c = 0; c < GridQGIS->columnCount(); ++c) {
        const QString k = GridQGIS->horizontalHeaderItem(c)->text();
        if (k == QLatin1String("NrDummy"))
            nr = c;
        else if (k == QLatin1String("jahr"))
            jahr = c;
    }
    if (jahr >= 0)
        GridQGIS->sortItems(jahr, Qt::AscendingOrder);
    if (nr >= 0)
        GridQGIS->sortItems(nr, Qt::AscendingOrder);
}

void FormQGIS::VorlageSetzen(const QString& pfad, const QString& ersatz)
{
    vorlagePfad = pfad;
    vorlageErsatzPfad = ersatz;
    for (QAction* a : Coolbar1->actions())
        if (a->data().toString() == QStringLiteral("QGISöffnenQGIS"))
            a->setToolTip(QStringLiteral("öffne \"%1\"").arg(pfad));
}

void FormQGIS::vorlageÖffnen()
{
    QString pfad = vorlagePfad;
    if (pfad.isEmpty() || !QFileInfo::exists(pfad)) {
        meldung(QStringLiteral("Katavo"), QStringLiteral("QGIS-Datei ") + vorlagePfad + QStringLiteral(" fehlt! Abbruch!   "));
        pfad = vorlageErsatzPfad;
        if (pfad.isEmpty() || !QFileInfo::exists(pfad))
            return;
    }
    z.QGISDatei = pfad;
    const PunktErgebnis e = PunktdatenbankLaden(z, pfad, arbeitsverzeichnis);
    fehler(e);
    if (!e.ok)
        return;
    tabellenListen(QStringLiteral("QGIS"));
    z.QGISDatenGeladen = true;
    QGISTextfarbe = QStringLiteral("&H808000");
    comboTextfarbe->setCurrentIndex(1);
}

void FormQGIS::erweitern()
{
    ComboTabl->clear();
    int index = erweiternIndex;
    const QString datei = dateiWahl(QStringLiteral("Datenbank erweitern"),
                                    QStringLiteral("Geograf (*.pkt)|*.pkt|Geograf (*.in)|*.in|"), QString(), &index);
    z.QGISDatei = datei;
    if (datei.isEmpty())
        return;
    erweiternIndex = index;
    QGISHardzoom->setFocus();
    if (index != 1 && index != 2)
        return;
    PunktErgebnis e;
    int antwort = 1;
    if (GridQGIS->rowCount() > 0 && !z.QGISDatenbankDatei.isEmpty())
        antwort = frage(QStringLiteral("Katavo"),
                        QStringLiteral("Soll die Datenbank erweitert werden?   \nWenn nicht, dann wird die Datenbank überschrieben!   "));
    if (antwort == 2)
        return;
    if (antwort == 0)
        e = QGIS_anhängen(z, datei, z.QGISDatenbankDatei);
    else
        e = QGIS_einlesen(z, datei, true, arbeitsverzeichnis);
    fehler(e);
    z.QGISDatenGeladen = !z.QGISDatenbankDatei.isEmpty();
    if (z.QGISDatenGeladen)
        tabellenListen(QStringLiteral("QGIS"));
}

void FormQGIS::tabellenListen(const QString& auswahl)
{
    ComboTabl->clear();
    ComboTabl->addItems(PunktTabellen(z.QGISDatenbankDatei));
    const int i = ComboTabl->findText(auswahl);
    ComboTabl->setCurrentIndex(i >= 0 ? i : 0);
    QGIS_öffnen(ComboTabl->currentText());
    grid_Beschriftung->setText(QStringLiteral("Tabelle: ") + ComboTabl->currentText());
    if (GridQGIS->columnCount() > 0) {
        comboBeschriftung->clear();
        for (int c = 0; c < GridQGIS->columnCount(); ++c)
            comboBeschriftung->addItem(GridQGIS->horizontalHeaderItem(c)->text());
        comboBeschriftung->setCurrentIndex(0);
    }
    listeSortieren();
}

void FormQGIS::QGIS_öffnen(const QString& tabelle)
{
    PunktListe liste;
    if (!tabelle.isEmpty()) {
        const PunktErgebnis e = ::QGIS_öffnen(z.QGISDatenbankDatei, tabelle, true, &liste);
        fehler(e);
    }
    listeZeigen(GridQGIS, liste);
}

void FormQGIS::LinksPrüfen(const QString& tabelle)
{
    PunktBefehl(z, [&] {
        const PunktErgebnis e = QGIS_LinksPrüfen(z, z.QGISDatenbankDatei, tabelle);
        fehler(e);
        if (e.ok)
            statusPanels[1]->setText(QStringLiteral("%1 Punkte ohne Beschreibung").arg(e.zeilen));
        // The examined table stays the selected one, so a following deletion hits it.
        tabellenListen(tabelle);
    });
}

void FormQGIS::listeZeigen(QTableWidget* grid, const PunktListe& liste)
{
    grid->clear();
    grid->setColumnCount(liste.felder.size());
    grid->setHorizontalHeaderLabels(liste.felder);
    grid->setRowCount(int(liste.zeilen.size()));
    for (int r = 0; r < int(liste.zeilen.size()); ++r)
        for (int c = 0; c < liste.zeilen[r].size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(liste.zeilen[r][c]));
}

void FormQGIS::linienZeigen()
{
    sevGridLinien->clear();
    sevGridLinien->setColumnCount(6);
    sevGridLinien->setHorizontalHeaderLabels({QStringLiteral("Linie"), QStringLiteral("Farbe"), QStringLiteral("Y"),
                                              QStringLiteral("X"), QStringLiteral("Breite"), QStringLiteral("Style")});
    sevGridLinien->setRowCount(int(linien.size()));
    for (int r = 0; r < int(linien.size()); ++r) {
        const LinienZeile& l = linien[r];
        const QString zellen[] = {l.linie, l.farbe, l.y, l.x, l.breite, l.style};
        for (int c = 0; c < 6; ++c)
            sevGridLinien->setItem(r, c, new QTableWidgetItem(zellen[c]));
    }
}

void FormQGIS::zeileGewählt(int zeile)
{
    int spalte = -1, linkSpalte = -1;
    for (int c = 0; c < GridQGIS->columnCount(); ++c) {
        const QString k = GridQGIS->horizontalHeaderItem(c)->text();
        if (k == QLatin1String("rev_pnr"))
            spalte = c;
        else if (k == QLatin1String("link"))
            linkSpalte = c;
    }
    if (spalte < 0 || !GridQGIS->item(zeile, spalte))
        return;
    const QString nummer = GridQGIS->item(zeile, spalte)->text();
    listeZeigen(QGISPktInfo, HöhenHistorie(z.QGISDatenbankDatei, nummer));
    if (linkSpalte >= 0 && GridQGIS->item(zeile, linkSpalte)) {
        const QString l = GridQGIS->item(zeile, linkSpalte)->text();
        const bool gesetzt = !l.isEmpty() && l != QLatin1String("0")
                             && l.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
        if (gesetzt && !z.QGISBeschreibungPfad.isEmpty())
            PunktDokumentÖffnen(z.QGISBeschreibungPfad, nummer);
    }
}

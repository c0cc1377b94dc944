// The point window driven offscreen: a fake map, a scripted file choice and a URL handler
// that records what the desktop would open.
#include "common/dialognamen.h"
#include "pointdb/darstellung.h"
#include "pointdb/formqgis.h"
#include "common/meldung.h"
#include "common/zitat.h"
#include "support/pfade.h"
#include "support/rohnamen.h"
#include "support/testordner.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const QString kDaten = Testdaten("/pointdb/");

// Records the calls in order; the centre and scale texts as the map's boxes would take them.
struct FakeKarte : PunktKarte
{
    QStringList aufrufe;
    QString maßstab = QStringLiteral("5000");
    bool mitteGenommen = true;   // false: the map refuses every centre
    PunktZustand* z = nullptr;
    bool punkteBeimZentrieren = true, punkteBeimMaßstab = false;
    void MapLoad() override { aufrufe << QStringLiteral("MapLoad"); }
    void Neuzeichnen() override { aufrufe << QStringLiteral("Neuzeichnen"); }
    QString MaßstabText() const override { return maßstab; }
    void MaßstabSetzen(const QString& t) override
    {
        maßstab = t;
        aufrufe << QStringLiteral("Maßstab ") + t;
        if (z)
            punkteBeimMaßstab = z->QGISDatenGeladen;
    }
    bool ReferenzSetzen(const QString& t) override
    {
        aufrufe << QStringLiteral("Referenz ") + t;
        if (z)
            punkteBeimZentrieren = z->QGISDatenGeladen;
        return mitteGenommen;
    }
    double BildBreitePunkte() const override { return 720; }
    double BildHöhePunkte() const override { return 720; }
    void MauswerkzeugeZurücksetzen() override { aufrufe << QStringLiteral("Mauswerkzeuge"); }
    void DienstVorlageWählen(const QString& n) override { aufrufe << QStringLiteral("Vorlage ") + n; }
    void ZoomFensterModusSetzen(bool an) override { aufrufe << (an ? QStringLiteral("Sperre an") : QStringLiteral("Sperre aus")); }
    int anzahl(const QString& präfix) const
    {
        int n = 0;
        for (const QString& a : aufrufe)
            n += a.startsWith(präfix);
        return n;
    }
};

QStringList Sqlite(const QString& db, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class FormQGISTest : public ::testing::Test
{
protected:
    Testordner tmp;
    PunktZustand z;
    FakeKarte karte;
    std::unique_ptr<FormQGIS> f;
    struct Wahl { QString datei; int index; };
    std::vector<Wahl> wahlen;           // answers of the file choice, in order
    QStringList gefragt, gemeldet, startNamen;
    int antwort = 0;   // Yes

    void SetUp() override
    {
        karte.z = &z;
        f = std::make_unique<FormQGIS>(z, tmp.path() + QLatin1Char('/'), &karte);
        f->dateiWahl = [this](const QString&, const QString&, const QString& start, int* index) {
            startNamen << start;
            if (wahlen.empty())
                return QString();
            const Wahl w = wahlen.front();
            wahlen.erase(wahlen.begin());
            *index = w.index;
            return w.datei;
        };
        f->frage = [this](const QString&, const QString& t) { gefragt << t; return antwort; };
        f->meldung = [this](const QString&, const QString& t) { gemeldet << t; };
    }
    void knopf(const char* key) { f->Coolbar1_ButtonClick(QString::fromUtf8(key)); }
};

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& u) { urls << u; }
};

}  // namespace

TEST_F(FormQGISTest, LayoutAndLoad)
{
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Veltrano"));
    QStringList keys, texte;
    for (QAction* a : f->Coolbar1->actions()) {
        keys << a->data().toString();
        texte << a->text();
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("QGISöffnen"), QStringLiteral("QGISöffnenQGIS"), QStringLiteral("QGISErweitern"),
                                 QStringLiteral("QGISETRS89"), QStringLiteral("QGISspeichern")}));
    EXPECT_EQ(texte, (QStringList{QStringLiteral("öffnen"), QStringLiteral("öffne QGIS"), QStringLiteral("Datenbank erweitern"),
                                  QStringLiteral("ETRS89 zuordnen"), QStringLiteral("speichern unter")}));
    ASSERT_EQ(f->sevTabStripDienst->count(), 3);
    EXPECT_EQ(f->sevTabStripDienst->tabText(1), QStringLiteral(" Punkdaten "));
    EXPECT_EQ(f->statusPanels.size(), 6);
    EXPECT_EQ(f->statusPanels[0]->text(), QStringLiteral("Status  "));
    ASSERT_EQ(f->ListLinienfarbe->count(), 17);
    EXPECT_EQ(f->ListLinienfarbe->item(13)->text(), QStringLiteral("13 = Violett"));
    EXPECT_EQ(f->ListLinienfarbe->item(16)->text(), QStringLiteral("ohne"));
    EXPECT_EQ(f->comboTextfarbe->itemText(1), QStringLiteral("Blaugrün"));
    EXPECT_EQ(z.QGISTextfarbe, QStringLiteral("16711680"));
    EXPECT_EQ(z.QGISFontFüllungWert, 1);
    ASSERT_EQ(f->comboBeschriftung->count(), 20);
    EXPECT_EQ(f->comboBeschriftung->currentText(), QStringLiteral("rev_pnr"));
    EXPECT_EQ(f->comboBeschriftung->itemText(19), QStringLiteral("NrDummy"));
    EXPECT_EQ(f->comboTextfarbe->currentText(), QStringLiteral("Blau"));
    EXPECT_EQ(f->sevTabStripDienst->currentIndex(), 0);
    EXPECT_EQ(f->QGISPunktwolkeEinpassen->text(), QStringLiteral("Punkte einpassen"));
    emit f->sevTabStripDienst->tabBarClicked(2);
    EXPECT_EQ(f->QGISPunktwolkeEinpassen->text(), QStringLiteral("Linien einpassen"));
    emit f->sevTabStripDienst->tabBarClicked(0);
    EXPECT_EQ(f->QGISPunktwolkeEinpassen->text(), QStringLiteral("Punke einpassen"));
    // A left-over wait cursor ends when the mouse moves over the option panel.
    f->show();
    f->setCursor(Qt::WaitCursor);
    QMouseEvent bewegt(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f->TabStripSuche->widget(0), &bewegt);
    EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
    // The shipped settings leave the template empty.
    EXPECT_EQ(f->vorlagePfad, QString());
    EXPECT_EQ(f->Coolbar1->actions()[1]->toolTip(), QStringLiteral("öffne \"\""));
    EXPECT_EQ(f->txtDragDrop->text(), QStringLiteral("+ Datei einlesen"));
    EXPECT_EQ(f->txtDragDrop->toolTip(), QStringLiteral("Drag & Drop"));
}

TEST_F(FormQGISTest, OpenExtendFitAndClose)
{
    // Cancelled dialog: nothing loaded.
    knopf("QGISöffnen");
    EXPECT_FALSE(z.QGISDatenGeladen);

    wahlen = {{kDaten + QStringLiteral("punkte_crlf.pkt"), 6}};
    knopf("QGISöffnen");
    ASSERT_TRUE(z.QGISDatenGeladen);
    const QString db = z.QGISDatenbankDatei;
    ASSERT_TRUE(QFileInfo::exists(db));
    EXPECT_EQ(f->ComboTabl->currentText(), QStringLiteral("QGIS"));
    const int vorher = f->GridQGIS->rowCount();
    EXPECT_GT(vorher, 0);
    EXPECT_TRUE(gemeldet.isEmpty()) << gemeldet.join(QLatin1Char('\n')).toStdString();

    // Extend: appended after the question, in the same database.
    const QString zeilen = Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS")).value(0);
    wahlen = {{kDaten + QStringLiteral("punkte_lf.pkt"), 1}};
    knopf("QGISErweitern");
    EXPECT_EQ(gefragt.size(), 1);
    EXPECT_EQ(z.QGISDatenbankDatei, db);
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS")).value(0).toInt(), 2 * zeilen.toInt());
    EXPECT_EQ(f->ComboTabl->currentText(), QStringLiteral("QGIS"));
    EXPECT_EQ(f->comboBeschriftung->itemText(0), f->GridQGIS->horizontalHeaderItem(0)->text());
    // Cancel changes nothing; a filter index other than 1 or 2 ends without a question.
    antwort = 2;
    wahlen = {{kDaten + QStringLiteral("punkte_lf.pkt"), 1}, {kDaten + QStringLiteral("punkte_lf.pkt"), 3}};
    knopf("QGISErweitern");
    knopf("QGISErweitern");
    EXPECT_EQ(gefragt.size(), 2);
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS")).value(0).toInt(), 2 * zeilen.toInt());
    // No replaces the points by the file's in a new working copy.
    antwort = 1;
    wahlen = {{kDaten + QStringLiteral("punkte_lf.pkt"), 1}};
    knopf("QGISErweitern");
    ASSERT_NE(z.QGISDatenbankDatei, db);
    EXPECT_EQ(Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT count(*) FROM QGIS")).value(0), zeilen);
    const QString ersetzt = z.QGISDatenbankDatei;

    // The point list is sorted by NrDummy.
    int nrSpalte = -1;
    for (int c = 0; c < f->GridQGIS->columnCount(); ++c)
        if (f->GridQGIS->horizontalHeaderItem(c)->text() == QLatin1String("NrDummy")) nrSpalte = c;
    ASSERT_GE(nrSpalte, 0);
    for (int r = 1; r < f->GridQGIS->rowCount(); ++r)
        EXPECT_LE(f->GridQGIS->item(r - 1, nrSpalte)->text(), f->GridQGIS->item(r, nrSpalte)->text());


    // The map buttons drive the map.
    karte.aufrufe.clear();
    f->QGISHardzoom->click();
    EXPECT_EQ(karte.aufrufe, (QStringList{QStringLiteral("MapLoad"), QStringLiteral("Neuzeichnen")}));
    karte.aufrufe.clear();
    f->QGISPunktwolkeEinpassen->click();
    ASSERT_EQ(karte.aufrufe.size(), 2);
    EXPECT_TRUE(karte.aufrufe[0].startsWith(QStringLiteral("Referenz ")));
    EXPECT_TRUE(karte.aufrufe[1].startsWith(QStringLiteral("Maßstab ")));
    // Centred without the points, scaled with them: the points are drawn once.
    EXPECT_FALSE(karte.punkteBeimZentrieren);
    EXPECT_TRUE(karte.punkteBeimMaßstab);
    EXPECT_TRUE(f->QGISPunktwolkeEinpassen->isEnabled());
    // A centre the map refuses ends the fit: no scale follows, the points stay drawn.
    karte.aufrufe.clear();
    karte.mitteGenommen = false;
    f->QGISPunktwolkeEinpassen->click();
    ASSERT_EQ(karte.aufrufe.size(), 1);
    EXPECT_TRUE(karte.aufrufe[0].startsWith(QStringLiteral("Referenz ")));
    EXPECT_TRUE(z.QGISDatenGeladen);
    EXPECT_TRUE(f->QGISPunktwolkeEinpassen->isEnabled());
    karte.mitteGenommen = true;

    // A line file goes to the line table; the point data are let go.
    wahlen = {{kDaten + QStringLiteral("linien.linie"), 5}};
    knopf("QGISöffnen");
    EXPECT_GT(f->sevGridLinien->rowCount(), 0);
    EXPECT_EQ(f->sevTabStripDienst->currentIndex(), 2);
    EXPECT_TRUE(z.QGISDatenbankDatei.isEmpty());
    EXPECT_EQ(f->GridQGIS->rowCount(), 0);

    // A second command while one runs is refused.
    z.beschäftigt = true;
    wahlen = {{kDaten + QStringLiteral("punkte_lf.pkt"), 6}};
    knopf("QGISöffnen");
    EXPECT_EQ(wahlen.size(), 1u);
    z.beschäftigt = false;

    // Closing removes this instance's working copy only.
    QFile fremd(tmp.path() + QStringLiteral("/_tmp_DAODB_QGIS_fremd.sqlite"));
    ASSERT_TRUE(fremd.open(QIODevice::WriteOnly));
    fremd.close();
    f->close();
    EXPECT_FALSE(QFileInfo::exists(db));
    EXPECT_FALSE(QFileInfo::exists(ersetzt));
    EXPECT_TRUE(fremd.exists());
    EXPECT_FALSE(z.QGISDatenGeladen);
}

TEST_F(FormQGISTest, TemplateMissingIsReportedThenFallbackUsed)
{
    f->VorlageSetzen(tmp.path() + QStringLiteral("/fehlt.sqlite"), QString());
    EXPECT_EQ(f->Coolbar1->actions()[1]->toolTip(), QStringLiteral("öffne \"") + PfadText(tmp.path()) + QStringLiteral("/fehlt.sqlite\""));
    knopf("QGISöffnenQGIS");
    ASSERT_EQ(gemeldet.size(), 1);
    EXPECT_EQ(gemeldet[0], QStringLiteral("QGIS-Datei ") + PfadText(tmp.path()) + QStringLiteral("/fehlt.sqlite fehlt! Abbruch!   "));
    EXPECT_FALSE(z.QGISDatenGeladen);

    // The fallback: a point database made by an import.
    PunktZustand anderer;
    ASSERT_TRUE(QGIS_einlesen(anderer, kDaten + QStringLiteral("punkte_crlf.pkt"), true, tmp.path() + QLatin1Char('/')).ok);
    const QString vorlage = tmp.path() + QStringLiteral("/vorlage.sqlite");
    ASSERT_TRUE(QFile::copy(anderer.QGISDatenbankDatei, vorlage));
    f->VorlageSetzen(tmp.path() + QStringLiteral("/fehlt.sqlite"), vorlage);
    knopf("QGISöffnenQGIS");
    EXPECT_TRUE(z.QGISDatenGeladen);
    EXPECT_EQ(z.QGISDatei, vorlage);
    EXPECT_EQ(z.QGISTextfarbe, QStringLiteral("&H808000"));
    EXPECT_EQ(f->comboTextfarbe->currentText(), QStringLiteral("Blaugrün"));
    EXPECT_GT(f->GridQGIS->rowCount(), 0);
    EXPECT_EQ(f->grid_Beschriftung->text(), QStringLiteral("Tabelle: QGIS"));
}

TEST_F(FormQGISTest, DropBoxStartsOpenWithTheDroppedFile)
{
    const QString datei = kDaten + QStringLiteral("punkte_lf.pkt");
    wahlen = {{datei, 6}};
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(datei)});
    EXPECT_TRUE(f->DateiFallenLassen(mime));
    ASSERT_EQ(startNamen.size(), 1);
    EXPECT_EQ(startNamen[0], datei);
    EXPECT_TRUE(z.QGISDatenGeladen);
    delete mime;

    // A press on the box starts the same command; the dialog starts at the last file.
    QTest::mouseClick(f->txtDragDrop, Qt::LeftButton);
    ASSERT_EQ(startNamen.size(), 2);
    EXPECT_EQ(startNamen[1], datei);
}

TEST_F(FormQGISTest, LinkCheckKeepsTheExaminedTableAndClickOpensTheDocument)
{
    wahlen = {{kDaten + QStringLiteral("punkte_crlf.pkt"), 6}};
    knopf("QGISöffnen");
    const QString db = z.QGISDatenbankDatei;
    ASSERT_FALSE(db.isEmpty());
    Sqlite(db, QStringLiteral("CREATE TABLE Alt AS SELECT * FROM QGIS"));
    z.QGISBeschreibungPfad = kDaten + QStringLiteral("dokumente");

    f->LinksPrüfen(QStringLiteral("Alt"));
    EXPECT_EQ(f->ComboTabl->currentText(), QStringLiteral("Alt"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM Alt WHERE link")).value(0), QStringLiteral("2"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS WHERE link")).value(0), QStringLiteral("0"));

    UrlRecorder rec;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &rec, "open");
    int nr = -1, link = -1;
    for (int c = 0; c < f->GridQGIS->columnCount(); ++c) {
        if (f->GridQGIS->horizontalHeaderItem(c)->text() == QLatin1String("rev_pnr")) nr = c;
        if (f->GridQGIS->horizontalHeaderItem(c)->text() == QLatin1String("link")) link = c;
    }
    ASSERT_GE(nr, 0);
    ASSERT_GE(link, 0);
    int mitDoku = -1, ohneDoku = -1;
    for (int r = 0; r < f->GridQGIS->rowCount(); ++r) {
        const QString n = f->GridQGIS->item(r, nr)->text();
        if (n == QLatin1String("4711")) mitDoku = r;
        if (n == QLatin1String("4713")) ohneDoku = r;
    }
    ASSERT_GE(mitDoku, 0);
    ASSERT_GE(ohneDoku, 0);
    // "Beschreibung nach Auswahl anzeigen": a picked point opens its document.
    f->QGISBeschreibung->button(0)->click();
    f->GridQGIS->setCurrentCell(ohneDoku, 0);
    f->GridQGIS_MouseUp();
    EXPECT_TRUE(rec.urls.isEmpty());
    f->GridQGIS->setCurrentCell(mitDoku, 0);
    f->GridQGIS_MouseUp();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(rec.urls.size(), 1) << f->GridQGIS->item(mitDoku, link)->text().toStdString();
    EXPECT_EQ(QFileInfo(rec.urls[0].toLocalFile()).fileName(), QStringLiteral("4711.pdf"));
    EXPECT_GT(f->QGISPktInfo->rowCount(), 0);
}

namespace {

int Spalte(const QTableWidget* g, const QString& key)
{
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->horizontalHeaderItem(c)->text() == key)
            return c;
    return -1;
}

int Zeile(const QTableWidget* g, const QString& nummer)
{
    const int c = Spalte(g, QStringLiteral("rev_pnr"));
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, c)->text() == nummer)
            return r;
    return -1;
}

void ZeilenWählen(QTableWidget* g, std::initializer_list<int> zeilen)
{
    g->clearSelection();
    for (int r : zeilen)
        g->selectionModel()->select(g->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    g->setCurrentCell(*zeilen.begin(), 0, QItemSelectionModel::NoUpdate);
}

void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

}  // namespace

TEST_F(FormQGISTest, HistoryMovesTheMapByDirectCalls)
{
    wahlen = {{kDaten + QStringLiteral("punkte.sql"), 2}};
    knopf("QGISöffnen");
    const QString db = z.QGISDatenbankDatei;
    ASSERT_FALSE(db.isEmpty());
    // The SQL rows carry no UTM coordinates: the history refuses them with the point's number.
    int r = Zeile(f->GridQGIS, QStringLiteral("4711"));
    ASSERT_GE(r, 0);
    ZeilenWählen(f->GridQGIS, {r});
    f->GridQGIS_MouseUp();
    ASSERT_EQ(gemeldet.size(), 1);
    EXPECT_EQ(gemeldet[0], QStringLiteral("Punktnummer: 4711\nPunktkoordinaten = NULL!   \nBitte prüfen Sie Ihre Punktdatenbank!   "));
    EXPECT_EQ(f->QGISaktHöhe->text(), QStringLiteral("ohne"));

    Sqlite(db, QStringLiteral("UPDATE QGIS SET y_utm = '33391390.7', x_utm = '5817855.241'"));
    f->QGIS_öffnen(QStringLiteral("QGIS"));
    f->QGISKooToMap->setChecked(true);
    karte.maßstab = QStringLiteral("250000");
    karte.aufrufe.clear();
    r = Zeile(f->GridQGIS, QStringLiteral("4711"));
    ZeilenWählen(f->GridQGIS, {r});
    f->GridQGIS_MouseUp();
    EXPECT_EQ(f->QGISPktNr->text(), QStringLiteral("4711"));
    EXPECT_EQ(f->QGISaktHöhe->text(), QStringLiteral("100.0000 m"));
    EXPECT_EQ(f->QGISAnzPunkte->text(), QStringLiteral("Treffer: 3"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT diff_Hoehe FROM QGIS WHERE rev_pnr = '4711' ORDER BY jahr")),
              (QStringList{QStringLiteral("0.0100"), QStringLiteral("0.0050"), QStringLiteral("0.0000")}));
    // 1:250000 or smaller goes to 1:10000 first; then the centre, as typed into the map.
    EXPECT_EQ(karte.aufrufe, (QStringList{QStringLiteral("Maßstab 10000"), QStringLiteral("Referenz 33391390.7 5817855.241")}));

    // A real click on a row: the release picks it.
    f->show();
    f->sevTabStripDienst->setCurrentIndex(0);
    const int r4713 = Zeile(f->GridQGIS, QStringLiteral("4713"));
    const QRect rechteck = f->GridQGIS->visualRect(f->GridQGIS->model()->index(r4713, 0));
    QTest::mouseClick(f->GridQGIS->viewport(), Qt::LeftButton, {}, rechteck.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(f->QGISPktNr->text(), QStringLiteral("4713"));
    EXPECT_EQ(f->QGISAnzPunkte->text(), QStringLiteral("Treffer: 1"));

    // Below 1:250000 the scale stays; two selected rows leave the centre alone.
    karte.maßstab = QStringLiteral("249999");
    karte.aufrufe.clear();
    ZeilenWählen(f->GridQGIS, {0, 1});
    f->GridQGIS_MouseUp();
    EXPECT_TRUE(karte.aufrufe.isEmpty()) << karte.aufrufe.join(QLatin1Char(',')).toStdString();

    // Search: a prefix finds a row, the history takes the typed text as it stands.
    f->QGISPktNr->setText(QStringLiteral("471"));
    Enter(f->QGISPktNr);
    EXPECT_TRUE(f->GridQGIS->item(f->GridQGIS->currentRow(), Spalte(f->GridQGIS, QStringLiteral("rev_pnr")))->text().startsWith(QStringLiteral("471")));
    EXPECT_EQ(f->QGISaktHöhe->text(), QStringLiteral("Punkt ohne Höhe"));
    EXPECT_EQ(f->QGISAnzPunkte->text(), QStringLiteral("Treffer: 0"));
    gemeldet.clear();
    f->QGISPktNr->setText(QStringLiteral("9%"));
    f->QGISsuche->click();
    EXPECT_EQ(gemeldet, QStringList{QStringLiteral("Kein Datensatz mit den angegebenen Kriterien gefunden!")});
}

TEST_F(FormQGISTest, DeletionOfPointsAndOfSingleMeasurements)
{
    wahlen = {{kDaten + QStringLiteral("punkte.sql"), 2}};
    knopf("QGISöffnen");
    const QString db = z.QGISDatenbankDatei;
    auto anzahl = [&](const char* nr) {
        return Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS WHERE rev_pnr = '%1'").arg(QString::fromLatin1(nr))).value(0).toInt();
    };
    ASSERT_EQ(anzahl("4711"), 3);

    f->GridQGIS->clearSelection();
    f->QGISZeileLöschen->click();
    EXPECT_EQ(gemeldet, QStringList{QStringLiteral("Es sind keine Daten zum löschen markiert!   ")});
    EXPECT_TRUE(gefragt.isEmpty());

    // The list of all rows: only the selected measurement goes.
    f->QGISAbfrageNormalisiert->click();
    ASSERT_FALSE(f->QGISAbfrageNormalisiert->isChecked());
    const int alleZeilen = f->GridQGIS->rowCount();
    ASSERT_GE(alleZeilen, 5);
    const int jahr = Spalte(f->GridQGIS, QStringLiteral("jahr"));
    int r2018 = -1;
    for (int r = 0; r < f->GridQGIS->rowCount(); ++r)
        if (f->GridQGIS->item(r, jahr)->text().startsWith(QStringLiteral("2018")))
            r2018 = r;
    ASSERT_GE(r2018, 0);
    antwort = 1;   // No
    ZeilenWählen(f->GridQGIS, {r2018});
    f->QGISZeileLöschen->click();
    EXPECT_EQ(anzahl("4711"), 3);
    antwort = 0;
    f->QGISZeileLöschen->click();
    EXPECT_EQ(gefragt.last(), QStringLiteral("Soll die selektierte Datenzeile unwiederbringlich gelöscht werden?   "));
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT jahr FROM QGIS WHERE rev_pnr = '4711' ORDER BY jahr")).size(), 2);
    EXPECT_TRUE(Sqlite(db, QStringLiteral("SELECT count(*) FROM QGIS WHERE rev_pnr = '4711' AND jahr LIKE '2018%'")).value(0) == QStringLiteral("0"));
    EXPECT_EQ(f->GridQGIS->rowCount(), alleZeilen - 1);

    // One row per point: a row stands for every year of its point.
    f->QGISAbfrageNormalisiert->click();
    const int punkte = f->GridQGIS->rowCount();
    ZeilenWählen(f->GridQGIS, {Zeile(f->GridQGIS, QStringLiteral("4711")), Zeile(f->GridQGIS, QStringLiteral("4713"))});
    f->QGISZeileLöschen->click();
    EXPECT_EQ(gefragt.last(), QStringLiteral("Sollen die 2 selektierten Datenzeilen unwiederbringlich gelöscht werden?   "));
    EXPECT_EQ(anzahl("4711"), 0);
    EXPECT_EQ(anzahl("4713"), 0);
    EXPECT_EQ(anzahl("4712"), 1);
    EXPECT_EQ(f->GridQGIS->rowCount(), punkte - 2);
}

TEST_F(FormQGISTest, DisplayOptionsFillTheSharedState)
{
    // Thresholds on Enter: comma to point, three decimals, absolute value, shortest form.
    const std::pair<const char*, const char*> fälle[] = {
        {"-2,5", "2.5"}, {"0,5", "0.5"}, {"12", "12"}, {"0,0004", "0"}, {"1,25", "1.25"}, {"abc", "abc"}};
    for (const auto& [ein, aus] : fälle) {
        f->QGIStxtVektorAb->setText(QString::fromUtf8(ein));
        z.QGISBBoxGezeichnet = QStringLiteral("1,2,3,4");
        QTest::keyClick(f->QGIStxtVektorAb, Qt::Key_A);
        f->QGIStxtVektorAb->setText(QString::fromUtf8(ein));
        EXPECT_EQ(z.QGISBBoxGezeichnet, QStringLiteral("1,2,3,4"));
        Enter(f->QGIStxtVektorAb);
        EXPECT_EQ(f->QGIStxtVektorAb->text(), QString::fromUtf8(aus)) << ein;
        EXPECT_EQ(z.QGIStxtVektorAb, QString::fromUtf8(aus));
        EXPECT_TRUE(z.QGISBBoxGezeichnet.isEmpty());
    }
    // Point size: leading number, halves to the even neighbour.
    for (const auto& [ein, aus] : std::vector<std::pair<QString, int>>{{"2,7", 2}, {"2.5", 2}, {"3.5", 4}, {"", 0}, {"xy", 0}}) {
        f->txtQGISPunktGröße->setText(ein);
        EXPECT_EQ(z.QGISPunktGröße, aus) << ein.toStdString();
    }
    // The two label backgrounds exclude each other.
    f->QGISTxtFreigestellt->click();
    f->QGISFontTransparent->click();
    EXPECT_FALSE(f->QGISTxtFreigestellt->isChecked());
    EXPECT_TRUE(z.QGISFontTransparent);
    EXPECT_FALSE(z.QGISTxtFreigestellt);
    f->QGISFontTransparent->click();
    EXPECT_FALSE(f->QGISTxtFreigestellt->isChecked());
    // Colour and fill.
    f->comboTextfarbe->setCurrentIndex(16);
    emit f->comboTextfarbe->activated(16);
    EXPECT_EQ(z.QGISTextfarbe, QStringLiteral("0"));
    emit f->comboTextfarbe->activated(0);
    EXPECT_EQ(z.QGISTextfarbe, QString::number(0xFF0000));
    f->QGISFontFüllung->click();
    EXPECT_EQ(z.QGISFontFüllungWert, 0);
    f->QGISFontFüllung->click();
    EXPECT_EQ(z.QGISFontFüllungWert, 1);
    // The mode, the label field, "immer neu zeichnen" and the slider keep the marker.
    z.QGISBBoxGezeichnet = QStringLiteral("x");
    f->QGISVisualisierung->button(1)->click();
    f->comboBeschriftung->setCurrentIndex(5);
    f->QGISDatenNeuzeichnenBeiMapÄnderung->click();
    f->QGISTransparenzPunktvektorfarbe->setValue(40);
    EXPECT_EQ(z.QGISBBoxGezeichnet, QStringLiteral("x"));
    EXPECT_EQ(z.QGISVisualisierung, 1);
    EXPECT_EQ(z.comboBeschriftung, QStringLiteral("pnr"));
    EXPECT_FALSE(z.QGISDatenNeuzeichnenBeiMapÄnderung);
    EXPECT_EQ(z.QGISTransparenzPunktvektorfarbe, 40);
    // The vector colouring from the point numbers of the working copy.
    wahlen = {{kDaten + QStringLiteral("punkte_lf.pkt"), 6}};
    knopf("QGISöffnen");
    f->QGISPunktvektorfarbe->click();
    const QString max = Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT MAX(rev_pnr) FROM QGIS")).value(0);
    EXPECT_EQ(f->QGIStxtPunktvektorfarbe->text(), max);
    EXPECT_EQ(f->txtQGISPunktGröße->text(), QStringLiteral("3"));
    EXPECT_TRUE(f->QGISPunktvektorform->isChecked());
    EXPECT_EQ(z.QGISFontFüllungWert, 0);
    EXPECT_EQ(z.QGISPunktGröße, 3);
    f->QGISPunktvektorfarbe->click();
    EXPECT_EQ(f->txtQGISPunktGröße->text(), QStringLiteral("1"));
    EXPECT_FALSE(z.QGISPunktvektorform);
    EXPECT_EQ(z.QGISFontFüllungWert, 1);
    EXPECT_EQ(f->QGIStxtPunktvektorfarbe->text(), max);
    // The description choice: panel 2 emptied; option 0 frees the map's mouse tools.
    f->statusPanels[1]->setText(QStringLiteral("Beschreibung gefunden  "));
    karte.aufrufe.clear();
    f->QGISBeschreibung->button(2)->click();
    EXPECT_TRUE(f->statusPanels[1]->text().isEmpty());
    EXPECT_TRUE(karte.aufrufe.isEmpty());
    f->QGISBeschreibung->button(0)->click();
    EXPECT_EQ(karte.aufrufe, QStringList{QStringLiteral("Mauswerkzeuge")});
    EXPECT_EQ(z.QGISBeschreibung, 0);
    // "neu zeichnen" takes both thresholds over and redraws at once.
    f->QGIStxtVektorAb->setText(QStringLiteral("-0,5"));
    f->QGIStxtPunktvektorfarbe->setText(QStringLiteral("2"));
    karte.aufrufe.clear();
    z.QGISBBoxGezeichnet = QStringLiteral("x");
    f->QGISHardzoom->click();
    EXPECT_EQ(f->QGIStxtVektorAb->text(), QStringLiteral("0.5"));
    EXPECT_EQ(f->QGIStxtPunktvektorfarbe->text(), QStringLiteral("2"));
    EXPECT_TRUE(z.QGISBBoxGezeichnet.isEmpty());
    EXPECT_EQ(karte.aufrufe, (QStringList{QStringLiteral("MapLoad"), QStringLiteral("Neuzeichnen")}));
}

TEST_F(FormQGISTest, LineTableEditingRingSaveAndFit)
{
    Testordner ordner;
    const QString datei = ordner.path() + QStringLiteral("/mess.punkte.linie");
    ASSERT_TRUE(QFile::copy(kDaten + QStringLiteral("linien.linie"), datei));
    wahlen = {{datei, 5}};
    knopf("QGISöffnen");
    ASSERT_EQ(f->sevGridLinien->rowCount(), 3);
    EXPECT_TRUE(f->chkQGISLinienZeichnen->isChecked());
    EXPECT_TRUE(z.chkQGISLinienZeichnen);
    ASSERT_EQ(z.linien.size(), 3u);

    // Assignments to the selected rows.
    ZeilenWählen(f->sevGridLinien, {0, 2});
    f->txtLinienbreite->setText(QStringLiteral("2,5"));
    f->btnÜbernahmeBreite->click();
    f->txtLinienNummer->setText(QStringLiteral("7"));
    f->btnÜbernahmeLinienNummer->click();
    f->ListLinienfarbe->setCurrentRow(16);
    emit f->ListLinienfarbe->itemClicked(f->ListLinienfarbe->item(16));
    emit f->ListLinienform->itemClicked(f->ListLinienform->item(5));
    for (int r : {0, 2}) {
        EXPECT_EQ(z.linien[r].breite, QStringLiteral("2"));
        EXPECT_EQ(z.linien[r].linie, QStringLiteral("7"));
        EXPECT_EQ(z.linien[r].farbe, QStringLiteral("16"));
        EXPECT_EQ(z.linien[r].style, QStringLiteral("5"));
    }
    EXPECT_EQ(z.linien[1].breite, QStringLiteral("2"));   // from the file
    EXPECT_EQ(z.linien[1].linie, QStringLiteral("1"));

    // Ring: a copy of row 1 closes it; editing the last vertex opens it again.
    f->chkQGISLinienUmringSchließen->click();
    ASSERT_EQ(z.linien.size(), 4u);
    EXPECT_EQ(z.linien.back(), z.linien.front());
    EXPECT_EQ(f->chkQGISLinienUmringSchließen->text(), QStringLiteral("Umring geschlossen"));
    f->chkQGISLinienUmringSchließen->click();   // a closed table stays ticked
    EXPECT_TRUE(f->chkQGISLinienUmringSchließen->isChecked());
    EXPECT_EQ(z.linien.size(), 4u);
    f->sevGridLinien->item(3, 2)->setText(QStringLiteral("33391390.73"));
    EXPECT_FALSE(f->chkQGISLinienUmringSchließen->isChecked());
    EXPECT_EQ(f->chkQGISLinienUmringSchließen->text(), QStringLiteral("Umring schließen"));
    EXPECT_EQ(z.linien[3].y, QStringLiteral("33391390.73"));

    // Saved beside the chosen file, named up to the file name's first dot.
    f->QGISLinienSpeichern->click();
    const QString ziel = ordner.path() + QStringLiteral("/mess.linie");
    ASSERT_TRUE(QFileInfo::exists(ziel));
    std::vector<LinienZeile> zurück;
    ASSERT_TRUE(LinienLesen(ziel, &zurück).ok);
    EXPECT_EQ(zurück, z.linien);

    // Redraw commands.
    karte.aufrufe.clear();
    f->Command3->click();
    EXPECT_EQ(karte.aufrufe, (QStringList{QStringLiteral("MapLoad"), QStringLiteral("Neuzeichnen")}));
    karte.aufrufe.clear();
    f->txtLinienbreite->setText(QStringLiteral("0"));
    Enter(f->txtLinienbreite);
    EXPECT_EQ(f->txtLinienbreite->text(), QStringLiteral("1"));
    EXPECT_EQ(karte.aufrufe, QStringList{QStringLiteral("MapLoad")});

    // With lines the fit centres on the first vertex at 1:25000, whatever the button reads.
    karte.aufrufe.clear();
    f->QGISPunktwolkeEinpassen->click();
    EXPECT_EQ(karte.aufrufe, (QStringList{QStringLiteral("Referenz 33391391;5817855"), QStringLiteral("Maßstab 25000")}));
    EXPECT_FALSE(karte.punkteBeimZentrieren);
    EXPECT_TRUE(karte.punkteBeimMaßstab);
    EXPECT_TRUE(f->chkQGISLinienZeichnen->isChecked());
    // The line variant ends at a refused centre as well, its lines drawn again.
    karte.aufrufe.clear();
    karte.mitteGenommen = false;
    f->QGISPunktwolkeEinpassen->click();
    EXPECT_EQ(karte.aufrufe, QStringList{QStringLiteral("Referenz 33391391;5817855")});
    EXPECT_TRUE(f->chkQGISLinienZeichnen->isChecked());
    EXPECT_TRUE(z.QGISDatenGeladen);
    EXPECT_TRUE(f->QGISPunktwolkeEinpassen->isEnabled());
    karte.mitteGenommen = true;
}

TEST_F(FormQGISTest, DocumentFolderControlsAndToolLock)
{
    f->QGISBeschreibungPfad->setText(QStringLiteral("/srv/doku/Zorvak"));
    f->optYldren->click();
    EXPECT_EQ(f->QGISBeschreibungPfad->text(), QStringLiteral("/srv/doku/Yldren"));
    EXPECT_EQ(z.QGISBeschreibungPfad, QStringLiteral("/srv/doku/Yldren"));
    f->OptZorvak->click();
    EXPECT_EQ(f->QGISBeschreibungPfad->text(), QStringLiteral("/srv/doku/Zorvak"));
    // Folder picker: cancelled leaves the text, a choice replaces it as it stands.
    f->VerzeichnisAuswählen = [](const QString&) { return QString(); };
    f->QGIS_LW->click();
    EXPECT_EQ(f->QGISBeschreibungPfad->text(), QStringLiteral("/srv/doku/Zorvak"));
    const QString doku = kDaten + QStringLiteral("dokumente");
    f->VerzeichnisAuswählen = [&](const QString& titel) { EXPECT_EQ(titel, QStringLiteral("BBB")); return doku; };
    f->QGIS_LW->click();
    EXPECT_EQ(f->QGISBeschreibungPfad->text(), doku);

    // Toolbar commands lock the map's mouse tools until they end, also when cancelled.
    karte.aufrufe.clear();
    knopf("QGISöffnen");
    EXPECT_EQ(karte.aufrufe, (QStringList{QStringLiteral("Sperre an"), QStringLiteral("Sperre aus")}));
    wahlen = {{kDaten + QStringLiteral("punkte_crlf.pkt"), 6}};
    knopf("QGISöffnen");
    ASSERT_FALSE(z.QGISDatenbankDatei.isEmpty());

    // Check against the folder, then clear: counts and messages.
    f->QGISLinksPrüfen->click();
    ASSERT_FALSE(gemeldet.isEmpty());
    const int punkte = Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT count(DISTINCT rev_pnr) FROM QGIS")).value(0).toInt();
    EXPECT_EQ(gemeldet.last(), QStringLiteral("Es wurden %1 Punkte ohne Dateiverknüpfungen vorgefunden!   ").arg(punkte - 2));
    EXPECT_EQ(f->QGISLinksPrüfen->text(), QStringLiteral("prüfen"));
    EXPECT_TRUE(f->isEnabled());
    const int zeilen = Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT count(*) FROM QGIS")).value(0).toInt();
    f->QGISLinksLöschen->click();
    EXPECT_EQ(gemeldet.last(), QStringLiteral("Es wurden %1 Punkte ohne Dateiverknüpfungen vorgefunden!   ").arg(zeilen));
    EXPECT_EQ(Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT count(*) FROM QGIS WHERE link")).value(0), QStringLiteral("0"));
    // An empty folder is reported; the check runs all the same and links nothing.
    Testordner leer;
    f->QGISBeschreibungPfad->setText(leer.path());
    gemeldet.clear();
    f->QGISLinksPrüfen->click();
    ASSERT_EQ(gemeldet.size(), 2) << gemeldet.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(gemeldet[0], QStringLiteral("Das Verzeichnis enthält keine Daten!   "));
    EXPECT_EQ(gemeldet[1], QStringLiteral("Es wurden %1 Punkte ohne Dateiverknüpfungen vorgefunden!   ").arg(punkte));
    // A folder that does not exist is refused before anything runs.
    f->QGISBeschreibungPfad->setText(tmp.path() + QStringLiteral("/fehlt"));
    f->QGISLinksPrüfen->click();
    EXPECT_EQ(gemeldet.last(), QStringLiteral("gewähltes Verzeichnis existieret nicht!   "));
    // The documents switch rebuilds the map.
    karte.aufrufe.clear();
    f->chkPunktNurMitFestpktbeschr->click();
    EXPECT_EQ(karte.aufrufe, QStringList{QStringLiteral("MapLoad")});
    EXPECT_TRUE(z.PunktNurMitNachweis);
}

TEST_F(FormQGISTest, TemplateSelectsTheBasemapPreset)
{
    PunktZustand anderer;
    ASSERT_TRUE(QGIS_einlesen(anderer, kDaten + QStringLiteral("punkte_crlf.pkt"), true, tmp.path() + QLatin1Char('/')).ok);
    const QString vorlage = tmp.path() + QStringLiteral("/vorlage.sqlite");
    ASSERT_TRUE(QFile::copy(anderer.QGISDatenbankDatei, vorlage));
    f->VorlageSetzen(vorlage, QString());
    f->QGISVisualisierung->button(3)->click();
    karte.aufrufe.clear();
    knopf("QGISöffnenQGIS");
    // The template command does not lock the tools but frees them at its end.
    EXPECT_EQ(karte.aufrufe, (QStringList{QStringLiteral("Vorlage BB-Basemap"), QStringLiteral("Sperre aus")}));
    EXPECT_EQ(z.QGISVisualisierung, 0);
    EXPECT_TRUE(f->QGISVisualisierung->button(0)->isChecked());
}

namespace {

QByteArray DateiInhalt(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The recording message service for one test, the previous one back afterwards.
struct EigenerDienst
{
    AufzeichnenderMeldungsDienst* d;
    std::unique_ptr<MeldungsDienst> vorher;
    EigenerDienst()
    {
        auto neu = std::make_unique<AufzeichnenderMeldungsDienst>();
        d = neu.get();
        vorher = MeldungsDienstSetzen(std::move(neu));
    }
    ~EigenerDienst() { MeldungsDienstSetzen(std::move(vorher)); }
};

// A point database whose tables and columns have names no list would show as themselves (a
// terminal's controls, a line feed, a right-to-left override, the escape's "&", a backslash):
// the table box and the label box draw them through the escape, one line high, and the table
// the user steps to there is the very table the grid shows, which draws such values escaped.
TEST_F(FormQGISTest, TabellenUndSpaltenZeigenIhreNamenEscapt)
{
    const auto& fälle = FeindlicheNamen();
    using Fall = FeindlicherName;
    // every table has a column of each name and as many rows as its place
    QString spaltenSql;
    for (const Fall& f : fälle)
        spaltenSql += QStringLiteral(", \"%1\" TEXT").arg(f.roh);
    const QString db = tmp.path() + QStringLiteral("/namen.sqlite");
    QString sql = QStringLiteral("CREATE TABLE Punkte(rev_pnr TEXT, lfdNr_rev_pnr INTEGER%1);").arg(spaltenSql);
    int zeilen = 1;
    for (const Fall& f : fälle) {
        sql += QStringLiteral("CREATE TABLE \"%1\"(rev_pnr TEXT, lfdNr_rev_pnr INTEGER%2);").arg(f.roh, spaltenSql);
        for (int r = 0; r < zeilen; ++r)
            sql += QStringLiteral("INSERT INTO \"%1\"(rev_pnr, lfdNr_rev_pnr, \"%1\") VALUES ('%2', 1, '%1');").arg(f.roh).arg(r + 1);
        ++zeilen;
    }
    Sqlite(db, sql);
    f->dateiWahl = [&](const QString&, const QString&, const QString&, int* index) {
        *index = 1;
        return db;
    };
    knopf("QGISöffnen");
    f->show();
    QComboBox* spalten = f->comboBeschriftung;
    const auto* delegat = dynamic_cast<const NamenDelegat*>(spalten->view()->itemDelegate());
    ASSERT_NE(delegat, nullptr);
    for (const Fall& fall : fälle) {
        const int s = spalten->findText(fall.roh);
        ASSERT_GE(s, 0) << qPrintable(fall.gezeigt);
        EXPECT_EQ(delegat->Gezeigt(spalten->model()->index(s, 0)), fall.gezeigt);
        spalten->setCurrentIndex(s);
        EXPECT_EQ(KombiGezeigt(spalten), fall.gezeigt);
    }

    QComboBox* box = f->ComboTabl;
    ASSERT_EQ(box->count(), 5);
    const int höhe = box->view()->sizeHintForIndex(box->model()->index(box->findText(QStringLiteral("Punkte")), 0)).height();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    int gesehen = 0;
    for (int k = box->count() - 1; k >= 0; --k, QTest::keyClick(box, Qt::Key_Up)) {   // the user steps through the tables
        const int i = int(std::find_if(std::begin(fälle), std::end(fälle), [&](const Fall& x) { return x.roh == box->currentText(); }) -
                          std::begin(fälle));
        if (i == 4)
            continue;
        ++gesehen;
        const Fall& fall = fälle[i];
        EXPECT_EQ(KombiGezeigt(box), fall.gezeigt);
        EXPECT_EQ(box->view()->sizeHintForIndex(box->model()->index(k, 0)).height(), höhe) << qPrintable(fall.gezeigt);
        EXPECT_EQ(f->GridQGIS->rowCount(), i + 1) << qPrintable(fall.gezeigt);
        EXPECT_EQ(f->grid_Beschriftung->text(), QStringLiteral("Tabelle: ") + fall.gezeigt);
        // the grid draws the value of the table's column of its own name so too, and keeps it
        const auto* zellen = dynamic_cast<const NamenDelegat*>(f->GridQGIS->itemDelegate());
        ASSERT_NE(zellen, nullptr);
        int c = 0;
        while (c < f->GridQGIS->columnCount() && f->GridQGIS->horizontalHeaderItem(c)->text() != fall.roh)
            ++c;
        ASSERT_LT(c, f->GridQGIS->columnCount()) << qPrintable(fall.gezeigt);
        EXPECT_EQ(f->GridQGIS->item(0, c)->text(), fall.roh);
        EXPECT_EQ(zellen->Gezeigt(f->GridQGIS->model()->index(0, c)), fall.gezeigt);
    }
    EXPECT_EQ(gesehen, 4);
    EXPECT_TRUE(gemeldet.isEmpty()) << qPrintable(SatzText(gemeldet.join(QLatin1Char('|')), 4000));
}

}  // namespace

TEST_F(FormQGISTest, SaveAsWritesTheListAsItStandsAndAsksBeforeReplacing)
{
    EigenerDienst dienst;
    wahlen = {{kDaten + QStringLiteral("punkte_crlf.pkt"), 6}};
    knopf("QGISöffnen");
    ASSERT_EQ(f->GridQGIS->rowCount(), 7);
    // The list in an order of the user's, not the database's.
    f->GridQGIS->sortItems(0, Qt::DescendingOrder);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    QWidget* speichern = nullptr;
    for (QAction* a : f->Coolbar1->actions())
        if (a->data().toString() == QStringLiteral("QGISspeichern"))
            speichern = f->Coolbar1->widgetForAction(a);
    ASSERT_NE(speichern, nullptr);
    auto klick = [&](const QString& name, int filter) {
        dienst.d->texte = {name};
        dienst.d->filterIndizes = {filter};
        karte.aufrufe.clear();
        QTest::mouseClick(speichern, Qt::LeftButton);
        EXPECT_EQ(karte.aufrufe.value(karte.aufrufe.size() - 1), QStringLiteral("Sperre aus"));
    };

    // "punkte" with the GEOgraf filter writes punkte.in, one line per list row in its order.
    const QString in = tmp.path() + QStringLiteral("/punkte.in");
    klick(tmp.path() + QStringLiteral("/punkte"), 3);
    const QByteArray soll = "9 TP 33391324.828 5817945.722 34.100\r\n"
                            "5002 H\xf6he 32500105.252 5649924.973 211.005\r\n"
                            "5001 HP 32500000.000 5649824.888 210.330\r\n"
                            "4713 AP 33391457.376 5817798.126 33.950\r\n"
                            "4712 HP 33391528.945 5817963.455 35.004\r\n"
                            "4711 HP 33391390.731 5817855.241 34.512\r\n"
                            "12 TP 33391628.790 5817872.226 34.220\r\n";
    EXPECT_EQ(DateiInhalt(in), soll);
    EXPECT_EQ(f->ProgressBar->value(), 0);

    // An existing target: asked about, No keeps it, Yes replaces it.
    QFile alt(in);
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.write("alt\r\n");
    alt.close();
    dienst.d->antworten = {Antwort::Nein};
    klick(tmp.path() + QStringLiteral("/punkte.txt"), 3);
    EXPECT_EQ(dienst.d->LetzterText(), QStringLiteral("Datei \"punkte.in\" ersetzen?   "));
    EXPECT_EQ(DateiInhalt(in), QByteArray("alt\r\n"));
    dienst.d->antworten = {Antwort::Ja};
    klick(tmp.path() + QStringLiteral("/punkte.txt"), 3);
    EXPECT_EQ(DateiInhalt(in), soll);

    // Cancelled: nothing asked, nothing written.
    const size_t einträge = dienst.d->einträge.size();
    klick(QString(), 3);
    EXPECT_EQ(dienst.d->einträge.size(), einträge + 1);

    // A copy of the database and the table as a workbook, named as their kind says.
    klick(tmp.path() + QStringLiteral("/kopie.neu"), 1);
    EXPECT_EQ(Sqlite(tmp.path() + QStringLiteral("/kopie.sqlite"), QStringLiteral("SELECT count(*) FROM QGIS")),
              QStringList{QStringLiteral("7")});
    klick(tmp.path() + QStringLiteral("/auswertung.neu.xls"), 2);
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/auswertung.xlsx")).size() > 0);
    EXPECT_TRUE(gemeldet.isEmpty()) << gemeldet.join(QLatin1Char('\n')).toStdString();

    // The written file opens again as the same points.
    auto punkte = [&] {
        QStringList p;
        for (int r = 0; r < f->GridQGIS->rowCount(); ++r) {
            QStringList w;
            for (int c : PunktdateiSpalten())
                w << f->GridQGIS->item(r, c - 1)->text();
            p << w.join(QLatin1Char(' '));
        }
        p.sort();
        return p;
    };
    const QStringList vorher = punkte();
    wahlen = {{in, 4}};
    knopf("QGISöffnen");
    EXPECT_EQ(punkte(), vorher);
}

TEST_F(FormQGISTest, DatabaseOpensByItsFirstListedTableWithNrDummyMadeAnew)
{
    const QString db = tmp.path() + QStringLiteral("/messung.sqlite");
    Sqlite(db, QStringLiteral("CREATE TABLE MSysObjects(a); CREATE TABLE Punkte(rev_pnr TEXT, NrDummy TEXT, jahr TEXT, y_utm TEXT,"
                              " lfdNr_rev_pnr INTEGER); INSERT INTO Punkte VALUES ('12', 'alt', '2019', '', 1), ('7', 'alt', '2020', '', 1);"
                              " CREATE TABLE Zusatz(b)"));
    QStringList filter;
    QString gewählt;
    f->dateiWahl = [&](const QString&, const QString& fl, const QString&, int* index) {
        filter << fl;
        *index = 1;
        return gewählt;
    };
    auto spalten = [&] {
        QStringList k;
        for (int c = 0; c < f->GridQGIS->columnCount(); ++c)
            k << f->GridQGIS->horizontalHeaderItem(c)->text();
        return k;
    };
    // The database filter comes first and shows our own databases; a name of another
    // kind is taken with the database's ending.
    gewählt = tmp.path() + QStringLiteral("/messung.pkt");
    knopf("QGISöffnen");
    EXPECT_TRUE(filter.value(0).startsWith(QStringLiteral("Datenbank (*.sqlite *.mdb)|"))) << filter.value(0).toStdString();
    EXPECT_EQ(z.QGISDatei, db);
    EXPECT_EQ(z.QGISDatenbankDatei, db);
    ASSERT_EQ(f->ComboTabl->count(), 2);
    EXPECT_EQ(f->ComboTabl->itemText(1), QStringLiteral("Zusatz"));
    EXPECT_EQ(f->ComboTabl->currentText(), QStringLiteral("Punkte"));
    EXPECT_EQ(f->grid_Beschriftung->text(), QStringLiteral("Tabelle: Punkte"));
    // NrDummy deleted and made anew (now the last field), filled and sorted by.
    EXPECT_EQ(spalten(), (QStringList{QStringLiteral("rev_pnr"), QStringLiteral("jahr"), QStringLiteral("y_utm"),
                                      QStringLiteral("lfdNr_rev_pnr"), QStringLiteral("NrDummy"), QStringLiteral("link")}));
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT '[' || NrDummy || ']' FROM Punkte ORDER BY rowid")),
              (QStringList{QLatin1Char('[') + QString(18, QLatin1Char(' ')) + QStringLiteral("12]"),
                           QLatin1Char('[') + QString(19, QLatin1Char(' ')) + QStringLiteral("7]")}));
    ASSERT_EQ(f->GridQGIS->rowCount(), 2);
    EXPECT_EQ(f->GridQGIS->item(0, 0)->text(), QStringLiteral("7"));
    EXPECT_TRUE(gemeldet.isEmpty()) << gemeldet.join(QLatin1Char('\n')).toStdString();

    // A first table without point numbers: NrDummy made, left empty, all rows listed.
    gewählt = tmp.path() + QStringLiteral("/liste.sqlite");
    Sqlite(gewählt, QStringLiteral("CREATE TABLE Liste(a, b); INSERT INTO Liste VALUES (1, 2), (3, 4)"));
    knopf("QGISöffnen");
    EXPECT_EQ(spalten(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("NrDummy")}));
    ASSERT_EQ(f->GridQGIS->rowCount(), 2);
    EXPECT_TRUE(f->GridQGIS->item(1, 2)->text().isEmpty());
    EXPECT_TRUE(gemeldet.isEmpty()) << gemeldet.join(QLatin1Char('\n')).toStdString();

    // Only tables of the engine's own: nothing listed, and the user is told.
    gewählt = tmp.path() + QStringLiteral("/msys.sqlite");
    Sqlite(gewählt, QStringLiteral("CREATE TABLE msysAccess(a)"));
    knopf("QGISöffnen");
    EXPECT_EQ(f->ComboTabl->count(), 0);
    EXPECT_EQ(f->GridQGIS->rowCount(), 0);
    ASSERT_EQ(gemeldet.size(), 1);
    EXPECT_TRUE(gemeldet[0].startsWith(QStringLiteral("Fehler QGIS_öffnen: "))) << gemeldet[0].toStdString();
}

// The import moves the bar: its maximum is the file's line count (LF or CR LF), its value
// the points read so far (blank lines are not counted), and it is emptied at the end.
TEST_F(FormQGISTest, ImportMovesTheBarLineByLine)
{
    std::vector<std::pair<int, int>> balken;
    QObject::connect(f->ProgressBar, &QProgressBar::valueChanged, f.get(),
                     [&](int v) { balken.emplace_back(f->ProgressBar->maximum(), v); });
    const std::vector<std::pair<QString, std::vector<std::pair<int, int>>>> fälle = {
        {QStringLiteral("punkte_crlf.pkt"), {{9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}, {9, 6}, {9, 7}, {100, 0}}},
        {QStringLiteral("punkte_lf.pkt"), {{7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}, {100, 0}}},
    };
    for (const auto& [datei, erwartet] : fälle) {
        balken.clear();
        wahlen = {{kDaten + datei, 6}};
        knopf("QGISöffnen");
        EXPECT_EQ(balken, erwartet) << datei.toStdString();
        EXPECT_EQ(f->GridQGIS->rowCount(), 7);
    }
}

// An import stopped by a bad line keeps the rows before it in its working copy, lists none
// of them and empties the bar; also when it was to replace a listed table.
TEST_F(FormQGISTest, StoppedImportListsNothing)
{
    std::vector<std::pair<int, int>> balken;
    QObject::connect(f->ProgressBar, &QProgressBar::valueChanged, f.get(),
                     [&](int v) { balken.emplace_back(f->ProgressBar->maximum(), v); });
    wahlen = {{kDaten + QStringLiteral("ohne_zone.pkt"), 6}};
    knopf("QGISöffnen");
    ASSERT_EQ(gemeldet.size(), 1);
    EXPECT_TRUE(gemeldet[0].startsWith(QStringLiteral("Das Meridiankennzeichen der 2.Y-Koordinate fehlt!")));
    EXPECT_EQ(balken, (std::vector<std::pair<int, int>>{{4, 1}, {4, 2}, {100, 0}}));
    EXPECT_EQ(f->GridQGIS->rowCount(), 0);
    EXPECT_EQ(f->GridQGIS->columnCount(), 0);
    EXPECT_EQ(f->ComboTabl->count(), 0);
    ASSERT_FALSE(z.QGISDatenbankDatei.isEmpty());
    EXPECT_EQ(Sqlite(z.QGISDatenbankDatei, QStringLiteral("SELECT rev_pnr FROM QGIS")), QStringList{QStringLiteral("4711")});

    // "Nein" to extending a listed table: the stopped import takes its rows from the list.
    wahlen = {{kDaten + QStringLiteral("punkte_crlf.pkt"), 6}};
    knopf("QGISöffnen");
    ASSERT_EQ(f->GridQGIS->rowCount(), 7);
    antwort = 1;
    gemeldet.clear();
    wahlen = {{kDaten + QStringLiteral("ohne_zone.pkt"), 1}};
    knopf("QGISErweitern");
    ASSERT_EQ(gemeldet.size(), 1);
    EXPECT_EQ(f->GridQGIS->rowCount(), 0);
    EXPECT_EQ(f->ComboTabl->count(), 0);
}

TEST_F(FormQGISTest, Etrs89FillMovesTheBarAndReportsTheSkippedLines)
{
    wahlen = {{kDaten + QStringLiteral("punkte.sql"), 2}, {kDaten + QStringLiteral("etrs89_faelle.pkt"), 1}};
    knopf("QGISöffnen");
    ASSERT_EQ(f->GridQGIS->rowCount(), 4);   // one row per point
    std::vector<std::pair<int, int>> balken;
    QObject::connect(f->ProgressBar, &QProgressBar::valueChanged, f.get(),
                     [&](int v) { balken.emplace_back(f->ProgressBar->maximum(), v); });
    karte.aufrufe.clear();
    knopf("QGISETRS89");
    // The dialog starts at the name it last held.
    EXPECT_EQ(startNamen.value(startNamen.size() - 1), kDaten + QStringLiteral("punkte.sql"));
    EXPECT_EQ(balken, (std::vector<std::pair<int, int>>{{6, 1}, {6, 3}, {6, 4}, {6, 5}, {6, 6}, {100, 0}}));
    ASSERT_EQ(gemeldet.size(), 1);
    EXPECT_TRUE(gemeldet[0].contains(QStringLiteral("(Zeile 3, 4)"))) << gemeldet[0].toStdString();
    // The list shows the new coordinates.
    const int y = [&] {
        for (int c = 0; c < f->GridQGIS->columnCount(); ++c)
            if (f->GridQGIS->horizontalHeaderItem(c)->text() == QStringLiteral("y_utm"))
                return c;
        return -1;
    }();
    ASSERT_GE(y, 0);
    EXPECT_EQ(f->GridQGIS->item(0, y)->text(), QStringLiteral("33391390.999"));
    EXPECT_EQ(karte.aufrufe, (QStringList{QStringLiteral("Sperre an"), QStringLiteral("Sperre aus")}));
}

#include "formqgis_test.moc"

// The point window driven offscreen: a fake map, a scripted file choice and a URL handler
// that records what the desktop would open.
#include "pointdb/darstellung.h"
#include "pointdb/formqgis.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString kDaten = QStringLiteral(KATAVO_TEST_DATA "/pointdb/");

struct FakeKarte : PunktKarte
{
    int neuGezeichnet = 0;
    std::vector<long long> maßstäbe;
    void neuZeichnen() override { ++neuGezeichnet; }
    void einpassen(double, double, long long m) override { maßstäbe.push_back(m); }
    double bildBreitePunkte() const override { return 720; }
    double bildHöhePunkte() const override { return 720; }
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
    QTemporaryDir tmp;
    PunktZustand z;
    FakeKarte karte;
    std::unique_ptr<FormQGIS> f;
    struct Wahl { QString datei; int index; };
    std::vector<Wahl> wahlen;           // answers of the file choice, in order
    QStringList gefragt, gemeldet, startNamen;
    int antwort = 0;   // Yes

    void SetUp() override
    {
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
    EXPECT_EQ(f->ListLinienfarbe->itemText(13), QStringLiteral("13 = Violett"));
    EXPECT_EQ(f->ListLinienfarbe->itemText(16), QStringLiteral("ohne"));
    EXPECT_EQ(f->comboTextfarbe->itemText(1), QStringLiteral("Blaugrün"));
    EXPECT_EQ(f->QGISTextfarbe, QStringLiteral("16711680"));
    EXPECT_EQ(f->QGISFontFüllungWert, 1);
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
    f->QGISHardzoom->click();
    EXPECT_EQ(karte.neuGezeichnet, 1);
    f->QGISPunktwolkeEinpassen->click();
    ASSERT_EQ(karte.maßstäbe.size(), 1u);
    EXPECT_GT(karte.maßstäbe[0], 0);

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
    EXPECT_EQ(f->Coolbar1->actions()[1]->toolTip(), QStringLiteral("öffne \"") + tmp.path() + QStringLiteral("/fehlt.sqlite\""));
    knopf("QGISöffnenQGIS");
    ASSERT_EQ(gemeldet.size(), 1);
    EXPECT_EQ(gemeldet[0], QStringLiteral("QGIS-Datei ") + tmp.path() + QStringLiteral("/fehlt.sqlite fehlt! Abbruch!   "));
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
    EXPECT_EQ(f->QGISTextfarbe, QStringLiteral("&H808000"));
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
    emit f->GridQGIS->cellClicked(ohneDoku, 0);
    EXPECT_TRUE(rec.urls.isEmpty());
    emit f->GridQGIS->cellClicked(mitDoku, 0);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(rec.urls.size(), 1) << f->GridQGIS->item(mitDoku, link)->text().toStdString();
    EXPECT_EQ(QFileInfo(rec.urls[0].toLocalFile()).fileName(), QStringLiteral("4711.pdf"));
    EXPECT_GT(f->QGISPktInfo->rowCount(), 0);
}

#include "formqgis_test.moc"

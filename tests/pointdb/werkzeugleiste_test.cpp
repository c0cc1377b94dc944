// The point window's toolbar driven by mouse clicks on its buttons: each button asks its own
// dialog (or, for the template, reports the missing file), and each filter of the open
// dialog reads its kind of file.
#include "common/meldung.h"
#include "pointdb/formqgis.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

const QString kDaten = QStringLiteral(KATAVO_TEST_DATA "/pointdb/");

struct StilleKarte : PunktKarte
{
    void MapLoad() override {}
    void Neuzeichnen() override {}
    QString MaßstabText() const override { return QStringLiteral("1000"); }
    void MaßstabSetzen(const QString&) override {}
    void ReferenzSetzen(const QString&) override {}
    double BildBreitePunkte() const override { return 720; }
    double BildHöhePunkte() const override { return 720; }
    void MauswerkzeugeZurücksetzen() override {}
    void DienstVorlageWählen(const QString&) override {}
    void ZoomFensterModusSetzen(bool an) override { sperre << an; }
    QList<bool> sperre;
};

QString Anzahl(const QString& db)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, QStringLiteral("SELECT count(*) FROM QGIS")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class Werkzeugleiste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f = std::make_unique<FormQGIS>(z, tmp.path() + QLatin1Char('/'), &karte);
        f->dateiWahl = [this](const QString& titel, const QString& filter, const QString&, int* index) {
            gefragt << titel + QLatin1Char('|') + filter;
            if (!antwort.first.isEmpty())
                *index = antwort.second;
            const QString d = antwort.first;
            antwort = {};
            return d;
        };
        f->frage = [](const QString&, const QString&) { return 1; };
        f->meldung = [this](const QString&, const QString& t) { gemeldet << t; };
        f->show();
    }

    // A click with a small move on the toolbar button of `key`.
    void Klick(const char* key)
    {
        QWidget* w = nullptr;
        for (QAction* a : f->Coolbar1->actions())
            if (a->data().toString() == QString::fromUtf8(key))
                w = f->Coolbar1->widgetForAction(a);
        ASSERT_TRUE(w) << key;
        const QPoint m = w->rect().center();
        QTest::mousePress(w, Qt::LeftButton, {}, m);
        QTest::mouseMove(w, m + QPoint(1, 0));
        QTest::mouseRelease(w, Qt::LeftButton, {}, m + QPoint(1, 0));
    }

    QTemporaryDir tmp;
    PunktZustand z;
    StilleKarte karte;
    std::unique_ptr<FormQGIS> f;
    std::pair<QString, int> antwort;
    QStringList gefragt, gemeldet;
};

}  // namespace

TEST_F(Werkzeugleiste, JederKnopfFragtSeinenDialog)
{
    struct Fall { const char* key; const char* dialog; };
    const Fall fälle[] = {
        {"QGISöffnen", "öffnen|Datenbank (*.sqlite *.mdb)|*.sqlite;*.mdb|SQL (*.sql)|*.sql|Geograf (*.pkt)|*.pkt|"
                       "Geograf (*.in)|*.in|Linie (*.*)|*.*|Geograf (*.*)|*.*|"},
        {"QGISErweitern", "Datenbank erweitern|Geograf (*.pkt)|*.pkt|Geograf (*.in)|*.in|"},
        {"QGISETRS89", "ETRS89 zuordnen|Geograf (*.pkt)|*.pkt|Geograf (*.in)|*.in|alle (*.*)|*.*|"},
    };
    for (const Fall& c : fälle) {
        gefragt.clear();
        karte.sperre.clear();
        Klick(c.key);
        EXPECT_EQ(gefragt, QStringList{QString::fromUtf8(c.dialog)}) << c.key;
        // The map's tools are locked while the command runs and free again after it.
        EXPECT_EQ(karte.sperre, (QList<bool>{true, false})) << c.key;
    }
    // Save as asks through the message service's save dialog (its filters are pinned with
    // the save tests of the point window).
    {
        auto eigener = std::make_unique<AufzeichnenderMeldungsDienst>();
        AufzeichnenderMeldungsDienst* d = eigener.get();
        auto vorher = MeldungsDienstSetzen(std::move(eigener));
        gefragt.clear();
        karte.sperre.clear();
        Klick("QGISspeichern");
        EXPECT_TRUE(gefragt.isEmpty());
        ASSERT_EQ(d->einträge.size(), 1u);
        EXPECT_EQ(d->einträge[0].art, QStringLiteral("DateiSpeichern"));
        EXPECT_EQ(d->einträge[0].titel, QStringLiteral("speichern unter"));
        EXPECT_EQ(karte.sperre, (QList<bool>{true, false}));
        MeldungsDienstSetzen(std::move(vorher));
    }
    // The template: no dialog, the message about the missing file.
    gefragt.clear();
    Klick("QGISöffnenQGIS");
    EXPECT_TRUE(gefragt.isEmpty());
    EXPECT_EQ(gemeldet, QStringList{QStringLiteral("QGIS-Datei  fehlt! Abbruch!   ")});
}

// Each filter of the open dialog: 1 a point database, 2 SQL, 3, 4 and 6 point files, 5 lines.
TEST_F(Werkzeugleiste, FilterDesÖffnensWählenDieArt)
{
    // A point database to open: the working copy of an import, copied.
    antwort = {kDaten + QStringLiteral("punkte_lf.pkt"), 3};
    Klick("QGISöffnen");
    const QString datenbank = tmp.filePath(QStringLiteral("punkte.sqlite"));
    ASSERT_TRUE(QFile::copy(z.QGISDatenbankDatei, datenbank));

    struct Fall { QString datei; int filter; int zeilen; const char* inDb; };
    const Fall fälle[] = {
        {datenbank, 1, 7, "7"},
        {kDaten + QStringLiteral("punkte.sql"), 2, -1, "6"},
        {kDaten + QStringLiteral("punkte_crlf.pkt"), 3, 7, "7"},
        {kDaten + QStringLiteral("punkte.in"), 4, -1, nullptr},
        {kDaten + QStringLiteral("punkte_lf.pkt"), 6, 7, "7"},
    };
    for (const Fall& c : fälle) {
        gemeldet.clear();
        antwort = {c.datei, c.filter};
        Klick("QGISöffnen");
        EXPECT_TRUE(gemeldet.isEmpty()) << c.filter << " " << gemeldet.join(' ').toStdString();
        EXPECT_EQ(f->ComboTabl->currentText(), QStringLiteral("QGIS")) << c.filter;
        EXPECT_EQ(f->sevTabStripDienst->currentIndex(), 0) << c.filter;
        if (c.zeilen >= 0)
            EXPECT_EQ(f->GridQGIS->rowCount(), c.zeilen) << c.filter;
        else
            EXPECT_GT(f->GridQGIS->rowCount(), 0) << c.filter;
        if (c.inDb)
            EXPECT_EQ(Anzahl(z.QGISDatenbankDatei), QString::fromUtf8(c.inDb)) << c.filter;
        if (c.filter == 1)
            EXPECT_EQ(z.QGISDatenbankDatei, datenbank);   // a database is worked on in place
        EXPECT_EQ(f->sevGridLinien->rowCount(), 0) << c.filter;
    }
    antwort = {kDaten + QStringLiteral("linien.linie"), 5};
    Klick("QGISöffnen");
    EXPECT_EQ(f->sevTabStripDienst->currentIndex(), 2);
    EXPECT_GT(f->sevGridLinien->rowCount(), 0);
    EXPECT_EQ(f->GridQGIS->rowCount(), 0);
}

// The style list of the line table, and the width floor of Enter at its bound.
TEST_F(Werkzeugleiste, LinienformenUndBreitenUntergrenze)
{
    QStringList formen;
    for (int i = 0; i < f->ListLinienform->count(); ++i)
        formen << f->ListLinienform->item(i)->text();
    EXPECT_EQ(formen, (QStringList{QStringLiteral("0 = Linie"), QStringLiteral("1 = [LB=1] Strich"),
                                   QStringLiteral("2 = [LB=1] Punkt"), QStringLiteral("3 = [LB=1] Strich-Punkt"),
                                   QStringLiteral("4 = [LB=1] Strich-Punkt-Punkt"),
                                   QStringLiteral("5 = Linie punktiert ")}));
    const std::pair<const char*, const char*> fälle[] = {
        {"1", "1"}, {"0.99", "1"}, {"1.5", "1.5"}, {"", "1"}, {"x", "1"}, {"-2", "1"},
    };
    for (const auto& [ein, aus] : fälle) {
        f->txtLinienbreite->setText(QString::fromUtf8(ein));
        QTest::keyClick(f->txtLinienbreite, Qt::Key_Return);
        EXPECT_EQ(f->txtLinienbreite->text(), QString::fromUtf8(aus)) << ein;
    }
}

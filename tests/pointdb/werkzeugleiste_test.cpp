// The point window's toolbar driven by mouse clicks on its buttons: each button asks its own
// dialog (or, for the template, reports the missing file), and each filter of the open
// dialog reads its kind of file.
#include "common/global.h"
#include "common/meldung.h"
#include "pointdb/formqgis.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString kDaten = Testdaten("/pointdb/");

struct StilleKarte : PunktKarte
{
    void MapLoad() override {}
    void Neuzeichnen() override {}
    QString MaßstabText() const override { return QStringLiteral("1000"); }
    void MaßstabSetzen(const QString&) override {}
    bool ReferenzSetzen(const QString&) override { return true; }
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

    Testordner tmp;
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
        if (c.inDb) {
            EXPECT_EQ(Anzahl(z.QGISDatenbankDatei), QString::fromUtf8(c.inDb)) << c.filter;
        }
        if (c.filter == 1) {
            EXPECT_EQ(z.QGISDatenbankDatei, datenbank);   // a database is worked on in place
        }
        EXPECT_EQ(f->sevGridLinien->rowCount(), 0) << c.filter;
    }
    antwort = {kDaten + QStringLiteral("linien.linie"), 5};
    Klick("QGISöffnen");
    EXPECT_EQ(f->sevTabStripDienst->currentIndex(), 2);
    EXPECT_GT(f->sevGridLinien->rowCount(), 0);
    EXPECT_EQ(f->GridQGIS->rowCount(), 0);
}

// The dialogs start where the user works: without a name to show, in the folder of the file
// chosen last (in any of the program's dialogs), else in the home folder; never in the
// program's folder (the working folder of a program started from its menu), which an
// installed program cannot write.
TEST_F(Werkzeugleiste, DialogeBeginnenWoDerBenutzerArbeitet)
{
    QStringList anfänge;
    f->dateiWahl = [this, &anfänge](const QString&, const QString&, const QString& start, int* index) {
        anfänge << start;
        if (!antwort.first.isEmpty())
            *index = antwort.second;
        const QString d = antwort.first;
        antwort = {};
        return d;
    };
    auto eigener = std::make_unique<AufzeichnenderMeldungsDienst>();
    AufzeichnenderMeldungsDienst* d = eigener.get();
    auto vorher = MeldungsDienstSetzen(std::move(eigener));
    const QString alterOrdner = DialogOrdner;
    DialogOrdner.clear();
    const QString ordner = tmp.filePath(QStringLiteral("auftrag"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    const QString pkt = ordner + QStringLiteral("/punkte.pkt");
    QFile(pkt).open(QIODevice::WriteOnly);

    Klick("QGISErweitern");                 // cancelled
    antwort = {pkt, 1};
    Klick("QGISETRS89");                    // chosen; without a point database nothing changes
    Klick("QGISErweitern");                 // cancelled
    Klick("QGISETRS89");                    // the name the dialog last held
    EXPECT_EQ(anfänge, (QStringList{QDir::homePath(), QDir::homePath(), ordner, pkt}));
    Klick("QGISspeichern");
    f->TabStripSuche->setCurrentIndex(1);
    QTest::mouseClick(f->QGIS_LW, Qt::LeftButton);   // the documents' folder, none set yet
    ASSERT_EQ(d->einträge.size(), 2u);
    EXPECT_EQ(d->einträge[0].art, QStringLiteral("DateiSpeichern"));
    EXPECT_EQ(d->einträge[0].text, ordner);
    EXPECT_EQ(d->einträge[1].art, QStringLiteral("Ordner"));
    EXPECT_EQ(d->einträge[1].text, ordner);
    MeldungsDienstSetzen(std::move(vorher));
    DialogOrdner = alterOrdner;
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

// A database opened from the toolbar leaves a copy of itself in the working folder, under
// a working-copy name, while the window goes on working on the database itself. The copies
// of two opened databases both stay; the template command removes every copy of this
// window before it loads (and leaves its own); unloading the window removes the rest.
TEST_F(Werkzeugleiste, GeöffneteDatenbankLässtEineArbeitskopieZurück)
{
    Testordner quelle;   // the databases live outside the working folder
    const QString a = quelle.filePath(QStringLiteral("a.sqlite")), b = quelle.filePath(QStringLiteral("b.sqlite"));
    auto sql = [](const QString& db, const QString& anweisung) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {db, anweisung});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    for (const QString& db : {a, b})
        sql(db, QStringLiteral("CREATE TABLE QGIS(rev_pnr TEXT, lfdNr_rev_pnr INTEGER, jahr TEXT, y_utm TEXT,"
                               " x_utm TEXT); INSERT INTO QGIS VALUES ('12', 1, '2019', '33391000', '5817000')"));
    sql(b, QStringLiteral("INSERT INTO QGIS VALUES ('13', 1, '2020', '33391010', '5817010')"));
    auto kopien = [&] {
        QStringList k = QDir(tmp.path()).entryList({QStringLiteral("_tmp_DAODB_QGIS_*")}, QDir::Files);
        for (QString& n : k)
            n = tmp.filePath(n);
        return k;
    };

    antwort = {a, 1};
    Klick("QGISöffnen");
    EXPECT_EQ(z.QGISDatenbankDatei, a);
    const QStringList nachA = kopien();
    ASSERT_EQ(nachA.size(), 1);
    // The copy holds the table as listed: NrDummy filled, the link field added.
    EXPECT_EQ(sql(nachA[0], QStringLiteral("SELECT '[' || NrDummy || ']', count(*) FROM QGIS")),
              QLatin1Char('[') + QString(18, QLatin1Char(' ')) + QStringLiteral("12]|1"));
    EXPECT_EQ(sql(nachA[0], QStringLiteral("SELECT count(*) FROM pragma_table_info('QGIS') WHERE name = 'link'")),
              QStringLiteral("1"));

    antwort = {b, 1};
    Klick("QGISöffnen");
    EXPECT_EQ(z.QGISDatenbankDatei, b);
    EXPECT_EQ(f->GridQGIS->rowCount(), 2);
    const QStringList nachB = kopien();
    ASSERT_EQ(nachB.size(), 2);
    EXPECT_TRUE(nachB.contains(nachA[0]));
    EXPECT_TRUE(gemeldet.isEmpty()) << gemeldet.join(QLatin1Char('\n')).toStdString();

    // A point file's import is the working copy the list shows; the template removes it
    // with the copies left by the databases.
    antwort = {kDaten + QStringLiteral("punkte_lf.pkt"), 6};
    Klick("QGISöffnen");
    ASSERT_EQ(kopien().size(), 3);
    f->VorlageSetzen(a, QString());
    Klick("QGISöffnenQGIS");
    EXPECT_EQ(z.QGISDatenbankDatei, a);
    EXPECT_EQ(f->GridQGIS->rowCount(), 1);
    const QStringList nachVorlage = kopien();
    ASSERT_EQ(nachVorlage.size(), 1);
    EXPECT_EQ(sql(nachVorlage[0], QStringLiteral("SELECT rev_pnr FROM QGIS")), QStringLiteral("12"));

    f->close();
    EXPECT_TRUE(kopien().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(a) && QFileInfo::exists(b));
}

// A point database whose name in a shared folder is a link (planted before the open, or
// swapped in after the dialog answered) to a private database of the user: it is opened and
// listed, but never compacted, which would put a copy of the private database at the name.
TEST_F(Werkzeugleiste, DatenbankHinterEinemLinkWirdGeöffnetAberNichtKomprimiert)
{
    Testordner basis;
    const QString privat = basis.filePath(QStringLiteral("privat")), geteilt = basis.filePath(QStringLiteral("geteilt"));
    ASSERT_TRUE(QDir().mkpath(privat) && QDir().mkpath(geteilt));
    ASSERT_TRUE(QFile::setPermissions(privat, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(geteilt, QFileDevice::Permissions(0x7777)));
    const QString db = privat + QStringLiteral("/punkte.sqlite");
    QProcess p;
    // Three points, and the free pages of 2,000 deleted rows, so that a compaction has work.
    p.start(QStringLiteral("sqlite3"),
            {db, QStringLiteral("CREATE TABLE QGIS(rev_pnr TEXT, lfdNr_rev_pnr INTEGER, jahr TEXT, y_utm TEXT, x_utm TEXT);"
                                "INSERT INTO QGIS VALUES ('12', 1, '2019', '33391000', '5817000'),"
                                "('13', 1, '2019', '33391010', '5817010'), ('14', 1, '2019', '33391020', '5817020');"
                                "CREATE TABLE alt(a TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                " WHERE i < 2000) INSERT INTO alt SELECT printf('%0200d', i) FROM n; DROP TABLE alt")});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_TRUE(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString name = geteilt + QStringLiteral("/punkte.sqlite");
    const qint64 inode = [&] {
        struct stat st {};
        EXPECT_EQ(stat(QFile::encodeName(db).constData(), &st), 0);
        return qint64(st.st_ino);
    }();

    for (const bool imLauf : {false, true}) {
        SCOPED_TRACE(imLauf ? "im Lauf" : "vorher");
        QFile::remove(name);
        if (imLauf) {
            // The name holds a copy of the user's own when the dialog answers; then the link.
            ASSERT_TRUE(QFile::copy(db, name));
            f->dateiWahl = [&](const QString&, const QString&, const QString&, int* index) {
                *index = 1;
                EXPECT_TRUE(QFile::remove(name));
                EXPECT_TRUE(QFile::link(db, name));
                return name;
            };
        } else {
            ASSERT_TRUE(QFile::link(db, name));
            antwort = {name, 1};
        }
        gemeldet.clear();
        Klick("QGISöffnen");
        EXPECT_TRUE(gemeldet.isEmpty()) << gemeldet.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(f->GridQGIS->rowCount(), 3);
        EXPECT_EQ(z.QGISDatenbankDatei, name);
        // Only the link lies in the shared folder; the private database is the same file,
        // still the user's alone, with its points.
        EXPECT_EQ(QDir(geteilt).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("punkte.sqlite")});
        EXPECT_EQ(QFileInfo(name).symLinkTarget(), db);
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(db).constData(), &st), 0);
        EXPECT_EQ(qint64(st.st_ino), inode);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
        EXPECT_EQ(Anzahl(db), QStringLiteral("3"));
    }
}

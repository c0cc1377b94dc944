// The NAS export run as the NAS window shows it: its two bars and label during a real run on
// an imported delivery, the error box and the preparation's boxes.
#include "common/atomar.h"
#include "exchange/nasexport_hilfe.h"
#include "common/global.h"
#include "exchange/nasexport/ggexport_registrieren.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ExportFenster : public ::testing::Test
{
protected:
    Testordner dir;
    Datenbank nas;
    std::unique_ptr<FormALKIS> f;
    QString ziel;
    // What the window shows whenever a bar moves: "bar value/maximum" and the label then.
    struct Stand
    {
        int balken, wert, maximum;
        QString label;
    };
    std::vector<Stand> stände;

    void SetUp() override
    {
        const QString pfad = ExportFaelleImportieren(dir);
        ASSERT_FALSE(pfad.isEmpty());
        nas = Datenbank::Öffnen(pfad);
        EPSG = QStringLiteral("25833");
        EPSGZone = QStringLiteral("33");
        KoordinatenreferenzsystemHöhe = QStringLiteral("DE_DHHN2016_NH");
        tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
        ziel = dir.filePath(QStringLiteral("export_faelle.out"));
        f = std::make_unique<FormALKIS>(NASHauptfensterZugang{});
        for (auto [nr, bar] : {std::pair{1, f->sevProgressBar1}, std::pair{2, f->sevProgressBar2}})
            QObject::connect(bar, &QProgressBar::valueChanged, f.get(), [this, nr = nr, bar = bar](int v) {
                if (v >= 0)   // not the reset of a bar whose range shrank
                    stände.push_back({nr, v, bar->maximum(), f->Label1->text()});
            });
        NasExportRegistrieren();
        Dienst().einträge.clear();
    }
    void TearDown() override
    {
        BatchStill = false;
        LaufAusgaben().Verwerfen();   // what an export of an unattended run held back, no run's end placed
        f.reset();
    }
    std::vector<Stand> Balken(int nr) const
    {
        std::vector<Stand> s;
        for (const Stand& st : stände)
            if (st.balken == nr)
                s.push_back(st);
        return s;
    }
    QStringList Boxen() const { return MeldungsBoxen(); }
};

TEST_F(ExportFenster, BothBarsMoveThroughTheStepsOfARealRun)
{
    ASSERT_TRUE(NasExporte().grafbat(ziel, nas, false));
    EXPECT_TRUE(Boxen().isEmpty()) << Boxen().join(QLatin1Char('\n')).toStdString();

    // Bar 2: 1 from the preparation's labels, 2 while the coordinates are collected, 3 in
    // the point step, 4 from the header on, 0 at the end.
    const std::vector<Stand> zwei = Balken(2);
    std::vector<int> werte;
    for (const Stand& s : zwei)
        werte.push_back(s.wert);
    ASSERT_EQ(werte, (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(zwei[0].label, QStringLiteral("Vorbereitung GG-Ausgabe (AX_Punktort)"));
    EXPECT_EQ(zwei[1].label, QStringLiteral("Datenbank umstrukturieren..."));
    EXPECT_EQ(zwei[2].label, QStringLiteral("Datenbank neu aufbauen, Punkte..."));
    EXPECT_EQ(zwei[3].label, QStringLiteral("Datenbank neu aufbauen, Grafik ...."));
    for (const Stand& s : zwei)
        EXPECT_EQ(s.maximum, 4);

    // Bar 1: the preparation's passes 1 to 4 of 4 and 0; the points counted by the hundred;
    // then the table counter of the table pass up to the number of tables; then 0.
    const std::vector<Stand> eins = Balken(1);
    const qint64 tabellen = nas.Einzelwert(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")).Ganzzahl();
    ASSERT_GE(qint64(eins.size()), 5 + tabellen + 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(eins[size_t(i)].wert, i < 4 ? i + 1 : 0);
        EXPECT_EQ(eins[size_t(i)].maximum, 4);
    }
    const size_t pass = eins.size() - size_t(tabellen) - 1;
    for (size_t i = 5; i < pass; ++i)
        EXPECT_EQ(eins[i].wert % 100, 0) << eins[i].wert;
    for (qint64 t = 1; t <= tabellen; ++t) {
        EXPECT_EQ(eins[pass + size_t(t) - 1].wert, t);
        EXPECT_EQ(eins[pass + size_t(t) - 1].maximum, tabellen);
    }
    EXPECT_EQ(eins.back().wert, 0);
    EXPECT_TRUE(f->Label1->text().startsWith(QStringLiteral("GG-Export: "))) << f->Label1->text().toStdString();
}

TEST_F(ExportFenster, ErrorBoxNamesTheTableAndRecordTheCoordinatePassVisitedLast)
{
    // A geometry without value in the last table of the pass: the general error.
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_Zzz (id TEXT, position TEXT, srsName TEXT)"));
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Zzz VALUES ('zz1', NULL, 'urn:adv:crs:ETRS89_UTM33')"));
    EXPECT_FALSE(NasExporte().grafbat(ziel, nas, false));
    ASSERT_EQ(Boxen().size(), 1);
    EXPECT_EQ(Boxen()[0], QStringLiteral("ALKIS-Export: PositionNachGG: Err: 94 Unzulässige Verwendung von Null (position), "
                                         "AX_Zzz, Datenbank umstrukturieren (Koordinaten), ID: zz1, ... und Abbruch..."));
    const QString log = f->txtALKISErr->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral(", ERR: Unzulässige Verwendung von Null (position), AX_Zzz, yx, GG-Export...")))
        << log.toStdString();
    EXPECT_EQ(f->sevProgressBar1->value(), 0);
    EXPECT_EQ(f->sevProgressBar2->value(), 0);

    // A missing field: the text of the repeated import.
    Dienst().einträge.clear();
    nas.Ausführen(QStringLiteral("DROP TABLE AX_Zzz"));
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_Zzz (id TEXT, position TEXT)"));
    EXPECT_FALSE(NasExporte().grafbat(ziel, nas, false));
    ASSERT_EQ(Boxen().size(), 1);
    EXPECT_TRUE(Boxen()[0].endsWith(QStringLiteral(", Export eventuell unvollständig!\n"
                                                   "Bitte importieren und exportieren Sie im Orbisan die Daten erneut!  ")))
        << Boxen()[0].toStdString();
}

TEST_F(ExportFenster, TheProtocolNamesThePointTheFailingPointStepMetLast)
{
    // A survey point number too short for its kind digit stops the point step.
    ASSERT_GT(nas.Einzelwert(QStringLiteral("SELECT count(*) FROM AX_Aufnahmepunkt")).Ganzzahl(), 0);
    nas.Ausführen(QStringLiteral("UPDATE AX_Aufnahmepunkt SET punktkennung = '4711'"));
    EXPECT_FALSE(NasExporte().grafbat(ziel, nas, false));
    const QString log = f->txtALKISErr->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral(", yx4711, GG-Export..."))) << log.toStdString();
    ASSERT_EQ(Boxen().size(), 1);
    EXPECT_TRUE(Boxen()[0].contains(QStringLiteral(", Datenbank neu aufbauen, Punkte, ID: "))) << Boxen()[0].toStdString();
}

TEST_F(ExportFenster, PreparationFailuresAreOneBoxPerPassAndNoneUnattended)
{
    // Without a point table of the survey-point group both of its passes miss it once.
    nas.Ausführen(QStringLiteral("DROP TABLE IF EXISTS AX_Sicherungspunkt"));
    ASSERT_TRUE(NasExporte().grafbat(ziel, nas, false));
    const QStringList boxen = Boxen();
    ASSERT_EQ(boxen.size(), 2) << boxen.join(QLatin1Char('\n')).toStdString();
    for (const QString& b : boxen) {
        EXPECT_TRUE(b.startsWith(QStringLiteral("Katavo: Err: VorbereitungGGOUT "))) << b.toStdString();
        EXPECT_TRUE(b.contains(QStringLiteral("Tabelle: [AX_Sicherungspunkt]"))) << b.toStdString();
        EXPECT_TRUE(b.endsWith(QStringLiteral("\n(1 Fehler in diesem Durchgang)"))) << b.toStdString();
    }
    EXPECT_TRUE(boxen[0].contains(QStringLiteral("Feld: [punktkennung]")));
    EXPECT_TRUE(boxen[1].contains(QStringLiteral("Feld: [vermarkung_Marke]")));

    Dienst().einträge.clear();
    BatchStill = true;
    ASSERT_TRUE(NasExporte().grafbat(ziel, nas, false));
    EXPECT_TRUE(Boxen().isEmpty()) << Boxen().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f->txtALKISErr->toPlainText().contains(QStringLiteral(" Fehler: Err: VorbereitungGGOUT ")));
}

}  // namespace

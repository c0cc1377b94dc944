// The export's preparation and text records on an imported NAS delivery.
#include "support/testhilfe.h"
#include "database/dao.h"
#include "exchange/nasexport/tabellenpass/ggtexte.h"
#include "exchange/nasexport/ggvorbereitung.h"
#include "common/zahl.h"
#include "nasimport/naseinlesen.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFixture = Testdaten("/exchange/nasexport/export_faelle.xml");

// The delivery is imported and prepared once for the whole suite, and the tests share that one
// database through static members. They only read rows or pass them to a GGTextSchritt of their
// own, so a test that changed a table would alter what the others see.
class ExportFixture : public ::testing::Test
{
protected:
    static inline Testordner* dir = nullptr;
    static inline Datenbank db;

    static void SetUpTestSuite()
    {
        // The import gets a folder of its own with the configuration tables and a copy of the
        // delivery. All of it has to be in place before DAO_ALKISEinlesen runs, because the
        // options only name the paths.
        dir = new Testordner;
        const QString config = dir->filePath(QStringLiteral("config"));
        QDir().mkpath(config);
        ConfigTabellenKopieren(config, {"ALKIS_Knoten.dat", "ALKIS_Werteart.dat", "ALKIS_EPSG.dat"});
        NasImportOptionen o;
        o.nasDatei = dir->filePath(QStringLiteral("export_faelle.xml"));
        QFile::copy(kFixture, o.nasDatei);
        o.arbeitsverzeichnis = dir->path() + QLatin1Char('/');
        o.configOrdner = config;
        o.datenbankDatei = QStringLiteral("nas.sqlite");
        // Answers the choice of coordinate system with a fixed value, so the import runs without a
        // user.
        o.epsgWählen = [] { return QStringLiteral("25833_33"); };
        NasImportErgebnis e;
        ASSERT_TRUE(DAO_ALKISEinlesen(o, &e)) << e.fehler.toStdString();
        db = Datenbank::Öffnen(e.datenbankPfad);
        // The preparation has to end with 0 before the first test, since the tests read the tables
        // as it leaves them.
        ASSERT_EQ(VorbereitungGGOUT(db, {}), 0);
    }
    static void TearDownTestSuite()
    {
        // Closed before the folder is deleted, because the import was told to work in that folder.
        db.Schließen();
        delete dir;
    }
    QString Wert1(const QString& sql) { return db.Einzelwert(sql).Text(); }
};

TEST_F(ExportFixture, PointDataReachTheLocations)
{
    // In SQL a NULL on either side of || makes the whole result NULL, so one missing part is
    // enough to fail the comparison.
    EXPECT_EQ(Wert1(QStringLiteral("SELECT punktkennung || '|' || vermarkung_Marke FROM AX_PunktortAU "
                                   "WHERE id='DEBBEX0000000K12'")),
              QStringLiteral("334125714000101|1200"));
    EXPECT_EQ(Wert1(QStringLiteral("SELECT punktkennung || '|' || abmarkung_Marke || '|' || sonstigeEigenschaft "
                                   "FROM AX_PunktortTA WHERE id='DEBBEX0000000K22'")),
              QStringLiteral("334125714000201|1100|PA:0118"));
    EXPECT_EQ(Wert1(QStringLiteral("SELECT punktkennung FROM AX_PunktortAG WHERE id='DEBBEX0000000K32'")),
              QStringLiteral("334125714000301"));
}

TEST_F(ExportFixture, LabelsGetParcelNumbersAndRotationsByUnit)
{
    Datensatz rs = Datensatz::Tabelle(db, QStringLiteral("AP_PTO"));
    // One step object and one running number serve all records, because a label can depend on the
    // one before it. A new step per record would lose that.
    GGTextSchritt schritt(db, 33, QStringLiteral("0001.0233"));
    QStringList zeilen;
    qint64 nr = 1;
    // Only records whose id starts with DEBBEX go through the step; the lists expected below
    // follow the table's order.
    for (rs.Erster(); !rs.AmEnde(); rs.Nächster())
        if (rs.Feld(QStringLiteral("id")).Text().startsWith(QLatin1String("DEBBEX")))
            schritt.Datensatz(rs, [&](const QString& z) { zeilen << z; }, &nr, {});
    QStringList te, tx;
    for (const QString& z : zeilen) {
        // Splitting the whole line at commas, record mark included, puts the rotation at index 6
        // and the alignment at index 9.
        if (z.startsWith(QLatin1String("TE")))
            te << z.split(QLatin1Char(','))[6] + QLatin1Char('/') + z.split(QLatin1Char(','))[9];
        // Cuts the four characters matched here and the three after them, which leaves the bare
        // text.
        if (z.startsWith(QLatin1String("  TX")))
            tx << z.mid(7);
    }
    EXPECT_EQ(tx, (QStringList{QStringLiteral("20"), QStringLiteral("21_12"), QStringLiteral("22_ab"),
                               QStringLiteral("Text T14"), QStringLiteral("Text T15"), QStringLiteral("Text T16")}));
    // rotation (gon) / alignment; the last label has none of its own and keeps the one before
    EXPECT_EQ(te, (QStringList{QStringLiteral("100/1"), QStringLiteral("68.1690113452487/3"),
                               QStringLiteral("115.915494327376/8"), QStringLiteral("100/4"),
                               QStringLiteral("66.6666666285778/0"), QStringLiteral("-1.14266654804851E-07/0")}));
}

// GDAL reads the same delivery: the same parcels, and every label that has a text or
// presents a parcel becomes one of our texts, its rotation by the rule from GDAL's value.
QString Ogrinfo(const QString& layer)
{
    // An ogrinfo that cannot be started gives an empty text, which the caller reports as a failure
    // instead of skipping the test.
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), kFixture, layer});
    if (!p.waitForStarted(5000))
        return QString();
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(ExportFixture, GdalSeesTheSameLabelsAndParcels)
{
    const QString flurstuecke = Ogrinfo(QStringLiteral("AX_Flurstueck"));
    if (flurstuecke.isEmpty())
        FAIL() << "ogrinfo did not answer: gdal-bin is a test peer (scripts/install-deps.sh installs it)";
    // The listing has one OGRFeature line per parcel, so counting those lines counts the parcels.
    EXPECT_EQ(flurstuecke.count(QStringLiteral("OGRFeature(AX_Flurstueck)")),
              db.Einzelwert(QStringLiteral("SELECT count(*) FROM AX_Flurstueck")).Ganzzahl());

    // GDAL's label features: id, rotation, whether it shows something
    struct Label { QString id; double dreh = 0; bool zeigt = false; };
    std::vector<Label> labels;
    for (const QString& zeile : Ogrinfo(QStringLiteral("AP_PTO")).split(QLatin1Char('\n'))) {
        const QString z = zeile.trimmed();
        // A feature's header line opens a new label, and the field lines after it fill the last
        // one. The offsets 18 and 20 are the lengths of the matched prefixes. A label without a
        // rotation line keeps 0.
        if (z.startsWith(QLatin1String("OGRFeature(")))
            labels.push_back({});
        else if (z.startsWith(QLatin1String("gml_id (String) = ")))
            labels.back().id = z.mid(18);
        else if (z.startsWith(QLatin1String("drehwinkel (Real) = ")))
            labels.back().dreh = z.mid(20).toDouble();
        else if (z.startsWith(QLatin1String("schriftinhalt (String) = ")) ||
                 z.startsWith(QLatin1String("dientZurDarstellungVon")))
            labels.back().zeigt = true;
    }
    // Stops here if the listing was not split into the expected features, before any angle is
    // compared.
    ASSERT_EQ(labels.size(), 9u);

    Datensatz rs = Datensatz::Tabelle(db, QStringLiteral("AP_PTO"));
    GGTextSchritt schritt(db, 33, QStringLiteral("0001.0233"));
    QStringList winkel;
    qint64 nr = 1;
    for (rs.Erster(); !rs.AmEnde(); rs.Nächster())
        schritt.Datensatz(rs, [&](const QString& z) {
            // A record that writes no TE line adds no angle, so the list's length also tells which
            // labels became texts.
            if (z.startsWith(QLatin1String("TE")))
                winkel << z.split(QLatin1Char(','))[6];
        }, &nr, {});
    QStringList erwartet;
    for (const Label& l : labels)
        if (l.zeigt) {
            // The parsed label holds no unit, so it is looked up in the imported table by the
            // label's id.
            const QString einheit = db.Einzelwert(QStringLiteral("SELECT \"drehwinkel/@uom\" FROM AP_PTO WHERE id = ?1"),
                                                  {Wert(l.id)}).Text();
            erwartet << ZahlText(GGDrehwinkelGon(Wert(l.dreh), einheit));
        }
    // Comparing whole lists checks number, order and text of the angles. The expected side uses
    // GGDrehwinkelGon itself; the fixed gon values stand in
    // LabelsGetParcelNumbersAndRotationsByUnit.
    EXPECT_EQ(winkel, erwartet);
}

}  // namespace

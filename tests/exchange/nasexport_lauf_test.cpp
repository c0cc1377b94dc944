// The whole NAS export to GEOgraf on an imported delivery, checked by our own GRAFBAT
// reader and by GDAL.
#include "exchange/nasexport_hilfe.h"
#include "dxf_hilfe.h"
#include "database/dao.h"
#include "exchange/dxf/dxfexport.h"
#include "exchange/ggvis.h"
#include "exchange/nasexport/ggexport.h"
#include "nasimport/naseinlesen.h"
#include "support/frist.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Lauf : public ::testing::Test
{
protected:
    Testordner dir;
    Datenbank nas;
    GGExportOptionen o;
    QStringList protokoll;
    QStringList status;

    void SetUp() override { Importieren(kExportFaelle); }
    // The delivery imported (with `knoten` appended to the node file) and the run's options.
    void Importieren(const QString& lieferung, const QByteArray& knoten = QByteArray())
    {
        const QString pfad = ExportFaelleImportieren(dir, lieferung, knoten);
        ASSERT_FALSE(pfad.isEmpty());
        nas = Datenbank::Öffnen(pfad);
        o = ExportFaelleOptionen(dir);
        o.protokoll = [&](const QString& z) { protokoll << z; };
        o.status = [&](const QString& z) { status << z; };
    }
    QStringList Zeilen()
    {
        QFile f(o.ziel);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    }
    qint64 Anzahl(Datenbank& db, const QString& sql) { return db.Einzelwert(sql).Ganzzahl(); }
};

TEST_F(Lauf, CompleteFileReadBackByOurReader)
{
    const GGExportErgebnis e = PositionNachGG(nas, o);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    EXPECT_EQ(e.meldung, QStringLiteral("GG exportiert nach \"export_faelle.out\"..."));
    EXPECT_TRUE(protokoll.contains(QStringLiteral(", GG-Export komplett...")));
    // no working database or temporary file left
    const QStringList rest = QDir(dir.path()).entryList({QStringLiteral("_tmp_DAO_ALKISout_*"), QStringLiteral("*.out.*")});
    EXPECT_TRUE(rest.isEmpty()) << rest.join(QLatin1Char(' ')).toStdString();

    const QStringList z = Zeilen();
    EXPECT_TRUE(z.contains(QStringLiteral("* erstellt mit: Katavo")));
    EXPECT_TRUE(z.contains(QStringLiteral("Typ: GRAFBAT V4")));
    EXPECT_TRUE(z.contains(QStringLiteral(
        "SYSTEM: BB:ETRS89_UTM33,proj=utm,zone=33,ellps=GRS80,units=m,towgs84=0;0;0;0;0;0;0,no_defs")));
    EXPECT_EQ(z.filter(QRegularExpression(QStringLiteral("^\\* GG-Export: "))).size(), 1);
    EXPECT_EQ(z.filter(QRegularExpression(QStringLiteral("^PK\\d+: "))).size(), e.punkte);
    EXPECT_EQ(z.filter(QRegularExpression(QStringLiteral("^LI\\d+: "))).size(), e.linien);
    EXPECT_EQ(z.filter(QRegularExpression(QStringLiteral("^TE\\d+: "))).size(), e.texte);
    EXPECT_EQ(z.filter(QRegularExpression(QStringLiteral("^OO\\d+: "))).size(), e.objekte);
    if (qEnvironmentVariableIsSet("KATAVO_NASEXPORT_AUSGABE")) QFile::copy(o.ziel, qEnvironmentVariable("KATAVO_NASEXPORT_AUSGABE"));
    EXPECT_GT(e.schraffuren, 0);   // the buildings' shipped hatch row
    // the boundary line of kinds 7003 and 7106 carries the 7106 code
    EXPECT_FALSE(z.filter(QRegularExpression(QStringLiteral("^LI\\d+: .*,0001\\.0215,"))).isEmpty());

    // Our reader: one row per PK/TX/POS and every line end resolved.
    const QString staging = dir.filePath(QStringLiteral("ggvis.sqlite"));
    ASSERT_EQ(GGVis(o.ziel, staging), QString());
    Datenbank g = Datenbank::Öffnen(staging);
    EXPECT_EQ(Anzahl(g, QStringLiteral("SELECT count(*) FROM GGPK")), e.punkte);
    EXPECT_EQ(Anzahl(g, QStringLiteral("SELECT count(*) FROM GGTE")), e.texte);
    EXPECT_EQ(Anzahl(g, QStringLiteral("SELECT count(*) FROM GGSCH")),
              z.filter(QRegularExpression(QStringLiteral("^  POS\\d+: "))).size());
    EXPECT_EQ(Anzahl(g, QStringLiteral("SELECT count(*) FROM GGLI")), e.linien);
    EXPECT_EQ(Anzahl(g, QStringLiteral("SELECT count(*) FROM GGLI WHERE PK1y IS NULL OR PK2y IS NULL")), 0);
}

TEST_F(Lauf, GdalCountsMatch)
{
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), kExportFaelle,
                                        QStringLiteral("AX_Flurstueck")});
    if (!p.waitForStarted(5000))
        FAIL() << "ogrinfo did not answer: gdal-bin is a test peer (scripts/install-deps.sh installs it)";
    p.waitForFinished(60000);
    const qint64 gdal = QString::fromUtf8(p.readAllStandardOutput()).count(QStringLiteral("OGRFeature(AX_Flurstueck)"));
    ASSERT_TRUE(PositionNachGG(nas, o).ok);
    const QStringList z = Zeilen();
    EXPECT_EQ(z.filter(QRegularExpression(QStringLiteral("^\\* Objekt AX_Flurstueck"))).size(), gdal);
}

TEST_F(Lauf, FailureKeepsTheTargetAndLeavesNothingBehind)
{
    QFile alt(o.ziel);
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.write("alt\r\n");
    alt.close();
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_Heide2 (id TEXT, position TEXT)"));   // geometry without srsName
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Heide2 VALUES ('h', '1 2')"));
    const GGExportErgebnis e = PositionNachGG(nas, o);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.meldung.isEmpty());
    EXPECT_TRUE(e.fehler.startsWith(QStringLiteral("PositionNachGG: "))) << e.fehler.toStdString();
    EXPECT_EQ(Zeilen().value(0), QStringLiteral("alt"));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("_tmp_DAO_ALKISout_*")}).isEmpty());
    EXPECT_TRUE(protokoll.last().startsWith(QStringLiteral(", Datenbankexport abgebrochen...")));
}

// The point records show their count every hundredth point and at the last one. The
// delivery has 52 points; a line of 148 or 149 more gives 200 or 201.
TEST_F(Lauf, PointCountShownEveryHundredthPoint)
{
    const Frist frist(300, "the export of the point records");
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_Zaun (id TEXT, position TEXT, srsName TEXT)"));
    for (const auto& [zusatz, erwartet] :
         {std::pair{148, QStringList{"100 Punkte exportiert...", "200 Punkte exportiert..."}},
          std::pair{149, QStringList{"100 Punkte exportiert...", "200 Punkte exportiert...", "201 Punkte exportiert..."}}}) {
        SCOPED_TRACE(zusatz);
        QStringList werte;
        for (int i = 0; i < zusatz; ++i)
            werte << QStringLiteral("%1 100000").arg(100000 + i);
        nas.Ausführen(QStringLiteral("DELETE FROM AX_Zaun"));
        nas.Ausführen(QStringLiteral("INSERT INTO AX_Zaun VALUES ('z', ?1, '25833_33')"), {Wert(werte.join(' '))});
        status.clear();
        const GGExportErgebnis e = PositionNachGG(nas, o);
        ASSERT_TRUE(e.ok) << e.fehler.toStdString();
        EXPECT_EQ(e.punkte, 52 + zusatz);
        const qsizetype kopf = status.indexOf(QStringLiteral("Datenbank neu aufbauen, Grafik ...."));
        ASSERT_GE(kopf, 0);
        EXPECT_EQ(status.mid(kopf + 1, erwartet.size()), erwartet);
        EXPECT_EQ(status.filter(QStringLiteral(" Punkte exportiert...")).size(), erwartet.size());
    }
    // Records of more than one piece of the spilled point lines come out whole and in order.
    QStringList werte;
    for (int i = 0; i < 20000; ++i)
        werte << QStringLiteral("%1 %2").arg(100000 + i % 200).arg(100000 + i / 200);
    nas.Ausführen(QStringLiteral("UPDATE AX_Zaun SET position = ?1"), {Wert(werte.join(' '))});
    status.clear();
    ASSERT_TRUE(PositionNachGG(nas, o).ok);
    EXPECT_EQ(status.filter(QStringLiteral(" Punkte exportiert...")).size(), 201);
    EXPECT_EQ(status.filter(QStringLiteral(" Punkte exportiert...")).last(), QStringLiteral("20052 Punkte exportiert..."));
    qint64 n = 0;
    for (const QString& z : Zeilen())
        if (z.startsWith(QLatin1String("PK"))) {
            ASSERT_TRUE(z.startsWith(QStringLiteral("PK%1: ").arg(++n))) << z.toStdString();
        }
    EXPECT_EQ(n, 20052);
    // and every line finds the points of its ends
    EXPECT_TRUE(Zeilen().filter(QStringLiteral("PK=-1")).isEmpty());
}

// The table pass's stages side by side and one after the other write the same file, also
// across many batches of a table and the closing pass of the records without a ring.
TEST_F(Lauf, StagesSideBySideWriteWhatTheyWriteOneAfterTheOther)
{
    const Frist frist(300, "the export side by side and one after the other");
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_Zaun (id TEXT, position TEXT, srsName TEXT)"));
    Transaktion t(nas);
    for (int i = 0; i < 1500; ++i)
        nas.Ausführen(QStringLiteral("INSERT INTO AX_Zaun VALUES (?1, ?2, '25833_33')"),
                      {Wert(QStringLiteral("z%1").arg(i)), Wert(QStringLiteral("%1 100 %1 101 %2 101").arg(100000 + i).arg(100001 + i))});
    t.Bestätigen();
    QByteArray dateien[2];
    for (bool nebeneinander : {false, true}) {
        o.nebeneinander = nebeneinander;
        ASSERT_TRUE(PositionNachGG(nas, o).ok) << nebeneinander;
        QFile f(o.ziel);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        dateien[nebeneinander] = f.readAll();
    }
    EXPECT_EQ(dateien[0].count("\r\n* AX_Zaun\r\n"), 1500);
    EXPECT_TRUE(dateien[0] == dateien[1]);
}

// A link table has no position, but its records still show the progress every tenth record.
TEST_F(Lauf, LinkTableRecordsShowTheProgressEveryTenthRecord)
{
    const Frist frist(300, "the export of the link table records");
    auto fortschritte = [&] {
        return status.filter(QRegularExpression(QStringLiteral("^GG-Export: \\d+ Punkte, .* Objekte exportiert\\.\\.\\.$"))).size();
    };
    ASSERT_TRUE(PositionNachGG(nas, o).ok);
    const qsizetype ohne = fortschritte();
    nas.Ausführen(QStringLiteral("CREATE TABLE \"AX_Zaun_hat#AX_Ziel\" (id TEXT, AX_Ziel TEXT)"));
    for (const auto& [zeilen, mehr] : {std::pair{9, 0}, {10, 1}, {20, 2}}) {
        SCOPED_TRACE(zeilen);
        nas.Ausführen(QStringLiteral("DELETE FROM \"AX_Zaun_hat#AX_Ziel\""));
        for (int i = 0; i < zeilen; ++i)
            nas.Ausführen(QStringLiteral("INSERT INTO \"AX_Zaun_hat#AX_Ziel\" VALUES ('a', 'b')"));
        status.clear();
        ASSERT_TRUE(PositionNachGG(nas, o).ok);
        EXPECT_EQ(fortschritte(), ohne + mehr);
    }
}

// The parcel number with its leader (AP_LPO) and a street name set along a line (AP_LTO), a
// type that an installation's node file may read.
class LaufPräsentation : public Lauf
{
protected:
    void SetUp() override
    {
        Importieren(Testdaten("/exchange/nasexport/bezugsstrich.xml"),
                    "<AP_LTO\r\n\tAP_LTO@gml:id\r\n\tart=10\r\n\tschriftinhalt=10\r\n\tsrsName=10\r\n\tposition=12\r\n"
                    "\tgml:LineStringSegment=12\r\n");
    }
};

// A presentation object of any kind is drawn by its text, never as a line of its own: the
// street name's line gives no line record and no line in the drawing, whose points stand at
// its vertices all the same.
TEST_F(LaufPräsentation, ALineBoundLabelIsNoLineInGrafbatOrDrawing)
{
    ASSERT_EQ(Anzahl(nas, QStringLiteral("SELECT count(*) FROM AP_LTO")), 1);
    ASSERT_EQ(Anzahl(nas, QStringLiteral("SELECT count(*) FROM AP_LPO")), 1);
    ASSERT_TRUE(PositionNachGG(nas, o).ok);
    const QStringList z = Zeilen();
    QStringList ecken;   // the point records at the street name's vertices
    for (const QString& zeile : z)
        for (const char* yx : {",3412470.000,5712490.000,", ",3412490.000,5712492.000,", ",3412510.000,5712491.000,"})
            if (zeile.startsWith(QLatin1String("PK")) && zeile.contains(QLatin1String(yx)))
                ecken << zeile.section(QLatin1Char(':'), 0, 0).mid(2);
    ASSERT_EQ(ecken.size(), 3) << z.join('\n').toStdString();
    for (const QString& zeile : z) {
        EXPECT_FALSE(zeile.startsWith(QLatin1String("* AP_"))) << zeile.toStdString();
        if (!zeile.startsWith(QLatin1String("LI")))
            continue;
        for (const QString& e : ecken)
            EXPECT_FALSE(zeile.contains(QStringLiteral("PK=") + e + QLatin1Char(','))) << zeile.toStdString();
    }

    const QString dxf = dir.filePath(QStringLiteral("bezug.dxf"));
    QString fehler;
    const QString vorher = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    const bool gezeichnet = DXFExport(o.ziel, dxf, DXFOptionen{}, nullptr, nullptr, &fehler);
    tempArbeitsverzeichnis = vorher;
    ASSERT_TRUE(gezeichnet) << fehler.toStdString();
    const PeerErgebnis ogr = OgrLesen(dxf);
    ASSERT_EQ(ogr.exitCode, 0) << ogr.aus.toStdString();
    EXPECT_TRUE(ogr.aus.contains(QLatin1String("3412490 5712492"))) << ogr.aus.left(3000).toStdString();
    static const QRegularExpression linie(QStringLiteral("LINESTRING \\([^)]*\\)"));
    for (auto it = linie.globalMatch(ogr.aus); it.hasNext();) {
        const QString l = it.next().captured(0);
        for (const char* ecke : {"3412470 5712490", "3412490 5712492", "3412510 5712491"})
            EXPECT_FALSE(l.contains(QLatin1String(ecke))) << l.toStdString();
    }
}

}  // namespace

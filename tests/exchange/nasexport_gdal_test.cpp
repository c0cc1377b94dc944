// The written GRAFBAT file against GDAL's reading of the same delivery: positions, vertices,
// arcs and labels must agree, on the test delivery and on the shipped sample.
#include "support/testhilfe.h"
#include "database/dao.h"
#include "exchange/nasexport/ggexport.h"
#include "nasimport/naseinlesen.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// What GDAL's NAS driver lists for one delivery (`ogrinfo -ro -al`).
struct GdalListe
{
    QSet<QString> punktorte;     // distinct positions of the ax_punktort* layers, "x y" to the mm
    QSet<QString> mitDaten;      // of these, the ax_punktortta and ax_punktortag positions
    QSet<QString> stützpunkte;   // distinct vertices of every layer with a geometry
    int bögen = 0;               // CIRCULARSTRING arcs (three points each)
    int beschriftungen = 0;      // ap_pto that show a text or a parcel number
    bool gelesen = false;
};

QString Mm(double x, double y)
{
    return QString::number(std::llround(x * 1000)) + QLatin1Char(' ') + QString::number(std::llround(y * 1000));
}

GdalListe OgrinfoLesen(const QString& datei)
{
    GdalListe l;
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), datei});
    if (!p.waitForStarted(5000))
        return l;
    p.waitForFinished(120000);
    l.gelesen = p.exitCode() == 0;
    static const QRegularExpression paar(QStringLiteral("(-?\\d+(?:\\.\\d+)?(?:[eE][-+]?\\d+)?) (-?\\d+(?:\\.\\d+)?(?:[eE][-+]?\\d+)?)"));
    static const QRegularExpression bogen(QStringLiteral("CIRCULARSTRING \\(([^)]*)\\)"));
    static const QRegularExpression geometrie(QStringLiteral("^(POINT|LINESTRING|POLYGON|CURVEPOLYGON|MULTI\\w+|COMPOUNDCURVE|CIRCULARSTRING|MULTICURVE|MULTISURFACE)\\b"));
    QString schicht;
    bool zeigt = false;
    auto beschriftungSchließen = [&] {
        if (schicht == QLatin1String("AP_PTO") && zeigt)
            ++l.beschriftungen;
        zeigt = false;
    };
    for (const QString& zeile : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString z = zeile.trimmed();
        if (z.startsWith(QLatin1String("OGRFeature("))) {
            beschriftungSchließen();
            schicht = z.mid(11, z.indexOf(QLatin1Char(')')) - 11);
        } else if (z.startsWith(QLatin1String("schriftinhalt (String) = ")) || z.startsWith(QLatin1String("dientZurDarstellungVon"))) {
            zeigt = true;
        } else if (geometrie.match(z).hasMatch()) {
            for (auto m = paar.globalMatch(z); m.hasNext();) {
                const auto t = m.next();
                const QString k = Mm(t.captured(1).toDouble(), t.captured(2).toDouble());
                l.stützpunkte.insert(k);
                if (schicht.startsWith(QLatin1String("AX_Punktort")))
                    l.punktorte.insert(k);
                if (schicht == QLatin1String("AX_PunktortTA") || schicht == QLatin1String("AX_PunktortAG"))
                    l.mitDaten.insert(k);
            }
            for (auto m = bogen.globalMatch(z); m.hasNext();)
                l.bögen += (m.next().captured(1).count(QLatin1Char(','))) / 2;
        }
    }
    beschriftungSchließen();
    return l;
}

class GdalVergleich : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GdalVergleich, FileAgreesWithGdal)
{
    const QString quelle = Quellordner(GetParam());
    Testordner dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    ConfigTabellenKopieren(config, {"ALKIS_Knoten.dat", "ALKIS_Werteart.dat", "ALKIS_EPSG.dat", "ALKIS_GG.dat"});
    NasImportOptionen io;
    io.nasDatei = dir.filePath(QFileInfo(quelle).fileName());
    QFile::copy(quelle, io.nasDatei);
    // GDAL reads the copy, so the schema file it leaves beside its input stays out of the tree
    const GdalListe gdal = OgrinfoLesen(io.nasDatei);
    if (!gdal.gelesen)
        FAIL() << "ogrinfo did not answer: gdal-bin is a test peer (scripts/install-deps.sh installs it)";
    io.arbeitsverzeichnis = dir.path() + QLatin1Char('/');
    io.configOrdner = config;
    io.datenbankDatei = QStringLiteral("nas.sqlite");
    io.epsgWählen = [] { return QStringLiteral("25833_33"); };
    NasImportErgebnis ie;
    ASSERT_TRUE(DAO_ALKISEinlesen(io, &ie)) << ie.fehler.toStdString();
    Datenbank nas = Datenbank::Öffnen(ie.datenbankPfad);
    GGExportOptionen o;
    o.ziel = dir.filePath(QStringLiteral("vergleich.out"));
    o.configOrdner = config;
    o.arbeitsordner = dir.path();
    o.epsg = QStringLiteral("25833");
    o.zone = QStringLiteral("33");
    o.titel = QStringLiteral("Katavo");
    const GGExportErgebnis e = PositionNachGG(nas, o);
    ASSERT_TRUE(e.ok) << e.fehler.toStdString();
    QFile f(o.ziel);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList zeilen = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));

    // Our file: point positions (zone digit "3" taken off the easting), the points that
    // carry a data line, arcs (a line with a radius) and the texts of the labels.
    QSet<QString> pk, mitDaten;
    QString letzterPunkt;
    int punkte = 0, bögen = 0, texte = 0;
    bool textFolgt = false;
    for (const QString& z : zeilen) {
        const QString felder = z.section(QStringLiteral(": "), 1);
        if (z.startsWith(QLatin1String("PK"))) {
            const QStringList w = felder.split(QLatin1Char(','));
            ASSERT_GE(w.size(), 4) << z.toStdString();
            letzterPunkt = Mm(w[2].toDouble() - 3000000, w[3].toDouble());
            pk.insert(letzterPunkt);
            ++punkte;
        } else if (z.startsWith(QLatin1String("DA: "))) {
            mitDaten.insert(letzterPunkt);
        } else if (z.startsWith(QLatin1String("LI"))) {
            if (!felder.section(QLatin1Char(','), 3, 3).isEmpty())
                ++bögen;
        } else if (z.startsWith(QLatin1String("TE")) && textFolgt) {
            ++texte;
        }
        textFolgt = z == QLatin1String("* Text AP_PTO");
    }

    // Every location became a point; TA and AG locations always carry their data line, an
    // AU location only where its kind has a configured point code (the shipped table has none).
    struct Vergleich { const char* was; qint64 gdal, unser; };
    const Vergleich tabelle[] = {
        {"locations with a data line", static_cast<qint64>(gdal.mitDaten.size()), static_cast<qint64>(mitDaten.size())},
        {"locations that are points", static_cast<qint64>(gdal.punktorte.size()),
         static_cast<qint64>(QSet<QString>(gdal.punktorte).intersect(pk).size())},
        {"distinct vertices = PK", static_cast<qint64>(gdal.stützpunkte.size()), punkte},
        {"arcs = LI with radius", gdal.bögen, bögen},
        {"labels shown = AP_PTO texts", gdal.beschriftungen, texte},
    };
    for (const Vergleich& v : tabelle)
        EXPECT_EQ(v.unser, v.gdal) << v.was;
    EXPECT_TRUE(QSet<QString>(mitDaten).subtract(gdal.mitDaten).isEmpty()) << "a data line away from a TA/AG location";
    EXPECT_EQ(pk, gdal.stützpunkte) << "the points sit on GDAL's vertices";
    EXPECT_GT(gdal.stützpunkte.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lieferungen, GdalVergleich,
                         ::testing::Values("/tests/data/exchange/nasexport/export_faelle.xml",
                                           "/samples/bestandsdatenauszug.xml"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return QFileInfo(QString::fromUtf8(i.param)).baseName().toStdString();
                         });

}  // namespace

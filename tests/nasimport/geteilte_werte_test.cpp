// The NAS reader on values cut by a comment, a processing instruction or a CDATA section:
// XML's text of an element is its pieces joined, so "412<!--c-->040.000" is one number. Read
// as two ("412 040.000"), a ring ran through (412, 40) and the run ended with success.
#include "nastest.h"

#include "geteilte_texte.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QProcess>
#include <QRegularExpression>
#include <map>

namespace {

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every value of the sample, the export cases and deliveries of other forms (LF, GeoInfoDok 6
// with gml:featureMember, every element prefixed, polygon patches) cut in its middle, in each
// of the three ways: every table holds what the uncut file gives.
TEST(GeteilteWerte, EveryValueCutInItsMiddleReadsAsTheUncutFile)
{
    NasImportUmgebung u;
    for (const QString& quelle : {NasSample(), Testdaten("/exchange/nasexport/export_faelle.xml"),
                                  NasFixture(QStringLiteral("gid7_lf.xml")), NasFixture(QStringLiteral("adv_featuremember.xml")),
                                  NasFixture(QStringLiteral("adv_praefix.xml")), NasFixture(QStringLiteral("polygonpatches.xml"))}) {
        ASSERT_TRUE(u.TextImportieren(Lesen(quelle))) << u.ergebnis.log.toStdString();
        const std::string ganz = u.Inhalt();
        for (Teilung art : {Teilung::Kommentar, Teilung::Anweisung, Teilung::CData}) {
            SCOPED_TRACE(quelle.toStdString() + " " + Name(art));
            int anzahl = 0;
            const QByteArray geteilt = TexteGeteilt(Lesen(quelle), art, &anzahl);
            ASSERT_GT(anzahl, 40);
            ASSERT_TRUE(u.TextImportieren(geteilt)) << u.ergebnis.log.toStdString();
            EXPECT_EQ(u.Inhalt(), ganz);
        }
    }
}

// What GDAL's NAS driver reads from a small delivery whose numbers, keys, names and codes
// are cut by comments, processing instructions and CDATA sections (with white space between
// two comments): each feature's fields and its geometry's numbers.
struct GdalMerkmal
{
    std::map<QString, QString> felder;
    std::vector<double> zahlen;   // of its geometry, in order
};
std::map<QString, GdalMerkmal> GdalLesen(const QString& datei, const QTemporaryDir& tmp)
{
    const QString kopie = tmp.filePath(QFileInfo(datei).fileName());
    QFile::copy(datei, kopie);
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), kopie});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::map<QString, GdalMerkmal> m;
    GdalMerkmal* akt = nullptr;
    static const QRegularExpression feld(QStringLiteral(R"(^  (\S+) \([A-Za-z]+\) = (.*)$)"));
    static const QRegularExpression geometrie(QStringLiteral(R"(^  (POINT|LINESTRING|POLYGON)( Z)? \((.*)\)$)"));
    static const QRegularExpression zahl(QStringLiteral(R"([-0-9.eE+]+)"));
    for (const QString& zeile : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (zeile.startsWith(QLatin1String("OGRFeature(")))
            akt = nullptr;
        if (const auto f = feld.match(zeile); f.hasMatch()) {
            if (f.captured(1) == QLatin1String("gml_id"))
                akt = &m[f.captured(2)];
            else if (akt)
                akt->felder[f.captured(1)] = f.captured(2);
        } else if (const auto g = geometrie.match(zeile); g.hasMatch() && akt) {
            for (auto it = zahl.globalMatch(g.captured(3)); it.hasNext();)
                akt->zahlen.push_back(it.next().captured(0).toDouble());
        }
    }
    return m;
}

std::vector<double> Zahlen(const QString& text)
{
    std::vector<double> z;
    for (const QString& t : QString(text).replace(QLatin1Char(';'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        z.push_back(t.toDouble());
    return z;
}

TEST(GeteilteWerte, ReadAsGdalReadsThem)
{
    Testordner tmp;
    const QString datei = NasFixture(QStringLiteral("geteilte_werte.xml"));
    NasImportUmgebung u;
    ASSERT_TRUE(u.Import(u.Kopie(datei))) << u.ergebnis.log.toStdString();
    const std::map<QString, GdalMerkmal> gdal = GdalLesen(datei, tmp);
    ASSERT_EQ(gdal.size(), 7u);
    struct Fall
    {
        const char* id;
        const char* gdalFeld;   // blank-separated: their values so joined; empty: the geometry's numbers
        const char* sql;        // our value of the feature
    };
    const Fall fälle[] = {
        {"DEBBAL0000000006", "bezeichnung", "SELECT bezeichnung FROM AX_Gemarkung"},
        {"DEBBAL0000000006", "schluesselGesamt", "SELECT schluesselGesamt FROM AX_Gemarkung"},
        {"DEBBAL0000000006", "land gemarkungsnummer", "SELECT schluessel FROM AX_Gemarkung"},
        {"DEBBAL0000000F01", "amtlicheFlaeche", "SELECT amtlicheFlaeche FROM AX_Flurstueck"},
        {"DEBBAL0000000F01", "zaehler", "SELECT \"flurstuecksnummer/AX_Flurstuecksnummer/zaehler\" FROM AX_Flurstueck"},
        {"DEBBAL0000000F01", "flurnummer", "SELECT flurnummer FROM AX_Flurstueck"},
        {"DEBBAL0000000F01", "", "SELECT \"gml:exterior\" FROM AX_Flurstueck"},
        {"DEBBAL0000000T01", "schriftinhalt", "SELECT schriftinhalt FROM AP_PTO"},
        {"DEBBAL0000000T01", "art", "SELECT art FROM AP_PTO"},
        {"DEBBAL0000000T01", "", "SELECT position FROM AP_PTO"},
        {"DEBBEX0000000B01", "artDerFlurstuecksgrenze", "SELECT artDerFlurstuecksgrenze FROM AX_BesondereFlurstuecksgrenze"},
        {"DEBBEX0000000B01", "", "SELECT position FROM AX_BesondereFlurstuecksgrenze"},
        {"DEBBEX0000000K11", "punktkennung", "SELECT punktkennung FROM AX_Aufnahmepunkt"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(std::string(f.id) + " " + f.gdalFeld);
        ASSERT_TRUE(gdal.count(QLatin1String(f.id)));
        const GdalMerkmal& g = gdal.at(QLatin1String(f.id));
        const QString unser = u.Wert(QLatin1String(f.sql));
        if (*f.gdalFeld) {
            QStringList werte;
            for (const QString& name : QString::fromLatin1(f.gdalFeld).split(QLatin1Char(' '))) {
                ASSERT_TRUE(g.felder.count(name)) << name.toStdString();
                werte << g.felder.at(name);
            }
            EXPECT_EQ(unser, werte.join(QLatin1Char(' ')));
        } else {
            EXPECT_EQ(Zahlen(unser), g.zahlen) << unser.toStdString();
        }
    }
    // the parcel key with its "_" read as "0"
    EXPECT_EQ(u.Wert(QStringLiteral("SELECT flurstueckskennzeichen FROM AX_Flurstueck")),
              QString(gdal.at(QStringLiteral("DEBBAL0000000F01")).felder.at(QStringLiteral("flurstueckskennzeichen"))).replace(QLatin1Char('_'), QLatin1Char('0')));
    // GDAL gives the height-only location as a point at (0, 0) with the height
    EXPECT_EQ(gdal.at(QStringLiteral("DEBBEX0000000K13")).zahlen, (std::vector<double>{0, 0, 45.25}));
    EXPECT_EQ(u.Wert(QStringLiteral("SELECT position FROM AX_PunktortAU WHERE id = 'DEBBEX0000000K13'")), QStringLiteral("45.25"));
}

}  // namespace

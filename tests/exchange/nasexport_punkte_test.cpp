// The point step of the NAS export: the point records of the collected pairs.
#include "database/dao.h"
#include "exchange/nasexport/ggarbeitsdb.h"
#include "exchange/nasexport/ggpunkte.h"
#include "exchange/nasexport/ggschluessel.h"
#include "common/zahl.h"
#include "support/testordner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kGG = QStringLiteral(
    "* test codes\r\nPK=2=0021.0001=0000\r\nPK=3=0031.0001=0000\r\nPK=1=0041.0001=0000\r\n"
    "PA=0=Grenzstein=1100\r\n");

class Punkte : public ::testing::Test
{
protected:
    Testordner dir;
    Datenbank nas;
    GGArbeitsdatenbank aus;
    GGPunktEinstellungen e;

    void SetUp() override
    {
        e.ggText = kGG;
        nas = Datenbank::Erstellen(dir.filePath(QStringLiteral("nas.sqlite")));
        for (const char* t : {"AX_PunktortTA", "AX_PunktortAG", "AX_PunktortAU"})
            nas.Ausführen(QStringLiteral(
                "CREATE TABLE %1 (id TEXT, position TEXT, srsName TEXT, punktkennung TEXT, abmarkung_Marke TEXT, "
                "vermarkung_Marke TEXT, sonstigeEigenschaft TEXT, "
                "\"qualitaetsangaben/AX_DQPunktort/genauigkeitsstufe\" TEXT, "
                "\"qualitaetsangaben/AX_DQPunktort/genauigkeitswert\" TEXT, "
                "\"qualitaetsangaben/AX_DQPunktort/lagezuverlaessigkeit\" TEXT)").arg(QLatin1String(t)));
        nas.Ausführen(QStringLiteral("CREATE TABLE \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" (id TEXT, AX_Aufnahmepunkt TEXT)"));
        nas.Ausführen(QStringLiteral("CREATE TABLE AX_Turm (id TEXT, position TEXT, srsName TEXT)"));
        aus.Erstellen(dir.filePath(QStringLiteral("aus.sqlite")));
    }
    void Ort(const char* t, const char* id, const char* pos, const char* kennung, const char* marke, const char* stufe,
             const char* wert, const char* lage = "", const char* sonstige = "")
    {
        nas.Ausführen(QStringLiteral("INSERT INTO %1 VALUES (?1, ?2, '25833_33', ?3, ?4, ?4, ?5, ?6, ?7, ?8)").arg(QLatin1String(t)),
                      {Wert(id), Wert(pos), Wert(kennung), Wert(marke), Wert(sonstige), Wert(stufe), Wert(wert), Wert(lage)});
    }
    // A collected pair ("100.500,200.000") with the table that booked it.
    void Paar(const QString& yx, const QString& layer = QString())
    {
        aus.Punkte().Einfügen(GGSchluesselAus(Val(yx.section(QLatin1Char(','), 0, 0)), Val(yx.section(QLatin1Char(','), 1, 1))),
                              layer.isEmpty() ? GGPunktIndex::kKeineTabelle : aus.TabellenNummer(layer));
    }
    // The spilled point records as "element|nr|code|height|attribute line": the code of a
    // record with kind flag 0 is the point's own "0000.0000".
    QStringList Normal()
    {
        QStringList z;
        for (const QString& zeile : aus.PunktzeilenText()) {
            if (zeile.startsWith(QLatin1String("DA: "))) {
                z.last() += zeile;
                continue;
            }
            EXPECT_TRUE(zeile.startsWith(QLatin1String("PK"))) << zeile.toStdString();
            const QStringList f = zeile.section(QStringLiteral(": "), 1).split(QLatin1Char(','));
            z << QStringList{zeile.mid(2, zeile.indexOf(QLatin1Char(':')) - 2), f.value(0),
                             f.value(6) == QLatin1String("0") ? QStringLiteral("0000.0000") : f.value(1), f.value(4), QString()}
                     .join(QLatin1Char('|'));
        }
        return z;
    }
};

TEST_F(Punkte, KindsCodesAttributeLinesAndRunningNumbers)
{
    // pair 1: TA, AG and AU at one place (positions written with fewer decimals)
    Ort("AX_PunktortTA", "t1", "100.5 200", "334125712000001", "1100", "2100", "0.01", "true", "PA:0118");
    Ort("AX_PunktortAG", "g1", "100.500 200.000", "334125712000002", "", "", "");
    Ort("AX_PunktortAU", "u1", "100.5 200.0", "334125712000003", "", "", "");
    // pair 2: boundary point with poor accuracy; pair 3: building point without accuracy
    Ort("AX_PunktortTA", "t2", "110 200", "", "0", "3000", "", "false");
    Ort("AX_PunktortAG", "g2", "120 200", "334125712000004", "", "", "");
    // pair 4: survey point with height through its other location
    Ort("AX_PunktortAU", "u2", "130 200", "334125712100005", "", "1000", "0.02");
    Ort("AX_PunktortAU", "u3", "45.25", "334125712100005", "", "", "");
    nas.Ausführen(QStringLiteral("INSERT INTO \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" VALUES ('u2','A1'),('u3','A1')"));
    // pair 5: a tower corner without location
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Turm VALUES ('tu','140 200','25833_33')"));
    for (const char* yx : {"100.500,200.000", "110.000,200.000", "120.000,200.000", "130.000,200.000", "140.000,200.000"})
        Paar(QString::fromLatin1(yx), QString::fromLatin1(yx).startsWith(QLatin1String("140")) ? QStringLiteral("AX_Turm") : QString());
    GGPunkteAufbauen(aus, nas, e);
    EXPECT_EQ(Normal(), (QStringList{
        QStringLiteral("1|334125712000001|0021.0001||DA: 1,\"Grenzstein\",\"\",\"2100\",\"<3cm\",\"2\",\"000001=000003=top.Punkt,PA:0118\""),
        QStringLiteral("2|1|0021.8001||DA: 1,\"ohne\",\"\",\"3000\",\"<30cm\",\"1\",\" \""),
        QStringLiteral("3|334125712000004|0031.8001||DA: 1,\"ohne\",\"\",\"\",\"\",\"0\",\" \""),
        QStringLiteral("4|334125712100005|0041.0001|45.250|DA: 1,\"ohne\",\"\",\"\",\"0.02\",\"0\",\" \""),
        QStringLiteral("5|2|0011.0001||"),
    }));
}

// A survey point's other location gives the height only when its position is one number,
// however that is spelled; a place of two or three values (another 2-D location, perhaps in a
// local system) gives none, as a survey point without another location does.
TEST_F(Punkte, HeightOnlyFromAnOtherLocationOfOneNumber)
{
    // survey point A0: two 2-D locations, both collected pairs, each the other's partner
    Ort("AX_PunktortAU", "a", "456280.259 5543378.9", "334125712100005", "", "", "");
    Ort("AX_PunktortAU", "b", "130 200", "334125712100005", "", "", "");
    nas.Ausführen(QStringLiteral("INSERT INTO \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" VALUES ('a','A0'),('b','A0')"));
    Paar(QStringLiteral("456280.259,5543378.900"));
    Paar(QStringLiteral("130.000,200.000"));
    // one survey point per case: its location at the pair, its other location as given
    const std::pair<const char*, const char*> fälle[] = {
        {"45.25", "45.250"},
        {"+45.25", "45.250"},
        {"4.525E1", "45.250"},
        {" 0.04525e+3 ", "45.250"},
        {"4.5628E5 5.5433E6", ""},          // a 2-D place in exponent spelling
        {"100 200 45.25", ""},              // a place with its height
        {"0", ""},
        {"-3", ""},
        {"1e300", ""},                      // no height a record can hold
        {"inf", ""},
    };
    int i = 0;
    for (const auto& [position, höhe] : fälle) {
        const QString k = QString::number(i++), x = QString::number(1000 + i);
        Ort("AX_PunktortAU", qPrintable(QStringLiteral("u") + k), qPrintable(x + QStringLiteral(" 200")), "334125712100005",
            "", "", "");
        Ort("AX_PunktortAU", qPrintable(QStringLiteral("h") + k), position, "334125712100005", "", "", "");
        nas.Ausführen(QStringLiteral("INSERT INTO \"AX_PunktortAU_istTeilVon#AX_Aufnahmepunkt\" VALUES (?1, ?3), (?2, ?3)"),
                      {Wert(QStringLiteral("u") + k), Wert(QStringLiteral("h") + k), Wert(QStringLiteral("A") + x)});
        Paar(x + QStringLiteral(".000,200.000"));
    }
    GGPunkteAufbauen(aus, nas, e);
    const QStringList z = Normal();
    ASSERT_EQ(z.size(), 2 + int(std::size(fälle)));
    EXPECT_EQ(z[0].section(QLatin1Char('|'), 3, 3), QString());
    EXPECT_EQ(z[1].section(QLatin1Char('|'), 3, 3), QString());
    for (int k = 0; k < int(std::size(fälle)); ++k)
        EXPECT_EQ(z[2 + k].section(QLatin1Char('|'), 3, 3), QLatin1String(fälle[k].second)) << fälle[k].first;
    // the record itself: the height and its flag, or neither
    const QStringList zeilen = aus.PunktzeilenText();
    EXPECT_TRUE(zeilen.contains(QStringLiteral("PK3: 334125712100005,0041.0001,01001.000,200.000,45.250,,3,3,,,,,,0,,0,0,0,0,,1,1,0,0")))
        << zeilen.join('\n').toStdString();
    EXPECT_TRUE(zeilen.contains(QStringLiteral("PK1: 334125712100005,0041.0001,0456280.259,5543378.900,,,3,0,,,,,,0,,0,0,0,0,,1,1,0,0")))
        << zeilen.join('\n').toStdString();
}

TEST_F(Punkte, PoorAccuracyWithoutConfiguredCodeKeepsTheFallback)
{
    e.ggText = QStringLiteral("PA=0=Grenzstein=1100\r\n");
    Ort("AX_PunktortTA", "t1", "1 2", "334125712000001", "1100", "3000", "");
    Paar(QStringLiteral("1.000,2.000"));
    GGPunkteAufbauen(aus, nas, e);
    EXPECT_EQ(Normal().value(0).section(QLatin1Char('|'), 2, 2), QStringLiteral("0000.0000"));
    EXPECT_EQ(GGPunktsatz(QStringLiteral("1"), QStringLiteral("334125712000001"), QStringLiteral("0000.0000"), 33,
                          QStringLiteral("1.000,2.000"), QString(), QStringLiteral("15.12.2026")),
              QStringLiteral("PK1: 334125712000001,0021.0001,331.000,2.000,,,0,0,,,,,15.12.2026,0,,0,0,0,0,,1,1,0,0"));
}

TEST_F(Punkte, PointRecordFields)
{
    EXPECT_EQ(GGPunktsatz(QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("0041.0001"), 0,
                          QStringLiteral("395123.456,5812345.678"), QStringLiteral("45.250"), QStringLiteral("d")),
              QStringLiteral("PK2: 7,0041.0001,0395123.456,5812345.678,45.250,,3,3,,,,,d,0,,0,0,0,0,,1,1,0,0"));
}

TEST_F(Punkte, SurveyPointWithoutKindDigitIsAnError)
{
    Ort("AX_PunktortAU", "u1", "1 2", "12a45", "", "", "");
    Paar(QStringLiteral("1.000,2.000"));
    EXPECT_THROW(GGPunkteAufbauen(aus, nas, e), DBFehler);
}


// Every accuracy grade with its class, and the neighbours of the first and the last grade,
// which have none.
TEST_F(Punkte, GenauigkeitsklasseJeStufe)
{
    const std::pair<const char*, const char*> fälle[] = {
        {"2099", ""},      {"2100", "<3cm"},  {"2101", ""},       {"2200", "<6cm"}, {"2300", "<10cm"},
        {"3000", "<30cm"}, {"3100", "<60cm"}, {"3200", "<100cm"}, {"3300", "<500cm"}, {"3301", ""},
    };
    int i = 0;
    for (const auto& [stufe, klasse] : fälle) {
        const QString x = QString::number(100 + i++);
        Ort("AX_PunktortTA", "t", qPrintable(x + QStringLiteral(" 200")), "334125712000001", "1100", stufe, "");
        Paar(x + QStringLiteral(".000,200.000"));
    }
    GGPunkteAufbauen(aus, nas, e);
    const QStringList z = Normal();
    ASSERT_EQ(z.size(), 10);
    for (int k = 0; k < 10; ++k) {
        const QString da = z[k].section(QLatin1Char('|'), 4);
        EXPECT_EQ(da.section(QLatin1Char(','), 3, 3), QStringLiteral("\"%1\"").arg(QLatin1String(fälle[k].first))) << da.toStdString();
        EXPECT_EQ(da.section(QLatin1Char(','), 4, 4), QStringLiteral("\"%1\"").arg(QString::fromUtf8(fälle[k].second)))
            << da.toStdString();
    }
}


// The accuracy limits (2300 for the grade, 0.06 m for the value) are upper limits: a point on
// a limit keeps its code, one just above it gets class 8, read in the written point record.
TEST_F(Punkte, AccuracyLimitsBothSides)
{
    const struct { const char* tabelle; const char* stufe; const char* wert; const char* code; } fälle[] = {
        {"AX_PunktortTA", "2300", "", "0021.0001"},   {"AX_PunktortTA", "2301", "", "0021.8001"},
        {"AX_PunktortTA", "", "0.06", "0021.0001"},   {"AX_PunktortTA", "", "0.0601", "0021.8001"},
        {"AX_PunktortAG", "2300", "0.06", "0031.0001"}, {"AX_PunktortAG", "2300.5", "", "0031.8001"},
        {"AX_PunktortAG", "", "0.061", "0031.8001"},  {"AX_PunktortAG", "", "", "0031.8001"},   // neither given
    };
    int i = 0;
    for (const auto& f : fälle) {
        const QString x = QString::number(100 + i++);
        Ort(f.tabelle, "p", qPrintable(x + QStringLiteral(" 200")), "334125712000001", "1100", f.stufe, f.wert);
        Paar(x + QStringLiteral(".000,200.000"));
    }
    GGPunkteAufbauen(aus, nas, e);
    const QStringList z = Normal();
    ASSERT_EQ(z.size(), int(std::size(fälle)));
    for (int k = 0; k < z.size(); ++k)
        EXPECT_EQ(z[k].section(QLatin1Char('|'), 2, 2), QLatin1String(fälle[k].code))
            << fälle[k].tabelle << " " << fälle[k].stufe << "/" << fälle[k].wert;
}

// A pair without point location takes its code from the layer that gave it.
TEST_F(Punkte, CodeJeSchichtOhnePunktort)
{
    const std::pair<const char*, const char*> fälle[] = {
        {"AX_Flurstueck", "0001.0001"},
        {"AX_Gebaeude", "0011.0001"},
        {"AX_Turm", "0011.0001"},
        {"AX_BauwerkImVerkehrsbereich", "0011.0001"},
        {"AX_HistorischesBauwerkOderHistorischeEinrichtung", "0011.0001"},
        {"AX_BauwerkOderAnlageFuerSportFreizeitUndErholung", "0011.0001"},
        {"AX_BauwerkOderAnlageFuerIndustrieUndGewerbe", "0011.0001"},
        {"AX_SonstigesBauwerkOderSonstigeEinrichtung", "0011.0001"},
        {"AX_Leitung", "0510.0001"},
        {"AX_Wald", "0000.0000"},
        {"", "0000.0000"},
    };
    int i = 0;
    for (const auto& [schicht, code] : fälle)
        Paar(QStringLiteral("%1.000,200.000").arg(100 + i++), QString::fromUtf8(schicht));
    GGPunkteAufbauen(aus, nas, e);
    const QStringList z = Normal();
    ASSERT_EQ(z.size(), 11);
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(z[k].section(QLatin1Char('|'), 2, 2), QString::fromUtf8(fälle[k].second)) << fälle[k].first;
}

}  // namespace

// The dispatch tables of the DXF export, one case per row and per bound of the code
// ranges: what a line, a text and a point record of each object code becomes in the
// drawing (entity, layer, line type or block, and the values the tables fix).
#include <QDir>
#include "common/global.h"
#include "dxf_hilfe.h"
#include "exchange/dxf/dxfexport.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

// Every entity of the ENTITIES sections in file order, with its group values.
struct Objekt
{
    QString typ;
    std::map<QString, QString> g;
};

std::vector<Objekt> Objekte(const QString& pfad)
{
    const QStringList z = DateiZeilen(pfad);
    std::vector<Objekt> o;
    for (qsizetype i = z.indexOf(QStringLiteral("ENTITIES")); i >= 0 && i + 1 < z.size(); ++i) {
        if (z[i] != QLatin1String("  0") || z[i + 1] == QLatin1String("ENDSEC") || z[i + 1] == QLatin1String("EOF") ||
            z[i + 1] == QLatin1String("SECTION"))
            continue;
        Objekt e{z[i + 1], {}};
        for (qsizetype j = i + 2; j + 1 < z.size() && z[j] != QLatin1String("  0"); j += 2)
            e.g[z[j]] = z[j + 1];
        o.push_back(e);
    }
    return o;
}

// Each group code of `soll` has its value in the entity's groups.
void GruppenPrüfen(const std::map<QString, QString>& g, const std::vector<std::pair<const char*, QString>>& soll,
                   const char* fall)
{
    for (const auto& [code, wert] : soll) {
        const auto it = g.find(QString::fromLatin1(code));
        ASSERT_NE(it, g.end()) << fall << " group " << code;
        EXPECT_EQ(it->second, wert) << fall << " group " << code;
    }
}

class DxfZuordnung : public ::testing::Test
{
protected:
    void SetUp() override
    {
        alt = tempArbeitsverzeichnis;
        tempArbeitsverzeichnis = dir.path() + QStringLiteral("/arbeit/");
        QDir().mkpath(tempArbeitsverzeichnis);
    }
    void TearDown() override { tempArbeitsverzeichnis = alt; }

    // The entities of a drawing made from `grafbat`.
    std::vector<Objekt> Zeichnung(const QByteArray& grafbat, const DXFOptionen& o = {})
    {
        const QString ein = dir.filePath(QStringLiteral("z.out")), aus = dir.filePath(QStringLiteral("z.dxf"));
        Anlegen(ein, grafbat);
        QString fehler;
        EXPECT_TRUE(DXFExport(ein, aus, o, nullptr, nullptr, &fehler)) << fehler << "\n" << grafbat.constData();
        return Objekte(aus);
    }

    // "TYPE|layer|line type|x" of every entity.
    static QStringList Kurz(const std::vector<Objekt>& o)
    {
        QStringList k;
        for (const Objekt& e : o)
            k << e.typ + QLatin1Char('|') + e.g.at(QStringLiteral("  8")) + QLatin1Char('|') +
                     (e.g.count(QStringLiteral("  6")) ? e.g.at(QStringLiteral("  6")) : QString()) + QLatin1Char('|') +
                     e.g.at(QStringLiteral(" 10"));
        return k;
    }

    Testordner dir;
    QString alt;
};

}  // namespace

// Line records from (100, 200) northward to (100, 210): offsets lie to the west.
TEST_F(DxfZuordnung, LinienNachObjektUndUnterart)
{
    struct Fall { const char* code; const char* radius; QStringList soll; };
    const QString nichts;
    const std::vector<Fall> fälle = {
        {"1.233", "", {"LINE|FLURSTUECKE|FLSTGRENZE|100"}},
        {"2.236", "", {"LINE|GEMARKUNGSGRENZE|GEMARKUNGGRENZE|99.5"}},
        {"21.237", "", {"LINE|FLURGRENZE|FLURGRENZE|99.5"}},
        {"62.215", "", {"LINE|GEMEINDEGRENZE|GEMEINDEGRENZE|99.5"}},
        {"1.219", "", {"LINE|KREISGRENZE|KREISGRENZE|99.5"}},
        {"1.1837", "", {"LINE|BOV-GRENZEN|BOVGRENZE|99.2", "LINE|BOV-GRENZEN|BOVGRENZE|99.3"}},
        {"2.1", "", {"LINE|FLURSTUECKE|CONTINUOUS|100"}},
        {"21.233", "", {"LINE|TATS_NUTZUNG_ALB|FLSTGRENZE|100"}},
        {"11.1013", "", {"LINE|AMTL_GEBAEUDE|GEBAEUDE|100"}},
        {"11.1012", "", {"LINE|AMTL_GEBAEUDE|CONTINUOUS|100"}},
        // An arc of radius 5 over the 10 m chord: its centre is the chord's middle.
        {"11.1013", "5", {"ARC|AMTL_GEBAEUDE|GEBAEUDE|100"}},
        {"81.251", "", {"LINE|TOPOGRAFIE_GELAENDE|GELAENDE|100"}},
        {"81.253", "", {"LINE|TOPOGRAFIE_LK|NUTZUNGSART|100"}},
        {"81.1401", "", {"LINE|BODENSCHAETZUNG|BODENSCHAETZUNG|100"}},
        {"81.252", "", {"LINE|TOPOGRAFIE_LK|CONTINUOUS|100"}},
        // The ends of the ranges without entities, each beside a code that has them.
        {"0.233", "", {}},   {"3.233", "", {}},  {"10.1013", "", {}}, {"12.1013", "", {}}, {"20.233", "", {}},
        {"22.233", "", {}},  {"61.233", "", {}}, {"63.233", "", {}},  {"80.251", "", {}},  {"82.251", "", {}},
        {"509.1", "", {}},   {"511.1", "", {}},  {"-1.233", "", {}},
    };
    for (const Fall& f : fälle) {
        const QByteArray g = QByteArray("PK1: 1,52.8118,100,200,\nPK2: 2,52.8118,100,210,\nLI3: PK=1,PK=2,") + f.code + "," +
                             f.radius + (*f.radius ? ",1.000" : ",") + ",,0,0,,,,000000\n";
        QStringList ist;
        for (const QString& s : Kurz(Zeichnung(g)))
            if (s.startsWith(QLatin1String("LINE")) || s.startsWith(QLatin1String("ARC")))
                ist << s;
        EXPECT_EQ(ist, f.soll) << f.code;
    }
    // The sub-code -11 has its own layer and the offset of 0.5 m; 510 lines are written on
    // the layer the code has (none of its own).
    const auto sonst = Zeichnung("PK1: 1,52.8118,100,200,\nPK2: 2,52.8118,100,210,\nLI3: PK=1,PK=2,1.-11,,,,0,0,,,,000000\n");
    ASSERT_EQ(sonst.size(), 3u);   // the line, then the INSERTs of its two points
    EXPECT_EQ(sonst[0].typ, "LINE");
    EXPECT_EQ(sonst[0].g.at("  8"), "SONST_BESONDERE_FLSTGRENZE");
    EXPECT_EQ(sonst[0].g.at(" 10"), "99.5");
    const auto z510 = Zeichnung("PK1: 1,52.8118,100,200,\nPK2: 2,52.8118,100,210,\nLI3: PK=1,PK=2,510.7,,,,0,0,,,,000000\n");
    ASSERT_FALSE(z510.empty());
    EXPECT_EQ(z510[0].typ, "LINE");
    EXPECT_EQ(z510[0].g.at("  6"), "CONTINUOUS");
    EXPECT_EQ(z510[0].g.at(" 62"), "7");
}

// Text records at (100, 200), angle 100 gon (rotation 0): layer, height, thickness and the
// two justifications of every row; other levels give no text.
TEST_F(DxfZuordnung, TexteNachEbeneUndArt)
{
    struct Fall { const char* code; const char* layer; const char* höhe; const char* dicke; };
    const Fall fälle[] = {
        {"0.7", "0", "0.5", "0.2"},
        {"1.1", "AMTLTXT_FLURSTUECK", "2", "0.2"},
        {"11.1", "AMTL_GEBAEUDE", "1.5", "0.2"},
        {"81.5101", "TOPOGRAFIE_LK", "1", "0.2"},
        {"81.5100", "TOPOGRAFIE_LK", "2", "0.2"},
        {"84.1032", "NICHTAMTL_GEBAEUDE", "1", "0.2"},
        {"84.1031", "TOPOGRAFIE_LK", "3", "0.5"},
        {"2.1", nullptr, nullptr, nullptr},  {"10.1", nullptr, nullptr, nullptr}, {"12.1", nullptr, nullptr, nullptr},
        {"80.1", nullptr, nullptr, nullptr}, {"82.1", nullptr, nullptr, nullptr}, {"83.1", nullptr, nullptr, nullptr},
        {"85.1", nullptr, nullptr, nullptr},
    };
    for (const Fall& f : fälle) {
        const QByteArray g = QByteArray("TE1: ,") + f.code + ",100,200,100,200,100\n  TX1: Weg\n";
        std::vector<Objekt> o;
        for (const Objekt& e : Zeichnung(g))
            if (e.typ == QLatin1String("TEXT"))
                o.push_back(e);
        if (!f.layer) {
            EXPECT_TRUE(o.empty()) << f.code;
            continue;
        }
        ASSERT_EQ(o.size(), 1u) << f.code;
        GruppenPrüfen(o[0].g,
                      {{"  8", QString::fromUtf8(f.layer)}, {" 40", QString::fromUtf8(f.höhe)},
                       {" 39", QString::fromUtf8(f.dicke)}, {" 62", "0"}, {" 72", "1"}, {" 73", "0"}, {" 50", "0"},
                       {" 41", "1"}, {"  7", "Calibri"}, {"  1", "Weg"}},
                      f.code);
    }
}

// Point records at (100, 200) with point-number labels: entity, block, layer, colour and
// the label's layer, one record per row of the table.
TEST_F(DxfZuordnung, PunkteNachEbeneUndArt)
{
    struct Fall { const char* code; const char* typ; const char* block; const char* layer; const char* farbe; const char* beschriftung; };
    const Fall fälle[] = {
        {"51.123", "INSERT", "S4", "AMTLPKT_AUFNP", "7", "AMTLTXT_AUFNP"},
        {"52.119", "INSERT", "S3125", "AMTLPKT_GRENZP", "7", "AMTLTXT_GRENZP"},
        {"52.8119", "INSERT", "S3125", "AMTLPKT_GRENZP", "7", "AMTLTXT_GRENZP"},
        {"52.118", "INSERT", "S3005", "AMTLPKT_GRENZP", "7", "AMTLTXT_GRENZP"},
        {"52.8118", "INSERT", "S3073", "AMTLPKT_GRENZP", "7", "AMTLTXT_GRENZP"},
        {"52.151", "POINT", "", "AMTLPKT_GEBAEUDE", "7", "AMTLTXT_GEBAEUDE"},
        {"52.8151", "POINT", "", "AMTLPKT_GEBAEUDE", "7", "AMTLTXT_GEBAEUDE"},
        {"21.1", "POINT", "", "TATS_NUTZUNG_ALB", "255", ""},
        {"21.2", nullptr, "", "", "", ""},
        {"51.124", nullptr, "", "", "", ""},
        {"52.120", nullptr, "", "", "", ""},
        {"11.1", nullptr, "", "", "", ""},   // other levels: attribute labels only
    };
    DXFOptionen o;
    o.mitPunktnummer = true;
    for (const Fall& f : fälle) {
        const std::vector<Objekt> e = Zeichnung(QByteArray("PK1: 4711,") + f.code + ",100,200,\n", o);
        if (!f.typ) {
            EXPECT_TRUE(e.empty()) << f.code;
            continue;
        }
        ASSERT_FALSE(e.empty()) << f.code;
        EXPECT_EQ(e[0].typ, QString::fromUtf8(f.typ)) << f.code;
        EXPECT_EQ(e[0].g.at("  8"), QString::fromUtf8(f.layer)) << f.code;
        EXPECT_EQ(e[0].g.at(" 62"), QString::fromUtf8(f.farbe)) << f.code;
        EXPECT_EQ(e[0].g.at(" 10"), "100") << f.code;
        EXPECT_EQ(e[0].g.at(" 20"), "200") << f.code;
        if (*f.block) {
            EXPECT_EQ(e[0].g.at("  2"), QString::fromUtf8(f.block)) << f.code;
        }
        // Only the S3125 reference carries its scale of 0.75.
        EXPECT_EQ(e[0].g.count("41"), QString::fromUtf8(f.block) == QLatin1String("S3125") ? 1u : 0u) << f.code;
        if (!*f.beschriftung) {
            EXPECT_EQ(e.size(), 1u) << f.code;
            continue;
        }
        ASSERT_EQ(e.size(), 2u) << f.code;
        EXPECT_EQ(e[1].typ, "TEXT");
        // The label stands one metre east of the point.
        GruppenPrüfen(e[1].g,
                      {{"  8", QString::fromUtf8(f.beschriftung)}, {"  1", "4711"}, {" 10", "101"}, {" 20", "200"},
                       {" 39", "0.1"}, {" 40", "1"}, {" 62", "0"}, {" 72", "0"}, {" 73", "0"}},
                      f.code);
    }
}

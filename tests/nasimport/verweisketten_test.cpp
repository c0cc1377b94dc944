// Booking places that refer to booking places, on deliveries shaped like real ones: "an"
// relations naming several places in one cell, referrals several levels deep and in a
// cycle, and the owner rows of one parcel booked twice on one sheet.
#include "zusammenstellung_fixture.h"

#define EXPECT_EQ_T(a, b) EXPECT_EQ(T(a), T(b))

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

class Verweisketten : public Zusammenstellung
{
public:
    void SetUp() override
    {
        Zusammenstellung::SetUp();
        Importieren(NasFixture(S("verweisketten.xml")));
        Kompilieren();
    }
    // The rows of one parcel (by the end of its number), in stored order or in the
    // ordering stage's order.
    QStringList Zeilen(const char* flurstück, const char* spalten, const char* ordnung = "rowid")
    {
        return Spalte(S("SELECT concat(%1) FROM \"Alkis\" WHERE \"Flurstückskennzeichen\" LIKE '12345600200%2%' ORDER BY %3")
                          .arg(S(spalten), S(flurstück), S(ordnung)));
    }
};

const char* kStelleUndName = "substr(\"id_AX_Buchungsstelle\", 12),'|',\"Grundbuchblatt\",'|',\"Name\"";

}  // namespace

TEST_F(Verweisketten, EinheitenDieMehrereGrundstueckeNennenGehoerenZuJedem)
{
    // Units W1 ("A1; A2"), W3 ("A1") and W2 ("A2; A1"), in this order in the file: each
    // plot's parcel gets a row per unit that names it, the last one first, and the plot's
    // own place none (it has several referring places).
    EXPECT_EQ_T(Zeilen("001", kStelleUndName),
                QStringList({S("SW002|0112|Claus, Carl"), S("SW003|0113|Jung, Jana"), S("SW001|0111|Becker, Berta")}));
    EXPECT_EQ_T(Zeilen("002", kStelleUndName), QStringList({S("SW002|0112|Claus, Carl"), S("SW001|0111|Becker, Berta")}));
}

TEST_F(Verweisketten, VerweiseUeberMehrereEbenenUndImKreis)
{
    // The plot B1 keeps its row (one leasehold refers to it); the leasehold's sheet has no
    // owners, its three apartment leaseholds take its place, and the one referred to by a
    // further place keeps its row before that place's.
    EXPECT_EQ_T(Zeilen("003", kStelleUndName),
                QStringList({S("SB001|0201|Dietz, Doris"), S("SE003|0213|Hahn, Hugo"), S("SE002|0212|Fuchs, Frida"),
                             S("SE001|0211|Ebert, Emil"), S("SX001|0220|Kurz, Karl")}));
    // C <- Z1 <- Z2 <- C: each place once, and the run ends.
    EXPECT_EQ_T(Zeilen("004", kStelleUndName),
                QStringList({S("SC001|0301|Lang, Lina"), S("SZ001|0302|Mohr, Max"), S("SZ002|0303|Nagel, Nina")}));
}

TEST_F(Verweisketten, EigentuemerZeilenZweierBuchungsstellenEinesBlatts)
{
    // Place 1 and place 2 of one sheet with three name numbers (0003, 0001, 0002 in the
    // file): every booking row stands once per name number, the further rows behind all
    // booking rows, and each place's rows take the identifiers in the file's order anew.
    const char* sp = "\"BVNR\",'|',\"Namensnummer\",'|',\"Name\",'|',\"Eigentümerposition\"";
    EXPECT_EQ_T(Zeilen("005", sp),
                QStringList({S("1|0003|Quast, Quirin|0003"), S("2|0003|Quast, Quirin|0006"), S("1|0001|Otto, Olga|0001"),
                             S("1|0002|Peters, Paul|0002"), S("2|0001|Otto, Olga|0004"), S("2|0002|Peters, Paul|0005")}));
    EXPECT_EQ_T(Zeilen("005", sp, "\"IDlfd_Nr\""),
                QStringList({S("1|0001|Otto, Olga|0001"), S("1|0002|Peters, Paul|0002"), S("1|0003|Quast, Quirin|0003"),
                             S("2|0001|Otto, Olga|0004"), S("2|0002|Peters, Paul|0005"), S("2|0003|Quast, Quirin|0006")}));
    // The further rows stand behind the booking rows of all parcels (13 before this one's).
    EXPECT_EQ_T(Zeilen("005", "rowid"), QStringList({S("14"), S("15"), S("16"), S("17"), S("18"), S("19")}));
    EXPECT_EQ_T(Wert(S("SELECT count(*) FROM \"Alkis\"")), S("19"));
}

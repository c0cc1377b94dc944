// The field rules of the search window: completions, clear and detail buttons, and the
// result grid's row handler.
#include "services/gazetteer_felder.h"
#include "support/testhilfe.h"

TEST(GazetteerFelder, ParcelAndFlurCompletion)
{
    // Each side of the slash is padded by itself, to five digits before it and four after: "12/3"
    // gives 00012 and 0003. An empty or non-numeric side stays as it is, a third part is dropped,
    // and without a slash nothing is padded.
    struct { const char* ein; const char* aus; } flst[] = {
        {"12/3", "000120003"}, {"12/", "00012"}, {"/3", "0003"}, {"1/2/3", "000010002"},
        {"12", "12"}, {"   ", ""}, {"", ""}, {"12a/3", "12a0003"}};
    for (auto& f : flst)
        EXPECT_EQ(FlurstückVervollständigen(U(f.ein)), U(f.aus)) << f.ein;
    // Padding to three digits applies to plain numbers; longer ones are not cut.
    struct { const char* ein; const char* aus; } flur[] = {{"5", "005"}, {"12a", "12a"}, {"", ""}, {"1234", "1234"}};
    for (auto& f : flur)
        EXPECT_EQ(FlurVervollständigen(U(f.ein)), U(f.aus)) << f.ein;
}

TEST(GazetteerFelder, DetailToggleAndClear)
{
    OrtssucheZustand z;
    // The returned number is the new window width: the first click opens the detail part, the
    // second restores the narrow window.
    EXPECT_EQ(cmdDateilDAO_Click(z), 17535);
    EXPECT_EQ(z.cmdDateilDAO, QStringLiteral("<<<"));
    EXPECT_EQ(cmdDateilDAO_Click(z), 6585);
    EXPECT_EQ(z.cmdDateilDAO, QStringLiteral(">>>"));

    // Distinct digits let the joined string below show which field was lost or swapped.
    z.txtPLZ = "1", z.txtOrt = "2", z.txtStr = "3", z.txtNr = "4", z.txtKoord = "5", z.txtBBox = "6";
    z.txtKreis = "k", z.txtGemeinde = "g", z.txtGem = "m", z.txtFlur = "f", z.txtFlst = "s", z.txtFKZ = "z";
    z.listSucheNach = {"a"};
    z.sevGridSuche.push_back({});
    cmdDel_Click(z);
    EXPECT_TRUE((z.txtKreis + z.txtGemeinde + z.txtGem + z.txtFlur + z.txtFlst + z.txtFKZ).isEmpty());
    EXPECT_TRUE(z.listSucheNach.isEmpty());
    EXPECT_EQ(z.txtPLZ + z.txtOrt + z.txtStr + z.txtNr + z.txtKoord + z.txtBBox, QStringLiteral("123456"));
    EXPECT_EQ(z.sevGridSuche.size(), 1u);
}

TEST(GazetteerFelder, ResultGridRowHandler)
{
    OrtssucheZustand z;
    z.gridDAOSpalten = {"app:flurstuecksnummer", "app:kreisname", "app:gemeindename", "app:gemarkungsname"};
    // Row 0 agrees with the key below in its first six characters only (121927), so the match has
    // to rest on that prefix; row 1 already differs at the second character.
    z.gridDAOZeilen = {{"121927x", "K1", "G1", "M1"}, {"130001y", "K2", "G2", "M2"}, {"", "K3", "G3", "M3"}};
    z.txtFKZ = "12192700500031005000";
    z.tab = 1;
    GridDAO_Zeile(z, 0);
    EXPECT_TRUE(z.txtKreis.isEmpty());   // not on the address tab
    z.tab = 2;
    GridDAO_Zeile(z, 1);                 // another Gemarkung
    EXPECT_TRUE(z.txtKreis.isEmpty());
    GridDAO_Zeile(z, 0);
    EXPECT_EQ(z.txtKreis + z.txtGemeinde + z.txtGem, QStringLiteral("K1G1M1"));
    z.txtFKZ.clear();
    GridDAO_Zeile(z, 2);                 // an empty key matches only an empty parcel number
    EXPECT_EQ(z.txtKreis, QStringLiteral("K3"));

    // Without parcel numbers a row naming a Gemarkung is taken; missing cells leave fields.
    OrtssucheZustand y;
    y.tab = 2;
    // The grid has no gemeindename column, so this value must survive: row 1 yields K9, alt,
    // Bornim.
    y.txtGemeinde = "alt";
    y.gridDAOSpalten = {"app:gemarkungsname", "app:kreisname"};
    y.gridDAOZeilen = {{"", "K0"}, {"Bornim", "K9"}};
    GridDAO_Zeile(y, 0);
    EXPECT_TRUE(y.txtKreis.isEmpty());
    GridDAO_Zeile(y, 1);
    EXPECT_EQ(y.txtKreis + y.txtGemeinde + y.txtGem, QStringLiteral("K9altBornim"));
}

// Land-use names after the catalogue, on a small catalogue and on the shipped one.
#include "gridhilfe.h"
#include "gridtools/nutzungsart2019.h"
#include "common/textdatei.h"
#include "support/pfade.h"

namespace {

// Counted from 1, field 5 holds the key, field 8 the name and field 9 the klammer. The lines vary
// what follows the key: 11 has a tenth field, 12 stops at field 6, 13 has no field 9, and 14 ends
// with an empty field 9 and a bare LF.
const QString Katalog = U("* Kopf: Feld 5 ist der Schlüssel\r\n"
                          "Nutzungsart = AX_Wald = funktion = 1100 = 110 = Forst = x = Laubwald = Wald\r\n"
                          "Nutzungsart = AX_Wald = funktion = 1200 = 11 = Forst = x = Nadelwald = Wald = weiter\r\n"
                          "Nutzungsart = AX_Weg = = = 12 = Weg\r\n"
                          "Nutzungsart = AX_Acker = = = 13 = a = b = Acker\r\n"
                          "Nutzungsart = AX_Heide = = = 14 = a = b = Heide =\n"
                          "Nutzungsart = AX_Moor = = = 15 = a = b = Moor = Moor\r\n");

// The rows below fill these columns in this order: keys, areas, target text. The checks read the
// target as column 3, so the order must stay.
const QStringList Spalten = {U("NA-Schlüssel"), U("Nutzungsart"), U("NA-2019")};

TEST(Nutzungsart2019, NachschlagenBeiDenBlanks)
{
    // "= 11 =" is not found inside "= 110 =".
    EXPECT_EQ(NutzungsartNachschlagen(Katalog, U("11")).name, U("Nadelwald"));
    // The klammer is field 9 alone; the trailing "weiter" does not join it.
    EXPECT_EQ(NutzungsartNachschlagen(Katalog, U("11")).klammer, U("Wald"));
    EXPECT_EQ(NutzungsartNachschlagen(Katalog, U("110")).name, U("Laubwald"));
    EXPECT_EQ(NutzungsartNachschlagen(Katalog, U("12")).name, QString());   // fields missing
    EXPECT_EQ(NutzungsartNachschlagen(Katalog, U("13")).klammer, QString());
    EXPECT_EQ(NutzungsartNachschlagen(Katalog, U("14")).name, U("Heide"));   // LF ends the line
    EXPECT_EQ(NutzungsartNachschlagen(Katalog, U("99")).name, QString());
}

// Keys and areas are paired by their position in the two lists, and a key without a name still
// uses up its area. With "11;99;15" and "a=1;b=2;c=3", 99 is skipped and 15 takes the third area,
// giving "Moor (Moor)=3.00".
TEST(Nutzungsart2019, EintraegeJeSchlüsselUndWiederholbar)
{
    struct Fall
    {
        const char* was;
        // The third cell is what the target holds before the run; "alt" shows whether it was
        // replaced or kept.
        QStringList zeile;
        const char* erwartet;
    };
    // An area is the part after "=": 1234.5 is written as 1234.50, text such as "viel" is kept as
    // it is, and a missing area leaves nothing after the "=". Key 12 is in the catalogue but has
    // no name there, so it counts like the unknown 99.
    const Fall fälle[] = {
        {"zwei Schlüssel mit Blanks", {" 11 ; 14 ", "Wald=1234.5; Heide=7", "alt"}, "Nadelwald (Wald)=1234.50; Heide ()=7.00"},
        {"fehlender Schlüssel", {"11;99;15", "a=1;b=2;c=3", "alt"}, "Nadelwald (Wald)=1.00; Moor (Moor)=3.00"},
        {"weniger Flächen als Schlüssel", {"11;15", "a=1", ""}, "Nadelwald (Wald)=1.00; Moor (Moor)="},
        {"Fläche keine Zahl", {"11", "a=viel", ""}, "Nadelwald (Wald)=viel"},
        // The first key finds no name: the row's text is still built anew.
        {"erster Schlüssel ohne Namen", {"99;15", "a=1;b=2", "alt"}, "Moor (Moor)=2.00"},
        {"kein Schlüssel gefunden", {"99;12", "a=1;b=2", "alt"}, "alt"},
        {"leere Schlüssel", {"  ", "a=1", "alt"}, "alt"},
    };
    for (const Fall& f : fälle) {
        auto g = Grid(Spalten, {f.zeile});
        NaAnpassung2019(*g, Katalog);
        EXPECT_EQ(g->Zelle(1, 3), U(f.erwartet)) << f.was;
        // The second run finds the first run's output in the target cell and must build the same
        // text again, not append to it.
        NaAnpassung2019(*g, Katalog);
        EXPECT_EQ(g->Zelle(1, 3), U(f.erwartet)) << f.was << " (zweiter Lauf)";
    }
    // No catalogue, no target column: nothing changes.
    auto g = Grid(Spalten, {{"11", "a=1", "alt"}});
    NaAnpassung2019(*g, QString());
    EXPECT_EQ(g->Zelle(1, 3), U("alt"));
    auto ohne = Grid({U("NA-Schlüssel"), U("Nutzungsart")}, {{"11", "a=1"}});
    NaAnpassung2019(*ohne, Katalog);
    EXPECT_EQ(ohne->Zelle(1, 1), U("11"));
}

TEST(Nutzungsart2019, FortschrittJedeZehnteZeile)
{
    // Of 25 rows, row 10 reports 40 % and row 20 reports 80 %; no label follows for row 25. The
    // rows are empty, so progress counts rows, not entries found.
    auto g = Grid(Spalten);
    for (int i = 0; i < 25; ++i)
        g->ZeileHinzufügen();
    QStringList texte;
    GridUmgebung u;
    u.warten = [&](bool an, const QString& t) { texte << (an ? U("an:") : U("aus:")) + t; };
    NaAnpassung2019(*g, Katalog, u);
    EXPECT_EQ(texte, (QStringList{U("an:"), U("an:ermittle 40% NA-2019 ..."), U("an:ermittle 80% NA-2019 ..."),
                                  U("aus:Bitte haben Sie einen Augenblick Geduld...")}));
}

// The percentage rounds a half to the even number: 10 of 16 rows is 62.5 %, 10 of 80 is
// 12.5 %, 30 of 80 is 37.5 %; 9 rows never change the label, 10 rows change it once.
TEST(Nutzungsart2019, FortschrittRundetHalbeZurGeradenZahl)
{
    struct Fall { int zeilen; QStringList prozente; };
    // In the case of 80 rows, 50 rows are 62.5 % and give 62, while 70 rows are 87.5 % and give
    // 88.
    const Fall fälle[] = {
        {9, {}},
        {10, {U("100")}},
        {16, {U("62")}},
        {80, {U("12"), U("25"), U("38"), U("50"), U("62"), U("75"), U("88"), U("100")}},
    };
    for (const Fall& f : fälle) {
        auto g = Grid(Spalten);
        for (int i = 0; i < f.zeilen; ++i)
            g->ZeileHinzufügen();
        QStringList texte;
        GridUmgebung u;
        u.warten = [&](bool an, const QString& t) { texte << (an ? U("an:") : U("aus:")) + t; };
        NaAnpassung2019(*g, Katalog, u);
        // The opening and closing calls frame the labels; with 9 rows they are the only two.
        QStringList erwartet{U("an:")};
        for (const QString& p : f.prozente)
            erwartet << U("an:ermittle ") + p + U("% NA-2019 ...");
        erwartet << U("aus:Bitte haben Sie einen Augenblick Geduld...");
        EXPECT_EQ(texte, erwartet) << f.zeilen;
    }
}

TEST(Nutzungsart2019, MitDemMitgeliefertenKatalog)
{
    const QString katalog = DateiLesen(Quellordner("/config/ALKIS_Nutzungsart.dat"));
    // An empty catalogue changes nothing, so without this stop an unreadable file would show up as
    // wrong cell texts below.
    ASSERT_FALSE(katalog.isEmpty());
    auto g = Fixture(QStringLiteral("eigentuemer_nas"));
    NaAnpassung2019(*g, katalog);
    EXPECT_EQ(g->Zelle(1, U("NA-2019")).toStdString(), "Ackerland (Landwirtschaft)=1200.50; Wald allgemein (Wald)=300.00");
    EXPECT_EQ(g->Zelle(4, U("NA-2019")).toStdString(), "Wohnbauflaeche allgemein (Wohnbauflaeche)=640.00");
    auto flst = Fixture(QStringLiteral("flurstueck_nas"));
    NaAnpassung2019(*flst, katalog);
    EXPECT_EQ(flst->Zelle(1, U("NA-2019")), g->Zelle(1, U("NA-2019")));
    EXPECT_EQ(flst->Zelle(3, U("NA-2019")), U("Strassenverkehr allgemein (Strassenverkehr)=75.25"));
    // A grid without the NAS columns is left alone.
    auto alb = Fixture(QStringLiteral("eigentuemer"));
    NaAnpassung2019(*alb, katalog);
    // Columns count from 1, so 0 means the column is absent: the command must not add it.
    EXPECT_EQ(alb->SpaltenNummer(U("NA-2019")), 0);
}

}  // namespace

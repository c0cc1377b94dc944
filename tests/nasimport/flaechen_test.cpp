// The area computation on small fixtures: pieces, soil estimation, land use, special areas,
// whole-parcel cases, the parcel choice and the area check.
#include "flaechen_fixture.h"

#include "common/ereignisse.h"
#include "common/meldungqt.h"
#include "common/zahl.h"
#include "geometry/flaeche.h"
#include "geometry/ringe.h"
#include "geometry/ueberlappung.h"
#include "support/echte_fragen.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <string_view>

namespace {

QString Wald(const QString& code) { return code; }

}  // namespace

// Land use and soil estimation of one parcel, and an area used up over two parcels.
TEST_F(Flaechen, TeileNutzungUndBodenschaetzung)
{
    Flurstück(Fkz(1), Rechteck(1000, 1000, 1100, 1100));
    Flurstück(Fkz(2), Rechteck(1100, 1000, 1200, 1100));
    Fläche(QStringLiteral("AX_Wald"), Rechteck(1000, 1000, 1060, 1100), {}, {{"vegetationsmerkmal", Wald("1300")}});
    Fläche(QStringLiteral("AX_Landwirtschaft"), Rechteck(1060, 1000, 1200, 1100), {}, {{"vegetationsmerkmal", "1010"}});
    Fläche(QStringLiteral("AX_Bodenschaetzung"), Rechteck(1000, 1000, 1100, 1100), {},
           {{"kulturart", "1000"}, {"bodenart", "1100"}, {"zustandsstufeOderBodenstufe", "<null>"},
            {"entstehungsartOderKlimastufeWasserverhaeltnisse", "1000;3000"}, {"sonstigeAngaben", ""},
            {"bodenzahlOderGruenlandgrundzahl", "48"}, {"ackerzahlOderGruenlandzahl", "<null>"}});
    Rechnen();

    const QString p1 = Fkz(1), p2 = Fkz(2);
    EXPECT_EQ(S(Feld(p1, "AlkisFlaeche")), "0010000.00");
    EXPECT_EQ(S(Feld(p1, "AlkisNA")), "AX_Landwirtschaft 0004000.00; AX_Wald 0006000.00");
    EXPECT_EQ(S(Feld(p1, "AlkisOriNA")), "Landwirtschaft 1010; Wald 1300");
    EXPECT_EQ(S(Feld(p1, "AlkisNaBeschreibung")), "Ackerland; Laub- und Nadelholz");
    EXPECT_EQ(S(Feld(p1, "AlkisNaFlaeche")), "0004000.00; 0006000.00");
    EXPECT_EQ(S(Feld(p1, "AlkisOriNaFlaeche")), "0004000.00; 0006000.00");
    EXPECT_EQ(S(Feld(p1, "KL_vegetationsmerkmal")), "1010; 1300");
    EXPECT_EQ(S(Feld(p1, "KL_funktion")), "");
    // Soil: two entstehungsart codes give both texts; a Null Ackerzahl counts as empty.
    EXPECT_EQ(S(Feld(p1, "BS_Bodenschaetzung")), "1000 0010000.00");
    EXPECT_EQ(S(Feld(p1, "BS_entstehungsartOderKlimastufeWasserverhaeltnisse")), "Diluvium (D) / Alluvium (Al)");
    EXPECT_EQ(S(Feld(p1, "KL_entstehungsartOderKlimastufeWasserverhaeltnisse")), "1000;3000");
    EXPECT_EQ(S(Feld(p1, "BS_ackerzahlOderGruenlandzahl")), "0");
    EXPECT_EQ(S(Feld(p1, "BS_bodenzahlOderGruenlandgrundzahl")), "48");
    EXPECT_EQ(S(Feld(p1, "BS_Ertragsmesszahl")), "0");
    EXPECT_EQ(S(Feld(p1, "BS_Flaeche")), "10000");
    EXPECT_EQ(S(Feld(p1, "KL_zustandsstufeOderBodenstufe")), "");
    EXPECT_EQ(S(Feld(p2, "AlkisNA")), "AX_Landwirtschaft 0010000.00");
    EXPECT_EQ(S(Feld(p2, "BS_Bodenschaetzung")), "");

    // The farmland area is handed out completely with the second parcel.
    EXPECT_EQ(S(Prüffeld("AX_Landwirtschaft", 1, "checkFullNA")), S("True " + p2));
    EXPECT_EQ(S(Prüffeld("AX_Landwirtschaft", 1, "checkAlkisSummeTeilFlaechen")), "14000");
    EXPECT_EQ(S(Prüffeld("AX_Landwirtschaft", 1, "checkAlkisGesamtFlaeche")), "14000");
    EXPECT_EQ(S(Prüffeld("AX_Wald", 1, "checkFullNA")), S("True " + p1));
    const QStringList prot = Protokoll();
    EXPECT_TRUE(prot.contains(QStringLiteral(", 100.0%; Fläche verbraucht; FKZ: ") + p2 +
                              QStringLiteral("; Fläche: 0014000.00m²; lfd.Nr.0001; AX_Landwirtschaft")))
        << S(prot);
    EXPECT_TRUE(prot.contains(QStringLiteral(", 050.0%; FKZ: ") + p1 +
                              QStringLiteral("; Fläche: 0006000.0000m²; lfd.Nr.0001; AX_Wald")))
        << S(prot);
    // The soil area equals the first parcel's outline only in area: no whole-parcel mark.
    EXPECT_EQ(S(Prüffeld("AX_Bodenschaetzung", 1, "checkFullNA")), S("True " + p1));
    for (const QString& z : prot)
        EXPECT_FALSE(z.contains(QStringLiteral("ALKIS-Fläche = NA-Fläche")) && z.contains(QStringLiteral("Bodensch")));
}

// Two soil-estimation areas with numbers in each of two parcels, worked by hand:
// parcel 1 is 50 m x 30.468 m = 1523.4 m²; the first area takes 50 x 20 = 1000 m² with Az 50,
// the second 50 x 10.468 = 523.4 m² with Az 40. Yield figures A / 100 x Az: 1000 / 100 x 50 =
// 500 and 523.4 / 100 x 40 = 209.36, together 709.36; the mean Ackerzahl (50 + 40) / 2 = 45
// is written "045". Parcel 2 is 50 m x 20.02 m = 1001 m²: 1000 m² with Az 50 and 1 m² with
// Az 23, yield figures 500 and 1 / 100 x 23 = 0.23, together 500.23; the unweighted mean
// (50 + 23) / 2 = 36.5 rounds away from zero to "037".
TEST_F(Flaechen, ZweiBodenschaetzungenMitZahlen)
{
    Flurstück(Fkz(1), Rechteck(1000, 1000, 1050, 1030.468));
    Flurstück(Fkz(2), Rechteck(2000, 1000, 2050, 1020.02));
    auto boden = [&](double e0, double n0, double e1, double n1, const char* kultur, const char* bodenart,
                     const char* stufe, const char* bz, const char* az) {
        Fläche(QStringLiteral("AX_Bodenschaetzung"), Rechteck(e0, n0, e1, n1), {},
               {{"kulturart", kultur}, {"bodenart", bodenart}, {"zustandsstufeOderBodenstufe", stufe},
                {"entstehungsartOderKlimastufeWasserverhaeltnisse", "1000"}, {"sonstigeAngaben", ""},
                {"bodenzahlOderGruenlandgrundzahl", bz}, {"ackerzahlOderGruenlandzahl", az}});
    };
    boden(990, 990, 1060, 1020, "1000", "1100", "1100", "48", "50");
    boden(990, 1020, 1060, 1040, "3000", "2100", "1200", "38", "40");
    boden(1990, 990, 2060, 1020, "1000", "1100", "1100", "52", "50");
    boden(1990, 1020, 2060, 1040, "1000", "1100", "1100", "21", "23");
    Rechnen();

    struct Fall { const char* feld; const char* eins; const char* zwei; };
    const Fall fälle[] = {
        {"AlkisFlaeche", "0001523.40", "0001001.00"},
        {"BS_Bodenschaetzung", "1000 0001000.00; 3000 0000523.40", "1000 0001000.00; 1000 0000001.00"},
        {"BS_Flaeche", "1000; 523.4", "1000; 1"},
        {"BS_GesamtFlaeche", "1523.4", "1001"},
        {"BS_bodenzahlOderGruenlandgrundzahl", "48; 38", "52; 21"},
        {"BS_ackerzahlOderGruenlandzahl", "50; 40", "50; 23"},
        {"BS_Ertragsmesszahl", "500; 209.36", "500; 0.23"},
        {"BS_GesamtErtragsmesszahl", "709.36", "500.23"},
        {"BS_AzMittel", "045", "037"},
        {"BS_kulturart", "Ackerland (A); Grünland (Gr)", "Ackerland (A); Ackerland (A)"},
        {"BS_bodenart", "Sand (S); Lehmiger Sand (lS)", "Sand (S); Sand (S)"},
        {"BS_zustandsstufeOderBodenstufe", "Zustandsstufe (1); Zustandsstufe (2)", "Zustandsstufe (1); Zustandsstufe (1)"},
        {"BS_entstehungsartOderKlimastufeWasserverhaeltnisse", "Diluvium (D); Diluvium (D)", "Diluvium (D); Diluvium (D)"},
        {"KL_kulturart", "1000; 3000", "1000; 1000"},
        {"KL_bodenart", "1100; 2100", "1100; 1100"},
        {"KL_zustandsstufeOderBodenstufe", "1100; 1200", "1100; 1100"},
        {"KL_entstehungsartOderKlimastufeWasserverhaeltnisse", "1000; 1000", "1000; 1000"},
    };
    for (const Fall& f : fälle) {
        EXPECT_EQ(S(Feld(Fkz(1), U(f.feld))), f.eins) << f.feld;
        EXPECT_EQ(S(Feld(Fkz(2), U(f.feld))), f.zwei) << f.feld;
    }
}

// A parcel with a hole and one with an arc: the pieces follow the outline.
TEST_F(Flaechen, LochUndBogen)
{
    // Inner rings run the other way round (clockwise).
    Flurstück(Fkz(1), Rechteck(0, 0, 100, 100), QStringLiteral("40 40 40 60 60 60 60 40 40 40"));
    // A half circle of radius 50 over the chord (200,0)-(300,0), bulging south.
    const QString bogen = QStringLiteral("300.000 0.000 250.000 -50.000 200.000 0.000");
    Flurstück(Fkz(2), QStringLiteral("200.000 0.000 200.000 100.000 300.000 100.000 ") + bogen, {}, 0, bogen);
    Fläche(QStringLiteral("AX_Heide"), Rechteck(-10, -60, 400, 50));
    Rechnen();
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "AX_Heide 0004800.00");   // 100 x 50 less the hole's half
    const double halbkreis = 3.14159265358979 * 50 * 50 / 2;
    EXPECT_NEAR(Val(Feld(Fkz(2), "AlkisNaFlaeche")), 5000 + halbkreis, 1.0);
    EXPECT_NEAR(Val(Feld(Fkz(2), "AlkisFlaeche")), 10000 + halbkreis, 1.0);
    EXPECT_EQ(S(Feld(Fkz(2), "AlkisOriNA")), "Heide");
    EXPECT_EQ(S(Feld(Fkz(2), "AlkisNaBeschreibung")), "Heide");
}

// A feature of the parcel's two parts in the other order: taken over without clipping.
TEST_F(Flaechen, GleicherUmringZweiteilig)
{
    const QString a = Rechteck(0, 0, 10, 10), b = Rechteck(20, 0, 30, 10);
    Flurstück(Fkz(1), a + QStringLiteral(";") + b);
    Fläche(QStringLiteral("AX_Wald"), Rechteck(0, 0, 5, 10), {}, {{"vegetationsmerkmal", "1100"}});
    Fläche(QStringLiteral("AX_Wald"), b + QStringLiteral(";") + a, {}, {{"vegetationsmerkmal", "1300"}});
    Fläche(QStringLiteral("AX_Bodenschaetzung"), b + QStringLiteral(";") + a, {},
           {{"kulturart", "1000"}, {"entstehungsartOderKlimastufeWasserverhaeltnisse", "1000;3000"},
            {"ackerzahlOderGruenlandzahl", "50"}, {"bodenzahlOderGruenlandgrundzahl", "48"}});
    Rechnen();
    // The whole parcel replaces the earlier piece of the first area.
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "AX_Wald 0000200.00");
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisOriNA")), "Wald 1300");
    EXPECT_EQ(S(Feld(Fkz(1), "BS_Bodenschaetzung")), "0000200.00");
    EXPECT_EQ(S(Feld(Fkz(1), "BS_Ertragsmesszahl")), "100");
    EXPECT_EQ(S(Feld(Fkz(1), "BS_AzMittel")), "50");
    // Two codes are looked up as on the piece path.
    EXPECT_EQ(S(Feld(Fkz(1), "BS_entstehungsartOderKlimastufeWasserverhaeltnisse")), "Diluvium (D) / Alluvium (Al)");
    const QStringList prot = Protokoll();
    EXPECT_TRUE(prot.contains(QStringLiteral(", 100.0%; FKZ: ") + Fkz(1) +
                              QStringLiteral("; Umring ALKIS = Umring NA; Fläche: 0000200.0000m²; lfd.Nr.0002; AX_Wald")))
        << S(prot);
    EXPECT_EQ(S(Prüffeld("AX_Wald", 2, "checkFullNA")), S("True " + Fkz(1)));
    EXPECT_EQ(S(Prüffeld("AX_Wald", 2, "checkAlkisSummeTeilFlaechen")), "0");
}

// A feature equal to a 10 m x 10 m parcel: equal areas mark it used up.
TEST_F(Flaechen, GleicheFlaeche)
{
    Flurstück(Fkz(1), Rechteck(0, 0, 10, 10));
    Flurstück(Fkz(2), Rechteck(10, 0, 20, 10));
    Fläche(QStringLiteral("AX_Gehoelz"), Rechteck(0, 0, 10, 10), {}, {{"funktion", "1000"}, {"vegetationsmerkmal", ""}});
    Rechnen();
    const QStringList prot = Protokoll();
    EXPECT_TRUE(prot.contains(QStringLiteral(", 050.0%; FKZ: ") + Fkz(1) +
                              QStringLiteral("; ALKIS-Fläche = NA-Fläche; Fläche: 0000100.0000m²; lfd.Nr.0001; AX_Gehoelz")))
        << S(prot);
    EXPECT_EQ(S(Prüffeld("AX_Gehoelz", 1, "checkFullNA")), S("True " + Fkz(1)));
    // Both fields exist: the (empty) vegetationsmerkmal decides, i.e. the class-level line.
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisOriNA")), "Gehoelz");
    EXPECT_EQ(S(Feld(Fkz(1), "KL_funktion")), "1000");
    EXPECT_EQ(S(Feld(Fkz(1), "KL_vegetationsmerkmal")), "");
    // The second parcel only touches the area: no piece, and it is reported.
    EXPECT_TRUE(Log().contains(QStringLiteral(", Info: Flst. ") + Fkz(2) + QStringLiteral(" ohne Verschneidung")))
        << S(Log());
    EXPECT_TRUE(prot.contains(QStringLiteral(", 100.0%; FKZ: ") + Fkz(2) +
                              QStringLiteral("; Flächenverschneidung ohne Ergebnis für: ") + NaKlassenVoll))
        << S(prot);
}

// A road reaching more than 327.67 m beyond the parcel goes to the clipper at once; a
// residential area without attribute fields takes its class-level line.
TEST_F(Flaechen, LangeStrasseUndWohnbauflaeche)
{
    Flurstück(Fkz(1), Rechteck(1000, 1000, 1050, 1050));
    Fläche(QStringLiteral("AX_Strassenverkehr"), Rechteck(0, 1040, 5000, 1050), {}, {{"funktion", "2311"}});
    Fläche(QStringLiteral("AX_Wohnbauflaeche"), Rechteck(1000, 1000, 1050, 1040));
    Rechnen();
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "AX_Wohnbauflaeche 0002000.00; AX_Strassenverkehr 0000500.00");
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisOriNA")), "Wohnbauflaeche; Strassenverkehr 2311");
    // The first land-use piece came from a table without the field.
    EXPECT_EQ(S(Feld(Fkz(1), "KL_funktion")), "; 2311");
    EXPECT_EQ(S(Prüffeld("AX_Strassenverkehr", 1, "checkFullNA")), "False");
}

// Two overlapping land-order areas: the first that yields a piece is the parcel's one.
TEST_F(Flaechen, ZweiBodenordnungsflaechen)
{
    Flurstück(Fkz(1), Rechteck(0, 0, 100, 100));
    Fläche(QStringLiteral("AX_BauRaumOderBodenordnungsrecht"), Rechteck(-50, -50, 50, 50), {},
           {{"bezeichnung", "Flurbereinigung Nord"}, {"artDerFestlegung", "1750"}});
    Fläche(QStringLiteral("AX_BauRaumOderBodenordnungsrecht"), Rechteck(0, 0, 100, 100), {},
           {{"bezeichnung", ""}, {"artDerFestlegung", "2000"}});
    Fläche(QStringLiteral("AX_Wald"), Rechteck(0, 0, 100, 100), {}, {{"vegetationsmerkmal", "1100"}});
    Rechnen();
    EXPECT_EQ(S(Feld(Fkz(1), "INFO_BauRaumOderBodenordnungsrecht")), "Flurbereinigung Nord; 1750");
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "AX_Wald 0010000.00");
    const QStringList prot = Protokoll();
    EXPECT_TRUE(prot.contains(QStringLiteral(", 100.0%; Sonderfläche: AX_BauRaumOderBodenordnungsrecht; FKZ: ") + Fkz(1) +
                              QStringLiteral("; lfd.Nr.0001; mit Bezeichnung: Flurbereinigung Nord")))
        << S(prot);
    EXPECT_TRUE(prot.contains(QStringLiteral(", 100.0%; FKZ: ") + Fkz(1) +
                              QStringLiteral("; Fläche: 0000000.0000m²; lfd.Nr.0001; AX_BauRaumOderBodenordnungsrecht")))
        << S(prot);
    // The second one is passed over: examined (False) but not measured.
    EXPECT_EQ(S(Prüffeld("AX_BauRaumOderBodenordnungsrecht", 2, "checkFullNA")), "False");
    EXPECT_EQ(S(Prüffeld("AX_BauRaumOderBodenordnungsrecht", 2, "checkAlkisGesamtFlaeche")), "<null>");
}

// A sliver of 0.03 m² counts only above the minimum area.
TEST_F(Flaechen, SplitterflaecheUndMindestflaeche)
{
    Flurstück(Fkz(1), Rechteck(0, 0, 10, 10));
    Fläche(QStringLiteral("AX_Heide"), Rechteck(9.99, 0, 30, 3));   // 0.01 x 3 inside the parcel
    Rechnen(0.05);
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "");
    EXPECT_TRUE(Log().contains(QStringLiteral(", Info: Flst. ") + Fkz(1) + QStringLiteral(" ohne Verschneidung")));

    ALKISDatenbank.Ausführen(QStringLiteral("DELETE FROM \"AX_Heide\""));
    Fläche(QStringLiteral("AX_Heide"), Rechteck(9.99, 0, 30, 3));
    PrüffelderAnlegen = true;
    Rechnen(0.005);
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "AX_Heide 0000000.03");
}

// The minimum area on both sides: a sliver of 1 cm x 0.5 m = 0.005 m² equals the default
// minimum and is no piece; one of 1 cm x 0.6 m = 0.006 m² is.
TEST_F(Flaechen, MindestflaecheAufDerGrenze)
{
    struct Fall { double höhe; const char* na; };
    for (const Fall& f : {Fall{0.5, ""}, Fall{0.6, "AX_Heide 0000000.01"}}) {
        SCOPED_TRACE(f.höhe);
        ALKISDatenbank.Ausführen(QStringLiteral("DELETE FROM \"AX_Flurstueck\""));
        ALKISDatenbank.Ausführen(QStringLiteral("DROP TABLE IF EXISTS \"AX_Heide\""));
        Flurstück(Fkz(1), Rechteck(0, 0, 10, 10));
        Fläche(QStringLiteral("AX_Heide"), Rechteck(9.99, 0, 30, f.höhe));
        PrüffelderAnlegen = true;
        Rechnen();
        EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), f.na);
    }
}

// Parcels not chosen keep their fields. Escape pressed in a window while the first parcel
// is worked comes as the question at the next parcel: "Ja" computes only the listed parcels
// from there on, "Nein" goes on with all of them, and so does Return in the real box.
TEST_F(Flaechen, AuswahlUndAbbruch)
{
    QWidget fenster;
    fenster.show();
    for (const char* fall : {"Ja", "Nein", "Return"}) {
        SCOPED_TRACE(fall);
        const bool echteBox = std::string_view(fall) == "Return";
        ALKISDatenbank.Ausführen(QStringLiteral("DELETE FROM \"AX_Flurstueck\"; DROP TABLE IF EXISTS \"AX_Heide\""));
        Flurstück(Fkz(1), Rechteck(0, 0, 10, 10));
        Flurstück(Fkz(2), Rechteck(10, 0, 20, 10));
        Flurstück(Fkz(3), Rechteck(20, 0, 30, 10));
        ALKISDatenbank.Ausführen(QStringLiteral("UPDATE \"AX_Flurstueck\" SET AlkisNA = 'alt'"));
        Fläche(QStringLiteral("AX_Heide"), Rechteck(0, 0, 30, 10));
        ALKISNaBerechnen = true;
        PrüffelderAnlegen = true;
        dienst->einträge.clear();
        auto& f = ZusammenstellungFenster();
        f.LstAuswFkzKatavo = {Fkz(3)};
        f.LogLeeren();
        bool gedrückt = false;
        f.anzeigeGeändert = [&] {
            if (!gedrückt && f.Label1.contains(QStringLiteral("; 1/3 Flst."))) {
                gedrückt = true;
                QTimer::singleShot(0, &fenster, [&] { QTest::keyClick(&fenster, Qt::Key_Escape); });
            }
        };
        std::vector<EchteFragen::Box> boxen;
        if (echteBox) {
            EchteFragen echt;
            Flächenverschneidung(0.005, Nutzungsartkatalog());
            boxen = echt.boxen;
        } else {
            dienst->antworten = {std::string_view(fall) == "Ja" ? Antwort::Ja : Antwort::Nein};
            Flächenverschneidung(0.005, Nutzungsartkatalog());
            for (const auto& e : dienst->einträge)
                boxen.push_back({e.titel, e.text, QString(), e.antwort == Antwort::Ja ? "Ja" : "Nein", QString()});
        }
        f.anzeigeGeändert = nullptr;
        ASSERT_EQ(boxen.size(), 1u);
        EXPECT_EQ(S(boxen.front().text), "Wollen Sie die Berechnungen wirklich abbrechen?   ");
        EXPECT_EQ(S(boxen.front().titel), "Flächenverschneidung");
        if (echteBox) {
            EXPECT_EQ(S(boxen.front().standard), "Nein");
        }
        const bool ja = boxen.front().geklickt == "Ja";
        EXPECT_EQ(ja, std::string_view(fall) == "Ja");
        EXPECT_FALSE(AbbruchAngefordert());
        EXPECT_EQ(ALKISNaBerechnen, !ja);
        EXPECT_EQ(Log().contains(QStringLiteral(", Abbruch Flächenverschneidung")), ja);
        EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "AX_Heide 0000100.00");
        EXPECT_EQ(S(Feld(Fkz(2), "AlkisNA")), ja ? "alt" : "AX_Heide 0000100.00");
        EXPECT_EQ(S(Feld(Fkz(3), "AlkisNA")), "AX_Heide 0000100.00");
    }
}

TEST_F(Flaechen, Klassenlisten)
{
    auto& f = ZusammenstellungFenster();
    EXPECT_EQ(NaKlassenliste().split(';').size(), 29);
    f.chkQuickBSBerechnung = 1;
    EXPECT_EQ(S(NaKlassenliste()), "AX_Bodenschaetzung");
    f.chkQuickNaBerechnung = 1;
    EXPECT_EQ(NaKlassenliste().split(';').size(), 7);
    f.chkQuickNaBerechnung = 0;
    f.chkQuickBSBerechnung = 0;
    f.chkQuickLWBerechnung = 1;
    EXPECT_EQ(S(NaKlassenliste()), "AX_Landwirtschaft");
}

TEST_F(Flaechen, AuswahlNaBerechnungFragen)
{
    auto& f = ZusammenstellungFenster();
    f.chkMitNaBerechnung = 0;
    AuswahlNaBerechnung(5);
    EXPECT_TRUE(dienst->einträge.empty());

    f.chkMitNaBerechnung = 1;
    f.GridDAOTabelle = QStringLiteral("AX_Flurstueck");
    f.LstAuswFkzKatavo = {Fkz(1)};
    dienst->antworten.push_back(Antwort::Ja);
    AuswahlNaBerechnung(1234);
    EXPECT_EQ(S(dienst->LetzterText()), "Sollen für 1234 Flurstücke zusätzlich Flächenverschneidungen durchgeführt werden?   ");
    EXPECT_FALSE(ALKISNaBerechnen);

    f.GridDAOTabelle = QStringLiteral("Alkis");
    dienst->antworten.push_back(Antwort::Ja);
    AuswahlNaBerechnung();
    EXPECT_EQ(S(dienst->LetzterText()), "Sollen für alle Flurstücke zusätzlich Flächenverschneidungen durchgeführt werden?   ");
    EXPECT_TRUE(ALKISNaBerechnen);

    // Asked by the main window's land-use command: no box for a filled list.
    f.GridDAOTabelle = QStringLiteral("AX_Flurstueck");
    const std::size_t vorher = dienst->einträge.size();
    ALKISOhneNachfrage = true;
    AuswahlNaBerechnung();
    ALKISOhneNachfrage = false;
    EXPECT_EQ(dienst->einträge.size(), vorher);
    EXPECT_FALSE(ALKISNaBerechnen);
    ALKISNaBerechnen = true;
}

// Drawings go to the instance's own folder; other files of the working folder stay.
TEST_F(Flaechen, Zeichnungen)
{
    const QString fremd = tempArbeitsverzeichnis + QStringLiteral("fremd.svg");
    QFile d(fremd);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.close();
    Flurstück(Fkz(123), Rechteck(0, 0, 10, 10));
    Fläche(QStringLiteral("AX_Wald"), Rechteck(0, 0, 5, 10), {}, {{"vegetationsmerkmal", "1100"}});
    Fläche(QStringLiteral("AX_Wald"), Rechteck(5, 0, 10, 10), {}, {{"vegetationsmerkmal", "1100"}});
    ZusammenstellungFenster().chkSVGlöschen = 0;
    Rechnen();
    const QStringList bilder = QDir(NaZeichnungsOrdner()).entryList({QStringLiteral("*.svg")}, QDir::Files);
    ASSERT_EQ(bilder.size(), 2) << S(bilder);
    EXPECT_TRUE(bilder[0].endsWith(QStringLiteral("_00123-0000_AX_Wald_Nr.1.svg")) ||
                bilder[1].endsWith(QStringLiteral("_00123-0000_AX_Wald_Nr.1.svg")))
        << S(bilder);
    EXPECT_TRUE(QFile::exists(fremd));
    // A second run starts with this instance's folder emptied.
    ZusammenstellungFenster().chkSVGlöschen = 1;
    PrüffelderAnlegen = true;
    Rechnen();
    EXPECT_TRUE(QDir(NaZeichnungsOrdner()).entryList({QStringLiteral("*.svg")}, QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(fremd));
}

// An outline that cannot be read is reported and the run goes on.
TEST_F(Flaechen, UnlesbarerUmring)
{
    Flurstück(Fkz(1), Rechteck(0, 0, 10, 10));
    Fläche(QStringLiteral("AX_Heide"), QStringLiteral("0 0 10 x 10 10 0 0"));
    Fläche(QStringLiteral("AX_Heide"), Rechteck(0, 0, 10, 5));
    Rechnen();
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "AX_Heide 0000050.00");
    bool fehler = false;
    for (const QString& z : Log())
        fehler = fehler || z.startsWith(QStringLiteral(", ERR: "));
    EXPECT_TRUE(fehler) << S(Log());
}

// The in-process intersection gives the areas of the clip-file exchange (the polygon texts
// of parcel and area, their intersection text, the rings read back from it).
TEST(FlaechenClipper, WieClipDateien)
{
    const KoordRinge flst = KoordStringZuRing(Rechteck(0, 0, 100, 100) + QStringLiteral(";") + Rechteck(200, 0, 250, 50),
                                              QStringLiteral(";"), QStringLiteral(" "));
    const KoordRinge loch = KoordStringZuRing(QStringLiteral("40 40 40 60.0005 60 60 60 40 40 40"), QStringLiteral(";"),
                                              QStringLiteral(" "));
    const KoordRinge fläche = KoordStringZuRing(QStringLiteral("50.123 -20 300 -20.0004 300 30.3333 50 80 50.123 -20"),
                                                QStringLiteral(";"), QStringLiteral(" "));
    const KoordRinge ohne = LeereRinge();
    const QString lösung = ClipperSchnitt(RingZuClipText(flst, loch), RingZuClipText(fläche, ohne));
    const double überDateien = FlaecheUTMKorrigiert(ClipTextZuRing(lösung));
    const double imProzess = FlaecheUTMKorrigiert(NaSchnitt(flst, loch, fläche, ohne));
    EXPECT_GT(imProzess, 1000);
    EXPECT_DOUBLE_EQ(imProzess, überDateien);
    // Nothing in common: no rings, as the file's first line 0.
    const KoordRinge fern = KoordStringZuRing(Rechteck(1000, 1000, 1010, 1010), QStringLiteral(";"), QStringLiteral(" "));
    EXPECT_TRUE(NaSchnitt(flst, loch, fern, ohne).empty());
    EXPECT_TRUE(ClipperSchnitt(RingZuClipText(flst, loch), RingZuClipText(fern, ohne)).startsWith(QStringLiteral("0\r\n")));
}

// A clip that fails books nothing for its area and leaves nothing for the next one: every
// piece comes from its own intersection.
TEST_F(Flaechen, FehlgeschlagenerSchnittBuchtNichts)
{
    Flurstück(Fkz(7, 2), Rechteck(0, 0, 10, 10));
    // One corner beyond the clip grid's range, far to the west.
    Fläche(QStringLiteral("AX_Heide"), QStringLiteral("0 0 10 0 10 10 -2000000000000 5 0 0"));
    Fläche(QStringLiteral("AX_Heide"), Rechteck(0, 0, 10, 4));
    Rechnen();
    EXPECT_TRUE(Log().contains(QStringLiteral(", Flst.: 7/2 Clipp-File fehlt!"))) << S(Log());
    EXPECT_EQ(S(Feld(Fkz(7, 2), "AlkisNA")), "AX_Heide 0000040.00");
    EXPECT_EQ(S(Prüffeld("AX_Heide", 1, "checkAlkisSummeTeilFlaechen")), "0");
    EXPECT_EQ(S(Prüffeld("AX_Heide", 2, "checkAlkisSummeTeilFlaechen")), "40");
}

// The land-use entry of each piece comes from its own codes: an empty or Null code takes the
// class-level line, never the entry of the piece before; a code that only begins a longer one
// finds nothing. A ";" inside a catalogue text stays in its own field.
TEST_F(Flaechen, NutzungsartJeStueck)
{
    Flurstück(Fkz(1), Rechteck(0, 0, 40, 10));
    Fläche(QStringLiteral("AX_Wald"), Rechteck(0, 0, 10, 10), {}, {{"vegetationsmerkmal", "1300"}});
    Fläche(QStringLiteral("AX_Wald"), Rechteck(10, 0, 20, 10), {}, {{"vegetationsmerkmal", "<null>"}});
    Fläche(QStringLiteral("AX_Wald"), Rechteck(20, 0, 30, 10), {}, {{"vegetationsmerkmal", "130"}});
    Fläche(QStringLiteral("AX_Heide"), Rechteck(30, 0, 40, 10));
    Flächenverschneidung(0.005, QStringLiteral("Nutzungsart = AX_Heide = = = Heide = Heide; trocken\r\n") + Nutzungsartkatalog());
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisOriNA")), "Wald 1300; Wald; ; Heide");
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNaBeschreibung")), "Laub- und Nadelholz; Wald; ; Heide; trocken");
    EXPECT_EQ(S(Feld(Fkz(1), "KL_vegetationsmerkmal")), "1300; ; 130");
}

// A land-order area equal to the parcel's outline is its special area, as a piece would be.
TEST_F(Flaechen, BodenordnungGleicherUmring)
{
    const QString a = Rechteck(0, 0, 10, 10), b = Rechteck(20, 0, 30, 10);
    Flurstück(Fkz(1), a + QStringLiteral(";") + b);
    Fläche(QStringLiteral("AX_BauRaumOderBodenordnungsrecht"), b + QStringLiteral(";") + a, {},
           {{"bezeichnung", "Umlegung Süd"}, {"artDerFestlegung", "1750"}});
    Fläche(QStringLiteral("AX_Wald"), a, {}, {{"vegetationsmerkmal", "1100"}});
    Rechnen();
    EXPECT_EQ(S(Feld(Fkz(1), "INFO_BauRaumOderBodenordnungsrecht")), "Umlegung Süd; 1750");
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "AX_Wald 0000100.00");
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisOriNA")), "Wald 1100");
    const QStringList prot = Protokoll();
    EXPECT_TRUE(prot.contains(QStringLiteral(", 100.0%; Sonderfläche: AX_BauRaumOderBodenordnungsrecht; FKZ: ") + Fkz(1) +
                              QStringLiteral("; lfd.Nr.0001; mit Bezeichnung: Umlegung Süd")))
        << S(prot);
}

// Parcels of the same number in two districts: one drawing each, none overwritten.
TEST_F(Flaechen, ZeichnungenGleicherNummer)
{
    const QString k1 = QStringLiteral("051234001001230000__"), k2 = QStringLiteral("051235001001230000__");
    Flurstück(k1, Rechteck(0, 0, 10, 10));
    Flurstück(k2, Rechteck(10, 0, 20, 10));
    Fläche(QStringLiteral("AX_Heide"), Rechteck(0, 0, 20, 10));
    ZusammenstellungFenster().chkSVGlöschen = 0;
    Rechnen();
    EXPECT_EQ(QDir(NaZeichnungsOrdner()).entryList({QStringLiteral("*.svg")}, QDir::Files).size(), 2);
}

// A result field missing in the parcel table and a missing catalogue: reported, the other
// fields are written and the run goes on.
TEST_F(Flaechen, FehlendesFeldUndFehlenderKatalog)
{
    ALKISDatenbank.Ausführen(QStringLiteral("ALTER TABLE \"AX_Flurstueck\" DROP COLUMN \"KL_funktion\""));
    Flurstück(Fkz(1), Rechteck(0, 0, 10, 10));
    Flurstück(Fkz(2), Rechteck(10, 0, 20, 10));
    Fläche(QStringLiteral("AX_Strassenverkehr"), Rechteck(0, 0, 20, 10), {}, {{"funktion", "2311"}});
    Flächenverschneidung(0.005, QString());
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "AX_Strassenverkehr 0000100.00");
    EXPECT_EQ(S(Feld(Fkz(2), "AlkisNA")), "AX_Strassenverkehr 0000100.00");
    EXPECT_EQ(S(Feld(Fkz(2), "AlkisOriNA")), "");
    bool gemeldet = false;
    for (const QString& z : Log())
        gemeldet = gemeldet || (z.contains(QStringLiteral("3265")) && z.contains(QStringLiteral("KL_funktion")));
    EXPECT_TRUE(gemeldet) << S(Log());
}

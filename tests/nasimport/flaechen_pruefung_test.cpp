// The area check and adjustment after the intersection run.
#include "flaechen_fixture.h"

namespace {

// One row is one parcel: the upper fields are written straight into its table row, the lower ones
// are the texts read back after the check. Area lists join their parts with "; ", and an empty
// string stands for a parcel without that information.
struct Fall
{
    const char* alkis;      // AlkisFlaeche
    const char* amtlich;    // amtlicheFlaeche
    const char* na;         // AlkisNA
    const char* naFläche;   // AlkisNaFlaeche (= AlkisOriNaFlaeche)
    const char* bs;         // BS_Bodenschaetzung
    const char* bsFläche;   // BS_Flaeche
    const char* emz;        // BS_Ertragsmesszahl
    // expected
    const char* naNeu;
    const char* naFlächeNeu;
    // Computed area less the sum of the unscaled parts: the fourth row gives 0 - 300 = -300,
    // although its official area is 700.
    const char* naDiff;
    // Computed less official area in whole square metres, then as a percentage: 1002.30 - 1000
    // gives 2 m² and 0.2%.
    const char* amtlDiff;
    const char* bsNeu;
    const char* bsFlächeNeu;
    const char* emzNeu;
    // Also taken before scaling: 1002.30 - 250.00 = 752.30, not 1000 - 249.43 = 750.57.
    const char* bsDiff;
};

}  // namespace

// Sets the fields by hand and calls the check alone, so no intersection is needed and the parcels
// can do without an outline.
TEST_F(Flaechen, FlaechenpruefungTabelle)
{
    // The factor is official / computed area, in the first row 1000 / 1002.30 = 0.997705. Land-use
    // parts come out at one decimal: 600.30 gives 598.92, written 598.90, and 402.00 gives 401.08,
    // written 401.10. Soil area and yield figure keep two: 250 gives 249.43 and 125 gives 124.71.
    const Fall fälle[] = {
        // Scaled part by part, roundings not redistributed; a multi-word item keeps its first word.
        {"0001002.30", "1000", "AX_Wald 0000600.30; AX_Heide  Extra 0000402.00", "0000600.30; 0000402.00",
         "1000 0000250.00", "250", "125", "AX_Wald 0000598.90; AX_Heide 0000401.10", "0000598.90; 0000401.10",
         "0000000.00", "00002m² --> 0.2%", "1000 0000249.43", "249.43", "124.71", "0000752.30"},
        // Computed area smaller than the official one.
        {"0000998.00", "1000", "AX_Wald 0000998.00", "0000998.00", "", "", "", "AX_Wald 0001000.00", "0001000.00",
         "0000000.00", "-00002m² --> -0.2%", "", "", "", "ohne Verteilung (Fläche = 0)"},
        // No official area: the parts stay as computed.
        {"0000500.00", "", "AX_Wald 0000500.00", "0000500.00", "1000 0000500.00", "500", "250", "AX_Wald 0000500.00",
         "0000500.00", "0000000.00", "ohne Verteilung (Fläche = 0)", "1000 0000500.00", "500", "250", "0000000.00"},
        // No computed area (after a parcel with a factor): unscaled as well.
        {"0000000.00", "700", "AX_Wald 0000300.00", "0000300.00", "", "", "", "AX_Wald 0000300.00", "0000300.00",
         "-0000300.00", "ohne Verteilung (Fläche = 0)", "", "", "", "ohne Verteilung (Fläche = 0)"},
        // Blanks only: without land-use parts.
        {"0000100.00", "100", "x", "   ", "", "", "", "", "", "ohne Verteilung (Fläche = 0)",
         "ohne Verteilung (Fläche = 0)", "", "", "", "ohne Verteilung (Fläche = 0)"},
    };
    int n = 0;
    for (const Fall& f : fälle) {
        const QString fkz = Fkz(++n);
        Flurstück(fkz, QString());
        // The values are bound by position, so their order must follow the placeholders. Part and
        // total soil fields get the same value because no row has more than one soil part.
        ALKISDatenbank.Ausführen(
            QStringLiteral("UPDATE \"AX_Flurstueck\" SET AlkisFlaeche = ?, amtlicheFlaeche = ?, AlkisNA = ?, "
                           "AlkisNaFlaeche = ?, AlkisOriNaFlaeche = ?, BS_Bodenschaetzung = ?, BS_Flaeche = ?, "
                           "BS_Ertragsmesszahl = ?, BS_GesamtFlaeche = ?, BS_GesamtErtragsmesszahl = ? "
                           "WHERE flurstueckskennzeichen = ?"),
            {f.alkis, f.amtlich, f.na, f.naFläche, f.naFläche, f.bs, f.bsFläche, f.emz, f.bsFläche, f.emz, fkz});
    }
    ZusammenstellungFenster().chkMitFlächenAnpassung = 1;
    FlächenPrüfung();
    // Restarting the count pairs each row with the parcel key it was stored under.
    n = 0;
    for (const Fall& f : fälle) {
        const QString fkz = Fkz(++n);
        SCOPED_TRACE(n);
        EXPECT_EQ(S(Feld(fkz, "AlkisNA")), f.naNeu);
        EXPECT_EQ(S(Feld(fkz, "AlkisNaFlaeche")), f.naFlächeNeu);
        // The original areas must survive the adjustment, as they are the only record of the
        // unscaled parts.
        EXPECT_EQ(S(Feld(fkz, "AlkisOriNaFlaeche")), f.naFläche);
        EXPECT_EQ(S(Feld(fkz, "AlkisNAFlaechenDifferenz")), f.naDiff);
        EXPECT_EQ(S(Feld(fkz, "AlkisAmtlichFlaechenDifferenz")), f.amtlDiff);
        EXPECT_EQ(S(Feld(fkz, "BS_Bodenschaetzung")), f.bsNeu);
        EXPECT_EQ(S(Feld(fkz, "BS_Flaeche")), f.bsFlächeNeu);
        EXPECT_EQ(S(Feld(fkz, "BS_Ertragsmesszahl")), f.emzNeu);
        EXPECT_EQ(S(Feld(fkz, "AlkisBSFlaechenDifferenz")), f.bsDiff);
        if (*f.bs) {
            EXPECT_EQ(S(Feld(fkz, "BS_OriFlaeche")), f.bsFläche);
        }
    }
    // The total follows the scaled part; it went in as 250.
    EXPECT_EQ(S(Feld(Fkz(1), "BS_GesamtFlaeche")), "249.43");
    // The parcels without a factor are reported.
    int fehler = 0;
    for (const QString& z : Log())
        fehler += z.startsWith(QStringLiteral(", ERR: 11 Division durch Null"));
    EXPECT_EQ(fehler, 3) << S(Log());
    EXPECT_EQ(ZusammenstellungFenster().LstProtokoll.size(), 6);
}

// Unticked: nothing changes, but what the protocol list holds is written out.
TEST_F(Flaechen, FlaechenpruefungOhneAnpassung)
{
    Flurstück(Fkz(1), Rechteck(0, 0, 10, 10), {}, 90);
    Fläche(QStringLiteral("AX_Heide"), Rechteck(0, 0, 10, 10));
    auto& f = ZusammenstellungFenster();
    f.LstProtokoll << QStringLiteral("vorher gesammelt");
    Rechnen();
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNaFlaeche")), "0000100.00");
    // Null, not an empty text: the field was never written.
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisAmtlichFlaechenDifferenz")), "<null>");
    EXPECT_TRUE(DateiLesen(ProtokollDatei).contains(QStringLiteral("vorher gesammelt\r\n")));
    EXPECT_TRUE(f.LstProtokoll.isEmpty());

    f.chkMitFlächenAnpassung = 1;
    // Set before repeating the run, since the area table still carries check fields from the first
    // one.
    PrüffelderAnlegen = true;
    Rechnen();
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNaFlaeche")), "0000090.00");
    // The percentage refers to the official area: 10 / 90 = 11.1%, where the computed area would
    // give 10%.
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisAmtlichFlaechenDifferenz")), "00010m² --> 11.1%");
    EXPECT_TRUE(Protokoll().contains(QStringLiteral(", Flächenprüfung für folgende Flächen...")));
}

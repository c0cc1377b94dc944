// The land-use areas read the numbers of their ring texts as the exports do (XML's form): a
// ring in Basic's form is refused clearly and nothing stored is lost.
#include "flaechen_fixture.h"

namespace {

// A parcel whose outline holds "1D1" (read as 10 before) keeps its stored results and is
// reported; an area whose outline holds "&HA" takes part in nothing and is reported; the
// other parcel is intersected as before.
TEST_F(Flaechen, ARingInBasicsFormIsRefusedAndTheParcelKeepsWhatItHad)
{
    Flurstück(Fkz(1), QStringLiteral("0 0 1D1 0 10 10 0 10 0 0"));
    Flurstück(Fkz(2), Rechteck(0, 0, 10, 10));
    ALKISDatenbank.Ausführen(QStringLiteral("UPDATE \"AX_Flurstueck\" SET \"AlkisNA\" = 'gespeichert', "
                                            "\"AlkisFlaeche\" = '0000077.00' WHERE flurstueckskennzeichen = ?"),
                             {Fkz(1)});
    Fläche(QStringLiteral("AX_Heide"), QStringLiteral("0 0 &HA 0 10 10 0 10 0 0"));
    Fläche(QStringLiteral("AX_Heide"), Rechteck(0, 0, 10, 5));
    Rechnen();
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisNA")), "gespeichert");
    EXPECT_EQ(S(Feld(Fkz(1), "AlkisFlaeche")), "0000077.00");
    EXPECT_EQ(S(Feld(Fkz(2), "AlkisNA")), "AX_Heide 0000050.00");
    QStringList fehler;
    for (const QString& z : Log())
        if (z.startsWith(QStringLiteral(", ERR: ")))
            fehler << z;
    EXPECT_EQ(fehler.filter(QStringLiteral("Koordinatenwert ist keine Zahl: \"1D1\"")).size(), 1) << S(fehler);
    EXPECT_EQ(fehler.filter(QStringLiteral("Koordinatenwert ist keine Zahl: \"&amp;HA\"")).size(), 1) << S(fehler);
}

}  // namespace

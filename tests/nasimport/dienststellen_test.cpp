// Office and court names of a delivery whose keys the fixed positions of the municipality
// key do not fit: the cadastral district names its offices, the land-register district its
// court, both as offices of the delivery.
#include "zusammenstellung_fixture.h"

#define EXPECT_EQ_T(a, b) EXPECT_EQ(T(a), T(b))

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TEST_F(Zusammenstellung, DienststelleUndAmtsgerichtAusDerLieferung)
{
    Importieren(NasFixture(S("dienststellen.xml")));
    Kompilieren();
    const QStringList zeilen = Spalte(
        S("SELECT concat(\"Flurstückskennzeichen\", '|', \"Katasteramt\", '|', \"Dienststelle\", '|', \"Amtsgericht\") "
          "FROM \"Alkis\" ORDER BY \"IDlfd_Nr\""));
    EXPECT_EQ_T(zeilen,
                QStringList({// of two offices the Katasteramt; the court's key names a Grundbuchamt and another office
                             S("05471100300001000000|Katasteramt Beispielkreis|Katasteramt Beispielkreis|Amtsgericht Beispielstadt"),
                             // no Katasteramt among them: the first; a court key the delivery does not hold
                             S("05471200300002000000|Gutachterausschuss Beispielkreis|Gutachterausschuss Beispielkreis|"),
                             // the fixed key positions and the court table find names: they stay
                             S("12345600300003000000|Katasteramt Musterkreis|Katasteramt Musterkreis|Amtsgericht Musterstadt")}));
    // An office found in the delivery is not a missing reference.
    EXPECT_TRUE(LogZeilen().filter(S("AX_Dienststelle")).isEmpty()) << T(LogZeilen());
    EXPECT_FALSE(Protokolltext().contains(S("AX_Dienststelle, Index")));
}

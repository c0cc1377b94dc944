// The clipboard texts against golden texts.
#include "gridhilfe.h"
#include "gridtools/zwischenablage.h"

namespace {

// The cells of each test row follow this order, so a column inserted here shifts the meaning of
// the rows below.
const QStringList ParzellenSpalten = {U("Gemarkungsschlüssel"), U("Flur"), U("Flurstück"), U("Prüfzeichen"),
                                      U("Aktualitätsnummer"), U("Fläche"), U("Straßenschlüssel"),
                                      U("Lagebezeichnung"), U("Nutzungsart")};

struct KafPlotFall
{
    const char* was;
    QStringList zeile;
    // The whole record including its CRLF, compared character by character, so blanks used as
    // padding count.
    const char* erwartet;
};

// Widths are minimums: the Gemarkungsschlüssel is filled with zeros to 6 digits, Flur to 3,
// Aktualitätsnummer to 2 and the Straßenschlüssel to 5, while the Flurstück is filled with blanks
// on the left to 9. Longer values are not cut, so "1234567" and "123456789/12" appear in full, and
// "A1", which is no number, goes out unpadded.
TEST(KafPlot, ParzellenzeileNachDenZahlregeln)
{
    // The Prüfzeichen becomes a whole number: "7a" gives 7, "2.6" rounds to 3, and "x", "abc" or
    // an empty cell give 0. A street key that is empty or only blanks drops the whole S= part,
    // whereas an empty Lagebezeichnung keeps its "L=". Each blank turns into one underscore, so
    // two blanks give two.
    const KafPlotFall fälle[] = {
        {"Beispiel", {"1234", "5", "123", "7", "1", "1520", "815", "Am Feld 3", ""},
         "C!Flst: 001234-005-      123/000.7.01 F=1520 S=00815 L=Am_Feld_3\r\n"},
        {"ohne Straße", {"1234", "5", "123", "7", "1", "1520", "", "Am Feld 3", ""},
         "C!Flst: 001234-005-      123/000.7.01 F=1520 L=Am_Feld_3\r\n"},
        {"Straße nur Blanks", {"1234", "5", "123", "7", "1", "1520", "   ", "Am Feld 3", ""},
         "C!Flst: 001234-005-      123/000.7.01 F=1520 L=Am_Feld_3\r\n"},
        {"Lage leer", {"1234", "5", "123", "7", "1", "1520", "815", "", ""},
         "C!Flst: 001234-005-      123/000.7.01 F=1520 S=00815 L=\r\n"},
        {"Blanks in Folge", {"1234", "5", "123", "7", "1", "1520", "", "Am  Feld   3", ""},
         "C!Flst: 001234-005-      123/000.7.01 F=1520 L=Am__Feld___3\r\n"},
        {"langes Flurstück", {"1234", "5", "123456789/12", "7", "1", "1520", "", "X", ""},
         "C!Flst: 001234-005-123456789/12/000.7.01 F=1520 L=X\r\n"},
        {"Prüfzeichen leer, Aktualität 3, Flur 12, Gemarkung sechsstellig",
         {"121234", "12", "9", "", "3", "7", "", "X", ""}, "C!Flst: 121234-012-        9/000.0.03 F=7 L=X\r\n"},
        {"Zahl länger als das Feld, Text unverändert", {"1234567", "A1", "9", "x", "123", "7", "", "X", ""},
         "C!Flst: 1234567-A1-        9/000.0.123 F=7 L=X\r\n"},
        {"Prüfzeichen mit Nachkomma", {"1", "1", "9", "2.6", "1", "7", "", "X", ""},
         "C!Flst: 000001-001-        9/000.3.01 F=7 L=X\r\n"},
        // Each padded field one below and exactly at its width.
        {"Breiten eins darunter", {"12345", "99", "12345678", "7a", "9", "7", "1234", "X", ""},
         "C!Flst: 012345-099- 12345678/000.7.09 F=7 S=01234 L=X\r\n"},
        {"Breiten genau erreicht", {"123456", "100", "123456789", "abc", "10", "7", "12345", "X", ""},
         "C!Flst: 123456-100-123456789/000.0.10 F=7 S=12345 L=X\r\n"},
    };
    for (const KafPlotFall& f : fälle) {
        auto g = Grid(ParzellenSpalten, {f.zeile});
        Auswählen(*g, {1});
        // The flag true leaves out the "C N=" line, so the Nutzungsart cell plays no part here.
        EXPECT_EQ(KafPlotText(*g, true), U(f.erwartet)) << f.was;
    }
}

TEST(KafPlot, AuswahlInGridfolgeMitNutzungszeile)
{
    // Rows 2 and 3 are identical on purpose: a selected duplicate is written again, not merged.
    auto g = Grid(ParzellenSpalten, {{"1", "1", "10", "1", "1", "100", "", "A", "Wald"},
                                     {"1", "1", "11", "1", "1", "200", "", "B", ""},
                                     {"1", "1", "11", "1", "1", "200", "", "B", ""},
                                     {"1", "1", "12", "1", "1", "300", "", "C", "Acker"}});
    Auswählen(*g, {2, 3, 4});
    const QString b = U("C!Flst: 000001-001-       11/000.1.01 F=200 L=B\r\n");
    const QString c = U("C!Flst: 000001-001-       12/000.1.01 F=300 L=C\r\n");
    EXPECT_EQ(KafPlotText(*g, true), b + b + c);
    // With the flag false a land-use line follows each parcel line, and an empty Nutzungsart still
    // gives "C N=".
    EXPECT_EQ(KafPlotText(*g, false), b + U("C N=\r\n") + b + U("C N=\r\n") + c + U("C N=Acker\r\n"));

    // Without a selection: the current row alone.
    g->AuswahlAufheben();
    // Row 1 was not part of the selection above, so its record can only come from the fallback to
    // the current row.
    g->SetzeAktuelleZeile(1);
    EXPECT_EQ(KafPlotText(*g, false), U("C!Flst: 000001-001-       10/000.1.01 F=100 L=A\r\nC N=Wald\r\n"));
    // A grid without rows offers nothing to fall back to and gives an empty text.
    auto leer = Grid(ParzellenSpalten);
    EXPECT_EQ(KafPlotText(*leer, false), QString());
}

// Shared by the owner tests below. The Grundbuchblatt matters only for the list with sheet
// numbers; the address texts do not contain it.
const QStringList EigentümerSpalten = {U("Eigentümerposition"), U("Name"), U("Namenszusatz"), U("Straße"), U("Ort"),
                                       U("Grundbuchblatt")};

// Name, addition, street and town each take a line, and cells that are empty or only blanks take
// none. Text from a "*" onwards is dropped, so the addition "*12.03.1950" disappears as a whole.
TEST(Adressblock, LetzteAuswahlUndSternregeln)
{
    auto g = Grid(EigentümerSpalten, {{"0001", "Müller, Anna", "geb. Beispiel", "Hauptstraße 1", "12345 Musterdorf", "100"},
                                      {"0002", "Weber, Karl", "*12.03.1950", "Am Markt 2", "12345 Musterdorf", "100"},
                                      {"0003", "Koch *verstorben", "", "Feldweg 3", "", "101"},
                                      {"0004", "Beck", " ", "", "  ", "102"}});
    Auswählen(*g, {1});
    EXPECT_EQ(EigentümerAdresse(*g), U("Müller, Anna\r\ngeb. Beispiel\r\nHauptstraße 1\r\n12345 Musterdorf\r\n"));
    // Auswählen replaces the earlier selection. With two rows selected only the last one is
    // written, not one block per row.
    Auswählen(*g, {1, 2});
    EXPECT_EQ(EigentümerAdresse(*g), U("Weber, Karl\r\nAm Markt 2\r\n12345 Musterdorf\r\n"));
    Auswählen(*g, {3});
    // The cut at the "*" leaves the blank before it, hence "Koch " with a trailing blank.
    EXPECT_EQ(EigentümerAdresse(*g), U("Koch \r\nFeldweg 3\r\n"));
    Auswählen(*g, {4});
    EXPECT_EQ(EigentümerAdresse(*g), U("Beck\r\n"));
    g->AuswahlAufheben();
    // Unlike the parcel records, the address block does not fall back to the current row.
    g->SetzeAktuelleZeile(1);
    EXPECT_EQ(EigentümerAdresse(*g), QString());
}

// The first flag picks the grid form, false for one row per owner and true for one row per parcel;
// the second asks for the sheet number.
TEST(Eigentümerliste, JeEigentümerOhneUndMitBlatt)
{
    auto g = Grid(EigentümerSpalten, {{"0001", "Müller, Anna", "", "", "", "100"},
                                      {"0002", "Weber, Karl", "", "", "", "100"},
                                      {"0003", "Koch, Eva", "", "", "", "101"},
                                      {"0001", "Beck, Udo", "geb. Schulz", "", "", "102"},
                                      {"0001", "Rau, Ida", "*1.1.1900", "", "", "103"}});
    Auswählen(*g, {1, 2, 3});
    // Entries are separated by CRLF with none after the last, unlike the form with one row per
    // parcel, which ends each line with it.
    EXPECT_EQ(EigentümerListe(*g, false, false), U("Müller, Anna\r\nWeber, Karl\r\nKoch, Eva"));
    Auswählen(*g, {4});
    EXPECT_EQ(EigentümerListe(*g, false, false), U("Beck, Udo geb. Schulz"));
    // With the sheet the addition moves from the name's line to a line of its own, and "Grbl."
    // with the number follows.
    EXPECT_EQ(EigentümerListe(*g, false, true), U("Beck, Udo\r\ngeb. Schulz\r\nGrbl.102"));
    Auswählen(*g, {1, 4});
    // The sheet line is repeated for each owner; the empty addition of row 1 leaves no blank line.
    EXPECT_EQ(EigentümerListe(*g, false, true), U("Müller, Anna\r\nGrbl.100\r\nBeck, Udo\r\ngeb. Schulz\r\nGrbl.102"));
    Auswählen(*g, {5});
    // Name and addition are joined by a blank and the "*" part is then missing, so the joining
    // blank stays at the end.
    EXPECT_EQ(EigentümerListe(*g, false, false), U("Rau, Ida "));
    // No selection: nothing, even with a current row that would give a full list (unlike the
    // parcel records there is no fallback to it).
    g->AuswahlAufheben();
    g->SetzeAktuelleZeile(1);
    EXPECT_EQ(EigentümerListe(*g, false, false), QString());
    EXPECT_EQ(EigentümerListe(*g, false, true), QString());
    EXPECT_EQ(EigentümerListe(*g, true, false), QString());
}

// Here Eigentümerposition is read as the number of owners. Above 1, names and additions are split
// at ";" and paired by position; at 1 the row is written as a name line and an addition line; 0 or
// text that is no number gives nothing.
TEST(Eigentümerliste, JeFlurstückZähltDieEinträge)
{
    struct Fall
    {
        const char* was;
        QStringList zeile;
        const char* erwartet;
    };
    // In the first case "A;B;C" and " x ; y ; z " give "A x", "B y" and "C z", with the blanks
    // around the additions removed. Additions without a ";" are not split, and then the names stay
    // together too: "A;B;C x". A "*" cuts each addition separately.
    const Fall fälle[] = {
        {"drei Eigentümer", {"3", "A;B;C", " x ; y ; z ", "", "", ""}, "A x\r\nB y\r\nC z\r\n"},
        // More owners counted than the lists hold: the rest is written once.
        {"Position größer als die Listen", {"3", "A;B", "x;y", "", "", ""}, "A x\r\nB y\r\n"},
        {"Zusätze ohne Semikolon", {"3", "A;B;C", "x", "", "", ""}, "A;B;C x\r\n"},
        {"Stern im Zusatz", {"2", "A;B", "x *1.1.1900;y *2.2.1900", "", "", ""}, "A x\r\nB y\r\n"},
        {"ein Eigentümer", {"1", "Koch, Eva", "geb. Rau", "", "", ""}, "Koch, Eva\r\ngeb. Rau\r\n"},
        {"ein Eigentümer, Zusatz mit Stern", {"1", "Koch, Eva", "*1.1.1900", "", "", ""}, "Koch, Eva\r\n"},
        {"Position 0", {"0", "A", "x", "", "", ""}, ""},
        {"Position kein Zahl", {"abc", "A", "x", "", "", ""}, ""},
    };
    for (const Fall& f : fälle) {
        auto g = Grid(EigentümerSpalten, {f.zeile});
        Auswählen(*g, {1});
        EXPECT_EQ(EigentümerListe(*g, true, false), U(f.erwartet)) << f.was;
        // Asking for the sheet makes no difference for these rows, whose Grundbuchblatt is empty.
        EXPECT_EQ(EigentümerListe(*g, true, true), U(f.erwartet)) << f.was;
    }
    // Both forms can follow each other in one text: three owners from the first row, then the
    // single owner D. Each line brings its own CRLF, so no separator is added between parcels.
    auto g = Grid(EigentümerSpalten, {{"3", "A;B;C", "x;y;z", "", "", ""}, {"1", "D", "", "", "", ""}});
    Auswählen(*g, {1, 2});
    EXPECT_EQ(EigentümerListe(*g, true, false), U("A x\r\nB y\r\nC z\r\nD\r\n"));
}

// A name with commas is turned round and only its first two parts are used: "Müller, Anna, Dr."
// becomes "Anna Müller". A name without a comma, such as "Stadt Musterdorf", stays as it is.
TEST(GeoBüro, AdresseUndFehlendeAngaben)
{
    auto g = Grid(EigentümerSpalten, {{"1", "Müller, Anna, Dr.", "", "Hauptstraße 1", "12345 Musterdorf", ""},
                                      {"1", "Stadt Musterdorf", "", "Am Markt 1", "12345 Musterdorf", ""},
                                      {"1", "Weber, Karl", "", "", "12345 Musterdorf", ""},
                                      {"1", "Koch, Eva *verst.", "", "Feldweg 3", " ", ""}});
    // The same variable serves all calls, so each one must set or clear it.
    QString fehler;
    Auswählen(*g, {1});
    EXPECT_EQ(GeoBüroAdresse(*g, &fehler), U("Anna Müller\r\nHauptstraße 1\r\n12345 Musterdorf\r\n"));
    EXPECT_TRUE(fehler.isEmpty());
    Auswählen(*g, {1, 2});
    // Of several complete rows the last one gives the address.
    EXPECT_EQ(GeoBüroAdresse(*g, &fehler), U("Stadt Musterdorf\r\nAm Markt 1\r\n12345 Musterdorf\r\n"));
    // The first row without street ends the command; the row after it is not used.
    Auswählen(*g, {3, 2});
    // Row 2 is complete, yet no address comes back once a selected row lacks its street.
    EXPECT_EQ(GeoBüroAdresse(*g, &fehler), QString());
    EXPECT_EQ(fehler, GeoBüroOhneStraße);
    Auswählen(*g, {4});
    EXPECT_EQ(GeoBüroAdresse(*g, &fehler), QString());
    // The town of row 4 is a single blank and counts as missing.
    EXPECT_EQ(fehler, GeoBüroOhneOrt);
    // No selection: nothing and no message, even with a complete current row.
    g->AuswahlAufheben();
    g->SetzeAktuelleZeile(1);
    EXPECT_EQ(GeoBüroAdresse(*g, &fehler), QString());
    // The call before left GeoBüroOhneOrt here, so an empty text shows that the message was
    // cleared.
    EXPECT_TRUE(fehler.isEmpty());
}

}  // namespace

namespace {

// The fixture grids in both owner forms give the same owners.
TEST(Eigentümerliste, BeideFormenDerFixture)
{
    // Rows 1 to 3 of this grid are the owners that the other fixture holds together in its row 1;
    // row 20 likewise matches row 8 there.
    auto je = Fixture(QStringLiteral("eigentuemer"));
    auto flst = Fixture(QStringLiteral("flurstueck"));
    Auswählen(*je, {1, 2, 3});
    Auswählen(*flst, {1});
    EXPECT_EQ(EigentümerListe(*je, false, false), U("Müller, Anna geb. Beispiel\r\nWeber, Karl\r\nSchäfer, Jürgen"));
    // The one-row form writes name, blank and addition for every owner, also without addition.
    EXPECT_EQ(EigentümerListe(*flst, true, false), U("Müller, Anna geb. Beispiel\r\nWeber, Karl \r\nSchäfer, Jürgen \r\n"));
    Auswählen(*je, {20});
    Auswählen(*flst, {8});
    // A single owner in the one-row form: name line and addition line, as the address block.
    EXPECT_EQ(EigentümerListe(*je, false, false), U("Koch, Eva geb. Beispiel"));
    // A single owner gets no joining blank here: the addition stands on its own line, while the
    // other form keeps it beside the name.
    EXPECT_EQ(EigentümerListe(*flst, true, false), U("Koch, Eva\r\ngeb. Beispiel\r\n"));
}

}  // namespace

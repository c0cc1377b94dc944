// The gazetteer protocol: request strings, the answer test and the result-document
// addresses.
#include "services/gazetteer_anfrage.h"
#include "support/testhilfe.h"

#include <QUrlQuery>
#include <QUrl>

// The leading space belongs to the filter text and is sent as %20, the colons as %3A.
TEST(GazetteerAnfrage, ParametersInFixedOrderEachValueEncoded)
{
    const QString a = GazetteerAnfrageAdresse(QStringLiteral("http://gaz"), U(" PLZ:14467 Ort:Potsdam"),
                                              QStringLiteral("adresse"), QStringLiteral("EPSG:325833"),
                                              QStringLiteral("50"));
    EXPECT_EQ(a, QStringLiteral("http://gaz/ows/easyToUseGazetteer.php?Filter=%20PLZ%3A14467%20Ort%3APotsdam"
                                "&Typename=adresse&srsName=EPSG%3A325833&maxFeatures=50"));
    // "&", "#" and "+" stay inside their value: the server decodes exactly what was typed.
    const QString b = GazetteerAnfrageAdresse(QStringLiteral("http://gaz"), U(" Str:A&B #1+2"),
                                              QStringLiteral("adresse"), QStringLiteral("EPSG:3"), QStringLiteral("0"));
    // Reads the address back as a server would. An unencoded "&" would split "A&B" into a further
    // parameter, and a bare "#" would cut the query off there, so four items and the unchanged
    // filter show that both were encoded.
    const QUrlQuery q(QUrl(b).query());
    EXPECT_EQ(q.queryItems(QUrl::FullyDecoded).size(), 4);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("Filter"), QUrl::FullyDecoded), U(" Str:A&B #1+2"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("srsName"), QUrl::FullyDecoded), QStringLiteral("EPSG:3"));
}

TEST(GazetteerAnfrage, FilterAndNumberTexts)
{
    // An empty part is dropped together with its label, and each part that is present brings its
    // own leading space. The parcel filter further down instead joins its values with commas and
    // keeps leading zeros.
    EXPECT_EQ(GazetteerAdressFilter(QStringLiteral("14467"), QStringLiteral("Potsdam"), {}, {}),
              QStringLiteral(" PLZ:14467 Ort:Potsdam"));
    EXPECT_EQ(GazetteerAdressFilter({}, {}, {}, {}), QString());
    EXPECT_EQ(GazetteerAdressFilter({}, {}, QStringLiteral("Weg"), QStringLiteral("3a")), QStringLiteral(" Str:Weg Nr:3a"));
    EXPECT_EQ(GazetteerKatasterFilter(QStringLiteral("Bornim"), QStringLiteral("005"), QStringLiteral("0")),
              QStringLiteral("Bornim,005,0"));

    // The first five characters are the numerator, the rest the denominator: "000310005" gives
    // 00031 and 0005, so "31/5". A zero or absent denominator drops the slash, and reading stops
    // at the first non-digit, so "12/3" gives "12".
    struct { const char* flst; const char* text; } nummern[] = {
        {"000310005", "31/5"}, {"00031", "31"}, {"", "0"}, {"000310000", "31"}, {"12/3", "12"}};
    for (auto& n : nummern)
        EXPECT_EQ(GazetteerFlurstücksnummer(U(n.flst)), U(n.text)) << n.flst;

    // The number sits after the first nine characters: 121927005, then 00031 and 0050, which gives
    // "31/50". With 0000 as denominator only "31" remains.
    EXPECT_EQ(GazetteerFlurstücksnummerAusFKZ(QStringLiteral("12192700500031005000")), QStringLiteral("31/50"));
    EXPECT_EQ(GazetteerFlurstücksnummerAusFKZ(QStringLiteral("12192700500031000000")), QStringLiteral("31"));

    // The leading number counts and any text after it is dropped, then the factor is applied: "
    // 7x" is read as 7 and times 10 gives "70". Input without a number gives "0".
    struct { const char* feld; double faktor; const char* max; } maxima[] = {
        {"50", 1, "50"}, {"", 1, "0"}, {"abc", 1, "0"}, {"50", 10, "500"}, {" 7x", 10, "70"}, {"2.5", 1, "2.5"}};
    for (auto& m : maxima)
        EXPECT_EQ(GazetteerMaxFeatures(U(m.feld), m.faktor), U(m.max)) << m.feld;
}

TEST(GazetteerAnfrage, AnswerTestAndDocumentAddresses)
{
    // A hit needs a Feature element and no empty FeatureCollection anywhere in the answer.
    struct { const char* antwort; bool treffer; } fälle[] = {
        {"<FeatureCollection><Feature x/></FeatureCollection>", true},
        {"<FeatureCollection></FeatureCollection>", false},
        {"<FeatureCollection></FeatureCollection><FeatureCollection><Feature/>", false},   // the empty one wins
        {"<featurecollection><feature/>", false},                                          // case matters
        {"", false},
        {"<html>Fehler</html>", false},
    };
    for (auto& f : fälle)
        EXPECT_EQ(GazetteerHatErgebnis(U(f.antwort)), f.treffer) << f.antwort;

    // An answer without a SearchResponse gives an empty list. Otherwise the addresses come in
    // document order, with blanks and tabs trimmed at both ends.
    EXPECT_TRUE(GazetteerDokumentAdressen(QStringLiteral("<FeatureCollection><Feature/>")).isEmpty());
    EXPECT_EQ(GazetteerDokumentAdressen(QStringLiteral("<SearchResponse url=\"http://a/1\"/>")),
              QStringList{QStringLiteral("http://a/1")});
    EXPECT_EQ(GazetteerDokumentAdressen(U("<a><SearchResponse url=\"\thttp://a/1?x=1&amp;y \"/>"
                                          "<SearchResponse url=\"http://b/2\"/><SearchResponse url=\"http://c/3\"/></a>")),
              (QStringList{QStringLiteral("http://a/1?x=1&amp;y"), QStringLiteral("http://b/2"),
                           QStringLiteral("http://c/3")}));   // escapes stay as found
}

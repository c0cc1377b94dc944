// The path evaluator keeps the semantics the reader relies on: names with their prefix,
// "[0]" as the first child of a name per context, the text of all descendants joined by
// blanks, attributes as "@name"; and the small helpers of the NAS window.
#include "nasimport/nashelfer.h"
#include "nasimport/naspfad.h"

#include "support/wachstum.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const char* const Dok = R"(<R><W>
  <AX_Flurstueck gml:id="DEabc">
    <gemarkung><AX_Gemarkung_Schluessel><land>12</land><gemarkungsnummer>3456</gemarkungsnummer></AX_Gemarkung_Schluessel></gemarkung>
    <name>a</name><name></name><name>b</name>
    <istGebucht xlink:href="urn:adv:oid:S1"/><istGebucht xlink:href="urn:adv:oid:S2"/>
    <adv:name>prefixed</adv:name>
  </AX_Flurstueck>
  <AX_Flurstueck gml:id="second"/>
</W></R>)";

struct Doc
{
    pugi::xml_document d;
    Doc() { d.load_string(Dok); }
};

std::vector<std::string> Texte(const std::vector<naspfad::Knoten>& k)
{
    std::vector<std::string> t;
    for (const auto& x : k)
        t.push_back(naspfad::Text(x));
    return t;
}

TEST(NasPfad, StepsIndexesAttributesAndTexts)
{
    Doc d;
    // "[0]" takes the first of the name; without it every match counts, in document order
    EXPECT_EQ(naspfad::Auswählen(d.d, "/R/W/AX_Flurstueck").size(), 2u);
    const auto erstes = naspfad::Auswählen(d.d, "/R/W/AX_Flurstueck[0]");
    ASSERT_EQ(erstes.size(), 1u);
    EXPECT_EQ(Texte(naspfad::Auswählen(d.d, "/R/W/AX_Flurstueck[0]/@gml:id")), std::vector<std::string>{"DEabc"});
    EXPECT_TRUE(naspfad::Auswählen(d.d, "/R/W/AX_Flurstueck[2]").empty());
    const pugi::xml_node o = erstes[0].element;
    // text of all descendants, pieces joined by one blank
    EXPECT_EQ(Texte(naspfad::Auswählen(o, "gemarkung")), std::vector<std::string>{"12 3456"});
    EXPECT_EQ(naspfad::ErsterKindText(naspfad::Auswählen(o, "gemarkung")[0]), "12 3456");
    // an empty element is a node with empty text
    EXPECT_EQ(Texte(naspfad::Auswählen(o, "name")), (std::vector<std::string>{"a", "", "b"}));
    // names are compared with their prefix
    EXPECT_EQ(Texte(naspfad::Auswählen(o, "adv:name")), std::vector<std::string>{"prefixed"});
    EXPECT_EQ(Texte(naspfad::Auswählen(o, "istGebucht/@xlink:href")),
              (std::vector<std::string>{"urn:adv:oid:S1", "urn:adv:oid:S2"}));
    EXPECT_TRUE(naspfad::Auswählen(o, "fehlt/gar").empty());
}

// "[n]" counts only the children of that name: other elements before them, and the same
// name in a deeper level, do not move the count; the count starts again in every context.
TEST(NasPfad, IndexCountsOnlyChildrenOfThatName)
{
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(R"(<R>
      <P><lage>L0</lage><x><buchung>tief</buchung></x><lage>L1</lage><buchung>B0</buchung><lage>L2</lage><buchung>B1</buchung></P>
      <P><buchung>C0</buchung><lage>M0</lage></P>
    </R>)"));
    struct Fall { const char* pfad; std::vector<std::string> texte; };
    for (const Fall& f : {Fall{"/R/P/buchung[0]", {"B0", "C0"}}, Fall{"/R/P/buchung[1]", {"B1"}},
                          Fall{"/R/P/lage[0]", {"L0", "M0"}}, Fall{"/R/P/lage[2]", {"L2"}},
                          Fall{"/R/P[1]/lage[0]", {"M0"}}, Fall{"/R/P/*[0]", {"L0", "C0"}},
                          Fall{"/R/P/*[1]", {"tief", "M0"}}, Fall{"/R/P/buchung[2]", {}}}) {
        SCOPED_TRACE(f.pfad);
        EXPECT_EQ(Texte(naspfad::Auswählen(d, f.pfad)), f.texte);
    }
}

// A comment, a processing instruction or a CDATA section inside a text does not cut it: the
// pieces of each run of character data are one text, as XML reads it (GDAL gives
// 412040.000 for the first). Runs apart from each other by an element stay apart, and white
// space alone between them is no text, as where nothing cuts it.
TEST(NasPfad, CommentsProcessingInstructionsAndCDataDoNotCutAText)
{
    struct Fall
    {
        const char* inhalt;       // of <v>
        const char* text;         // its text
        const char* ersterKind;   // the text of its first child
    };
    const Fall fälle[] = {
        {"412<!--c-->040.000", "412040.000", "412040.000"},
        {"41<?pi x?>2040", "412040", "412040"},
        {"412<![CDATA[040]]>.000", "412040.000", "412040.000"},
        {"412<!--a--> <!--b-->040", "412 040", "412 040"},
        {" 412<!--c-->040 ", "412040", "412040"},
        {"Mül<!--x-->ler<![CDATA[ & ]]>Sohn", "Müller & Sohn", "Müller & Sohn"},
        {"<![CDATA[ ]]><!--x--> ", "", ""},
        {"\n  <b>1</b>\n  <!-- x -->\n  <c>2</c>\n", "1 2", "1"},
        {"a<!--x--><b>1<?p?>2</b>c<!--x-->d", "a 12 cd", "a"},
        {"<!--x-->", "", ""},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.inhalt);
        const std::string xml = std::string("<r><v>") + f.inhalt + "</v></r>";
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
        EXPECT_TRUE(naspfad::TexteKönnenGeteiltSein(xml));
        std::vector<pugi::xml_node> elemente;
        naspfad::AlleElemente(d, elemente);
        for (const pugi::xml_node& e : elemente)
            naspfad::TexteVerbinden(e);
        const auto v = naspfad::Auswählen(d, "/r/v");
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(naspfad::Text(v[0]), f.text);
        EXPECT_EQ(naspfad::ErsterKindText(v[0]), f.ersterKind);
    }
    EXPECT_FALSE(naspfad::TexteKönnenGeteiltSein("<a>412 040</a><b x=\"1\"/>"));
}

// The pieces of a text are joined in one pass: a value cut a thousand times costs a
// thousand pieces, not a thousand times the value.
TEST(NasPfad, JoiningTheCutPiecesOfATextGrowsWithThePiecesAlone)
{
    constexpr int n = 1000;
    auto dokument = [](int werte, int stücke) {
        std::string t = "<r>";
        for (int i = 0; i < werte; ++i) {
            t += "<v>";
            for (int k = 0; k < stücke; ++k)
                t += "12<!--c-->";
            t += "</v>";
        }
        return t + "</r>";
    };
    std::map<int, std::string> texte{{WachstumTeile, dokument(WachstumTeile, n)}, {1, dokument(1, WachstumTeile * n)}};
    std::size_t länge = 0;
    std::vector<pugi::xml_node> elemente;
    const double wachstum = Wachstum(
        [&](int teile, int) {
            for (int wiederholung = 0; wiederholung < 20; ++wiederholung) {
                pugi::xml_document d;
                ASSERT_TRUE(d.load_buffer(texte[teile].data(), texte[teile].size(), pugi::parse_default | pugi::parse_ws_pcdata));
                naspfad::AlleElemente(d, elemente);
                for (const pugi::xml_node& e : elemente)
                    naspfad::TexteVerbinden(e);
                länge = naspfad::Text(naspfad::Knoten{d.first_child().first_child(), {}}).size();
            }
        },
        n);
    ASSERT_LT(wachstum, LinearGrenze) << wachstum;
    EXPECT_EQ(länge, std::size_t(2 * WachstumTeile * n));
}

TEST(NasHelfer, PosUmringTable)
{
    struct Fall { const char* ein; const char* aus; };
    for (const Fall& f : {Fall{"1 2  3 4 3 4 5 6", "1 2;3 4;5 6"}, Fall{"1 2", "1 2"}, Fall{"1 2 1 2", "1 2"},
                          Fall{"1 2 3 4 1 2", "1 2;3 4;1 2"}, Fall{"", ""}, Fall{"10.50 20.0", "10.50 20.0"},
                          Fall{"1 2\n 3 4", "1 2;3 4"}}) {
        SCOPED_TRACE(f.ein);
        EXPECT_EQ(posUmring(std::string_view(f.ein)), f.aus);
    }
    // an odd count, or a leading blank that shifts the pairs, leaves a number without partner
    for (const char* ungerade : {"1 2 3", " 1 2"})
        EXPECT_THROW(posUmring(std::string_view(ungerade)), PosUmringFehler) << ungerade;
    QString arg = "5 6 5 6 7 8";
    EXPECT_EQ(posUmring(arg), "5 6;7 8");
    EXPECT_EQ(arg, "5 6;7 8");
}

TEST(NasHelfer, ChecksumAttributeAndListIndex)
{
    EXPECT_EQ(Prüfsumme(""), "");
    EXPECT_EQ(Prüfsumme("abc"), "9719538");
    EXPECT_EQ(Prüfsumme("ä"), "228");
    Doc d;
    const auto o = naspfad::Auswählen(d.d, "/R/W/AX_Flurstueck[0]")[0].element;
    EXPECT_STREQ(GetNodeAttributeByName(o, "GML:ID").value(), "DEabc");
    EXPECT_FALSE(GetNodeAttributeByName(o, "fehlt"));
    EXPECT_EQ(ListenIndexSuchen({"a", "b", "c"}, "c"), 2);
    EXPECT_EQ(ListenIndexSuchen({"a", "b"}, "a"), 0);
    EXPECT_EQ(ListenIndexSuchen({"a", "b"}, "x"), 0);
}

}  // namespace

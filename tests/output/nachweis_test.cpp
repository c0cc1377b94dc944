// The parcel-and-owner statement: the texts it derives, the run (start row, file, errors)
// and the pages as poppler reads them, line by line in the 13-point layout.
#include "nachweishilfe.h"
#include "output/nachweis.h"
#include "support/testordner.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The text splits by position into four, two and two characters, and each group is read as a
// number, so "00120010" gives 0012, 00 and 10, or 12.0.10. A group that is missing, blank or not
// numeric counts as 0 instead of failing: "0001" has only its first group, and in "ab010x20" just
// the last one can be read.
TEST(NachweisTexte, Namensnummer)
{
    const std::vector<std::pair<const char*, const char*>> fälle = {
        {"00010203", "1.2.3"}, {"0001", "1.0.0"}, {"", "0.0.0"}, {"00120010", "12.0.10"},
        {"ab010x20", "0.0.20"}, {"0007  03", "7.0.3"}};
    for (const auto& [ein, aus] : fälle)
        EXPECT_EQ(NamensnummerText(U(ein)), U(aus)) << ein;
}

// Numeric areas are rounded to whole units and padded with zeros to ten digits. A half goes up and
// not to the even neighbour, so "2.5" becomes 3. Ten is a minimum width: the eleven-digit value
// comes through uncut. Text that is not a number is only trimmed, and an empty cell stays empty
// rather than turning into ten zeros.
TEST(NachweisTexte, Flächen)
{
    const std::vector<std::pair<const char*, const char*>> fälle = {
        {"120", "0000000120"}, {"80.6", "0000000081"}, {"1234.4", "0000001234"}, {"2.5", "0000000003"},
        {" 3000 ", "0000003000"}, {"12345678901", "12345678901"}, {"ca. 5", "ca. 5"}, {"", ""}, {" x ", "x"}};
    for (const auto& [ein, aus] : fälle)
        EXPECT_EQ(FlächenText(U(ein)), U(aus)) << ein;
}

// Blanks vanish from the three parts, while characters outside the plain set each become one
// underscore, including the umlaut in "Mühl". The slash is treated in two ways: in the parcel
// number it is dropped, so "12/5" gives 125, but in the first part it is replaced, so "../.."
// gives five underscores. No path separator may survive, because the name is appended to the
// working directory. Empty parts keep their hyphens.
TEST(NachweisTexte, DateinameOhneFremdeZeichen)
{
    struct Fall
    {
        const char *gmkg, *flur, *flst, *name;
    };
    const std::vector<Fall> fälle = {
        {"4711", "3", "12/5", "ALB-4711-3-125.pdf"},
        {" 47 11", "3 ", "12 / 5", "ALB-4711-3-125.pdf"},
        {"../..", "3", "x", "ALB-_____-3-x.pdf"},
        {"47\\11", "Flur*", "a;b", "ALB-47_11-Flur_-a_b.pdf"},
        {"Mühl", "0", "1_2", "ALB-M_hl-0-1_2.pdf"},
        {"", "", "", "ALB---.pdf"}};
    for (const Fall& f : fälle) {
        // A fresh grid for each case keeps the parcel at row 1, the row the file name is then
        // asked for.
        DataGrid g;
        Hinzufügen(g, Flurstück(U(f.gmkg), U(f.flur), U(f.flst), 1, U("A")));
        EXPECT_EQ(NachweisDateiname(g, 1), U(f.name)) << f.gmkg << " " << f.flur << " " << f.flst;
    }
}

// Fixture for complete runs: a temporary working directory, the filled grid and an environment
// that points at both. Title and date are fixed so that the page texts can be predicted, and the
// open callback only records the path. The environment holds a plain pointer to the grid, so a
// test that points it at a local grid must set it back before it calls Für again.
class Lauf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Fixture(grid);
        u.grid = &grid;
        u.arbeitsordner = dir.path();
        u.fenstertitel = U("Katavo 1.2.3");
        u.datum = QDate(2026, 3, 9);
        u.öffnen = [this](const QString& p) { geöffnet << p; };
        // The message service outlives a single test. Without clearing it, messages of an earlier
        // test would spoil the checks for an empty list.
        Dienst().einträge.clear();
    }
    // Runs the statement from the given row and checks the file itself: qpdf must accept it and
    // pdfinfo must count as many pages as the result reports. It moves the row of the member grid,
    // so it is of use only while the environment points at that grid. The checks do not stop the
    // test, and the result comes back even after a failure.
    NachweisErgebnis Für(int zeile)
    {
        grid.SetzeAktuelleZeile(zeile);
        NachweisErgebnis e = ALBAusdruckPDF(u);
        EXPECT_TRUE(e.geschrieben) << e.fehler.toStdString();
        QpdfSauber(e.pfad);
        EXPECT_EQ(PdfinfoSeiten(e.pfad), e.seiten);
        return e;
    }
    // Hidden and system files are included so that a leftover temporary file would show up.
    // Folders are left out, which the test with a folder in the target's place relies on.
    QStringList Dateien() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    Testordner dir;
    DataGrid grid;
    NachweisUmgebung u;
    QStringList geöffnet;
};

// Two states have nothing to print: a grid without rows, and a filled grid whose current row is 0.
// Both end quietly, with an empty path, no file, nothing opened and no message.
TEST_F(Lauf, OhneZeilenKeinDokument)
{
    DataGrid leer;
    u.grid = &leer;
    EXPECT_TRUE(ALBAusdruckPDF(u).pfad.isEmpty());
    u.grid = &grid;
    grid.SetzeAktuelleZeile(0);
    // Makes sure the grid really accepted row 0; had it moved to another row, the next check would
    // test something else.
    ASSERT_EQ(grid.AktuelleZeile(), 0);
    EXPECT_TRUE(ALBAusdruckPDF(u).pfad.isEmpty());
    EXPECT_TRUE(Dateien().isEmpty());
    EXPECT_TRUE(geöffnet.isEmpty());
    EXPECT_TRUE(Dienst().einträge.empty());
}

TEST_F(Lauf, StartzeileUndDateiImArbeitsverzeichnis)
{
    // The third owner of the five-owner parcel: the statement starts at its first row.
    NachweisErgebnis e = Für(4);
    // Row 1 holds the single-owner parcel, so parcel 20 fills rows 2 to 6. Row 4 with position 3
    // leads to 4 - 3 + 1 = 2, and the run leaves the grid on that row.
    EXPECT_EQ(grid.AktuelleZeile(), 2);
    EXPECT_EQ(e.pfad, dir.path() + U("/ALB-4711-3-20.pdf"));
    // The statement names owners: for the user alone.
    const QFileDevice::Permissions rechte = QFileInfo(e.pfad).permissions();
    EXPECT_TRUE(rechte.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(rechte & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    EXPECT_EQ(geöffnet, QStringList{e.pfad});
    EXPECT_TRUE(Nachweis(e.pfad).Enthält(U("Fünf01")));

    // Parcel 7 of Gemarkung 4713 directly below parcel 7 of 4712: a position pointing into
    // the neighbour keeps the current row.
    grid.SetzeZelle(29, U("Eigentümerposition"), U("2"));
    // Position 2 in row 29 would lead to 29 - 2 + 1 = 28. Both parcels there have the number 7, so
    // only the differing Gemarkung shows that the step is wrong.
    e = Für(29);
    EXPECT_EQ(grid.AktuelleZeile(), 29);
    Nachweis ost(e.pfad);
    EXPECT_TRUE(ost.Enthält(U("Ost01")));
    EXPECT_FALSE(ost.Enthält(U("West02")));

    // A position that leads to another parcel keeps the current row; owners above it are
    // not listed.
    grid.SetzeZelle(28, U("Eigentümerposition"), U("5"));
    // Position 5 in row 28 would lead to row 24, which lies inside the twenty-owner parcel in rows
    // 7 to 26.
    e = Für(28);
    EXPECT_EQ(grid.AktuelleZeile(), 28);
    Nachweis west(e.pfad);
    EXPECT_TRUE(west.Enthält(U("West02")));
    EXPECT_FALSE(west.Enthält(U("West01")));
    EXPECT_TRUE(Dienst().einträge.empty());
}

// The file name comes from the parcel and not from the owner, so a changed name leads to the same
// path. The second run must replace the content and leave exactly one file, with no backup or
// temporary file beside it.
TEST_F(Lauf, ZweiterLaufErsetztDieDatei)
{
    const QString pfad = Für(1).pfad;
    grid.SetzeZelle(1, U("Name"), U("Neuname"));
    EXPECT_EQ(Für(1).pfad, pfad);
    EXPECT_TRUE(Nachweis(pfad).Enthält(U("Neuname")));
    EXPECT_FALSE(Nachweis(pfad).Enthält(U("Einzel01")));
    EXPECT_EQ(Dateien(), QStringList{U("ALB-4711-3-125.pdf")});
}

TEST_F(Lauf, FehlgeschlagenesSpeichernMeldetUndÖffnetNichts)
{
    // The target name is taken by a folder; then the working directory is missing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(U("ALB-4711-3-125.pdf")));
    for (const QString& ordner : {dir.path(), dir.path() + U("/fehlt")}) {
        // The run is called directly here, since Für expects success. Clearing the messages in
        // each pass lets the count of exactly one hold for both causes of failure.
        u.arbeitsordner = ordner;
        Dienst().einträge.clear();
        grid.SetzeAktuelleZeile(1);
        const NachweisErgebnis e = ALBAusdruckPDF(u);
        EXPECT_FALSE(e.geschrieben);
        ASSERT_EQ(Dienst().einträge.size(), 1u) << ordner.toStdString();
        EXPECT_TRUE(Dienst().einträge[0].text.startsWith(U("Fehler: ["))) << Dienst().einträge[0].text.toStdString();
        EXPECT_TRUE(Dienst().einträge[0].text.contains(U("ALB-4711-3-125.pdf")));
        EXPECT_TRUE(geöffnet.isEmpty());
    }
    // The folder in the way must survive the failed save, and no partly written file may remain
    // beside it.
    EXPECT_TRUE(QFileInfo(dir.path() + U("/ALB-4711-3-125.pdf")).isDir());
    EXPECT_TRUE(Dateien().isEmpty());
}

// ---- the pages -------------------------------------------------------------------------------

constexpr double Label = 20 * 720.0 / 254 + 5;
// Converts a column in millimetres from the left margin into PDF points. The margin is 20 mm and
// 720 / 254 is points per millimetre, so Spalte(15) is 35 mm, about 99.2 points. Label lies 5
// points right of the margin and is therefore not the same as Spalte(0).
double Spalte(double mm) { return 20 * 720.0 / 254 + mm * 720.0 / 254; }

// Expected place of one word: page, left edge in points and line number in the 13-point grid. The
// text must be a single word, because the reader splits at blanks.
struct Ort
{
    const char* text;
    int seite;
    double x;     // negative: any
    int zeile;
};

// The checks do not stop at the first miss, so one run lists all the words that have moved, which
// helps when a layout change shifts a whole block.
void OrteProfen(const Nachweis& n, const std::vector<Ort>& orte)
{
    for (const Ort& o : orte)
        EXPECT_EQ(n.ZeileVon(U(o.text), o.seite, o.x), o.zeile) << o.text << " page " << o.seite;
}

TEST_F(Lauf, EinEigentümerErsteSeite)
{
    const Nachweis n(Für(1).pfad);
    ASSERT_EQ(n.Seiten(), 1);
    // Every line a whole 13-point step from the next (the calibrating label aside).
    for (const PdfWort& w : n.wörter)
        if (w.x < 70 && w.seite == 1 && w.yMax > 100 && w.yMax < 800) {
            // Lage gives the line as a fraction. A tolerance of 0.05 lines is 0.65 points, enough
            // for rounding but not for a wrong step.
            EXPECT_NEAR(n.Lage(w), std::lround(n.Lage(w)), 0.05) << w.text.toStdString();
        }
    // This is the base layout that the variants further down shift: one land-use line at 23, the
    // total area at 26, the court at 29, the owner's name at 34 and the remark at 39.
    OrteProfen(n, {{"Gemarkung", 1, Label, 8},       {"Gemeinde", 1, Label, 9},
                   {"Finanzamt", 1, Label, 11},      {"Gmkg", 1, Label, 13},
                   {"4711", 1, Label, 14},           {"Seite", 1, Spalte(158), 4},
                   {"12/5", 1, Spalte(32), 14},      {"Entstehung", 1, Spalte(60), 15},
                   {"Koordinaten", 1, Spalte(60), 18}, {"32551234.50", 1, Spalte(95), 18},
                   {"Lage", 1, Label, 20},           {"01234", 1, Spalte(60), 20},
                   {"Tatsächliche", 1, Label, 22},   {"0000000640", 1, Spalte(30), 23},
                   {"m²", 1, Spalte(53), 23},        {"Wohnbaufläche", 1, Spalte(60), 23},
                   {"Wohnen", 1, Spalte(75), 23},    {"Fläche", 1, Label, 26},
                   {"Amtsgericht", 1, Label, 29},    {"AG12", 1, Spalte(40), 29},
                   {"Grundbuchbezirk", 1, Label, 30}, {"Bestand", 1, Label, 32},
                   {"GBBL:", 1, Spalte(45), 32},     {"1.0.0", 1, Label, 33},
                   {"Einzel01", 1, Spalte(15), 34},  {"geb.", 1, Spalte(15), 35},
                   {"12345", 1, Spalte(15), 36},     {"Hauptstraße", 1, Spalte(15), 37},
                   {"ErbengemeinschaftnachTestament", 1, Label, 39}});
    EXPECT_TRUE(n.Enthält(U("4711-3-12/5")));
    EXPECT_TRUE(n.Enthält(U("09.03.2026")));
    EXPECT_TRUE(n.Enthält(U("ALB-Auszug")));
    // Sections without content are left out together with their heading, and the base positions
    // above reserve no line for them.
    EXPECT_EQ(n.Orte(U("Vorgängerflurstück")).size(), 0u);
    EXPECT_EQ(n.Orte(U("Hinweise")).size(), 0u);
}

// The location: 65 characters drawn whole, from 66 on its first 60 and "...". The fixture's
// parcel has 66.
TEST_F(Lauf, LageAb66ZeichenGekürzt)
{
    for (int länge : {65, 66}) {
        DataGrid g;
        FixFlurstück f = Flurstück(U("4711"), U("3"), U("50"), 1, U("Lage"));
        // The text counts with its key: "01234" and a blank make 6 characters and "ABCDE" makes 5,
        // hence the 11. For 65 that leaves 54 letters i and the text stays whole. For 66 there are
        // 55, and the first 60 characters are the 6 of the key and 54 letters, followed by the
        // dots.
        f.zellen[U("Lagebezeichnung")] = QString(länge - 11, u'i') + U("ABCDE");
        Hinzufügen(g, f);
        u.grid = &g;
        g.SetzeAktuelleZeile(1);
        const NachweisErgebnis e = ALBAusdruckPDF(u);
        const Nachweis n(e.pfad);
        QString lage;
        for (const PdfWort& w : n.wörter)
            if (w.seite == 1 && n.Zeile(w) == 20 && w.x > Spalte(59))
                lage += w.text + U("|");
        const QString erwartet = länge == 65 ? U("01234|") + QString(54, u'i') + U("ABCDE|")
                                             : U("01234|") + QString(54, u'i') + U("...|");
        EXPECT_EQ(lage.toStdString(), erwartet.toStdString()) << länge;
    }
    // The local grids are gone after the loop, and Für works on the member grid, so the pointer
    // has to go back first.
    u.grid = &grid;
    EXPECT_TRUE(Nachweis(Für(1).pfad).Enthält(QString(54, u'i') + U("...")));
}

TEST_F(Lauf, UngleicheListenHinweisBovVorgängerUndFolgeseite)
{
    const Nachweis n(Für(2).pfad);
    ASSERT_EQ(n.Seiten(), 2);
    OrteProfen(n, {{"0000000120", 1, Spalte(30), 23}, {"0000000081", 1, Spalte(30), 24},
                   {"0000003000", 1, Spalte(30), 25}, {"Acker", 1, Spalte(60), 23},
                   {"Grünland", 1, Spalte(60), 24},  {"Landwirtschaft", 1, Spalte(75), 23},
                   {"Fläche", 1, Label, 28},         {"Hinweise", 1, Label, 31},
                   {"H1", 1, Spalte(30), 31},        {"Baulast", 1, -1, 31},
                   {"BOV-Verfahren", 1, Label, 33},  {"Flurbereinigung", 1, Spalte(30), 33},
                   {"Vorgängerflurstück", 1, Label, 35}, {"12", 1, Spalte(40), 35},
                   {"13", 1, Spalte(40), 36},        {"Amtsgericht", 1, Label, 38},
                   {"Fünf01", 1, Spalte(15), 43},    {"Fünf02", 1, Spalte(15), 49},
                   {"Fünf03", 1, Spalte(15), 55},
                   // The other booking opens the second page.
                   {"Bestand", 2, Label, 13},        {"GBBZ:", 2, -1, 13},
                   {"Fünf04", 2, Spalte(15), 15},    {"Hauptstraße", 2, Spalte(15), 17},
                   {"12345", 2, Spalte(15), 18},     {"Fünf05", 2, Spalte(15), 21}});
    // Nothing at the class and name columns of the entries the lists lack.
    for (const PdfWort& w : n.wörter)
        if (w.seite == 1 && n.Zeile(w) == 25) {
            EXPECT_LT(w.x, Spalte(60) - 1) << w.text.toStdString();
        }
    EXPECT_FALSE(n.Enthält(U("Tatsächliche"), 2));
    EXPECT_TRUE(n.Enthält(U("Seite"), 2));
    EXPECT_TRUE(Dienst().einträge.empty());
}

TEST_F(Lauf, ZwanzigEigentümerAufVierSeiten)
{
    const Nachweis n(Für(7).pfad);
    ASSERT_EQ(n.Seiten(), 4);
    // Each owner once, in grid order: four on page 1, seven on pages 2 and 3.
    int vorher = 0;
    for (int i = 1; i <= 20; ++i) {
        const auto orte = n.Orte(QStringLiteral("Zwanzig%1").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_EQ(orte.size(), 1u) << i;
        // Page 1 loses room to the parcel data and holds four owners. The following pages hold
        // seven each, 5 to 11 and 12 to 18, and the last two land on page 4.
        const int seite = i <= 4 ? 1 : i <= 11 ? 2 : i <= 18 ? 3 : 4;
        EXPECT_EQ(orte[0].first, seite) << i;
        EXPECT_GT(orte[0].first * 1000 + orte[0].second, vorher) << i;
        vorher = orte[0].first * 1000 + orte[0].second;
    }
    // The second booking's header without a blank on page 1, with one on later pages.
    OrteProfen(n, {{"GBBZ:0815", 1, -1, 45},     {"Zwanzig03", 1, Spalte(15), 47},
                   {"Zwanzig04", 1, Spalte(15), 53}, {"Bestand", 2, Label, 13},
                   {"5.0.0", 2, Label, 14},      {"11.0.0", 2, Label, 50},
                   {"Bestand", 3, Label, 13},    {"Zwanzig12", 3, Spalte(15), 15},
                   {"Zwanzig20", 4, Spalte(15), 21}, {"Gemeinschaft", 4, Label, 26}});
    // "Seite     3": the page number after the blanks, on every page.
    for (int s = 1; s <= 4; ++s) {
        // The number is a word of its own, apart from "Seite". Line and column are checked too,
        // since the same digit can occur elsewhere on the page.
        bool seite = false;
        for (const PdfWort& w : n.wörter)
            if (w.seite == s && w.text == QString::number(s) && w.x > Spalte(158) && n.Zeile(w) == 4)
                seite = true;
        EXPECT_TRUE(seite) << "Seite " << s;
        EXPECT_TRUE(n.Enthält(U("Gemarkung"), s));
    }
    EXPECT_FALSE(n.Enthält(U("Lage"), 3));
    EXPECT_FALSE(n.Enthält(U("Amtsgericht"), 3));
    // The closing remark belongs after the last owner and must not be repeated on each page.
    EXPECT_EQ(n.Orte(U("Gemeinschaft")).size(), 1u);
}

// Row 29 has the same parcel number as rows 27 and 28 but another Gemarkung. The owner list must
// end there, so comparing the parcel number alone is not enough.
TEST_F(Lauf, NachbargemarkungGehörtNichtDazu)
{
    const Nachweis n(Für(27).pfad);
    ASSERT_EQ(n.Seiten(), 1);
    EXPECT_TRUE(n.Enthält(U("West01")));
    EXPECT_TRUE(n.Enthält(U("West02")));
    EXPECT_FALSE(n.Enthält(U("Ost01")));
}

// First-page variants of one parcel with one owner: each case changes a few cells and
// places the words that move.
TEST_F(Lauf, ErsteSeiteVarianten)
{
    // One variant: the cells that replace the defaults, the words with their places, and words
    // that may appear nowhere in the document.
    struct Fall
    {
        const char* name;
        std::map<QString, QString> zellen;
        std::vector<Ort> orte;
        std::vector<const char*> fehlen;
    };
    const std::vector<Fall> fälle = {
        {"no predecessors", {{U("Flurstück-Vorgänger"), U("   ")}}, {{"Amtsgericht", 1, Label, 29}}, {"Vorgängerflurstück"}},
        {"one predecessor", {{U("Flurstück-Vorgänger"), U("123/4")}},
         {{"Vorgängerflurstück", 1, Label, 29}, {"123/4", 1, Spalte(40), 29}, {"Amtsgericht", 1, Label, 31}}, {}},
        {"two predecessors", {{U("Flurstück-Vorgänger"), U("12; 13")}},
         {{"12", 1, Spalte(40), 29}, {"13", 1, Spalte(40), 30}, {"Amtsgericht", 1, Label, 32}}, {}},
        {"empty last predecessor", {{U("Flurstück-Vorgänger"), U("12;")}},
         {{"12", 1, Spalte(40), 29}, {"Amtsgericht", 1, Label, 32}}, {}},
        {"no land-use sections", {{U("NA-Fläche"), U("")}},
         {{"Fläche", 1, Label, 25}, {"Amtsgericht", 1, Label, 28}, {"0000000640", 1, Spalte(30), 25}}, {"Wohnen"}},
        {"keys in the class column",
         {{U("NA_Klassifizierung"), U("")}, {U("NA-Schlüssel"), U("2110;2120")}, {U("NA-Fläche"), U("1;2")}},
         {{"2110", 1, Spalte(60), 23}, {"2120", 1, Spalte(60), 24}, {"Wohnen", 1, Spalte(75), 23}}, {}},
        {"areas without classes or names",
         {{U("NA_Klassifizierung"), U("")}, {U("Nutzung_tatsächlich"), U("")}, {U("NA-Fläche"), U("5;6")}},
         {{"0000000006", 1, Spalte(30), 24}, {"Amtsgericht", 1, Label, 30}, {"Einzel01", 1, Spalte(15), 35}}, {}},
        {"note key without text", {{U("Schlüssel_Bezeichnung_Hinweis_Flurstück"), U("H9")}},
         {{"Amtsgericht", 1, Label, 29}}, {"Hinweise", "H9"}},
        {"land consolidation only", {{U("sonstigesBOV"), U("Nordfeld")}, {U("Flurstück-Vorgänger"), U("77")}},
         {{"BOV-Verfahren", 1, Label, 29}, {"Vorgängerflurstück", 1, Label, 31}, {"Amtsgericht", 1, Label, 33}}, {}},
        {"shares", {{U("Anteilsverhältnis"), U("1/2")}}, {{"Anteilsverhältnis:", 1, Spalte(40), 33}}, {}},
        {"blank share", {{U("Anteilsverhältnis"), U("   ")}}, {{"1.0.0", 1, Label, 33}}, {"Anteilsverhältnis:"}},
    };
    for (const Fall& fall : fälle) {
        // Names the variant in each failure, since OrteProfen reports only word and page.
        SCOPED_TRACE(fall.name);
        DataGrid g;
        FixFlurstück f = Flurstück(U("4711"), U("3"), U("60"), 1, U("Einzel"));
        for (const auto& [k, v] : fall.zellen)
            f.zellen[k] = v;
        Hinzufügen(g, f);
        u.grid = &g;
        g.SetzeAktuelleZeile(1);
        const NachweisErgebnis e = ALBAusdruckPDF(u);
        QpdfSauber(e.pfad);
        const Nachweis n(e.pfad);
        OrteProfen(n, fall.orte);
        for (const char* w : fall.fehlen)
            EXPECT_FALSE(n.Enthält(U(w))) << w;
    }
    EXPECT_TRUE(Dienst().einträge.empty());
}

TEST_F(Lauf, BemerkungUnterDerLetztenAdresseWennDieZeileFehlt)
{
    // Three owners after a long first block: the last address line is line 58, so the
    // remark takes line 59 instead of the next name-number line 60.
    DataGrid g;
    FixFlurstück f = Flurstück(U("4711"), U("3"), U("40"), 3, U("Drei"));
    f.zellen[U("NA-Fläche")] = U("1;2;3");
    f.zellen[U("Flurstück-Vorgänger")] = U("8;9");
    f.zellen[U("Bezeichnung_Hinweis_Flurstück")] = U("Baulast");
    f.zellen[U("sonstigesBOV")] = U("BOV");
    f.zellen[U("Eigentümerzusatz")] = U("Zusatz");
    Hinzufügen(g, f);
    u.grid = &g;
    g.SetzeAktuelleZeile(1);
    const NachweisErgebnis e = ALBAusdruckPDF(u);
    QpdfSauber(e.pfad);
    const Nachweis n(e.pfad);
    ASSERT_EQ(n.Seiten(), 1);
    OrteProfen(n, {{"Drei03", 1, Spalte(15), 55}, {"03", 1, -1, 58}, {"Zusatz", 1, Label, 59}});
}

}  // namespace

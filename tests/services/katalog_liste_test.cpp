// The service list without its window: columns, the text form, saving, moves, new rows,
// the layer panel and the request URL of a row.
#include "common/datagrid.h"
#include "common/textdatei.h"
#include "services/dienst_anfrage.h"
#include "services/dienst_spalte.h"
#include "services/webservice_layer.h"
#include "services/webservice_liste.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The trailing slash belongs to the value: the tests append a bare file name to it with `+`, so
// without it the directory and the file name would run together.
const QString Daten = Testdaten("/services/katalog/");

// A grid loaded from the program's shipped list file, with its columns completed.
void ListeLaden(DataGrid& g)
{
    // An ASSERT in a void helper leaves only this helper. The calling test goes on with the grid
    // as it stands and does not stop by itself, though the failure is recorded.
    ASSERT_TRUE(WebServiceListeLaden(g, Quellordner("/config/WebService.fil")));
    // Only the rows go, the columns stay. Tests that add rows rely on this: their first
    // NeueDienstZeile has to return 1, whatever the shipped list holds.
    g.ZeilenLeeren();
    WebServiceSpaltenEinstellen(g);
    g.SetzeSperre(false);
}

// Collects one column from top to bottom as text, with rows counted from 1. An empty grid gives an
// empty list, so comparing with a whole list checks the number of rows and their order as well as
// the cells.
QStringList Spalte(const DataGrid& g, const char* k)
{
    QStringList s;
    for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
        s << g.Zelle(r, QString::fromUtf8(k));
    return s;
}

}  // namespace

// The return value tells whether the column was there before the call, not whether it is there
// afterwards. The third argument decides whether a missing column is added.
TEST(KatalogSpalte, SpalteVorhandenPrüftExaktUndFügtHinzu)
{
    DataGrid g;
    g.SpalteHinzufügen(QStringLiteral("vSW"), QStringLiteral("vSW"), 1000, 0, true, SpaltenArt::Häkchen);
    EXPECT_TRUE(SpalteVorhanden(&g, QStringLiteral("vSW"), true));
    EXPECT_EQ(g.SpaltenAnzahl(), 1);
    EXPECT_FALSE(SpalteVorhanden(&g, QStringLiteral("nix"), false));
    EXPECT_EQ(g.SpaltenAnzahl(), 1);
    // Keys are compared with case, so "vsw" is not found beside "vSW". The call returns false and
    // still adds the column, and the same question a few lines later is answered with true. The
    // last argument "2" makes it a tick column, and its title is the key itself.
    EXPECT_FALSE(SpalteVorhanden(&g, QStringLiteral("vsw"), true, QStringLiteral("2")));
    ASSERT_EQ(g.SpaltenAnzahl(), 2);
    EXPECT_EQ(g.Spalte(2)->art, SpaltenArt::Häkchen);
    EXPECT_EQ(g.SpaltenTitel(2), QStringLiteral("vsw"));
    EXPECT_EQ(g.SpaltenBreite(2), 1000);
    EXPECT_TRUE(SpalteVorhanden(&g, QStringLiteral("vsw"), true));
    EXPECT_EQ(g.SpaltenAnzahl(), 2);
    // A null grid is answered with false, even when adding is asked for.
    EXPECT_FALSE(SpalteVorhanden(nullptr, QStringLiteral("x"), true));
}

TEST(KatalogListe, LadenErgänztFehlendeSpaltenUndNummeriert)
{
    Testordner dir;
    DataGrid alt;
    alt.SpalteHinzufügen(QStringLiteral("Web-Service"), QStringLiteral("Web-Service"), 1000);
    alt.SpalteHinzufügen(QStringLiteral("id"), QStringLiteral("id"), 1000);
    alt.ZeileHinzufügen(QStringLiteral("A\t9"));
    alt.ZeileHinzufügen(QStringLiteral("B\t"));
    const QString datei = dir.filePath(QStringLiteral("WebService.fil"));
    ASSERT_TRUE(alt.DateiSpeichern(datei));

    DataGrid g;
    ASSERT_TRUE(WebServiceListeLaden(g, datei));
    // SpaltenNummer returns 0 for an unknown key, since columns count from 1. Anything other than
    // 0 therefore means that loading has added the column.
    for (const char* k : {"Transparenz", "Format", "URL-Legende", "Zugang", "ZugangKey", "Ebene", "vTransparenz", "vHelligkeit",
                          "vKontrast", "vInvers", "vSW", "vTxt", "vGrau", "Maßstab", "vStyle", "Style"})
        EXPECT_NE(g.SpaltenNummer(QString::fromUtf8(k)), 0) << k;
    // Ids follow the row order after loading: the stored "9" becomes "1" and the empty one becomes
    // "2".
    EXPECT_EQ(Spalte(g, "id"), (QStringList{"1", "2"}));
    EXPECT_EQ(g.Spalte(g.SpaltenNummer(QStringLiteral("vGrau")))->art, SpaltenArt::Häkchen);
    WebServiceSpaltenEinstellen(g);
    // Number and position are two things: "id" was created as the second column and is looked up
    // by its number, yet it is shown in first place once the columns are set up.
    EXPECT_EQ(g.SpaltenPosition(g.SpaltenNummer(QStringLiteral("id"))), 1);
    EXPECT_FALSE(g.SpalteSichtbar(g.SpaltenNummer(QStringLiteral("ZugangKey"))));

    DataGrid leer;
    EXPECT_FALSE(WebServiceListeLaden(leer, dir.filePath(QStringLiteral("fehlt.fil"))));
    // A failed load must leave the grid untouched. The missing columns may be added only after the
    // file has been read, otherwise this grid would hold columns without any list behind them.
    EXPECT_EQ(leer.SpaltenAnzahl(), 0);
}

// The text form: a header goes by its keys; "Web-Service" inside an address is data;
// LF lines and blank lines; a cell with ";" is split (and reported as a differing line).
TEST(KatalogListe, DatFälleLesen)
{
    // One fixture file with the names and addresses expected in row order, and the number of lines
    // that differ from the header. A differing line is still read: "semikolon.dat" reports 2 and
    // yields two rows, the second with an empty URL.
    struct Fall
    {
        const char* datei;
        QStringList namen, urls;
        int abweichend;
    } fälle[] = {
        {"kopf_reihenfolge.dat", {"Topo Bund", "Ortho"}, {"https://example.org/wms", "https://example.org/ortho"}, 0},
        {"url_web_service.dat", {"Dienst A", "Dienst B"}, {"https://example.org/Web-Service/wms", "https://example.org/b"}, 0},
        {"lf_zeilen.dat", {"LF Dienst"}, {"https://example.org/lf"}, 0},
        {"semikolon.dat", {"Dienst S", "kurz"}, {"https://example.org/s", ""}, 2},
    };
    for (const Fall& f : fälle) {
        DataGrid g;
        // A fresh grid for each file, so that rows and ids of the previous case cannot add to the
        // counts.
        ListeLaden(g);
        const DatLeseErgebnis e = DatZeilenEinlesen(g, Daten + QLatin1String(f.datei));
        ASSERT_TRUE(e.ok) << f.datei;
        // The count covers service rows only; the header line is not part of it.
        EXPECT_EQ(e.zeilen, f.namen.size()) << f.datei;
        EXPECT_EQ(e.abweichend, f.abweichend) << f.datei;
        EXPECT_EQ(Spalte(g, "Web-Service"), f.namen) << f.datei;
        EXPECT_EQ(Spalte(g, "URL"), f.urls) << f.datei;
        // The ids have to run from 1 to the number of rows, in file order, for each of the files.
        QStringList ids;
        for (int i = 1; i <= f.namen.size(); ++i)
            ids << QString::number(i);
        EXPECT_EQ(Spalte(g, "id"), ids) << f.datei;
    }
    DataGrid g;
    ListeLaden(g);
    DatZeilenEinlesen(g, Daten + QStringLiteral("kopf_reihenfolge.dat"));
    // Checks two more columns of the file with the reordered header. If cells were placed by
    // position and not by key, licence and format would land in the wrong columns.
    EXPECT_EQ(Spalte(g, "MapLizenz"), (QStringList{U("©BKG"), U("©GeoBasis")}));
    EXPECT_EQ(Spalte(g, "Format"), (QStringList{"png", "jpeg"}));
    EXPECT_FALSE(DatZeilenEinlesen(g, Daten + QStringLiteral("fehlt.dat")).ok);
}

TEST(KatalogListe, SpeichernUnterSchreibtFilUndDatUndLiestZurück)
{
    // The chosen path and the base to which ".fil" and ".dat" are appended. Only a final ".fil" is
    // cut, so "liste.x.fil" keeps its ".x", and the dot in the directory "b.c" is no extension. A
    // path that ends in a slash names no file and gives an empty base.
    struct
    {
        const char* gewählt;
        const char* basis;
    } basen[] = {{"/a/b/WebService.fil", "/a/b/WebService"}, {"/a/b.c/liste", "/a/b.c/liste"},
                 {"/a/liste.x.fil", "/a/liste.x"}, {"liste", "liste"}, {"/a/b/", ""}};
    for (const auto& b : basen)
        EXPECT_EQ(SpeicherBasis(QString::fromUtf8(b.gewählt)), QString::fromUtf8(b.basis)) << b.gewählt;

    Testordner dir;
    // The directory name has a dot and the file name has none, which repeats the "/a/b.c/liste"
    // case with real files: cutting at the last dot would save beside the directory and not in it.
    QDir().mkpath(dir.filePath(QStringLiteral("ord.ner")));
    DataGrid g;
    ListeLaden(g);
    NeueDienstZeile(g, false);
    g.SetzeZelle(1, QStringLiteral("Web-Service"), U("Dienst Ä"));
    // Filled only so that reading the text form back can show that this cell is not taken over.
    g.SetzeZelle(1, QStringLiteral("ZugangKey"), QStringLiteral("DienstÄ.key"));
    NeueDienstZeile(g, false);
    // The semicolon separates the cells of the text form, so this name cannot pass through it
    // unchanged.
    g.SetzeZelle(2, QStringLiteral("Web-Service"), QStringLiteral("B;C"));
    g.SetzeZelle(2, QStringLiteral("Layer"), U("cb~Chóśebuz"));   // ś is outside Windows-1252
    g.SetzeZelle(2, QStringLiteral("URL"), QStringLiteral("https://x/?a=1"));
    const QString basis = SpeicherBasis(dir.filePath(QStringLiteral("ord.ner/kopie")));
    QString fehler;
    QStringList unsicher;
    ASSERT_TRUE(WebServiceSpeichernUnter(g, basis, &fehler, &unsicher)) << fehler.toStdString();
    // Cells that the text form cannot carry faithfully do not stop the saving; they are listed by
    // row and column. "Dienst Ä" in row 1 is not listed, because Ä exists in Windows-1252.
    EXPECT_EQ(unsicher, (QStringList{QStringLiteral("Zeile 2, Spalte Web-Service"), QStringLiteral("Zeile 2, Spalte Layer")}));
    EXPECT_TRUE(QFile::exists(basis + QStringLiteral(".fil")));
    const QStringList zeilen = DateiZeilenLesen(basis + QStringLiteral(".dat"));
    // At least the header and two rows have to be there, and it is an ASSERT because the next
    // lines index into the list.
    ASSERT_GE(zeilen.size(), 3);
    EXPECT_TRUE(zeilen[0].startsWith(QStringLiteral("id;")));
    EXPECT_TRUE(zeilen[0].contains(QStringLiteral("ZugangKey")));   // hidden columns too
    EXPECT_TRUE(zeilen[1].startsWith(U("1;Dienst Ä;")));             // ids renumbered first
    EXPECT_TRUE(Bytes(basis + QStringLiteral(".dat")).contains("\r\n"));

    DataGrid zurück;
    ListeLaden(zurück);
    DatZeilenEinlesen(zurück, basis + QStringLiteral(".dat"));
    EXPECT_EQ(zurück.Zelle(1, QStringLiteral("ZugangKey")), QString());   // read as an import: no login
    EXPECT_EQ(zurück.Zelle(1, QStringLiteral("GetCapabilities")), NeueZeileGetCapabilities);
    EXPECT_TRUE(zurück.Häkchen(1, zurück.SpaltenNummer(QStringLiteral("Transparenz"))));

    // An unwritable place is reported and writes nothing.
    EXPECT_FALSE(WebServiceSpeichernUnter(g, QStringLiteral("/proc/katavo/x"), &fehler));
    EXPECT_FALSE(fehler.isEmpty());
    // On Linux no directory can be created under /proc, not even by root, so this path fails
    // whatever rights the test run has.
    EXPECT_FALSE(WebServiceListeSpeichern(g, QStringLiteral("/proc/katavo/WebService.fil"), &fehler));
}

// NeueDienstZeile appends a row, returns its number and makes it the current one. Its flag decides
// about the id: with false the cell stays empty, with true it gets the row number, here "2".
TEST(KatalogListe, NeueZeileUndBereinigen)
{
    DataGrid g;
    ListeLaden(g);
    EXPECT_EQ(NeueDienstZeile(g, false), 1);
    EXPECT_EQ(NeueDienstZeile(g, true), 2);
    EXPECT_EQ(Spalte(g, "id"), (QStringList{"", "2"}));
    EXPECT_EQ(Spalte(g, "Format"), (QStringList{"png", "png"}));
    EXPECT_EQ(Spalte(g, "MapLizenz"), (QStringList{U("©GeoBasis"), U("©GeoBasis")}));
    EXPECT_EQ(Spalte(g, "Transparenz"), (QStringList{"True", "True"}));
    EXPECT_EQ(g.AktuelleZeile(), 2);
    // Two values for the clean-up to correct: an empty vKontrast becomes "0", and each slash in
    // the service name becomes a hyphen.
    g.SetzeZelle(1, QStringLiteral("vKontrast"), QString());
    g.SetzeZelle(1, QStringLiteral("Web-Service"), QStringLiteral("a/b/c"));
    WebServiceWerteBereinigen(g);
    EXPECT_EQ(g.Zelle(1, QStringLiteral("vKontrast")), QStringLiteral("0"));
    EXPECT_EQ(g.Zelle(1, QStringLiteral("Web-Service")), QStringLiteral("a-b-c"));
}

TEST(KatalogListe, ZeileVerschieben)
{
    // For "Position" the current row moves to the place `zeile`; the other directions move row
    // `zeile` itself. The target is the place after the move: with 2 and 4, "b" is taken out and
    // ends up fourth, giving a, c, d, b, e. Places outside 1 to 5, a step beyond either end and an
    // unknown direction leave the order alone.
    struct Fall
    {
        int aktuell, zeile;
        const char* richtung;
        QStringList reihe;
    } fälle[] = {
        {0, 3, "first", {"c", "a", "b", "d", "e"}},
        {0, 2, "last", {"a", "c", "d", "e", "b"}},
        {0, 3, "vor", {"a", "c", "b", "d", "e"}},
        {0, 3, "zurück", {"a", "b", "d", "c", "e"}},
        {0, 1, "vor", {"a", "b", "c", "d", "e"}},
        {0, 5, "zurück", {"a", "b", "c", "d", "e"}},
        {5, 2, "Position", {"a", "e", "b", "c", "d"}},
        {2, 4, "Position", {"a", "c", "d", "b", "e"}},   // exactly at 4
        {2, 5, "Position", {"a", "c", "d", "e", "b"}},   // the last place too
        {2, 0, "Position", {"a", "b", "c", "d", "e"}},
        {2, 6, "Position", {"a", "b", "c", "d", "e"}},
        {2, -1, "Position", {"a", "b", "c", "d", "e"}},
        {0, 2, "seitwärts", {"a", "b", "c", "d", "e"}},
    };
    for (const Fall& f : fälle) {
        DataGrid g;
        ListeLaden(g);
        for (const char* n : {"a", "b", "c", "d", "e"}) {
            const int r = NeueDienstZeile(g, true);
            g.SetzeZelle(r, QStringLiteral("Web-Service"), QString::fromUtf8(n));
        }
        // Ids of ten and more must sort by value.
        for (int r = 1; r <= 5; ++r)
            g.SetzeZelle(r, QStringLiteral("id"), QString::number(r * 5));
        // 0 means that no row is selected here, so the current row remains the one added last, row
        // 5.
        if (f.aktuell)
            g.SetzeAktuelleZeile(f.aktuell);
        ZeileVerschieben(g, f.zeile, QString::fromUtf8(f.richtung));
        EXPECT_EQ(Spalte(g, "Web-Service"), f.reihe) << f.richtung << " " << f.zeile;
        // Renumbering to 1 to 5 is expected only after a real move. For the other cases the test
        // makes no statement about the ids.
        const bool bewegt = f.reihe != QStringList({"a", "b", "c", "d", "e"});
        if (bewegt) {
            EXPECT_EQ(Spalte(g, "id"), (QStringList{"1", "2", "3", "4", "5"})) << f.richtung << " " << f.zeile;
        }
    }
}

TEST(KatalogLayer, PanelFüllenMarkierenÜbernehmen)
{
    DataGrid g;
    ListeLaden(g);
    const int r = NeueDienstZeile(g, true);
    g.SetzeZelle(r, QStringLiteral("Web-Service"), QStringLiteral("Topo Karte grau"));
    // Entries are separated by "}{" and split into name and title at the first tilde, so
    // "b~Beta~x" has the title "Beta~x". An entry without a tilde is its own title.
    g.SetzeZelle(r, QStringLiteral("Layer"), QStringLiteral("a~Alpha}{b~Beta~x}{ohneTilde}{c~Gamma"));
    // Three flags for four layers. Only the lower-case "true" counts as chosen, so "True" leaves
    // the second layer unmarked, while the fourth has no flag and is marked.
    g.SetzeZelle(r, QStringLiteral("LayerAuswahl"), QStringLiteral("true,True,false"));
    LayerPanel p;
    p.Füllen(g, r);
    EXPECT_EQ(p.titel, (QStringList{"Alpha", "Beta~x", "ohneTilde", "Gamma"}));
    EXPECT_EQ(p.markiert, (std::vector<bool>{true, false, false, true}));   // missing flag: chosen
    // 2 inverts every mark: true, false, false, true becomes false, true, true, false. The panel
    // changes alone; the row follows only with LayerAuswahlÜbernehmen.
    p.Auswahl(2);
    EXPECT_EQ(p.LayerAuswahlText(), QStringLiteral("false,true,true,false"));

    // vStyle empty (a new row) counts as not ticked.
    ASSERT_TRUE(LayerAuswahlÜbernehmen(g, p));
    EXPECT_EQ(g.Zelle(r, QStringLiteral("LayerAuswahl")), QStringLiteral("false,true,true,false"));
    EXPECT_EQ(g.Zelle(r, QStringLiteral("Style")), QString());
    g.SetzeZelle(r, QStringLiteral("vStyle"), WahrText);
    ASSERT_TRUE(LayerAuswahlÜbernehmen(g, p));
    // The style is the last word of the service name, here "grau" from "Topo Karte grau", written
    // once for each chosen layer. Two are marked, hence two entries.
    EXPECT_EQ(g.Zelle(r, QStringLiteral("Style")), QStringLiteral("grau,grau"));
    // 1 clears all marks. With no layer chosen the style must become empty too, although vStyle is
    // still ticked.
    p.Auswahl(1);
    LayerAuswahlÜbernehmen(g, p);
    EXPECT_EQ(g.Zelle(r, QStringLiteral("LayerAuswahl")), QStringLiteral("false,false,false,false"));
    EXPECT_EQ(g.Zelle(r, QStringLiteral("Style")), QString());
    // A name of one word is its own last word.
    EXPECT_EQ(StyleText(QStringLiteral("Einwort"), QStringLiteral("true"), true), QStringLiteral("Einwort"));

    // An empty choice with three layers shows all marked; a panel for no row writes nothing.
    g.SetzeZelle(r, QStringLiteral("Layer"), QStringLiteral("a~A}{b~B}{c~C"));
    g.SetzeZelle(r, QStringLiteral("LayerAuswahl"), QString());
    p.Füllen(g, r);
    EXPECT_EQ(p.LayerAuswahlText(), QStringLiteral("true,true,true"));
    LayerPanel keins;
    EXPECT_FALSE(LayerAuswahlÜbernehmen(g, keins));
}

TEST(KatalogAnfrage, AnfrageURLderZeile)
{
    // `gespeichert` is the GetCapabilities cell after the call, because building the address can
    // change the row. A request without a version gets "&version=1.1.1" in the address and in the
    // cell; an existing one is recognised in either case. An empty cell stays empty and a default
    // request is sent. A missing leading "?" is added to the address only.
    struct Fall
    {
        const char* url;
        const char* gc;
        const char* erwartet;
        const char* gespeichert;
    } fälle[] = {
        {"http://h/wms", "", "http://h/wms?REQUEST=GetCapabilities&VERSION=1.1.1&SERVICE=WMS", ""},
        {"http://h/wms", "?REQUEST=GetCapabilities&SERVICE=WMS", "http://h/wms?REQUEST=GetCapabilities&SERVICE=WMS&version=1.1.1",
         "?REQUEST=GetCapabilities&SERVICE=WMS&version=1.1.1"},
        {"http://h/cgi?map=/x/k.map", "?REQUEST=GetCapabilities&version=1.3.0",
         "http://h/cgi?map=/x/k.map&REQUEST=GetCapabilities&version=1.3.0", "?REQUEST=GetCapabilities&version=1.3.0"},
        {"http://h/cgi?map=/x/k.MAP", "&REQUEST=x&VERSION=1.1.1", "http://h/cgi?map=/x/k.MAP?REQUEST=x&VERSION=1.1.1",
         "&REQUEST=x&VERSION=1.1.1"},
        {"http://h/wms", "REQUEST=GetCapabilities&VERSION=1.1.1", "http://h/wms?REQUEST=GetCapabilities&VERSION=1.1.1",
         "REQUEST=GetCapabilities&VERSION=1.1.1"},
    };
    for (const Fall& f : fälle) {
        DataGrid g;
        ListeLaden(g);
        const int r = NeueDienstZeile(g, true);
        g.SetzeZelle(r, QStringLiteral("URL"), QString::fromUtf8(f.url));
        // Written even when the text is empty, so that the first case really runs without a stored
        // request, whatever the new row was filled with.
        g.SetzeZelle(r, QStringLiteral("GetCapabilities"), QString::fromUtf8(f.gc));
        EXPECT_EQ(DienstAnfrageURL(g, r), QString::fromUtf8(f.erwartet)) << f.gc;
        EXPECT_EQ(g.Zelle(r, QStringLiteral("GetCapabilities")), QString::fromUtf8(f.gespeichert)) << f.gc;
    }
}

TEST(KatalogAnfrage, MaßstabFormen)
{
    // Hints are multiplied by MaßstabFaktor and rounded up to the next hundred: 0.5 x 2672.53 =
    // 1336.3 gives 1400, and 100 x 2672.53 = 267253 gives 267300. A result of 0 or less is held at
    // 1. Equal ends are a valid range, a minimum above the maximum is not. Text that is no
    // ScaleHint passes through unchanged.
    struct Fall
    {
        const char* ein;
        const char* aus;
        bool ok;
    } fälle[] = {
        {"ScaleHint: min=\"0.5\" max=\"100\"", "von 1:1400 bis 1:267300", true},
        {"ScaleHint: min=\"0\" max=\"1000\"", "von 1:1 bis 1:2672600", true},
        // min "100.0": the numbers are scale numbers already, kept as the service wrote
        // them; only a number beyond the bounds is held at 1000000000 and written whole.
        {"ScaleHint: min=\"100.0\" max=\"50000.0\"", "von 1:100.0 bis 1:50000.0", true},
        {"ScaleHint: min=\"100.0\" max=\"100\"", "von 1:100.0 bis 1:100", true},
        {"ScaleHint: min=\"100.0\" max=\"1e103\"", "von 1:100.0 bis 1:1000000000", true},
        {"ScaleHint: min=\"100.0\" max=\"1000000000\"", "von 1:100.0 bis 1:1000000000", true},
        {"ScaleHint: min=\"100.0\" max=\"1000000001\"", "von 1:100.0 bis 1:1000000000", true},
        {"ScaleHint: min=\"100.0\" max=\"999999999.9\"", "von 1:100.0 bis 1:999999999.9", true},
        // Turned round: no range at all.
        {"ScaleHint: min=\"100.0\" max=\"-1e308\"", "", false},
        {"ScaleHint: min=\"100.0\" max=\"1\"", "", false},
        {"ScaleHint: min=\"100.0\" max=\"0.99\"", "", false},
        {"ScaleHint: min=\"1e9\" max=\"5\"", "", false},
        {"ScaleHint: min=\"5.5\" max=\"-1\"", "", false},
        {"ScaleHint: min=\"100.0\" max=\"nan\"", "", false},
        {"ScaleHint: min=\"100.0\" max=\"inf\"", "", false},
        {"ScaleHint: min=\"100.0\" max=\"-inf\"", "", false},
        {"ScaleHint: min=\"100.0\"", "", false},
        {"ScaleHint: min=\"0.5\" max=\"nan\"", "", false},
        {"ScaleHint: min=\"nan\" max=\"100\"", "", false},
        {"ScaleHint: min=\"0.5\" max=\"inf\"", "", false},
        {"1000-50000", "1000-50000", true},
        {"frei", "frei", true},
        {"von 1:1400 bis 1:267300", "von 1:1400 bis 1:267300", true},
        {"ScaleHint: max=\"100\"", "ScaleHint: max=\"100\"", false},
        // A hint far beyond any map: the scale numbers stay between 1:1 and 1:1000000000.
        {"ScaleHint: min=\"5.5\" max=\"1e103\"", "von 1:14700 bis 1:1000000000", true},
        {"ScaleHint: min=\"1e103\" max=\"1e308\"", "von 1:1000000000 bis 1:1000000000", true},
        // 374177 x 2672.5296 = 999999095.7; 374177.31 gives 999999924.2, the bound itself;
        // 374177.34 gives 1000000004.3, whose next hundred lies past the bound.
        {"ScaleHint: min=\"0\" max=\"374177\"", "von 1:1 bis 1:999999100", true},
        {"ScaleHint: min=\"0\" max=\"374177.31\"", "von 1:1 bis 1:1000000000", true},
        {"ScaleHint: min=\"0\" max=\"374177.34\"", "von 1:1 bis 1:1000000000", true},
        // -1 x 2672.5 = -2672.5 would give 1:-2600
        {"ScaleHint: min=\"-5.5\" max=\"-1\"", "von 1:1 bis 1:1", true},
        {"ScaleHint: min=\"-1e103\" max=\"-1e103\"", "von 1:1 bis 1:1", true},
        {"ScaleHint: min=\"0\" max=\"1e400\"", "", false},
    };
    for (const Fall& f : fälle) {
        // Declared inside the loop, so a case that writes nothing cannot pass on the text of the
        // one before.
        QString aus;
        EXPECT_EQ(MaßstabText(QString::fromUtf8(f.ein), &aus), f.ok) << f.ein;
        // After a rejected hint the output is not compared, so the `aus` entry of such a case has
        // no effect.
        if (f.ok) {
            EXPECT_EQ(aus.toStdString(), f.aus) << f.ein;
        }
    }
    // The rounded numbers in the table depend on this factor; a change here shifts nearly all
    // converted cases.
    EXPECT_NEAR(MaßstabFaktor(), 2672.53, 0.01);

    // Every row is converted; the unreadable and the turned-round ones keep their text and
    // are named.
    DataGrid g;
    ListeLaden(g);
    for (const char* m : {"ScaleHint: min=\"0.5\" max=\"100\"", "ScaleHint: min=\"x\"", "ScaleHint: min=\"0\" max=\"1000\"",
                          "ScaleHint: min=\"1e9\" max=\"5\"", "ScaleHint: min=\"100.0\" max=\"50000.0\"", "frei"}) {
        const int r = NeueDienstZeile(g, true);
        g.SetzeZelle(r, QStringLiteral("Maßstab"), QString::fromUtf8(m));
    }
    // The result holds the row numbers, counted from 1, whose hint could not be converted. Row 2
    // has no usable number and row 4 has its minimum above its maximum. "frei" in row 6 is
    // ordinary text and is not reported.
    EXPECT_EQ(MaßstabUmrechnen(g), (QList<int>{2, 4}));
    EXPECT_EQ(Spalte(g, "Maßstab"),
              (QStringList{"von 1:1400 bis 1:267300", "ScaleHint: min=\"x\"", "von 1:1 bis 1:2672600",
                           "ScaleHint: min=\"1e9\" max=\"5\"", "von 1:100.0 bis 1:50000.0", "frei"}));
    // ListeLaden has unlocked the grid, and the conversion has to hand it back unlocked, or the
    // user could not go on editing.
    EXPECT_FALSE(g.Gesperrt());
}

TEST(KatalogListe, ZugangKeyAusName)
{
    // Spaces, colons, slashes and question marks are dropped, not replaced. Names that differ only
    // in such characters therefore lead to the same key file name, as the next line shows.
    EXPECT_EQ(ZugangKeyAusName(QStringLiteral("Ortho Sachsen: 20/cm?")), QStringLiteral("OrthoSachsen20cm.key"));
    EXPECT_EQ(ZugangKeyAusName(QStringLiteral("a/b")), ZugangKeyAusName(QStringLiteral("a:b")));
}

// The shipped list: official open services with their attribution, nothing requested yet.
TEST(KatalogListe, MitgelieferteListe)
{
    DataGrid g;
    // Loaded directly and not through ListeLaden, which would remove the very rows that are
    // examined here.
    ASSERT_TRUE(WebServiceListeLaden(g, Quellordner("/config/WebService.fil")));
    // Without this lower bound an empty list would pass, since the loop below would not run once.
    ASSERT_GE(g.ZeilenAnzahl(), 5);
    EXPECT_EQ(g.SpaltenAnzahl(), 24);
    for (int r = 1; r <= g.ZeilenAnzahl(); ++r) {
        EXPECT_EQ(g.Zelle(r, QStringLiteral("id")), QString::number(r));
        EXPECT_TRUE(g.Zelle(r, QStringLiteral("URL")).startsWith(QStringLiteral("https://")));
        EXPECT_FALSE(g.Zelle(r, QStringLiteral("MapLizenz")).isEmpty());
        EXPECT_EQ(g.Zelle(r, QStringLiteral("GetCapabilities")), NeueZeileGetCapabilities);
        // These cells are filled only in use or by the user, so a shipped row must have them
        // empty; a value here would mean that a working copy with its choices or login had been
        // taken over.
        for (const char* k : {"Anfrage", "Layer", "LayerAuswahl", "URL-Legende", "ZugangKey", "Maßstab", "Style"})
            EXPECT_EQ(g.Zelle(r, QString::fromUtf8(k)), QString()) << k;
        EXPECT_TRUE(g.Häkchen(r, g.SpaltenNummer(QStringLiteral("Transparenz"))));
        EXPECT_EQ(g.Zelle(r, QStringLiteral("Format")), QStringLiteral("png"));
    }
}

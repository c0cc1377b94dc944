#include "common/datagrid.h"
#include "common/datagrid_speicher.h"
#include "support/wachstum.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

namespace {

// A grid with columns Name (text), Flur (text), Fläche (numeric), mark (check).
struct Raster
{
    DataGrid g;
    Raster()
    {
        g.SpalteHinzufügen("Name", "Name", 2000);
        g.SpalteHinzufügen("Flur", "Flur", 600);
        g.SpalteHinzufügen("Fläche", "Fläche", 1200);
        g.SetzeWertArt(3, 1);
        g.SpalteHinzufügen("checkdruck", "", 600, 2, true, SpaltenArt::Häkchen, 2, 1);
    }
    void Zeilen(std::initializer_list<const char*> zeilen)
    {
        for (const char* z : zeilen)
            g.ZeileHinzufügen(QString::fromUtf8(z));
    }
    QString Spalte(int s) const
    {
        QStringList t;
        for (int z = 1; z <= g.ZeilenAnzahl(); ++z)
            t << g.Zelle(z, s);
        return t.join('|');
    }
};

}  // namespace

TEST(DataGrid, SpaltenNachSchlüsselUndNummer)
{
    Raster r;
    EXPECT_EQ(r.g.SpaltenAnzahl(), 4);
    EXPECT_EQ(r.g.SpaltenNummer("Flur"), 2);
    EXPECT_EQ(r.g.SpaltenNummer("flur"), 0);  // keys compare exactly
    EXPECT_EQ(r.g.Spalte(4)->art, SpaltenArt::Häkchen);
    EXPECT_EQ(r.g.Spalte("checkdruck")->einstellung4, 2);
    EXPECT_EQ(r.g.SpalteHinzufügen("Flur", "anders", 1), 2);  // no second column of a key
    EXPECT_EQ(r.g.SpaltenTitel(2), "Flur");
    EXPECT_EQ(r.g.Spalte(0), nullptr);
    EXPECT_EQ(r.g.Spalte(5), nullptr);

    // Moving a column to a display position shifts the ones between.
    r.g.SetzeSpaltenPosition(3, 1);
    EXPECT_EQ(r.g.SpalteAnPosition(1), 3);
    EXPECT_EQ(r.g.SpaltenPosition(1), 2);
    EXPECT_EQ(r.g.SpaltenPosition(2), 3);
    r.g.SetzeSpaltenPosition(3, 99);  // clamped to the last slot
    EXPECT_EQ(r.g.SpaltenPosition(3), 4);

    r.g.SpalteEntfernen(1);
    EXPECT_EQ(r.g.SpaltenNummer("Flur"), 1);
    EXPECT_EQ(r.g.SpaltenAnzahl(), 3);
}

TEST(DataGrid, ZeilenAusTabTextUndZellen)
{
    Raster r;
    r.Zeilen({"Meier\t003\t12.5\tTrue", "Schulz", "A\tB\tC\tFalse\tzu viel"});
    ASSERT_EQ(r.g.ZeilenAnzahl(), 3);
    EXPECT_EQ(r.g.Zelle(1, "Flur"), "003");
    EXPECT_TRUE(r.g.Häkchen(1, 4));
    EXPECT_EQ(r.g.Zelle(1, 4), "True");
    EXPECT_EQ(r.g.Zelle(2, 2), "");  // missing fields stay empty
    EXPECT_FALSE(r.g.Häkchen(2, 4));
    EXPECT_EQ(r.g.Zelle(3, 3), "C");  // fields beyond the last column are dropped
    EXPECT_EQ(r.g.Zelle(9, 1), "");
    r.g.SetzeZelle(2, "Flur", "Ä\tß");
    EXPECT_EQ(r.g.Zelle(2, "Flur"), "Ä\tß");
    EXPECT_EQ(r.g.Zelle(2, 1), "Schulz");
    r.g.SetzeZelle(2, "checkdruck", "True");
    EXPECT_TRUE(r.g.Häkchen(2, 4));
    // A column added after rows exist reads empty in those rows.
    r.g.SpalteHinzufügen("ID_GG", "ID_GG", 600);
    EXPECT_EQ(r.g.Zelle(1, "ID_GG"), "");
    r.g.SetzeZelle(1, "ID_GG", " 7");
    EXPECT_EQ(r.g.Zelle(1, "ID_GG"), " 7");
}

TEST(DataGrid, ZeilenÜbernehmenWieZeileFürZeile)
{
    // A row store taken over in the order given reads as the same rows appended one by one:
    // the cells, the tick read from the check column's cell, no selection. A grid that
    // holds rows, or whose columns are no longer in storage order, gets them appended.
    const std::vector<std::vector<std::string_view>> sätze = {
        {"Meier", "003", "12.5", "True"}, {"Schulz"}, {"A", "", "C", "False"}, {"", "", "", "1"}};
    const std::vector<std::uint32_t> ordnung = {2, 0, 3, 1};
    auto speicher = [&] {
        DataGridSpeicher sp;
        for (const auto& z : sätze)
            sp.Anhängen(z.data(), int(z.size()));
        return sp;
    };
    auto zeilen = [](const DataGrid& g) {
        QStringList t;
        for (int z = 1; z <= g.ZeilenAnzahl(); ++z) {
            QStringList zeile;
            for (int s = 1; s <= g.SpaltenAnzahl(); ++s)
                zeile << g.Zelle(z, s);
            t << zeile.join('|') + (g.Häkchen(z, 4) ? "+" : "-") + (g.Ausgewählt(z) ? "*" : "");
        }
        return t;
    };
    auto einzeln = [&](Raster& r) {
        for (std::uint32_t i : ordnung)
            r.g.ZeileHinzufügenUtf8(sätze[i].data(), int(sätze[i].size()));
    };
    Raster erwartet, übernommen;
    einzeln(erwartet);
    übernommen.g.ZeilenÜbernehmen(speicher(), ordnung);
    EXPECT_EQ(zeilen(übernommen.g),
              QStringList({"A||C|False-", "Meier|003|12.5|True+", "|||True+", "Schulz|||False-"}));
    EXPECT_EQ(zeilen(übernommen.g), zeilen(erwartet.g));
    übernommen.g.Sortieren("Name");
    EXPECT_EQ(übernommen.Spalte(1), "A|Meier|Schulz|");

    Raster mitZeile, mitZeileErwartet;
    mitZeile.Zeilen({"alt\t1"});
    mitZeileErwartet.Zeilen({"alt\t1"});
    mitZeile.g.ZeilenÜbernehmen(speicher(), ordnung);
    einzeln(mitZeileErwartet);
    EXPECT_EQ(zeilen(mitZeile.g), zeilen(mitZeileErwartet.g));
    EXPECT_EQ(mitZeile.g.ZeilenAnzahl(), 5);

    // A removed column: the rest no longer sit in their storage slots.
    Raster ohne, ohneErwartet;
    for (Raster* r : {&ohne, &ohneErwartet}) {
        r->g.SpalteEntfernen(1);
        r->g.SpalteHinzufügen("Neu", "Neu", 600);
    }
    ohne.g.ZeilenÜbernehmen(speicher(), ordnung);
    for (std::uint32_t i : ordnung)
        ohneErwartet.g.ZeileHinzufügenUtf8(sätze[i].data(), int(sätze[i].size()));
    ASSERT_EQ(ohne.g.ZeilenAnzahl(), 4);
    for (int z = 1; z <= 4; ++z)
        for (int s = 1; s <= 4; ++s)
            EXPECT_EQ(ohne.g.Zelle(z, s), ohneErwartet.g.Zelle(z, s)) << z << "/" << s;
    EXPECT_EQ(ohne.g.Zelle(2, 1), "Meier");   // cells in column order
    EXPECT_EQ(ohne.g.Zelle(2, 4), "True");
}

TEST(DataGrid, SortierenStabilNumerischLeerUnten)
{
    struct Fall
    {
        const char* liste;
        int ordnung;
        int spalte;
        const char* erwartet;
    };
    const Fall fälle[] = {
        // Numeric: 9 before 10, empty cells last, equal values keep their order.
        {"Fläche", 1, 1, "b|a|d|e|c"},
        {"Fläche", 2, 1, "a|d|e|b|c"},
        // Text: ASCII case folded, ties stable.
        {"Flur", 1, 1, "a|c|e|b|d"},
        {"Flur", 2, 1, "b|d|a|c|e"},
        // Two keys, given as numbers as the search writes them.
        {"2, 3", 1, 1, "a|e|c|b|d"},
        {"Flur,Name", 1, 1, "a|c|e|b|d"},
        {"gibtsnicht, 0", 1, 1, "a|b|c|d|e"},  // nothing known: order unchanged
    };
    for (const Fall& f : fälle) {
        Raster r;
        r.Zeilen({"a\t001\t10", "b\tb\t9", "c\t001\t", "d\tB\t10.0", "e\t001\t10"});
        r.g.Sortieren(QString::fromUtf8(f.liste), f.ordnung);
        EXPECT_EQ(r.Spalte(f.spalte), f.erwartet) << f.liste << " " << f.ordnung;
    }
}

TEST(DataGrid, SortierenLeereTextzellenZuletztAuchMitMehrerenSchlüsseln)
{
    struct Fall
    {
        const char* liste;
        int ordnung;
        const char* erwartet;
    };
    const Fall fälle[] = {
        // One text key: empty cells last in both directions, ties in their order.
        {"Flur", 1, "c|f|a|e|b|d"},
        {"Flur", 2, "a|e|c|f|b|d"},
        // Two real keys: the second orders the ties of the first, its empty cells last too.
        {"Flur,Fläche", 1, "f|c|e|a|d|b"},
        {"Flur,Fläche", 2, "a|e|f|c|d|b"},
        {"Flur,Name", 2, "e|a|f|c|d|b"},
        {"2, 1", 1, "c|f|a|e|b|d"},
        {"Fläche,Flur", 1, "d|e|f|a|c|b"},
        {"Fläche,Flur", 2, "a|f|e|d|c|b"},
    };
    for (const Fall& f : fälle) {
        Raster r;
        r.Zeilen({"a	2	5", "b		", "c	1	", "d		1", "e	2	3", "f	1	5"});
        r.g.Sortieren(QString::fromUtf8(f.liste), f.ordnung);
        EXPECT_EQ(r.Spalte(1), f.erwartet) << f.liste << " " << f.ordnung;
    }
}

TEST(DataGrid, SortierungNimmtAuswahlUndHäkchenMit)
{
    Raster r;
    r.Zeilen({"c\t\t\tTrue", "a", "b"});
    r.g.SetzeAusgewählt(1, true);
    r.g.Sortieren("Name");
    EXPECT_EQ(r.Spalte(1), "a|b|c");
    EXPECT_TRUE(r.g.Ausgewählt(3));
    EXPECT_TRUE(r.g.Häkchen(3, 4));
    EXPECT_FALSE(r.g.Ausgewählt(1));
    EXPECT_EQ(r.g.AnzahlAusgewählt(), 1);
    EXPECT_EQ(r.g.AusgewählteZeile(0), 3);
    EXPECT_EQ(r.g.AusgewählteZeile(1), 0);
}

TEST(DataGrid, SpalteAnInhaltAnpassenNimmtDenBreitestenText)
{
    // The fitted width follows the widest text of the sampled rows, however often the
    // narrower ones repeat and wherever the widest stands among them; empty cells and a
    // text of the width of one already measured change nothing.
    auto breite = [](const std::vector<QString>& zellen) {
        DataGrid g;
        g.SpalteHinzufügen("A", "A", 100);
        for (const QString& z : zellen)
            g.ZeileHinzufügen(z);
        g.SpalteAnInhaltAnpassen(1);
        return g.SpaltenBreite(1);
    };
    const QString lang = "Gemarkung Oberdorf, Flur 12", kurz = "Flur 1";
    std::vector<QString> viele(1500, kurz);
    viele.insert(viele.begin() + 700, lang);
    viele.insert(viele.begin() + 900, QString());
    viele.push_back(lang);
    const int nurLang = breite({lang});
    EXPECT_GT(nurLang, breite({kurz}));
    EXPECT_EQ(breite(viele), nurLang);
    EXPECT_EQ(breite({kurz, QString(), lang, kurz, lang}), nurLang);
    EXPECT_EQ(breite({QString(), QString()}), breite({}));
}

TEST(DataGrid, Suchen)
{
    Raster r;
    r.Zeilen({"Meier", "müller", "Müller", "Mayer", "Meierhof"});
    EXPECT_EQ(r.g.Suchen("mei*", 1), 1);            // case ignored
    EXPECT_EQ(r.g.Suchen("mei*", 1, 2), 5);         // from the start row on
    EXPECT_EQ(r.g.Suchen("Mei*", 1, 1, true), 1);
    EXPECT_EQ(r.g.Suchen("mei*", 1, 1, true), 0);   // exact case
    EXPECT_EQ(r.g.Suchen("MÜ*", 1), 2);             // non-ASCII term
    EXPECT_EQ(r.g.Suchen("M?yer", 1), 4);
    EXPECT_EQ(r.g.Suchen("*hof", 1), 5);
    EXPECT_EQ(r.g.Suchen("x*", 1), 0);
    EXPECT_EQ(r.g.Suchen("M*", 0), 0);              // no such column
    EXPECT_EQ(r.g.SuchenGleich("Müller", 1), 3);
    EXPECT_EQ(r.g.SuchenGleich("Meier", 1, 2), 0);
    EXPECT_TRUE(MusterPasst("abc", "a*c", true));
    EXPECT_FALSE(MusterPasst("abd", "a*c", true));
}

TEST(DataGrid, AuswahlUndEntfernen)
{
    Raster r;
    r.Zeilen({"a\t\t\tTrue", "b", "c\t\t\tTrue", "d"});
    r.g.SetzeAusgewählt(2, true);
    r.g.SetzeAusgewählt(3, true);
    r.g.SetzeAusgewählt(3, true);
    EXPECT_EQ(r.g.AnzahlAusgewählt(), 2);
    int fortschritt = 0;
    QObject::connect(&r.g, &DataGrid::LoeschFortschritt, [&](int e, int) { fortschritt = e; });
    EXPECT_EQ(r.g.AusgewählteZeilenEntfernen(), 2);
    EXPECT_EQ(fortschritt, 2);
    EXPECT_EQ(r.Spalte(1), "a|d");
    EXPECT_TRUE(r.g.Häkchen(1, 4));
    EXPECT_FALSE(r.g.Häkchen(2, 4));
    EXPECT_EQ(r.g.AnzahlAusgewählt(), 0);
    r.g.ZeileEntfernen(1);
    EXPECT_EQ(r.Spalte(1), "d");
    r.g.AllesLeeren();
    EXPECT_EQ(r.g.SpaltenAnzahl(), 0);
    EXPECT_EQ(r.g.ZeilenAnzahl(), 0);
}

TEST(DataGrid, GridDateiHinUndZurück)
{
    Testordner dir;
    const QString pfad = dir.filePath("raster.fil");
    Raster r;
    r.g.SetzeSpalteSichtbar(2, false);
    r.g.SetzeSpaltenPosition(3, 1);
    r.g.SetzeFormat(3, "0000");
    r.g.SetzeFarben(1, QColor(216, 228, 248), QColor(0, 0, 0));
    r.Zeilen({"Tab\\t und \\ Back\t003\t12\tTrue", "", "€ Łódź → \U0001F600\t\t\tFalse"});
    r.g.SetzeZelle(2, 1, "Zeile\r\nzwei");
    ASSERT_TRUE(r.g.DateiSpeichern(pfad));

    const QByteArray roh = Bytes(pfad);
    EXPECT_TRUE(roh.startsWith("Katavo-Grid\t1\r\nSpalten\t4\r\n"));
    EXPECT_EQ(roh.count("\r\n"), roh.count('\n'));
    EXPECT_TRUE(roh.contains("\x80 \\u{141}\xF3" "d\\u{17A} \\u{2192} \\u{1F600}"));  // € and ó in 1252

    DataGrid neu;
    ASSERT_TRUE(neu.DateiLaden(pfad));
    ASSERT_EQ(neu.SpaltenAnzahl(), 4);
    ASSERT_EQ(neu.ZeilenAnzahl(), 3);
    for (int z = 1; z <= 3; ++z)
        for (int s = 1; s <= 4; ++s)
            EXPECT_EQ(neu.Zelle(z, s), r.g.Zelle(z, s)) << z << "/" << s;
    EXPECT_FALSE(neu.SpalteSichtbar(2));
    EXPECT_EQ(neu.SpalteAnPosition(1), 3);
    EXPECT_EQ(neu.Spalte(3)->wertArt, 1);
    EXPECT_EQ(neu.Spalte(3)->format, "0000");
    EXPECT_EQ(neu.Spalte(1)->hintergrund, QColor(216, 228, 248));
    EXPECT_EQ(neu.Spalte(4)->art, SpaltenArt::Häkchen);
    EXPECT_EQ(neu.Spalte(4)->einstellung8, 1);
    EXPECT_EQ(neu.SpaltenBreite(1), 2000);
}

TEST(DataGrid, GridDateiFehlerLassenDasGridStehen)
{
    Testordner dir;
    const auto schreiben = [&](const char* name, const QByteArray& inhalt) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(inhalt);
        return f.fileName();
    };
    Raster r;
    r.Zeilen({"bleibt"});
    QString fehler;
    EXPECT_FALSE(r.g.DateiLaden(dir.filePath("fehlt.fil"), &fehler));
    EXPECT_TRUE(fehler.startsWith("Fehler: ["));
    EXPECT_FALSE(r.g.DateiLaden(schreiben("a.fil", "irgendwas\r\n")));
    EXPECT_FALSE(r.g.DateiLaden(schreiben("b.fil", "Katavo-Grid\t1\r\nSpalten\t2\r\nA\tA\r\n")));
    EXPECT_FALSE(r.g.DateiLaden(schreiben("c.fil", "Katavo-Grid\t1\r\nSpalten\t1\r\nA\tA\r\nZeilen\t3\r\nx\r\n")));
    EXPECT_FALSE(r.g.DateiLaden(schreiben("d.fil", "Katavo-Grid\t1\r\nSpalten\t2\r\nA\tA\r\nA\tB\r\nZeilen\t0\r\n")));
    EXPECT_EQ(r.g.ZeilenAnzahl(), 1);
    EXPECT_EQ(r.g.Zelle(1, 1), "bleibt");

    // A hand-written short form with LF line ends: only key and caption per column.
    DataGrid g;
    ASSERT_TRUE(g.DateiLaden(schreiben("e.fil", "Katavo-Grid\t1\nSpalten\t2\nWeb-Service\tDienst\nURL\tAdresse\t3000\t0\nZeilen\t1\nTopPlus\thttps://x\n")));
    EXPECT_EQ(g.Zelle(1, "URL"), "https://x");
    EXPECT_EQ(g.SpaltenBreite(1), 1000);
    EXPECT_FALSE(g.SpalteSichtbar(2));
}

// A file of the most columns the format allows is checked for repeated keys in one pass,
// not each column against all before it: its load costs what sixteen loads of a file of a
// sixteenth of its columns cost, not up to sixteen times that as the square of its columns
// would (each column checked against those before it made it 17 times); a repeated key
// among them is still refused.
TEST(DataGrid, GridDateiVielerSpaltenKostetIhreLänge)
{
    Testordner dir;
    const auto kopf = [](int n) {
        QByteArray t = "Katavo-Grid\t1\r\nSpalten\t" + QByteArray::number(n) + "\r\n";
        for (int i = 0; i < n; ++i)
            t += "Spalte" + QByteArray::number(i) + "\tS\r\n";
        return t;
    };
    const auto datei = [&](int n) { return dir.filePath(QStringLiteral("breit%1.fil").arg(n)); };
    constexpr int n = 0x7fff, klein = n / WachstumTeile;
    for (const int k : {n, klein, WachstumTeile * klein})
        Anlegen(datei(k), kopf(k) + "Zeilen\t1\r\nx\r\n");
    QByteArray doppelt = kopf(n);
    doppelt.replace("Spalte32766\t", "Spalte0\t");
    const QString doppeltPfad = dir.filePath("doppelt.fil");
    Anlegen(doppeltPfad, doppelt + "Zeilen\t0\r\n");

    DataGrid g;
    ASSERT_TRUE(g.DateiLaden(datei(n)));
    EXPECT_EQ(g.SpaltenAnzahl(), n);
    EXPECT_EQ(g.Zelle(1, 1), "x");
    QString fehler;
    DataGrid d;
    EXPECT_FALSE(d.DateiLaden(doppeltPfad, &fehler));
    EXPECT_EQ(fehler, "Fehler: [Spaltenschlüssel doppelt: Spalte0]");

    const double wachstum = Wachstum(
        [&](int teile, int k) {
            // the grids stay until all are loaded, so that the sixteen hold what the one holds
            std::vector<std::unique_ptr<DataGrid>> grids;
            for (int i = 0; i < teile; ++i) {
                grids.push_back(std::make_unique<DataGrid>());
                ASSERT_TRUE(grids.back()->DateiLaden(datei(k)));
                ASSERT_EQ(grids.back()->SpaltenAnzahl(), k);
            }
        },
        klein);
    ASSERT_LT(wachstum, LinearGrenze) << wachstum;
}

TEST(DataGrid, TextExport)
{
    Testordner dir;
    const QString pfad = dir.filePath("export.txt");
    Raster r;
    r.Zeilen({"Mä\t001\t5\tTrue", "Ost\t002\t6", "→\t003\t7"});
    r.g.SetzeSpalteSichtbar(3, false);
    r.g.SetzeSpaltenPosition(2, 1);
    int fortschritt = 0;
    QObject::connect(&r.g, &DataGrid::ExportFortschritt, [&](int e, int) { fortschritt = e; });
    ASSERT_TRUE(r.g.TextExportieren(pfad, "$", true));
    EXPECT_EQ(Bytes(pfad), QByteArray("Flur$Name$checkdruck\r\n001$M\xE4$True\r\n002$Ost$False\r\n003$?$False\r\n"));
    EXPECT_EQ(fortschritt, 3);
    r.g.SetzeAusgewählt(2, true);
    ASSERT_TRUE(r.g.TextExportieren(pfad, "\t", true));
    EXPECT_EQ(Bytes(pfad), QByteArray("Flur\tName\tcheckdruck\r\n002\tOst\tFalse\r\n"));
}

// The widths land in the user's own folder of the program (the test run points
// XDG_CONFIG_HOME at a folder of its own), and a grid without columns writes nothing invalid.
TEST(DataGrid, SpaltenbreitenInDenEinstellungen)
{
    const QString datei = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Katavo/TestGrid.conf";
    ASSERT_FALSE(qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
    QFile::remove(datei);
    Raster r;
    r.g.SetzeSpaltenBreite(1, 2345);
    r.g.SpaltenbreitenSpeichern("TestGrid", "ColWidths");
    {
        QSettings s("Katavo", "TestGrid");
        EXPECT_TRUE(s.value("ColWidths").toStringList().contains("Name=2345"));
    }
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << datei.toStdString();
    EXPECT_TRUE(f.readAll().contains("Name=2345"));
    f.close();
    Raster andere;
    andere.g.SpaltenbreitenLaden("TestGrid", "ColWidths");
    EXPECT_EQ(andere.g.SpaltenBreite(1), 2345);
    EXPECT_EQ(andere.g.SpaltenBreite(2), 600);

    DataGrid leer;
    leer.SpaltenbreitenSpeichern("TestGrid", "ColWidths");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray inhalt = f.readAll();
    EXPECT_FALSE(inhalt.contains("@Invalid")) << inhalt.toStdString();
    EXPECT_FALSE(inhalt.contains("ColWidths")) << inhalt.toStdString();
}

TEST(DataGridSpeicher, VieleÄnderungenUndLangeZeilen)
{
    // Enough rewrites to pass the compaction threshold; every row keeps its cells.
    DataGridSpeicher s;
    const std::string lang(600, 'x');
    for (int i = 0; i < 100; ++i) {
        const std::string nr = std::to_string(i);
        std::string_view z[] = {nr, lang};
        s.Anhängen(z, 2);
    }
    for (int runde = 0; runde < 800; ++runde)
        for (int i = 0; i < 100; ++i) {
            const std::string nr = std::to_string(i * 1000 + runde);
            std::string_view z[] = {nr, lang};
            s.Ersetzen(std::size_t(i), z, 2);
        }
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(s.Zelle(std::size_t(i), 0), std::to_string(i * 1000 + 799));
    EXPECT_LT(s.Bytes(), std::size_t(64) << 20);
    // A record over 64 KiB uses wide offsets; one over a block gets a block of its own.
    const std::string riesig(70000, 'r'), größer(DataGridSpeicher::BlockGröße + 10, 'g');
    std::string_view z[] = {"a", riesig, "b"};
    s.Anhängen(z, 3);
    std::string_view w[] = {größer, "c"};
    s.Anhängen(w, 2);
    EXPECT_EQ(s.Zelle(100, 1).size(), riesig.size());
    EXPECT_EQ(s.Zelle(100, 2), "b");
    EXPECT_EQ(s.Zelle(101, 1), "c");
    EXPECT_EQ(s.Zelle(101, 0).size(), größer.size());
    EXPECT_EQ(s.Zelle(101, 5), "");
    // A long cell is shared and takes four bytes of its record: only many shorter cells
    // make a record wide, here 70 of 1000 bytes, with a shared one behind them.
    std::vector<std::string> kurz;
    for (int i = 0; i < 70; ++i)
        kurz.push_back(std::to_string(i) + std::string(998, 'w'));
    std::vector<std::string_view> breit(kurz.begin(), kurz.end());
    breit.push_back(riesig);
    s.Anhängen(breit.data(), int(breit.size()));
    for (int i : {0, 1, 69})
        EXPECT_EQ(s.Zelle(102, i), kurz[std::size_t(i)]) << i;
    EXPECT_EQ(s.Zelle(102, 70), riesig);
    // Rewritten without its shared cell, the wide record gives that text back.
    breit.pop_back();
    s.Ersetzen(102, breit.data(), int(breit.size()));
    EXPECT_EQ(s.Zelle(102, 69), kurz[69]);
    EXPECT_EQ(s.Zelle(102, 70), "");
    EXPECT_EQ(s.Zelle(100, 1), riesig);
    EXPECT_EQ(s.GeteilteTexte(), 2u);   // the 70000 and the block-sized text
}

TEST(DataGridSpeicher, LangeTexteGeteilt)
{
    // A long text held by many rows is kept once; each row reads it, and a text no row holds
    // any more is given back. Short cells and the bounds of the length stay in the record.
    DataGridSpeicher s;
    const std::string lang(DataGridSpeicher::TeilenAb, 'h'), kürzer(DataGridSpeicher::TeilenAb - 1, 'k');
    const std::string anders = lang + "x";
    for (int i = 0; i < 1000; ++i) {
        const std::string nr = std::to_string(i);
        std::string_view z[] = {nr, lang, "", kürzer, i % 2 ? std::string_view(lang) : std::string_view(anders)};
        s.Anhängen(z, 5);
    }
    EXPECT_EQ(s.GeteilteTexte(), 2u);
    // 1000 rows of 2 KiB and more would fill one block; shared they take few bytes each.
    EXPECT_LT(s.Bytes(), DataGridSpeicher::BlockGröße + 3 * DataGridSpeicher::TeilenAb);
    for (int i : {0, 1, 998, 999}) {
        EXPECT_EQ(s.Zelle(std::size_t(i), 0), std::to_string(i));
        EXPECT_EQ(s.Zelle(std::size_t(i), 1), lang);
        EXPECT_EQ(s.Zelle(std::size_t(i), 2), "");
        EXPECT_EQ(s.Zelle(std::size_t(i), 3), kürzer);
        EXPECT_EQ(s.Zelle(std::size_t(i), 4), i % 2 ? lang : anders);
    }
    // The rows of the other text rewritten without it (enough to compact the blocks): it goes,
    // the shared one stays for the rows that still hold it.
    for (int runde = 0; runde < 80; ++runde)
        for (int i = 0; i < 1000; i += 2) {
            const std::string nr = std::to_string(runde) + std::string(DataGridSpeicher::TeilenAb - 10, 'n');
            std::string_view z[] = {nr, s.Zelle(std::size_t(i), 1)};
            s.Ersetzen(std::size_t(i), z, 2);
        }
    EXPECT_EQ(s.GeteilteTexte(), 1u);
    EXPECT_EQ(s.Zelle(std::size_t(0), 4), "");
    EXPECT_EQ(s.Zelle(1, 4), lang);
    EXPECT_EQ(s.Zelle(998, 1), lang);
    EXPECT_EQ(s.Zelle(998, 0).size(), DataGridSpeicher::TeilenAb - 8);   // "79" and its filler
    for (std::size_t i = 1000; i-- > 0;)
        s.Entfernen(i);
    EXPECT_EQ(s.GeteilteTexte(), 0u);
}

TEST(DataGridSpeicher, KleinerAnfangWächstUndBehältJedeZeile)
{
    // A grid of a few rows takes a few kilobytes, not a block of megabytes.
    DataGridSpeicher s;
    EXPECT_EQ(s.Bytes(), 0u);
    std::string_view eine[] = {"1", "Gemarkung"};
    s.Anhängen(eine, 2);
    EXPECT_LE(s.Bytes(), std::size_t(64) << 10);
    // A record of 100 kB, larger than the early blocks while they are still small, then
    // rows across many blocks of growing and of full size: every row keeps its cells.
    std::vector<std::string> breit;
    for (int i = 0; i < 100; ++i)
        breit.push_back(std::to_string(i) + std::string(998, 'b'));
    const std::vector<std::string_view> z(breit.begin(), breit.end());
    s.Anhängen(z.data(), int(z.size()));
    const std::string groß(3u << 20, 'G');
    std::vector<std::string> texte;
    for (int i = 0; i < 20000; ++i)
        texte.push_back(std::to_string(i) + std::string(900, char('a' + i % 26)));
    for (int i = 0; i < 20000; ++i) {
        std::string_view zeile[] = {texte[std::size_t(i)], i == 7 ? std::string_view(groß) : std::string_view("k")};
        s.Anhängen(zeile, 2);
    }
    ASSERT_EQ(s.Anzahl(), 20002u);
    EXPECT_EQ(s.Zelle(std::size_t(0), 1), "Gemarkung");
    for (int i : {0, 1, 99})
        EXPECT_EQ(s.Zelle(1, i), breit[std::size_t(i)]) << i;
    for (std::size_t i = 0; i < 20000; ++i) {
        ASSERT_EQ(s.Zelle(i + 2, 0), texte[i]) << i;
        ASSERT_EQ(s.Zelle(i + 2, 1), i == 7 ? std::string_view(groß) : std::string_view("k")) << i;
    }
    // About 18 MB of records and one shared text of 3 MB: the blocks hold them with little
    // to spare, and emptied the store starts small again.
    EXPECT_LT(s.Bytes(), std::size_t(40) << 20);
    s.Leeren();
    EXPECT_EQ(s.Bytes(), 0u);
    s.Anhängen(eine, 2);
    EXPECT_LE(s.Bytes(), std::size_t(64) << 10);
    EXPECT_EQ(s.Zelle(std::size_t(0), 1), "Gemarkung");
}

TEST(DataGridWidget, SperreBeschriftungFilterUndKlick)
{
    Raster r;
    r.g.resize(600, 400);
    r.g.SetzeBeschriftung("Titel");
    r.g.SetzeFilterZeileSichtbar(true);
    r.g.SetzeFilterBeschriftung("Suche:");
    r.g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.g));

    // While locked the view sees nothing of the new rows.
    r.g.SetzeSperre(true);
    for (int i = 0; i < 50; ++i)
        r.g.ZeileHinzufügen(QString("Name%1\t%2").arg(i).arg(i % 3));
    EXPECT_EQ(r.g.model()->rowCount(), 0);
    r.g.SetzeSperre(false);
    EXPECT_EQ(r.g.model()->rowCount(), 50);

    // Caption bar above the header, filter row between header and cells.
    QLabel* titel = nullptr;
    for (QLabel* l : r.g.findChildren<QLabel*>())
        if (l->text() == "Titel")
            titel = l;
    ASSERT_NE(titel, nullptr);
    EXPECT_TRUE(titel->isVisible());
    EXPECT_TRUE(titel->font().bold());   // the caption bar's look
    const QRect kopf = r.g.horizontalHeader()->geometry();
    EXPECT_GE(kopf.top(), titel->geometry().bottom());
    EXPECT_GT(r.g.viewport()->geometry().top(), kopf.bottom() + 5);
    EXPECT_EQ(r.g.FilterBeschriftung(), "Suche:");

    // Enter in the filter field of a column finds the first row beginning with its text.
    int gesucht = 0;
    QObject::connect(&r.g, &DataGrid::SpaltenSuche, [&](int s) { gesucht = s; });
    r.g.SetzeFilterText(1, "name1");
    QLineEdit* feld = nullptr;
    for (QLineEdit* e : r.g.findChildren<QLineEdit*>())
        if (e->text() == "name1")
            feld = e;
    ASSERT_NE(feld, nullptr);
    QTest::keyClick(feld, Qt::Key_Return);
    EXPECT_EQ(gesucht, 1);
    EXPECT_EQ(r.g.AktuelleZeile(), 2);

    // A click selects the row under the mouse alone; Ctrl adds one.
    r.g.SetzeErsteSichtbareZeile(1);
    const QRect zelle = r.g.visualRect(r.g.model()->index(2, 0));
    QTest::mouseClick(r.g.viewport(), Qt::LeftButton, {}, zelle.center());
    EXPECT_EQ(r.g.AnzahlAusgewählt(), 1);
    EXPECT_TRUE(r.g.Ausgewählt(3));
    const QRect zelle2 = r.g.visualRect(r.g.model()->index(4, 0));
    QTest::mouseClick(r.g.viewport(), Qt::LeftButton, Qt::ControlModifier, zelle2.center());
    EXPECT_EQ(r.g.AnzahlAusgewählt(), 2);
    // A click into the check column ticks it.
    const QRect häkchen = r.g.visualRect(r.g.model()->index(0, 3));
    QTest::mouseClick(r.g.viewport(), Qt::LeftButton, {}, häkchen.center());
    EXPECT_TRUE(r.g.Häkchen(1, 4));

    // Header click sorts; a handler may take it over.
    r.g.SetzeSperre(false);
    bool übernehmen = true;
    int geklickt = 0;
    QObject::connect(&r.g, &DataGrid::KopfKlick, [&](int s, int*, bool* b) {
        geklickt = s;
        *b = übernehmen;
    });
    r.g.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(geklickt, 1);
    EXPECT_EQ(r.g.Zelle(1, 1), "Name0");
    EXPECT_EQ(r.g.Zelle(50, 1), "Name49");
    übernehmen = false;
    r.g.horizontalHeader()->sectionClicked(0);  // first click: ascending
    r.g.horizontalHeader()->sectionClicked(0);  // second: descending
    EXPECT_EQ(r.g.Zelle(1, 1), "Name9");
}

// The cursor keys select the row they move to, as a click does; Shift extends the selection
// from the row where it began, Ctrl moves the current row alone, and a key that leaves the
// row (a copy, Left and Right) leaves the selection.
TEST(DataGridWidget, ZeilentastenWählenWieEinKlick)
{
    Raster r;
    r.Zeilen({"A\t1", "B\t2", "C\t3", "D\t4", "E\t5"});
    r.g.resize(600, 400);
    r.g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.g));
    QTest::mouseClick(r.g.viewport(), Qt::LeftButton, {}, r.g.visualRect(r.g.model()->index(1, 0)).center());
    int meldungen = 0;
    QObject::connect(&r.g, &DataGrid::AuswahlGeaendert, [&] { ++meldungen; });
    auto gewählt = [&] {
        QString t;
        for (int z = 1; z <= r.g.ZeilenAnzahl(); ++z)
            t += r.g.Ausgewählt(z) ? QLatin1Char('x') : QLatin1Char('.');
        return t;
    };
    struct Fall
    {
        Qt::Key taste;
        Qt::KeyboardModifiers umschalt;
        const char* auswahl;
        int aktuell;
    };
    const Fall fälle[] = {{Qt::Key_C, Qt::ControlModifier, ".x...", 2},     {Qt::Key_Right, {}, ".x...", 2},
                          {Qt::Key_Down, {}, "..x..", 3},                   {Qt::Key_Down, Qt::ShiftModifier, "..xx.", 4},
                          {Qt::Key_Down, Qt::ShiftModifier, "..xxx", 5},    {Qt::Key_Up, Qt::ControlModifier, "..xxx", 4},
                          {Qt::Key_PageUp, {}, "x....", 1},                 {Qt::Key_Up, {}, "x....", 1},
                          {Qt::Key_PageDown, {}, "....x", 5},               {Qt::Key_Home, {}, "x....", 1},
                          {Qt::Key_End, {}, "....x", 5}};
    int erwartet = 0;
    for (const Fall& f : fälle) {
        const QString vorher = gewählt();
        QTest::keyClick(&r.g, f.taste, f.umschalt);
        EXPECT_EQ(gewählt(), QString::fromLatin1(f.auswahl)) << "Taste " << int(f.taste);
        EXPECT_EQ(r.g.AktuelleZeile(), f.aktuell) << "Taste " << int(f.taste);
        erwartet += gewählt() != vorher;
        EXPECT_EQ(meldungen, erwartet);
    }
    EXPECT_EQ(r.g.AnzahlAusgewählt(), 1);
}

TEST(DataGrid, GroßeSortierungBleibtStabil)
{
    // Above the size where the sort runs in parallel chunks.
    DataGrid g;
    g.SpalteHinzufügen("Name", "Name", 1000);
    g.SpalteHinzufügen("Nr", "Nr", 1000);
    g.SpalteHinzufügen("Gruppe", "Gruppe", 1000);
    g.SetzeSperre(true);
    const char* namen[] = {"Schneider, Claudia", "schneider, claudia", "Müller", "", "Abel"};
    const char* gruppen[] = {"b", "", "a"};
    for (int i = 0; i < 250000; ++i)
        g.ZeileHinzufügen(QString("%1\t%2\t%3").arg(namen[(i * 7) % 5]).arg(i, 6, 10, QChar('0')).arg(gruppen[(i / 5) % 3]));
    const auto text = [&](int z, int s) {
        const std::string_view v = g.ZelleUtf8(z, s);
        return QString::fromUtf8(v.data(), v.size()).toUpper();
    };
    // a before b in the order of one key: empty last, otherwise case-blind ascending
    const auto vor = [](const QString& a, const QString& b) { return !a.isEmpty() && (b.isEmpty() || a < b); };
    for (const char* liste : {"Name", "Name,Gruppe"}) {  // single-key and multi-key paths
        const bool zwei = std::string_view(liste) != "Name";
        g.Sortieren("Nr");
        g.Sortieren(liste);
        for (int z = 2; z <= g.ZeilenAnzahl(); ++z) {
            const QString x = text(z - 1, 1), y = text(z, 1);
            ASSERT_FALSE(vor(y, x)) << liste << " " << z;
            if (x != y)
                continue;
            if (zwei) {
                ASSERT_FALSE(vor(text(z, 3), text(z - 1, 3))) << liste << " " << z;
                if (text(z, 3) != text(z - 1, 3))
                    continue;
            }
            ASSERT_LT(g.ZelleUtf8(z - 1, 2), g.ZelleUtf8(z, 2)) << liste << " " << z;
        }
    }
}

// The headers take their look on the grid's first show, in the default colour or in the
// colour scheme set before the show; a scheme set later restyles them at once.
TEST(DataGridWidget, KopfStilBeimErstenZeigenUndNachDemFarbschema)
{
    Raster standard;
    standard.g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&standard.g));
    EXPECT_TRUE(standard.g.horizontalHeader()->styleSheet().contains("#e3efff"))
        << standard.g.horizontalHeader()->styleSheet().toStdString();
    EXPECT_EQ(standard.g.verticalHeader()->styleSheet(), standard.g.horizontalHeader()->styleSheet());

    Raster r;
    r.g.SetzeFarbschema(Qt::white, Qt::white, QColor(213, 228, 242), QColor(255, 255, 240));
    EXPECT_TRUE(r.g.horizontalHeader()->styleSheet().isEmpty());
    r.g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.g));
    EXPECT_TRUE(r.g.horizontalHeader()->styleSheet().contains("#fffff0")) << r.g.horizontalHeader()->styleSheet().toStdString();
    EXPECT_TRUE(r.g.verticalHeader()->styleSheet().contains("#fffff0"));
    r.g.SetzeFarbschema(Qt::white, Qt::white, QColor(213, 228, 242), QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(r.g.horizontalHeader()->styleSheet().contains("#123456"));
    EXPECT_TRUE(r.g.verticalHeader()->styleSheet().contains("#123456"));
}

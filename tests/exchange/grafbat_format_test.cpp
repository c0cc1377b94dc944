// The GRAFBAT line writer and the line splitter: golden lines, the protection of values,
// the file bytes and the classification of every line class.
#include "common/atomar.h"
#include "database/dao.h"
#include "exchange/ggvis.h"
#include "exchange/grafbat_datei.h"
#include "exchange/grafbat_zeilen.h"
#include "exchange/grafbat_zerlegen.h"
#include "support/frist.h"
#include "support/wachstum.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

TEST(GrafbatZeilen, KoepfeByteGenau)
{
    EXPECT_EQ(GrafbatKopfGridzeilen(U("13.12.2026"), U("23:59:01"), false),
              (QStringList{U("*"), U("* GRAFBAT - D A T E I  GEOgraf"), U("*"), U("* Textausgabe für Geograf"),
                           U("* erstellt am: 13.12.2026, Uhrzeit: 23:59:01"), U("*"), U("Typ: GRAFBAT V4"),
                           U("PAR: \"zvautneu.art\",\"zvautal.sym\",\"GEOGRAF\", 500")}));
    EXPECT_EQ(GrafbatKopfGridzeilen(U("1.1.2027"), U("00:00:00"), true).last(),
              U("PAR: \"500bk.art\",\"werk.sym\",\"GEOGRAF\", 500"));
    EXPECT_EQ(GrafbatKopfNAS(U("Katavo V1.0 (1)"), U("13.12.2026"), U("08:00:00")).mid(3, 2),
              (QStringList{U("* erstellt mit: Katavo V1.0 (1)"), U("* Erstellung: Datum 13.12.2026, Uhrzeit 08:00:00")}));
    EXPECT_EQ(GrafbatKopfV2(0, true),
              (QStringList{U("*"), U("* GRAFBAT - D A T E n  GEOgraf"), U("*"), U("* erstellt mit Katavo"),
                           U("Typ: GRAFBAT V2"), U("EB: 0")}));
    EXPECT_EQ(GrafbatBLATT(U("zvautneu.art"), U("zvautal.sym"), U("plotter.ins"), U("ZVAUTneu.mde"), 500, true,
                           U("g_color.ins")),
              U("BLATT: \"GEOGRAF\",\"zvautneu.art\",\"zvautal.sym\",\"plotter.ins\",\"ZVAUTneu.mde\",500,4,\"\",\"\",\"\","
                "\"g_color.ins\""));
    EXPECT_EQ(GrafbatDDEFPunkt(), U("DDEF: \"Punkt\",1,ABM[s],PA[s],GST[s],GWT[s],LZK[s],Bem[s]"));
    EXPECT_EQ(GrafbatDARTPunkt(), U("DART: 1,Dot,\"0[118,119,123,151,8118,8119,8151]\""));
}

TEST(GrafbatZeilen, SaetzeUndFolgezeilen)
{
    // The first text of a Stempel-A line, its text line, point and object.
    EXPECT_EQ(GrafbatSatz(U("TE"), 1, {U(""), U("0.1"), U("247.611"), U("146.297"), U("247.611"), U("146.297"),
                                       U("100.000000"), U("0"), U("0"), U("1"), U("0"), U(""), U("0"), U(""), U(""),
                                       U(""), U(""), U(""), U(""), U("n"), U("")}),
              U("TE1: ,0.1,247.611,146.297,247.611,146.297,100.000000,0,0,1,0,,0,,,,,,,n,"));
    EXPECT_EQ(GrafbatTX(1, U("12/3")), U("  TX1: 12/3"));
    EXPECT_EQ(GrafbatTX(4, U("")), U("  TX4: "));
    EXPECT_EQ(GrafbatObjekt(1, U("ALB"), true, U("0.1"), U("247.611"), U("146.297"), U("")),
              U("OO1: \"ALB\" ,0.1,247.611,146.297,0,,,,,,,,T"));
    EXPECT_EQ(GrafbatOR(1, U("TE"), 7, 1), U("  OR1: TE=7,1"));
    // Lines: straight, both turning sides (they differ in field 5 only), a missing end.
    EXPECT_EQ(GrafbatLinie(3, 12, 14, U("0001.0233")), U("LI3: PK=12,PK=14,0001.0233,,,,0,0,,,,000000"));
    EXPECT_EQ(GrafbatLinie(4, 12, 14, U("1.233"), -25.50004, 1), U("LI4: PK=12,PK=14,1.233,25.5,1.000,,0,0,,,,000000"));
    EXPECT_EQ(GrafbatLinie(4, 12, -1, U("1.233"), 25.5, -1), U("LI4: PK=12,PK=-1,1.233,25.5,-1.000,,0,0,,,,000000"));
    EXPECT_EQ(GrafbatSchraffur(2, U("1.233"), U("0"), U("0"), U("11")), U("SCH2: 1.233,0,0,0,11,000000"));
    EXPECT_EQ(GrafbatPOS(2, U("33412345.678"), U("5812345.123")), U("  POS2: 33412345.678,5812345.123"));
    EXPECT_EQ(GrafbatPOSBogen(2, 102, 12.345678), U("  POS2: 1e+102,12.3457"));
    EXPECT_EQ(GrafbatDA(1, {U("1000"), U(""), U(""), U(""), U(""), U(" ")}),
              U("DA: 1,\"1000\",\"\",\"\",\"\",\"\",\" \""));
    // A raster record of an upper-case name in a folder.
    EXPECT_EQ(GrafbatRaster(7, U("/tmp/Kacheln/DOP_R07.JPG"), true, 412000, 5812000, 412500.5, 5812500.25, 1000, 1000,
                            true),
              U("RA7: \"dop_r07.jpg\", 0, 1, 412000.00000000, 5812000.00000000, 412500.50000000, 5812500.25000000, "
                "0.0,1000,1000,0.0,10,0,0,0"));
    EXPECT_EQ(GrafbatPlotbox(U("412000"), U("5812000"), U("412300"), U("5812000"), 210.5),
              U("PB1: 1,99,412000,5812000,412300,5812000,210.500,99"));
}

TEST(GrafbatZeilen, WerteKoennenKeineSaetzeEinschleusen)
{
    // A cell with a line break and a TAB stays on its line; a quote cannot end a quoted field.
    EXPECT_EQ(GrafbatTX(1, U("Meier\r\nPK9: ,0.1,1,1\tx")), U("  TX1: Meier  PK9: ,0.1,1,1 x"));
    EXPECT_EQ(GrafbatText(U("A\"B\nC")), U("\"A'B C\""));
    EXPECT_EQ(GrafbatObjekt(1, U("x\",9,9\r\nLI1: PK=1"), false, U("0.1"), U("1"), U("2"), U("")),
              U("OO1: \"x',9,9  LI1: PK=1\",0.1,1,2,0,,,,,,,,T"));
    EXPECT_EQ(GrafbatSatz(U("PK"), 1, {U("a\rb")}), U("PK1: a b"));
}

TEST(GrafbatDatei, Windows1252CrLfUndAltesZielBleibt)
{
    Testordner dir;
    const QString pfad = dir.filePath(QStringLiteral("a.out"));
    GrafbatDatei d;
    ASSERT_TRUE(d.Öffnen(pfad));
    ASSERT_TRUE(d.Zeilen({U("* Fläche €"), U("  TX1: ")}));
    ASSERT_TRUE(d.Abschließen());
    EXPECT_EQ(Bytes(pfad), QByteArray("* Fl\xe4" "che \x80\r\n  TX1: \r\n"));

    // A run that is dropped keeps the old file.
    GrafbatDatei e;
    ASSERT_TRUE(e.Öffnen(pfad));
    e.Zeile(U("neu"));
    e.Verwerfen();
    EXPECT_EQ(Bytes(pfad), QByteArray("* Fl\xe4" "che \x80\r\n  TX1: \r\n"));

    GrafbatDatei f;
    EXPECT_FALSE(f.Öffnen(dir.filePath(QStringLiteral("fehlt/x.out"))));
    EXPECT_FALSE(f.Fehler().isEmpty());
    EXPECT_FALSE(f.Zeile(U("x")));
}

// A finished file that is held back can be read, each time from its start, while the old
// file still stands at its name; placing the held outputs puts it there, dropping them
// leaves the old file.
TEST(GrafbatDatei, ZurückgehalteneDateiIstLesbarUndDasZielBleibtBisZumEinsetzen)
{
    Testordner dir;
    const QString pfad = dir.filePath(QStringLiteral("a.out"));
    Anlegen(pfad, "alt\r\n");
    for (const bool einsetzen : {false, true}) {
        SCOPED_TRACE(einsetzen ? "Einsetzen" : "Verwerfen");
        GrafbatDatei d;
        ZurückgehalteneAusgaben gehalten;
        QFile zuFrüh;
        ASSERT_TRUE(d.Öffnen(pfad));
        ASSERT_TRUE(d.Zeilen({U("* eins"), U("TX1: zwei")}));
        EXPECT_FALSE(d.Abgeben());   // not finished yet
        ASSERT_TRUE(d.Fertigstellen());
        gehalten.Halten(d.Abgeben());
        for (int mal = 0; mal < 2; ++mal) {
            QFile ein;
            ASSERT_TRUE(gehalten.InhaltÖffnen(pfad, ein));
            EXPECT_EQ(ein.readAll(), QByteArray("* eins\r\nTX1: zwei\r\n"));
        }
        EXPECT_EQ(Bytes(pfad), QByteArray("alt\r\n"));
        if (einsetzen) {
            ASSERT_TRUE(gehalten.Einsetzen());
            EXPECT_EQ(Bytes(pfad), QByteArray("* eins\r\nTX1: zwei\r\n"));
        } else {
            gehalten.Verwerfen();
            EXPECT_EQ(Bytes(pfad), QByteArray("alt\r\n"));
        }
        QFile danach;
        EXPECT_FALSE(gehalten.InhaltÖffnen(pfad, danach));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("a.out")});
    }
}

// In a folder every user may write into, a link planted at the GRAFBAT file's name is
// replaced, never followed: the file it leads to keeps its bytes. A file that is replaced
// keeps its mode, so colleagues can still read a shared export.
TEST(GrafbatDatei, LinkAmZielWirdErsetztUndDerModusBleibt)
{
    Testordner dir;
    const QString geteilt = dir.filePath(QStringLiteral("geteilt"));
    ASSERT_TRUE(QDir().mkpath(geteilt));
    ASSERT_TRUE(QFile::setPermissions(geteilt, QFileDevice::Permissions(0x7777)));
    const QString draußen = dir.filePath(QStringLiteral("draussen.out"));
    Anlegen(draußen, "fremd");
    const QString verweis = geteilt + QStringLiteral("/verweis.out"), alt = geteilt + QStringLiteral("/alt.out");
    ASSERT_TRUE(QFile::link(draußen, verweis));
    Anlegen(alt, "alt");
    const auto geteilteRechte = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                QFileDevice::WriteGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(alt, geteilteRechte));
    for (const QString& pfad : {verweis, alt}) {
        GrafbatDatei d;
        ASSERT_TRUE(d.Öffnen(pfad));
        ASSERT_TRUE(d.Zeile(U("neu")));
        ASSERT_TRUE(d.Abschließen()) << d.Fehler().toStdString();
        EXPECT_EQ(Bytes(pfad), QByteArray("neu\r\n"));
        EXPECT_FALSE(QFileInfo(pfad).isSymLink());
    }
    EXPECT_EQ(Bytes(draußen), QByteArray("fremd"));
    EXPECT_EQ(QFile::permissions(alt) & 0x0777, 0x0664);   // Qt's user, group and other flags as octal 0664
    EXPECT_EQ(QDir(geteilt).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(GrafbatZerlegen, KlassenArtenUndFelder)
{
    struct Fall { const char* zeile; GrafbatKlasse klasse; const char* art; };
    const Fall fälle[] = {
        {"*", GrafbatKlasse::Kommentar, "*"},
        {"* GRAFBAT - D A T E I  GEOgraf", GrafbatKlasse::Kommentar, "* "},
        {"Typ: GRAFBAT V4", GrafbatKlasse::Typ, "Ty"},
        {"PAR: \"a.art\",\"b.sym\",\"GEOGRAF\", 500", GrafbatKlasse::Parameter, "PA"},
        {"BLATT: \"GEOGRAF\"", GrafbatKlasse::Parameter, "BL"},
        {"EB: 0", GrafbatKlasse::Parameter, "EB"},
        {"DA: 1,\"a\"", GrafbatKlasse::Attribut, "DA"},
        {"PK12: 5,0.1,1,2,", GrafbatKlasse::Satz, "PK"},
        {"SCH3: 1.233,0,0,0,11,000000", GrafbatKlasse::Satz, "SCH"},
        {"RA7: \"x.jpg\"", GrafbatKlasse::Satz, "RA"},
        {"  TX1: Text", GrafbatKlasse::Folge, "  "},
        {"  POS3: 1,2", GrafbatKlasse::Folge, "  "},
        {"  OR1: TE=1,1", GrafbatKlasse::Folge, "  "},
        {"TX1: nicht eingerückt", GrafbatKlasse::Unbekannt, "TX"},
        {"PK: ohne Nummer", GrafbatKlasse::Unbekannt, "PK"},
        {"", GrafbatKlasse::Leer, ""},
        {"   ", GrafbatKlasse::Leer, "  "},
    };
    for (const Fall& f : fälle) {
        EXPECT_EQ(GrafbatZeilenklasse(std::string_view(f.zeile)), f.klasse) << f.zeile;
        EXPECT_EQ(std::string(GrafbatArt(std::string_view(f.zeile))), f.art) << f.zeile;
    }

    // Head, body (ends at a second ":"), the rest after the first ":", fields by TextFeld.
    const QString z = U("  TX5: Grenze:\tAlt, Teil 2 ");
    EXPECT_EQ(GrafbatKopf(z), U("TX5"));
    EXPECT_EQ(GrafbatRumpf(z), U("Grenze"));
    EXPECT_EQ(GrafbatRest(z), U("Grenze:Alt, Teil 2"));
    EXPECT_EQ(GrafbatRest(U("PK1")), U(""));
    const QString rumpf = GrafbatRumpf(U("LI1: PK=12 , PK=14,0001.0233"));
    EXPECT_EQ(GrafbatFeld(rumpf, 1), U("PK=12"));
    EXPECT_EQ(GrafbatFeld(rumpf, 3), U("0001.0233"));
    EXPECT_EQ(GrafbatFeld(rumpf, 4), U(""));
    EXPECT_EQ(GrafbatFeld(rumpf, 0), U(""));
    EXPECT_EQ(GrafbatElementnummer("PK12PK", "PK"), "12");
    EXPECT_EQ(GrafbatElementnummer("SCH3", "SCH"), "3");
    // An occurrence that a removal joins in front of the search place stays.
    EXPECT_EQ(GrafbatElementnummer("PPKK", "PK"), "PK");
    EXPECT_EQ(GrafbatElementnummer("1PKP", "PK"), "1P");
}

// A head of many repeats of the kind (a hostile line without ":") costs its length once: a
// head costs what sixteen heads of a sixteenth cost, where erasing each occurrence (moving
// the rest of the head each time), searching again from the start or building the number
// anew for each piece kept between occurrences makes it cost the square of its length. The
// occurrences stand side by side, and with a digit between them.
TEST(GrafbatZerlegen, ElementnummerEinesLangenKopfs)
{
    for (const std::string zwischen : {"", "7"}) {
        SCOPED_TRACE("between the occurrences: \"" + zwischen + "\"");
        const auto kopf = [&](int n) {
            std::string k;
            for (int i = 0; i < n; ++i)
                k += "PK" + zwischen;
            return k + "12";
        };
        const auto nummer = [&](int n) {
            std::string k;
            for (int i = 0; i < n; ++i)
                k += zwischen;
            return k + "12";
        };
        // Heads of 25,002 and 37,502 bytes: erasing each occurrence grew 17-fold here, the
        // number built anew for each piece (digits between) 12- to 16-fold, good code about once.
        constexpr int klein = 12500;
        const std::map<int, std::string> köpfe = {{WachstumTeile, kopf(klein)}, {1, kopf(WachstumTeile * klein)}};
        const std::map<int, std::string> nummern = {{WachstumTeile, nummer(klein)}, {1, nummer(WachstumTeile * klein)}};
        Frist frist(120, "the element number of a long head");
        const double wachstum = Wachstum(
            [&](int teile, int) {
                for (int i = 0; i < teile; ++i)
                    ASSERT_EQ(GrafbatElementnummer(köpfe.at(teile), "PK"), nummern.at(teile));
            },
            klein);
        ASSERT_LT(wachstum, LinearGrenze) << wachstum;
    }
}

TEST(GrafbatDatei, RundreiseDurchDenLeser)
{
    Testordner dir;
    const QString out = dir.filePath(QStringLiteral("r.out"));
    GrafbatDatei d;
    ASSERT_TRUE(d.Öffnen(out));
    d.Zeilen(GrafbatKopfNAS(U("Katavo V1.0 (1)"), U("13.12.2026"), U("08:00:00")));
    d.Zeile(GrafbatBLATT(U("a.art"), U("b.sym"), U("c.ins"), U("d.mde"), 500, true, U("e.ins")));
    d.Zeile(GrafbatDDEFPunkt());
    d.Zeile(GrafbatDARTPunkt());
    for (int i = 1; i <= 3; ++i) {
        d.Zeile(GrafbatSatz(U("PK"), i, {QString::number(1000 + i), U("0052.8118"), U("3341234%1.000").arg(i), U("5812345.000"), U("")}));
        d.Zeile(GrafbatDA(1, {U("1000"), U(""), U(""), U(""), U(""), U(" ")}));
    }
    d.Zeile(GrafbatLinie(1, 1, 2, U("1.233")));
    d.Zeile(GrafbatLinie(2, 2, 3, U("1.233"), 12.5, -1));
    d.Zeile(U("* Text Flurstück"));
    d.Zeile(GrafbatSatz(U("TE"), 1, {U(""), U("0.1"), U("1"), U("2"), U("1"), U("2"), U("100")}));
    d.Zeile(GrafbatTX(1, U("12/3: \"alt\"\r\nPK9: x")));
    d.Zeile(U("* Schraffur"));
    d.Zeile(GrafbatSchraffur(1, U("1.233"), U("2"), U("50"), U("11")));
    d.Zeile(GrafbatPOS(1, U("1"), U("2")));
    d.Zeile(GrafbatPOSBogen(1, 101, 3));
    d.Zeile(GrafbatPOS(1, U("3"), U("4")));
    d.Zeile(GrafbatObjekt(1, U("Flur\"stück"), false, U("1.233"), U("1"), U("2"), U("13.12.2026")));
    d.Zeile(GrafbatOR(1, U("TE"), 1, 2));
    d.Zeile(GrafbatRaster(1, U("A.JPG"), true, 1, 2, 3, 4, 10, 10, true));
    d.Zeile(GrafbatPlotbox(U("1"), U("2"), U("3"), U("2"), 5));
    ASSERT_TRUE(d.Abschließen());

    const QString db = dir.filePath(QStringLiteral("s.sqlite"));
    ASSERT_EQ(GGVis(out, db), QString());
    Datenbank s = Datenbank::Öffnen(db, true);
    EXPECT_EQ(s.Einzelwert(U("SELECT count(*) FROM GGPK")).Ganzzahl(), 3);
    EXPECT_EQ(s.Einzelwert(U("SELECT count(*) FROM GGLI")).Ganzzahl(), 2);
    EXPECT_EQ(s.Einzelwert(U("SELECT count(*) FROM GGLI WHERE PK1yx IS NULL OR PK2yx IS NULL")).Ganzzahl(), 0);
    EXPECT_EQ(s.Einzelwert(U("SELECT Radius || '|' || Richtung FROM GGLI WHERE LI = '2'")).Text(), U("12.5|-1.000"));
    EXPECT_EQ(s.Einzelwert(U("SELECT group_concat(TX, '#') FROM GGTE")).Text(), U("12/3: \"alt\"  PK9: x"));
    EXPECT_EQ(s.Einzelwert(U("SELECT group_concat(YX, '#') FROM GGSCH")).Text(), U("1;2#1e+101;3#3;4"));
    s.Schließen();
}

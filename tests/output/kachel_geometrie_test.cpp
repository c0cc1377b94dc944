// Tile arithmetic and texts: grid sizes, the cells of a row, the GetMap request, world
// files with the pixel-centre rule, raster records, the restore file and the protocol's
// masking, as tables of cases.
#include "common/global.h"
#include "common/zahl.h"
#include "output/kachel_geometrie.h"
#include "support/testhilfe.h"

#include <gtest/gtest.h>

namespace {

// Each axis count is the extent divided by the tile edge, cut to a whole number, plus one. In the
// last case 150 / 65.024 = 2.31 gives 3 columns and 100 / 65.024 = 1.54 gives 2 rows. The two axes
// are not treated alike: too little width sets both counts to 0, even where 5000 m of height would
// give ten rows, while too little height still leaves one row.
TEST(KachelGeometrie, RasterUndKante)
{
    // A pixel counts as 25.4 / 96 = 0.264583 mm on paper, so 2000 pixels are 529.17 mm, or 529.17
    // m on the ground at 1:1000.
    const double T = KachelKanteMeter(2000, 1000);
    EXPECT_NEAR(T, 529.1666666666666, 1e-9);
    struct Fall
    {
        double x1, y1, x2, y2, kante;
        long long nx, ny;
    };
    for (const Fall& f : std::vector<Fall>{
             {0, 0, 1000, 1000, T, 2, 2},          // 1000 m wide: Fix(1.89) + 1
             {0, 0, 2 * T, 10, T, 3, 1},           // exactly two tiles wide: one more
             {0, 0, T - 1, 5000, T, 0, 0},         // narrower than a tile: none
             {0, 0, T + 1, T / 2, T, 2, 1},        // lower than a tile: one row
             {0, 0, 1000, 1000, 0, 0, 0},          // tile edge 0
             {400000, 5800000, 400150, 5800100, KachelKanteMeter(256, 960), 3, 2},
         }) {
        const KachelRaster r = KachelRasterBerechnen(f.x1, f.y1, f.x2, f.y2, f.kante);
        EXPECT_EQ(r.nx, f.nx) << f.x2 << " " << f.kante;
        EXPECT_EQ(r.ny, f.ny) << f.y2 << " " << f.kante;
    }
}

// Follows one tile from its corners and name through the request to the paths of its files. The
// later steps take the texts the earlier ones produced, so a change in the number format shows up
// in the request too.
TEST(KachelGeometrie, ZeileNameUndAnfrage)
{
    const double T = KachelKanteMeter(2000, 1000);
    // With both indices 0 the origin stays the lower left corner, and the edge of 529.16667 added
    // to it gives the upper right one. The Y fields hold eastings and the X fields northings.
    const KachelZeile z = KachelZeileBerechnen(412345, 5812345, T, 0, 0, U("DOP 20"), 1000);
    EXPECT_EQ(z.Ylu, "412345.00000000");
    EXPECT_EQ(z.Xlu, "5812345.00000000");
    EXPECT_EQ(z.Yro, "412874.16666667");
    EXPECT_EQ(z.Xro, "5812874.16666667");
    // Blanks become underscores and the coordinates keep three decimals. The #MapFormat# mark
    // holds the place of the file ending until KachelBildPfad puts it in.
    EXPECT_EQ(z.Name, "DOP_20_1000_412345.000_5812345.000#MapFormat#");
    // A service name cannot lead the file out of the target folder.
    EXPECT_EQ(KachelZeileBerechnen(0, 0, T, 1, 2, U("a/b\\c"), 500).Name.left(10), "a_b_c_500_");

    // Surrounding blanks are cut off, and the parameters are joined with "?" because the address
    // has no query yet.
    EXPECT_EQ(KachelAnfrageStart(U("  http://h/wms  "), U("25833")),
              "http://h/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:25833&");
    // An address that already has a query is continued with "&"; a second "?" would spoil its last
    // parameter.
    EXPECT_EQ(KachelAnfrageStart(U("http://h/wms?map=x"), U("25832")),
              "http://h/wms?map=x&SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:25832&");
    // Zero, negative, empty and unreadable factors fall back to 1, so a request never asks for a
    // picture of no size because of them.
    for (const auto& [box, text] : std::vector<std::pair<const char*, const char*>>{
             {"1.0", "1"}, {"0", "1"}, {"abc", "1"}, {"", "1"}, {"1.5", "1.5"}, {"-2", "1"}, {"2", "2"}})
        EXPECT_EQ(KachelBitmapFaktorText(U(box)), U(text)) << box;

    KachelAnfrageTeile t;
    t.url = KachelAnfrageStart(U("http://h/wms"), U("25833"));
    t.Ylu = z.Ylu;
    t.Xlu = z.Xlu;
    t.Yro = z.Yro;
    t.Xro = z.Xro;
    t.pixel = 2000;
    t.bitmapFaktor = U("1");
    t.layer = U("&LAYERS=dop");
    t.format = U("png");
    // BBOX takes the corners as Ylu, Xlu, Yro, Xro, that is west, south, east, north, in the very
    // texts of the row.
    EXPECT_EQ(KachelAnfrage(t),
              "http://h/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:25833&BBOX=412345.00000000,"
              "5812345.00000000,412874.16666667,5812874.16666667&WIDTH=2000&HEIGHT=2000&LAYERS=dop&STYLES=&FORMAT="
              "image/png&BGCOLOR=0xFFFFFF&TRANSPARENT=FALSE");
    // The factor multiplies the picture size: 2000 × 1.5 = 3000 pixels on each side.
    t.bitmapFaktor = U("1.5");
    EXPECT_TRUE(KachelAnfrage(t).contains("&WIDTH=3000&HEIGHT=3000&"));
    // A layer name cannot add parameters of its own.
    t.layer = U("&LAYERS=a&FORMAT=x,b c");
    // The leading "&LAYERS=" stays as it is and only the value is encoded; the comma survives
    // because it separates the layers.
    EXPECT_TRUE(KachelAnfrage(t).contains("&LAYERS=a%26FORMAT%3Dx,b%20c&STYLES="));

    EXPECT_EQ(KachelBildPfad(U("/k/"), z.Name, U(".png")), "/k/DOP_20_1000_412345.000_5812345.000.png");
    // Only the ending is exchanged, even though the folder's name contains the same ".jpg".
    EXPECT_EQ(KachelWeltPfad(U("/a.jpg/x.jpg"), U(".jpg"), U(".jgw")), "/a.jpg/x.jgw");
}

TEST(KachelGeometrie, WeltdateiMitPixelmitte)
{
    const double A = KachelKanteMeter(2000, 1000) / 2000;
    // The corner handed over is the upper left one, so the northing is the tile's Xro and not its
    // Xlu.
    QStringList w = KachelWeltdateiZeilen(A, U("1"), U("412345.00000000"), U("5812874.16666667"), false, U("25833"));
    ASSERT_EQ(w.size(), 6);
    EXPECT_EQ(w[0], "0.26458333333333300000");
    EXPECT_EQ(w[1], "0");
    EXPECT_EQ(w[2], "0");
    // Picture rows run downwards while northings grow upwards, hence the negative pixel height.
    EXPECT_EQ(w[3], "-0.26458333333333300000");
    EXPECT_TRUE(w[4].startsWith("3412345.13229166")) << w[4].toStdString();
    // The pixel centre lies half a pixel of 0.2645833 m inside the corner: 412345 + 0.1322917
    // with the zone 3 in front, and 5812874.1666667 - 0.1322917.
    EXPECT_NEAR(Val(w[4]), 3412345.1322917, 1e-6);
    EXPECT_NEAR(Val(w[5]), 5812874.0343750, 1e-6);

    // Factor 2 halves the pixel size; the meridian option writes the two-digit zone.
    w = KachelWeltdateiZeilen(A, U("2"), U("412345.00000000"), U("5812874.16666667"), true, U("25832"));
    // 0.2645833 / 2 = 0.1322917 m per pixel; half of that, 0.0661, moves the easting to
    // 412345.0661 before the zone 32 goes in front.
    EXPECT_EQ(w[0], "0.13229166666666700000");
    EXPECT_TRUE(w[4].startsWith("32412345.06")) << w[4].toStdString();
    // Seven digits already carry the zone; five digits give an empty line.
    EXPECT_TRUE(KachelWeltdateiZeilen(A, U("1"), U("3412345.00000000"), U("1"), false, U("25833"))[4].startsWith("3412345.13"));
    EXPECT_EQ(KachelWeltdateiZeilen(A, U("1"), U("12345.00000000"), U("1"), false, U("25833"))[4], "");

    // The digits before the decimal sign decide. Six get the zone from the end of the EPSG number,
    // one digit or two by the meridian option; seven stay unchanged even with that option. The
    // zone is put before the text itself, so a decimal comma comes through as written.
    for (const auto& [ein, meridian, epsg, aus] : std::vector<std::tuple<const char*, bool, const char*, const char*>>{
             {"412345.00000000", false, "25833", "3412345.00000000"},
             {"412345.00000000", true, "25832", "32412345.00000000"},
             {"3412345.00000000", true, "25833", "3412345.00000000"},
             {"12345.00000000", false, "25833", ""},
             {"412345,5", false, "25833", "3412345,5"}})
        EXPECT_EQ(KachelRechtswertMitZone(U(ein), meridian, U(epsg)), U(aus)) << ein;
}

TEST(KachelGeometrie, RasterlisteUndSatz)
{
    const QStringList kopf = KachelRasterlisteKopf(U("1003"));
    EXPECT_EQ(kopf, (QStringList{"*", "* GRAFBAT - D A T E n  GEOgraf", "*", "* erstellt mit Katavo", "Typ: GRAFBAT V2",
                                 "EB: 1003",
                                 "BLATT: \"GEOGRAF\",\"zvautneu.art\",\"zvautal.sym\",\"plotter.ins\",\"ZVAUTneu.mde\","
                                 "1000,4,\"\",\"\",0,\"g_color.ins\""}));
    // A minus takes the place of the blank that stands before a positive number, as in "EB: 1003".
    EXPECT_EQ(KachelRasterlisteKopf(U("-4"))[5], "EB:-4");
    KachelRasterSatz s;
    // The row number becomes part of the record's key, here "RA3".
    s.zeile = 3;
    s.dateiname = U("DOP_20_1000_412345.000_5812345.000.png");
    s.ersterDienst = true;
    s.Ylu = U("412345.00000000");
    s.Xlu = U("5812345.00000000");
    s.Yro = U("412874.16666667");
    s.Xro = U("5812874.16666667");
    s.pixelText = U("2000");
    EXPECT_EQ(KachelRasterSatzText(s, false, U("25833")),
              "RA3: \"DOP_20_1000_412345.000_5812345.000.png\", 0, 1, 3412345.00000000, 5812345.00000000, "
              "3412874.16666667, 5812874.16666667, 0.0,2000,2000,0.0,10,0,0,0");
    // Without the first-service mark two fields change: the 1 after the file name and the 10 after
    // the sizes both become 0. The meridian option now writes zone 33 before the eastings alone.
    s.ersterDienst = false;
    EXPECT_TRUE(KachelRasterSatzText(s, true, U("25833")).endsWith(", 0, 0, 33412345.00000000, 5812345.00000000, "
                                                                   "33412874.16666667, 5812874.16666667, 0.0,2000,2000,"
                                                                   "0.0,0,0,0,0"));
    // Unlike the tile's name, the list's name keeps the blank of the service name.
    EXPECT_EQ(KachelRasterlistePfad(U("/k/"), U("DOP 20"), U("1000")), "/k/DOP 20_1000_Map-Anfrage.out");
}

TEST(KachelGeometrie, Sicherungsdatei)
{
    KachelSicherungDaten d{1200, 800, 0.3175, 0.21166, 400000.5, 5800000, 400150, 5800100.25, 256, 960, 1000,
                           U("400075;5800050")};
    const QStringList z = KachelSicherungZeilen(d);
    // A title, eleven numbers and the reference point's text make 13 lines, so line index 5 holds
    // the fifth number, 400000.5.
    ASSERT_EQ(z.size(), 13);
    EXPECT_EQ(z[0], "Wiederherstellungsdatei Lage Map-Kacheln");
    EXPECT_EQ(z[1], " 1200");
    EXPECT_EQ(z[5], " 400000.5");
    EXPECT_EQ(z[10], " 960");
    EXPECT_EQ(z[12], "400075;5800050");
    KachelSicherungDaten leer;
    leer.AnfrageBreite = -1;
    EXPECT_EQ(KachelSicherungZeilen(leer)[1], "-1");

    KachelSicherungDaten gelesen;
    QString fehler;
    QStringList crlf;
    for (const QString& l : z)
        crlf << l + "\r";
    // This is what splitting a file with Windows line ends at the line feed leaves: a carriage
    // return on each line and an empty last entry. The reader must accept both.
    crlf << "";
    ASSERT_TRUE(KachelSicherungLesen(crlf, &gelesen, &fehler)) << fehler.toStdString();
    EXPECT_EQ(gelesen, d);
    ASSERT_TRUE(KachelSicherungLesen(z, &gelesen, &fehler));
    EXPECT_EQ(gelesen, d);

    QStringList falsch = z;
    falsch[0] = "Irgendeine Datei";
    EXPECT_FALSE(KachelSicherungLesen(falsch, &gelesen, &fehler));
    EXPECT_TRUE(fehler.contains("Zeile 1"));
    // Dropping the last line must be refused with the count found, not read with an empty
    // reference point.
    EXPECT_FALSE(KachelSicherungLesen(z.mid(0, 12), &gelesen, &fehler));
    EXPECT_TRUE(fehler.contains("12 von 13"));
    EXPECT_EQ(gelesen, d);   // a refused file changes nothing

    // The name is cut from the file name alone: a folder with "_" keeps it beside the tiles.
    for (const auto& [bild, sic] : std::vector<std::pair<const char*, const char*>>{
             {"/k/dop20_1000_412345.000_5812345.000.jpg", "/k/dop20_1000_Sicherung.sic"},
             {"/mein_ordner/a_b/dop20_1000_412345.000_5812345.000.png", "/mein_ordner/a_b/dop20_1000_Sicherung.sic"},
             {"/k/DOP_20_1000_412345.000_5812345.000.png", "/k/DOP_20_Sicherung.sic"}})
        EXPECT_EQ(KachelSicherungPfad(U(bild)), U(sic)) << bild;
}

// The parameter names are matched without regard to case and stay readable; only their values are
// replaced. A user name is masked with or without a password, but an "@" in the path is no login
// and stays, as do ordinary parameters.
TEST(KachelGeometrie, ProtokollMaskiertGeheimnisse)
{
    for (const auto& [ein, aus] : std::vector<std::pair<const char*, const char*>>{
             {"http://anna:geheim@h:8080/wms?map=a&KEY=123&x=1", "http://***:***@h:8080/wms?map=a&KEY=***&x=1"},
             {"https://tok@h/wms?access_token=abc&apikey=z&Password=p&pwd=q&LAYERS=a",
              "https://***@h/wms?access_token=***&apikey=***&Password=***&pwd=***&LAYERS=a"},
             {"http://h/wms?SERVICE=WMS&BBOX=1,2,3,4", "http://h/wms?SERVICE=WMS&BBOX=1,2,3,4"},
             {"http://h/a@b?x=1", "http://h/a@b?x=1"}})
        EXPECT_EQ(KachelURLMaskieren(U(ein)), U(aus)) << ein;
}

}  // namespace

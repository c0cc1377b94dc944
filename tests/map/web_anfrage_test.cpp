// The map state of a build, the GetMap and print requests, the cache file names and the
// source notice, against the cases of the build's tables.
#include "map/web/getmap.h"
#include "map/web/kartenstand.h"
#include "common/zahl.h"
#include "support/testhilfe.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Base input that computes to a finished build without messages; the tests change single fields of
// their own copy, so each failure points to the changed field. BB-ALKIS matters here: the upper
// scale limit applies to it.
KartenstandEingabe Grund()
{
    KartenstandEingabe e;
    e.bildBreite = 800;
    e.bildHöhe = 600;
    e.txtEPSG = QStringLiteral("25833");
    e.MapMitteRechtswert = 3456789.1234;
    e.MapMitteHochwert = 5812345.9876;
    e.WMSEbene1 = QStringLiteral("BB-ALKIS");
    return e;
}

TEST(WebKartenstand, MassstabAnzeigeUndAusdehnung)
{
    KartenstandEingabe e = Grund();
    Kartenstand s = KartenstandBerechnen(e);
    ASSERT_EQ(s.ende, Kartenstand::Ende::Fertig);
    // The number kept internally is three quarters of the scale shown: 1000 × 0.75 = 750.
    EXPECT_EQ(s.MapMeterJePunkt, 750);
    EXPECT_EQ(s.MapAnzMaßstab, QStringLiteral("1:1000"));
    EXPECT_EQ(s.comboMapMaßstabManu, QStringLiteral("1000"));
    // The centre is rounded to three decimals before anything is derived from it: .1234 becomes
    // .123 and .9876 becomes .988. The texts below therefore carry the same digits as the numbers.
    EXPECT_EQ(s.MapMitteRechtswert, 3456789.123);
    EXPECT_EQ(s.MapMitteHochwert, 5812345.988);
    EXPECT_EQ(s.txtMapReferenzkoordinaten, QStringLiteral("3456789.123;5812345.988"));
    // This text keeps a leading blank, while the reference coordinates above have none; a caller
    // that compares or joins the two has to allow for it.
    EXPECT_EQ(s.MitteRechtswertText, QStringLiteral(" 3456789.123"));
    // The order is west, south, east, north, as a WMS 1.1.1 request expects it. Comparing with the
    // state's own edge texts makes sure that the box repeats them digit for digit.
    EXPECT_EQ(s.MapBBox, s.MapXMin + "," + s.MapYMin + "," + s.MapXMax + "," + s.MapYMax);
    EXPECT_TRUE(s.meldungen.empty());

    // 800 × 600 with factor 1.5 at scale number 1000: 1200 × 900 pixels, 282.22 m wide.
    e.MapBitmapFaktor = QStringLiteral("1.5");
    e.MapStartMaßstab = QStringLiteral("1000");
    // A round centre makes the edge further down a whole number.
    e.MapMitteRechtswert = 3456600;
    e.MapMitteHochwert = 5812000;
    s = KartenstandBerechnen(e);
    // The factor raises the number of pixels only. The ground covered still comes from the 800
    // points: 800 × 2.54 / 7200 = 0.28222 m of paper, times 1000 gives 282.222 m.
    EXPECT_EQ(s.MapBildBreite, 1200);
    EXPECT_EQ(s.MapAnfrageBreite, QStringLiteral("1200"));
    EXPECT_EQ(s.MapAnfrageHöhe, QStringLiteral("900"));
    EXPECT_NEAR(s.MapBreiteMeter, 0.28222, 1e-5);
    EXPECT_NEAR(Val(s.MapXMax) - Val(s.MapXMin), 282.222, 1e-3);
    // Whole metres are written without decimals.
    e.bildBreite = 7200 / 2.54 * 2;   // 2 m of paper: 2000 m at 1:1000
    s = KartenstandBerechnen(e);
    // Half of the 2000 m lies west of the centre: 3456600 - 1000 = 3455600, with no ".000" behind
    // it.
    EXPECT_EQ(s.MapXMin, QStringLiteral("3455600"));
}

// Halves go to the even neighbour: 1000.5 gives 1000, but 1001.5 gives 1002. Rounding halves up
// would ask for 1001 in the first case and change both the request and its cache name.
TEST(WebKartenstand, RundungDerAnfragegroesse)
{
    struct Fall { double breite; const char* erwartet; };
    for (const Fall f : {Fall{1000.5, "1000"}, Fall{1001.5, "1002"}, Fall{999.4, "999"}}) {
        KartenstandEingabe e = Grund();
        e.bildBreite = f.breite;
        EXPECT_EQ(KartenstandBerechnen(e).MapAnfrageBreite, QString::fromLatin1(f.erwartet)) << f.breite;
    }
}

TEST(WebKartenstand, FruehesEndeUndMeldungen)
{
    // Below 1:100: silent end, the zoom step kept.
    KartenstandEingabe e = Grund();
    // 70 / 0.75 is about 1:93, just under the limit.
    e.MapStartMaßstab = QStringLiteral("70");
    e.MapMaßstabKorr = QStringLiteral("10");
    Kartenstand s = KartenstandBerechnen(e);
    EXPECT_EQ(s.ende, Kartenstand::Ende::MaßstabZuKlein);
    EXPECT_TRUE(s.meldungen.empty());
    EXPECT_EQ(s.MapMaßstabKorrektur, 0);

    // Above the maximum on an ALKIS service: message and the zoom step undone.
    e = Grund();
    // 3750000 / 0.75 is exactly 1:5000000, so the single zoom step on top is what crosses the
    // limit.
    e.MapStartMaßstab = QStringLiteral("3750000");
    e.MapMaßstabKorrektur = 1;
    e.MapMaßstabKorr = QStringLiteral("1");
    s = KartenstandBerechnen(e);
    EXPECT_EQ(s.ende, Kartenstand::Ende::MaßstabZuGroß);
    // Undoing takes the step of 1 off the correction of 1. Without this the next build would start
    // from the rejected scale and fail again.
    EXPECT_EQ(s.MapMaßstabKorrektur, 0);
    ASSERT_EQ(s.meldungen.size(), 1u);
    // Only the beginning is compared; the message goes on after the line break.
    EXPECT_TRUE(s.meldungen[0].text.startsWith(U("Anfrage im Maßstab > 1:5000000 wird nicht unterstützt!\n")));
    // Exactly 1:5000000 passes.
    e.MapMaßstabKorrektur = 0;
    EXPECT_EQ(KartenstandBerechnen(e).ende, Kartenstand::Ende::Fertig);
    // Another service is not checked.
    e.MapMaßstabKorrektur = 1;
    // The input is the one that was refused above, with only the service name changed.
    e.WMSEbene1 = QStringLiteral("BB-TOP");
    EXPECT_EQ(KartenstandBerechnen(e).ende, Kartenstand::Ende::Fertig);

    // Web levels with an empty level-1 name or one of blanks only: the warning, the zoom
    // step undone. The map's own layers over white need no name.
    e = Grund();
    e.mitWebEbenen = true;
    // Correction and step are both 50, so an undone step shows as 0.
    e.MapMaßstabKorrektur = 50;
    e.MapMaßstabKorr = QStringLiteral("50");
    for (const char* name : {"", "   "}) {
        e.WMSEbene1 = QString::fromLatin1(name);
        s = KartenstandBerechnen(e);
        EXPECT_EQ(s.ende, Kartenstand::Ende::OhneDienst) << name;
        EXPECT_EQ(s.MapMaßstabKorrektur, 0) << name;
        ASSERT_EQ(s.meldungen.size(), 1u);
        EXPECT_EQ(s.meldungen[0].text, QStringLiteral("URL fehlt!   "));
        EXPECT_EQ(s.meldungen[0].titel, QStringLiteral("Katavo"));
        EXPECT_EQ(s.meldungen[0].symbol, Symbol::Warnung);
    }
    // Blanks around a real name do not count as a missing one.
    e.WMSEbene1 = QStringLiteral(" BB-TOP ");
    EXPECT_EQ(KartenstandBerechnen(e).ende, Kartenstand::Ende::Fertig);
    e.WMSEbene1.clear();
    e.mitWebEbenen = false;
    EXPECT_EQ(KartenstandBerechnen(e).ende, Kartenstand::Ende::Fertig);

    // Zoom window of no extent, and one flat in one direction only.
    e = Grund();
    e.zoomFenster = true;
    // The four numbers are two corners, here the same point. Below, only the last number differs,
    // and that is enough: the window is refused when it is flat in both directions.
    e.MapInfoText = QStringLiteral("100;200;100;200");
    s = KartenstandBerechnen(e);
    EXPECT_EQ(s.ende, Kartenstand::Ende::ZoomFensterZuKlein);
    EXPECT_EQ(s.meldungen.back().text, U("Zoom-Fenster zu klein! Bitte Bereich neu auswählen!   "));
    e.MapInfoText = QStringLiteral("100;200;100;300");
    EXPECT_EQ(KartenstandBerechnen(e).ende, Kartenstand::Ende::Fertig);

    // An empty EPSG code: error box, the build goes on with it; BW-TOP forces 31467.
    e = Grund();
    e.txtEPSG.clear();
    s = KartenstandBerechnen(e);
    EXPECT_EQ(s.ende, Kartenstand::Ende::Fertig);
    // The two blanks after the colon are where the empty code was inserted. The message does not
    // stop the build, so the end is still Fertig.
    EXPECT_EQ(s.meldungen.back().text, U("EPSG-Code:  ist falsch! Bitte wiederholen Sie Ihre Aktion!   "));
    // The code field is still empty here; the forced 31467 comes from the service name alone.
    e.WMSEbene1 = QStringLiteral("BW-TOP");
    EXPECT_EQ(KartenstandBerechnen(e).EPSG, QStringLiteral("31467"));
    // A code handed over by another window.
    e = Grund();
    e.EPSG = QStringLiteral("25833");
    // The handed-over code wins over the field and over the code in use, both 25833. It is emptied
    // in the result, so it cannot override the user's choice in a later build.
    e.EPSGNeu = QStringLiteral("25832");
    s = KartenstandBerechnen(e);
    EXPECT_EQ(s.EPSG, QStringLiteral("25832"));
    EXPECT_TRUE(s.EPSGNeu.isEmpty());
}

// For printing on a paper format the request size comes from the print size divided by 0.75: 3000
// gives 4000 pixels, still without a message. 3001 gives 4001.33, rounded to 4001, which brings
// one message but does not end the build.
TEST(WebKartenstand, DruckvarianteMitPapierformat)
{
    KartenstandEingabe e = Grund();
    e.MapDruckPNG = true;
    e.MapPlotbox = true;
    e.druckBreite = 3000;
    e.druckHöhe = 2000;
    Kartenstand s = KartenstandBerechnen(e);
    EXPECT_EQ(s.MapAnfrageBreite, QStringLiteral("4000"));
    EXPECT_TRUE(s.meldungen.empty());
    e.druckBreite = 3001;
    s = KartenstandBerechnen(e);
    EXPECT_EQ(s.MapAnfrageBreite, QStringLiteral("4001"));
    ASSERT_EQ(s.meldungen.size(), 1u);
    EXPECT_EQ(s.ende, Kartenstand::Ende::Fertig);
    // The ground width is taken from the 3001 before the division, so the larger request makes the
    // picture finer and does not widen the area.
    EXPECT_NEAR(Val(s.MapXMax) - Val(s.MapXMin), 3001 * 2.54 / 7200 * 750, 1e-3);
}

// Layer entries are separated by "}{", with the name for the request before "~" and the title
// after it. The flags in layerAuswahl belong to the entries by position, so both lists need the
// same order.
WebDienst Beispiel()
{
    WebDienst d;
    d.url = QStringLiteral("wms/dienst");
    d.layer = QStringLiteral("a~A}{b~B");
    d.layerAuswahl = QStringLiteral("true,true");
    d.transparenz = true;
    return d;
}

TEST(WebGetMap, AnfrageWieImBeispielUndKodiert)
{
    const QString bbox = QStringLiteral("3456000,5812000,3457000,5812500");
    WebDienst d = Beispiel();
    // The whole text is compared because the order of the parameters counts as well: the request
    // goes into the cache name. The address has no "?", so one is added, and an empty style still
    // leaves "STYLES=" in place.
    EXPECT_EQ(GetMapAnfrage(d, QStringLiteral("25833"), bbox, QStringLiteral("800"), QStringLiteral("400")),
              QStringLiteral("wms/dienst?VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:25833&BBOX=3456000,5812000,3457000,"
                             "5812500&WIDTH=800&HEIGHT=400&LAYERS=a,b&STYLES=&FORMAT=image/png&BGCOLOR=0xFFFFFF&"
                             "TRANSPARENT=TRUE"));
    // A base address with "?", a node id, three layers with flags true,false,true.
    d.url = QStringLiteral("http://h:8080/wms?map=x");
    // Only the node id is taken over from this address, written in lower case; its other parameter
    // "request=x" must not reach the new request.
    d.getCapabilities = QStringLiteral("http://h/c?NodeId=17&request=x");
    d.layer = QStringLiteral("a~A}{b~B}{c~C");
    d.layerAuswahl = QStringLiteral("true,false,true");
    d.format = QStringLiteral("jpeg");
    const QString a = GetMapAnfrage(d, QStringLiteral("25833"), bbox, QStringLiteral("800"), QStringLiteral("400"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("http://h:8080/wms?map=x&nodeid=17&VERSION=1.1.1&REQUEST=GetMap"))) << a.toStdString();
    // The second flag is false, so b drops out and no empty place is left between the commas.
    EXPECT_TRUE(a.contains(QStringLiteral("&LAYERS=a,c&"))) << a.toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("FORMAT=image/jpeg&")));
    EXPECT_EQ(CapabilitiesAnfrage(d), QStringLiteral("http://h:8080/wms?map=x&nodeid=17&REQUEST=GetCapabilities&VERSION=1.1.1&SERVICE=WMS"));
    // Names that would change the query are encoded, the commas between them kept.
    d.layer = QStringLiteral("x&REQUEST=GetFeatureInfo~X}{y z~Y");
    d.layerAuswahl = QStringLiteral("true,true");
    // The comma separates styles and has to stay, while "=" and "#" belong to the names.
    d.style = QStringLiteral("s=1,t#");
    const QString b = GetMapAnfrage(d, QStringLiteral("25833"), bbox, QStringLiteral("800"), QStringLiteral("400"));
    // A bare "&" would begin a new parameter and a bare "#" would cut off the rest of the address.
    // They become %26 and %23, "=" becomes %3D and the blank %20.
    EXPECT_TRUE(b.contains(QStringLiteral("&LAYERS=x%26REQUEST%3DGetFeatureInfo,y%20z&STYLES=s%3D1,t%23&"))) << b.toStdString();
}

TEST(WebGetMap, Druckanfrage)
{
    const QString bbox = QStringLiteral("1,2,3,4");
    WebDienst d = Beispiel();
    d.style = QStringLiteral("st");
    struct Fall { double breite, höhe, faktor; const char* teil; };
    // Sizes are multiplied by the factor and halves again go to the even number: 1001 × 0.75 =
    // 750.75 gives 751, but 1006 × 0.75 = 754.5 gives 754.
    for (const Fall f : {Fall{1000, 700, 2, "&WIDTH=2000&HEIGHT=1400&"}, Fall{1001, 700, 0.75, "&WIDTH=751&HEIGHT=525&"},
                         Fall{1006, 700, 0.75, "&WIDTH=754&HEIGHT=525&"}}) {
        const QString a = DruckAnfrage(d, QStringLiteral("25833"), bbox, f.breite, f.höhe, f.faktor, d.style);
        EXPECT_TRUE(a.contains(QLatin1String(f.teil))) << a.toStdString();
        EXPECT_TRUE(a.startsWith(QStringLiteral("wms/dienst?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:25833&BBOX=1,2,3,4")));
    }
    // The style handed over decides: d.style is still "st", yet the request has an empty STYLES.
    EXPECT_TRUE(DruckAnfrage(d, "1", bbox, 10, 10, 1, QString()).contains(QStringLiteral("&STYLES=&FORMAT=image/png")));
    d.url = QStringLiteral("w?x=1");
    EXPECT_TRUE(DruckAnfrage(d, "1", bbox, 10, 10, 1, QString()).startsWith(QStringLiteral("w?x=1&SERVICE=WMS&")));
}

TEST(WebGetMap, CachedateiLesbarUndEindeutig)
{
    const QString bbox = QStringLiteral("3456000,5812000,3457000,5812500");
    WebDienst d = Beispiel();
    const QString ordner = QStringLiteral("/tmp/adv_alkis/");
    // Builds the request and the file name from the same values, as the name depends on the
    // request text passed last. Mixing values here would give names that belong to no real
    // request.
    auto datei = [&](const WebDienst& x, const QString& b) {
        const QString a = GetMapAnfrage(x, QStringLiteral("25833"), b, QStringLiteral("800"), QStringLiteral("400"));
        return CacheDatei(1, x, ordner, QStringLiteral("25833"), b, QStringLiteral("800"), QStringLiteral("400"),
                          QStringLiteral("1.0"), a);
    };
    const QString c = datei(d, bbox);
    // The readable part of the name as before, then the hash; the folder keeps its name.
    EXPECT_TRUE(c.startsWith(QStringLiteral("/tmp/adv_alkis/#tmp_wms1_wmsdienst_25833_3456000581200034570005812500_800_400_ab__10_")))
        << c.toStdString();
    EXPECT_TRUE(c.endsWith(QStringLiteral(".png")));
    // Requests that differ only in a "." or "," no longer share a file.
    EXPECT_NE(datei(d, QStringLiteral("1.5,2,3,4")), datei(d, QStringLiteral("15,2,3,4")));
    // Without the separators both boxes read 12534, so only the hash keeps them apart. A shared
    // file would show the wrong map section.
    EXPECT_NE(datei(d, QStringLiteral("1,25,3,4")), datei(d, QStringLiteral("12,5,3,4")));
    // A long address: the name stays within 255 bytes, and two addresses differing at the end differ.
    WebDienst lang = d;
    // The address alone is longer than 400 characters, so the readable part has to be shortened;
    // the "2" at the end of the second address then survives only through the hash.
    lang.url = QStringLiteral("https://example.org/") + QString(400, QLatin1Char('x')) + QStringLiteral("/adv_alkis/wms");
    WebDienst lang2 = lang;
    lang2.url += QStringLiteral("2");
    const QString l1 = datei(lang, bbox), l2 = datei(lang2, bbox);
    // Counted in UTF-8 bytes, since common file systems limit names by bytes and an umlaut takes
    // two.
    EXPECT_LE(QFileInfo(l1).fileName().toUtf8().size(), 255);
    EXPECT_NE(l1, l2);
    // "adv_alkis" leaves the name, never the folder.
    d.url = QStringLiteral("http://h/adv_alkis/wms");
    // The folder itself contains "adv_alkis", so the name has to be checked without its path.
    EXPECT_FALSE(QFileInfo(datei(d, bbox)).fileName().contains(QStringLiteral("adv_alkis")));
    EXPECT_TRUE(datei(d, bbox).startsWith(ordner));
    // The format changes the extension.
    d.format = QStringLiteral("jpeg");
    EXPECT_TRUE(datei(d, bbox).endsWith(QStringLiteral(".jpeg")));
}

// Within one notice ";" becomes a comma and the year follows the first entry only. Empty notices
// and repeats of the first one are left out, but a repeat of the second stays: A, B, B names B
// twice. With nothing given, the year still remains.
TEST(WebGetMap, Quellenangabe)
{
    const QString j = QStringLiteral("2024");
    EXPECT_EQ(Quellenangabe("A;B", "A;B", "C", j), QStringLiteral("A (2024), B | C (2024)"));
    EXPECT_EQ(Quellenangabe("A", "", "A", j), QStringLiteral("A (2024)"));
    EXPECT_EQ(Quellenangabe("A", "B", "B", j), QStringLiteral("A (2024) | B (2024) | B (2024)"));
    EXPECT_EQ(Quellenangabe("", "", "", j), QStringLiteral(" (2024)"));
}

}  // namespace

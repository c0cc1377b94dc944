// The rules of the level controls, the presets, the feature-information request and the
// outside map sites, against the tables of their cases (coordinates checked with cs2cs).
#include "geometry/transformation.h"
#include "map/web/ebenenregeln.h"
#include "map/web/featureinfo.h"
#include "map/web/webkarte.h"
#include "common/global.h"
#include "common/zahl.h"
#include "support/testhilfe.h"
#include <QRegularExpression>

#include <QProcess>
#include <gtest/gtest.h>

namespace {

WebDienst Dienst(const char* layer, const char* auswahl, const char* name = "D")
{
    WebDienst d;
    d.name = QString::fromUtf8(name);
    d.layer = QString::fromUtf8(layer);
    d.layerAuswahl = QString::fromUtf8(auswahl);
    return d;
}

TEST(WebRegeln, LayerListen)
{
    LayerListe l = LayerListeFüllen(Dienst("a~A}{b~B}{c~C", "true,false"), 1);
    EXPECT_EQ(l.einträge, QStringList({"A", "B", "C"}));
    EXPECT_EQ(l.häkchen, std::vector<bool>({true, false, true}));   // a layer without a flag is ticked
    l = LayerListeFüllen(Dienst("a~A}{b~B", ""), 2);
    EXPECT_EQ(l.einträge, QStringList({"a; A", "b; B"}));
    EXPECT_EQ(l.häkchen, std::vector<bool>({true, true}));
    EXPECT_TRUE(LayerListeFüllen(Dienst("", "true"), 1).einträge.isEmpty());
    EXPECT_EQ(LayerListeFüllen(Dienst("ohneTitel", "true"), 1).einträge, QStringList({""}));
    EXPECT_EQ(LayerListeFüllen(Dienst("a~A", "True"), 3).häkchen, std::vector<bool>({false}));
}

TEST(WebRegeln, RueckschreibenMitStyleUndEinemHaekchen)
{
    WebDienstlisteSpeicher liste;
    liste.dienste = {Dienst("a~A}{b~B}{c~C", "true,true,true", "BB-BRW 2024")};
    liste.dienste[0].vStyle = true;
    std::vector<bool> h = {true, false, true};
    ASSERT_TRUE(LayerRückschreiben(liste, 1, h));
    EXPECT_EQ(liste.dienste[0].layerAuswahl, QStringLiteral("true,false,true"));
    EXPECT_EQ(liste.dienste[0].style, QStringLiteral("2024,2024"));
    EXPECT_EQ(liste.gespeichert, 1);
    // Unticking the last ticked layer leaves the first one ticked.
    h = {false, false, false};
    LayerRückschreiben(liste, 1, h);
    EXPECT_EQ(liste.dienste[0].layerAuswahl, QStringLiteral("true,false,false"));
    EXPECT_TRUE(h[0]);
    // Without vStyle the style is empty.
    liste.dienste[0].vStyle = false;
    LayerRückschreiben(liste, 1, h);
    EXPECT_EQ(liste.dienste[0].style, QString());
    // First only on three entries: true,false,false, the style untouched.
    liste.dienste[0].style = QStringLiteral("s");
    std::vector<bool> d(3, true);
    LayerAlleAuswählen(liste, 1, d, false);
    EXPECT_EQ(liste.dienste[0].layerAuswahl, QStringLiteral("true,false,false"));
    EXPECT_EQ(liste.dienste[0].style, QStringLiteral("s"));
    // A row that does not exist ("ohne") writes nothing.
    EXPECT_FALSE(LayerRückschreiben(liste, 5, h));
}

TEST(WebRegeln, Vorlagen)
{
    struct Fall { const char* text; const char* teile; };
    for (const Fall f : {Fall{"ohne", "ohne/ohne/ohne"}, Fall{"", "/ohne/ohne"}, Fall{"BB-ALKIS/-/BB-TOP", "BB-ALKIS/ohne/BB-TOP"},
                         Fall{"BB-Basemap", "BB-Basemap/ohne/ohne"}, Fall{"a/b", "a/b/ohne"}, Fall{"a/b/c/d", "a/b/c"},
                         Fall{"a/-x/c", "a/ohnex/c"}})
        EXPECT_EQ(VorlageTeile(QString::fromUtf8(f.text)).join('/'), QString::fromUtf8(f.teile)) << f.text;
    VorlageRegel r = VorlageRegelFinden("BB-ALKIS/ohne/BB-TOP");
    EXPECT_TRUE(r.transp2 && r.kontr3 && r.alkisFaktor && !r.hell3);
    r = VorlageRegelFinden("BB-ALKIS/ohne/BB-DOP20c");
    EXPECT_TRUE(r.hell3 && r.alkisFaktor);
    // The land-value presets of any year, not only up to 2025.
    for (const char* t : {"BB-BRW 2010/BB-ALKIS/BB-TOP", "BB-BRW 2031/BB-ALKIS/BB-TOP"}) {
        r = VorlageRegelFinden(t);
        EXPECT_TRUE(r.transp2 && r.kontr3 && !r.alkisFaktor) << t;
    }
    EXPECT_FALSE(VorlageRegelFinden("BB-BRW 20245/BB-ALKIS/BB-TOP").transp2);
    r = VorlageRegelFinden("X/BB-Flur/BB-ALKIS");
    EXPECT_TRUE(r.freistellung && r.transp1 && r.hell2 && r.kontr2);
    r = VorlageRegelFinden("BB-Basemap/ohne/ohne");
    EXPECT_FALSE(r.transp1 || r.transp2 || r.alkisFaktor || r.freistellung);
    EXPECT_EQ(BitmapFaktorFormatieren("1,5"), QStringLiteral("1.5"));
    EXPECT_EQ(BitmapFaktorFormatieren("2"), QStringLiteral("2.0"));
    EXPECT_EQ(BitmapFaktorFormatieren("x"), QStringLiteral("x"));
}

FeatureInfoEingabe Info()
{
    FeatureInfoEingabe e;
    e.dienst = Dienst("a~A}{b~B}{c~C", "true,false,true");
    e.dienst.url = QStringLiteral("wms/dienst");
    e.dienst.maßstab = QStringLiteral("von 1:500 bis 1:25000");
    e.mitteRechts = 3456000;
    e.mitteHoch = 5812000;
    e.meterJePunkt = 750;
    e.bildBreite = 800;
    e.bildHöhe = 400;
    e.epsg = QStringLiteral("25833");
    e.x = 120;
    e.y = 80;
    return e;
}

QString Bbox(const QString& a) { return a.section("&BBOX=", 1).section('&', 0, 0); }

TEST(WebFeatureInfo, AnfrageUndMassstabsbereich)
{
    FeatureInfoEingabe e = Info();
    EXPECT_EQ(FeatureInfoAnfrageBilden(e).anfrage,
              QStringLiteral("wms/dienst?language=ger&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetFeatureInfo&BBOX=3455894.16667,"
                             "5811947.08333,3456105.83333,5812052.91667&CRS=EPSG:25833&WIDTH=800&HEIGHT=400&LAYERS=a,c&STYLES="
                             "&FORMAT=image/png&QUERY_LAYERS=a,c&INFO_FORMAT=text/html&I=120&J=80&FEATURE_COUNT=10&USERNAME="
                             "&PASSWORD="));
    e.meterJePunkt = 375;
    e.dienst.maßstab = QStringLiteral("von 1:1000 bis 1:25000");
    EXPECT_EQ(Bbox(FeatureInfoAnfrageBilden(e).anfrage), QStringLiteral("3455788.33333,5811894.16667,3456211.66667,5812105.83333"));
    // q exactly at the lower bound: no substitute scale.
    e.meterJePunkt = 750;
    e.dienst.maßstab = QStringLiteral("von 1:1000 bis 1:25000");
    EXPECT_EQ(Bbox(FeatureInfoAnfrageBilden(e).anfrage), QStringLiteral("3455894.16667,5811947.08333,3456105.83333,5812052.91667"));
    // Above the range: s = (25000 - 1000) × 0.75 = 18000; 800 points are 0.282222 m, so the
    // half width is 0.141111 × 18000 = 2540 m and the half height 1270 m.
    e.meterJePunkt = 30000;
    e.dienst.maßstab = QStringLiteral("von 1:500 bis 1:25000");
    EXPECT_EQ(Bbox(FeatureInfoAnfrageBilden(e).anfrage), QStringLiteral("3453460,5810730,3458540,5813270"));
    // q exactly at the upper bound (18750 / 0.75 = 25000): the map's own scale, half width
    // 0.141111 × 18750 = 2645.83333 m, half height 1322.91667 m.
    e.meterJePunkt = 18750;
    EXPECT_EQ(Bbox(FeatureInfoAnfrageBilden(e).anfrage),
              QStringLiteral("3453354.16667,5810677.08333,3458645.83333,5813322.91667"));
    // Just past either bound the substitute scale applies: q = 25001.33 gives 18000 again,
    // q = 999 below "von 1:1000" gives (1000 + 1000) × 0.75 = 1500 as for q = 500 above.
    e.meterJePunkt = 18751;
    EXPECT_EQ(Bbox(FeatureInfoAnfrageBilden(e).anfrage), QStringLiteral("3453460,5810730,3458540,5813270"));
    e.meterJePunkt = 749.25;
    e.dienst.maßstab = QStringLiteral("von 1:1000 bis 1:25000");
    EXPECT_EQ(Bbox(FeatureInfoAnfrageBilden(e).anfrage), QStringLiteral("3455788.33333,5811894.16667,3456211.66667,5812105.83333"));
    e.dienst.maßstab = QStringLiteral("von 1:500 bis 1:25000");
    e.dienst.maßstab = QStringLiteral("ScaleHint: min 1 max 2");
    EXPECT_TRUE(FeatureInfoAnfrageBilden(e).maßstabHinweis);
    e.dienst.url = QStringLiteral("w?map=x");
    EXPECT_TRUE(FeatureInfoAnfrageBilden(e).anfrage.startsWith(QStringLiteral("w?map=x&language=ger&")));
}

TEST(WebFeatureInfo, FaktorAchsenUndPasswort)
{
    // With bitmap factor 2 the bitmap is 1600 × 800 and the point scales with it.
    FeatureInfoEingabe e = Info();
    e.bildBreite = 1600;
    e.bildHöhe = 800;
    e.bitmapFaktor = QStringLiteral("2.0");
    QString a = FeatureInfoAnfrageBilden(e).anfrage;
    EXPECT_TRUE(a.contains(QStringLiteral("&WIDTH=1600&HEIGHT=800&"))) << a.toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("&I=240&J=160&")));
    EXPECT_EQ(Bbox(a), QStringLiteral("3455894.16667,5811947.08333,3456105.83333,5812052.91667"));
    // A fractional bitmap size is sent as a whole number.
    e.bildBreite = 1600.4;
    EXPECT_TRUE(FeatureInfoAnfrageBilden(e).anfrage.contains(QStringLiteral("&WIDTH=1600&")));
    // Gauss-Krüger and geographic systems: north first in WMS 1.3.0.
    e = Info();
    e.epsg = QStringLiteral("31468");
    EXPECT_EQ(Bbox(FeatureInfoAnfrageBilden(e).anfrage), QStringLiteral("5811947.08333,3455894.16667,5812052.91667,3456105.83333"));
    EXPECT_TRUE(AchsenNordZuerst("4326"));
    EXPECT_FALSE(AchsenNordZuerst("25832"));
    // Each range of north-first codes at its bounds and just outside them, also in the
    // order of the request's box.
    const std::pair<const char*, bool> codes[] = {
        {"31465", false}, {"31466", true}, {"31469", true}, {"31470", false},
        {"3999", false},  {"4000", true},  {"4999", true},  {"5000", false},
    };
    const QString ostZuerst = QStringLiteral("3455894.16667,5811947.08333,3456105.83333,5812052.91667");
    const QString nordZuerst = QStringLiteral("5811947.08333,3455894.16667,5812052.91667,3456105.83333");
    for (const auto& [code, nord] : codes) {
        EXPECT_EQ(AchsenNordZuerst(QString::fromLatin1(code)), nord) << code;
        FeatureInfoEingabe c = Info();
        c.epsg = QString::fromLatin1(code);
        EXPECT_EQ(Bbox(FeatureInfoAnfrageBilden(c).anfrage), nord ? nordZuerst : ostZuerst) << code;
    }
    // The password travels in the request but never into what is shown.
    e = Info();
    e.benutzer = QStringLiteral("u");
    e.passwort = QStringLiteral("g&h");
    const FeatureInfoAnfrage f = FeatureInfoAnfrageBilden(e);
    EXPECT_TRUE(f.anfrage.endsWith(QStringLiteral("&USERNAME=u&PASSWORD=g%26h")));
    EXPECT_TRUE(f.anzeige.endsWith(QStringLiteral("&PASSWORD=*****")));
    EXPECT_FALSE(f.anzeige.contains(QStringLiteral("g%26h")));
    EXPECT_EQ(PasswortMaskieren(f.anfrage), f.anzeige);
    EXPECT_EQ(FeatureInfoFragment("S", false, "x"),
              "<table > <td>" + QString(81, '-') + "</td> </table><table > <td># Anfrage [ S ]</td> </table><table > <td>" +
                  QString(81, '-') + "</td> </table><table > <td>Anfrage ohne Antwort...</td> </table>");
    // A name of the service list is text, also where it reads like markup.
    EXPECT_TRUE(FeatureInfoFragment("<b>Bau & Boden</b>", true, "<p>x</p>")
                    .contains("# Anfrage [ &lt;b&gt;Bau &amp; Boden&lt;/b&gt; ]</td> </table>"));
}

TEST(WebAussenseiten, ZoomUndAdressen)
{
    EXPECT_EQ(ZoomWeltkarte(2500), 18);
    EXPECT_EQ(ZoomLandesportal(2500), 11);
    EXPECT_EQ(ZoomWeltkarte(25000), 14);
    EXPECT_EQ(ZoomWeltkarte(15000), 14);
    EXPECT_EQ(ZoomLandesportal(100), 15);
    EXPECT_EQ(ZoomWeltkarte(-1), 0);
    EXPECT_EQ(ZoomLandesportal(3000000), 0);
    EXPECT_TRUE(LandesportalEbenen("BB-ALKIS", "BB-TOP").contains(QStringLiteral("159,148,73,74&")));
    EXPECT_EQ(LandesportalAdresse("https://p/?", "BB-ALKIS", "ohne", 412300.5, 5812300, 1000),
              QStringLiteral("https://p/?&center=412300.5,5812300&zoomlevel=12"));
    EXPECT_TRUE(LandesportalEbenen("BB-Basemap BRW", "").contains(QStringLiteral("585,587,586")));
    EXPECT_TRUE(AdresseOeffenbar("https://x.example/maps/@1,2,3z"));
    EXPECT_FALSE(AdresseOeffenbar("file:///etc/passwd"));
    EXPECT_FALSE(AdresseOeffenbar("javascript:alert(1)"));

    // The world map position of a UTM centre, checked with cs2cs.
    ProjKoordinate p;
    p.Rechtswert = 412300;
    p.Hochwert = 5812300;
    EPSG = QStringLiteral("25833");
    const GeoKoordinate g = GeographischAusUTM(p, 15);
    const QString a = WeltkarteAdresse("https://w/maps/@", g.Breite, g.Laenge, 2500);
    QProcess cs;
    cs.start("cs2cs", {"-f", "%.7f", "EPSG:25833", "EPSG:4326"});
    cs.waitForStarted();
    cs.write("412300 5812300\n");
    cs.closeWriteChannel();
    cs.waitForFinished();
    const QStringList w = QString::fromUtf8(cs.readAllStandardOutput()).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    ASSERT_GE(w.size(), 2);
    const QString teile = a.mid(QStringLiteral("https://w/maps/@").size());
    EXPECT_NEAR(Val(teile.section(',', 0, 0)), Val(w[0]), 2e-7);
    EXPECT_NEAR(Val(teile.section(',', 1, 1)), Val(w[1]), 2e-7);
    EXPECT_TRUE(a.endsWith(QStringLiteral(",18z")));
}

}  // namespace

// Corrections and blending of the map levels on 4 × 4 pictures with exact white, 250, 240
// and black pixels, and the print picture of a build.
#include "map/web/druckbild.h"
#include "map/web/ebenenbild.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The levels reach the mixing as files, so the fixture writes small pictures and hands over their
// paths. PNG keeps each value exactly, which matters because 255 and 250 are treated differently.
// Pictures and target are both 4 × 4, so no scaling blurs the pixels.
class WebBild : public ::testing::Test
{
protected:
    // Row 0: white, black, 240 grey, red; the rest red. Optionally (3,3) transparent.
    QString Eins(bool transparent = false)
    {
        // The format needs an alpha channel, or the pixel at (3,3) could not be made transparent.
        QImage b(4, 4, QImage::Format_ARGB32);
        b.fill(QColor(255, 0, 0));
        b.setPixelColor(0, 0, QColor(255, 255, 255));
        b.setPixelColor(1, 0, QColor(0, 0, 0));
        b.setPixelColor(2, 0, QColor(240, 240, 240));
        if (transparent)
            b.setPixelColor(3, 3, QColor(0, 0, 0, 0));
        // Two names, so that the variant with the transparent pixel does not overwrite the other
        // one.
        const QString p = dir.path() + (transparent ? "/e1t.png" : "/e1.png");
        b.save(p);
        return p;
    }
    // Writes a picture of one colour and returns its path; the same name used twice in a test
    // replaces the earlier file.
    QString Flach(const QString& name, QColor farbe)
    {
        QImage b(4, 4, QImage::Format_RGB32);
        b.fill(farbe);
        const QString p = dir.path() + "/" + name + ".png";
        b.save(p);
        return p;
    }
    // Builds the requests of the three levels from up to three files. An empty path stands for a
    // level without a service: it gets the name "ohne" and the row -1.
    static EbenenAnfragen Ebenen(const QString& a, const QString& b = QString(), const QString& c = QString())
    {
        EbenenAnfragen e;
        const QString dateien[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            // Levels count from 1, the array from 0: level 2 is e[1].
            e[i].ebene = i + 1;
            e[i].cacheDatei = dateien[i];
            e[i].dienstName = dateien[i].isEmpty() ? QStringLiteral("ohne") : QStringLiteral("D");
            e[i].dienstZeile = dateien[i].isEmpty() ? -1 : i;
        }
        return e;
    }
    // The conversion to QColor drops the alpha value, so the comparisons look at the colour alone.
    static QColor P(const QImage& b, int x, int y) { return QColor(b.pixel(x, y)); }

    Testordner dir;
};

TEST_F(WebBild, NurEbeneEinsUndUnlesbarBleibtWeiss)
{
    const QImage b = EbenenMischen(Ebenen(Eins()), {}, 4, 4);
    EXPECT_EQ(P(b, 0, 0), QColor(255, 255, 255));
    EXPECT_EQ(P(b, 1, 0), QColor(0, 0, 0));
    EXPECT_EQ(P(b, 3, 3), QColor(255, 0, 0));
    // A server may answer with an error page instead of a picture. Such a file cannot be loaded,
    // and the level then stays white instead of stopping the build.
    Anlegen(dir.path() + "/kaputt.png", "<html>");
    const QImage w = EbenenMischen(Ebenen(dir.path() + "/kaputt.png"), {}, 4, 4);
    EXPECT_EQ(P(w, 2, 2), QColor(255, 255, 255));
}

TEST_F(WebBild, DurchsichtUndMischung)
{
    const QString blau = Flach("blau", QColor(0, 0, 255));
    EbenenBildOptionen o;
    // Lets level 2 show through level 1; transp1 then adds how strongly it also covers the
    // remaining pixels, in percent.
    o.trans1 = true;
    // 0 %: level 2 only where level 1 is pure white.
    QImage b = EbenenMischen(Ebenen(Eins(), blau), o, 4, 4);
    EXPECT_EQ(P(b, 0, 0), QColor(0, 0, 255));
    // 240 looks almost white but is not pure white, so it still hides level 2.
    EXPECT_EQ(P(b, 2, 0), QColor(240, 240, 240));
    EXPECT_EQ(P(b, 3, 3), QColor(255, 0, 0));
    // 100 %: level 2 covers everything.
    o.transp1 = 100;
    b = EbenenMischen(Ebenen(Eins(), blau), o, 4, 4);
    EXPECT_EQ(P(b, 3, 3), QColor(0, 0, 255));
    // 50 % on a white pixel: two equal colours mix to the same.
    o.transp1 = 50;
    b = EbenenMischen(Ebenen(Eins(), blau), o, 4, 4);
    // Blue has already replaced the white before the mix, so blue is mixed with blue. Mixing with
    // the white first would give a pale blue.
    EXPECT_EQ(P(b, 0, 0), QColor(0, 0, 255));
    // Half of 255 is 127.5; the tolerance of 1 allows either rounding.
    EXPECT_NEAR(P(b, 3, 3).red(), 127, 1);
    // A level 2 with an error is left out; level 3 lies straight on level 1.
    EbenenAnfragen e = Ebenen(Eins(), blau, Flach("gruen", QColor(0, 255, 0)));
    e[1].ebenenFehler = true;
    EbenenBildOptionen o3;
    // trans2 alone is enough here: with level 2 left out, the white pixel of level 1 lets the
    // green through and the red one hides it.
    o3.trans2 = true;
    b = EbenenMischen(e, o3, 4, 4);
    EXPECT_EQ(P(b, 0, 0), QColor(0, 255, 0));
    EXPECT_EQ(P(b, 3, 3), QColor(255, 0, 0));
}

TEST_F(WebBild, FreistellungUndSchwarzInvertiert)
{
    const QString blau = Flach("blau", QColor(0, 0, 255));
    EbenenAnfragen e = Ebenen(Eins(true), blau);
    // The service has to deliver transparency and the option has to be set as well; this test
    // switches on both.
    e[0].dienst.transparenz = true;
    EbenenBildOptionen o;
    o.freistellung1 = true;
    o.trans1 = true;
    const QImage b = EbenenMischen(e, o, 4, 4);
    EXPECT_EQ(P(b, 3, 3), QColor(0, 0, 255));        // transparent: see-through
    // Painted white is moved to 250 before the mixing. Left at 255 it would count as see-through,
    // just like the transparent pixel.
    EXPECT_EQ(P(b, 0, 0), QColor(250, 250, 250));    // painted white stays visible
    EXPECT_EQ(P(b, 2, 0), QColor(0, 0, 255));        // exactly 240 becomes see-through too

    EbenenBildOptionen w;
    // Inverting gives 250 and not 255 for the same reason: pure white would vanish under trans1
    // and the former black lines with it.
    w.weiß1 = true;
    w.trans1 = true;
    const QImage s = EbenenMischen(Ebenen(Eins(), blau), w, 4, 4);
    EXPECT_EQ(P(s, 1, 0), QColor(250, 250, 250));    // black became near-white and hides level 2
    EXPECT_EQ(P(s, 0, 0), QColor(0, 0, 255));
}

TEST_F(WebBild, HelligkeitUndGrau)
{
    EbenenBildOptionen o;
    // Index 0 is level 1. The pixel checked is pure red, so equal channels can only come from the
    // grey conversion.
    o.grau[0] = true;
    const QImage g = EbenenMischen(Ebenen(Eins()), o, 4, 4);
    const QColor c = P(g, 3, 3);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.green(), c.blue());
    EbenenBildOptionen h;
    // Values under -90 are held there: -95 gives the same picture as -90, pixel for pixel.
    h.helligkeit[0] = -95;
    EbenenBildOptionen h90;
    h90.helligkeit[0] = -90;
    EXPECT_EQ(EbenenMischen(Ebenen(Eins()), h, 4, 4), EbenenMischen(Ebenen(Eins()), h90, 4, 4));
    EbenenBildOptionen h150;
    // 150 leaves the picture as it is without any options.
    h150.helligkeit[0] = 150;
    EXPECT_EQ(EbenenMischen(Ebenen(Eins()), h150, 4, 4), EbenenMischen(Ebenen(Eins()), {}, 4, 4));
}

// The step text names the level corrected last, so that an error report can say where the work
// stood. With levels 1 and 3 only, it ends at 3 and skips the missing 2.
TEST_F(WebBild, SchrittNenntDieKorrigierteEbene)
{
    struct Fall { const char* a; const char* b; const char* c; const char* schritt; };
    const QString blau = Flach("blau", QColor(0, 0, 255));
    for (const Fall f : {Fall{"1", "", "", "Bildkorrekturen 1.Ebene"}, Fall{"1", "2", "", "Bildkorrekturen 2.Ebene"},
                         Fall{"1", "", "3", "Bildkorrekturen 3.Ebene"}}) {
        QString schritt = QStringLiteral("vorher");
        // An empty text begins with the zero character, so *f.b is false for it and the level gets
        // no file.
        EbenenMischen(Ebenen(Eins(), *f.b ? blau : QString(), *f.c ? blau : QString()), {}, 4, 4, &schritt);
        EXPECT_EQ(schritt, QString::fromUtf8(f.schritt));
    }
    // A level-2 answer that failed its check is not corrected, so the step stays at level 1.
    EbenenAnfragen e = Ebenen(Eins(), blau);
    e[1].ebenenFehler = true;
    QString schritt;
    EbenenMischen(e, {}, 4, 4, &schritt);
    EXPECT_EQ(schritt, "Bildkorrekturen 1.Ebene");
}

}  // namespace

#include "common/global.h"
#include "map/karte/kartenaufbau.h"
#include "map/kartenzustand.h"

namespace {

// Fails as soon as a build asks for the level picture, to show what MapLoad does with an exception
// from its source.
struct KaputteEbenen : WebEbenenQuelle
{
    QImage Ebenenbild(int, int) override { throw std::runtime_error("kaputt"); }
};

TEST(WebAufbau, FehlerberichtNenntDenSchritt)
{
    Kartenleinwand l(40, 30);
    KartenEingaben e;
    e.WMSEbene1 = QStringLiteral("Dienst");
    Kartenaufbau a(l, e);
    KaputteEbenen k;
    // Only a pointer is stored, so the source has to outlive the call of MapLoad.
    a.Ebenen = &k;
    MapErsterStart1 = MapErsterStart2 = false;
    MapFensterTitel = QStringLiteral("manuell");
    MapGeöffnet = true;
    MapMitteRechtswert = 412300;
    MapMitteHochwert = 5812300;
    // The recording service is shared, and messages left from earlier tests would spoil the count
    // of one.
    Dienst().einträge.clear();
    a.MapLoad();
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("Katavo: MAP-Load"));
    // The text joins the error with the step that was running. The exception itself does not leave
    // MapLoad.
    EXPECT_EQ(Dienst().einträge[0].text,
              QStringLiteral("Fehler: [0, kaputt] Zeile: L1 Zusammenstellung Anfrage, bei weiteren Problemen kontaktieren "
                             "Sie bitte den Programmautor!   "));
    // The running mark must be cleared after an error too, or the map would seem busy from then
    // on.
    EXPECT_FALSE(a.Läuft());
}

}  // namespace

#include "common/datagrid.h"

namespace {

// Delivers pure blue in the requested size, so a pixel of another colour in the finished map must
// come from something drawn on top.
struct BlaueEbenen : WebEbenenQuelle
{
    QImage Ebenenbild(int b, int h) override
    {
        QImage i(b, h, QImage::Format_RGB32);
        i.fill(QColor(0, 0, 255));
        return i;
    }
};

TEST(WebAufbau, GefuellteFlurstueckeAufEigenerSchicht)
{
    Kartenleinwand l(200, 150);
    KartenEingaben e;
    e.MapStartMaßstab = QStringLiteral("1000");
    e.MapScreenDpi = QStringLiteral("72");
    e.WMSEbene1 = QStringLiteral("Dienst");
    Kartenaufbau a(l, e);
    BlaueEbenen blau;
    a.Ebenen = &blau;
    DataGrid g;
    for (const char* s : {"A", "B", "C", "D", "E"})
        g.SpalteHinzufügen(s, s, 600);
    const int z = g.ZeileHinzufügen();
    // A closed ring of 40 × 30 m around the map centre 412300 / 5812300; the first point is
    // repeated at the end.
    g.SetzeZelle(z, "A", "412280 5812285 412320 5812285 412320 5812315 412280 5812315 412280 5812285");
    a.Übergabe = &g;
    MapErsterStart1 = MapErsterStart2 = false;
    MapFensterTitel = QStringLiteral("manuell");
    MapGeöffnet = true;
    MapMitteRechtswert = 412300;
    MapMitteHochwert = 5812300;
    MapMaßstabKorrektur = 0;
    MapBitmapFaktor = QStringLiteral("1.0");
    EPSG = QStringLiteral("25833");
    MapMitFüllung = true;
    a.MapLoad();
    // The switch is global and would otherwise carry the filling into the tests that follow.
    MapMitFüllung = false;
    const QImage b = l.Karte().Image().Bild();
    // Away from the parcel the level picture stands unchanged; on its outline a 35 % mix.
    EXPECT_EQ(QColor(b.pixel(5, 5)), QColor(0, 0, 255));
    // Counts the pixels that are no longer pure blue, with the mask leaving out alpha. The limit
    // of 20 leaves room for differences in how lines are drawn.
    int gemischt = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            gemischt += (b.pixel(x, y) & 0xFFFFFF) != 0x0000FF;
    EXPECT_GT(gemischt, 20);
}

}  // namespace

#include "map/web/ortsmarke.h"

namespace {

// The mark depends on the kind of hit and on the switch: red for house coordinates, blue for a
// parcel, none for a municipality or with the switch off.
TEST(WebAufbau, MarkeDerOrtssuche)
{
    MapMitteRechtswert = 412300;
    MapMitteHochwert = 5812300;
    MapMeterJePunkt = 1000;
    // No build runs here, so the corner is set by hand: 70.556 m west and 52.917 m north of the
    // centre.
    MapXMin = QStringLiteral("412229.444");
    MapYMax = QStringLiteral("5812352.917");
    MapBitmapFaktor = QStringLiteral("1.0");
    auto zählen = [](const Zeichenbild& b, QRgb farbe) {
        int n = 0;
        const QImage i = b.Image().Bild();
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                n += (i.pixel(x, y) & 0xFFFFFF) == (farbe & 0xFFFFFF);
        return n;
    };
    struct Fall { const char* art; bool markiert; QRgb farbe; bool gezeichnet; };
    for (const Fall f : {Fall{"Hauskoordinaten", true, qRgb(255, 0, 0), true}, Fall{"Flurstück", true, qRgb(0, 0, 255), true},
                         Fall{"Gemeinde", true, qRgb(255, 0, 0), false}, Fall{"Hauskoordinaten", false, qRgb(255, 0, 0), false}}) {
        Zeichenbild b(200, 150);
        // White contains neither of the two colours searched for, so every pixel counted was drawn
        // by the mark.
        b.BackColor = 0xFFFFFF;
        b.Cls();
        OrtssucheMarkierung = f.markiert;
        // "Flurstück" holds an umlaut in UTF-8; read as Latin-1 it would become another word and
        // match no kind.
        OrtssucheTreffer = QString::fromUtf8(f.art);
        OrtssucheKoordinaten = QStringLiteral("412300;5812300");
        // The return value and the pixels are checked separately, so a mark reported but not drawn
        // is noticed.
        EXPECT_EQ(OrtssucheMarkeZeichnen(b), f.gezeichnet) << f.art;
        EXPECT_EQ(zählen(b, f.farbe) > 0, f.gezeichnet) << f.art;
    }
    // Switched off again, since the state is global and a later build could draw the mark.
    OrtssucheMarkierung = false;
}

}  // namespace

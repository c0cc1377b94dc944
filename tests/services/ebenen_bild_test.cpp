// The composition of the request run on 4 × 4 pictures with hand-worked pixels: white lets
// the layers below through, the opacity blends, the text layer keeps its own white, and each
// correction gives the values its formula says.
#include "services/layer_bild.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

QString Png(const QString& pfad, const QImage& bild)
{
    EXPECT_TRUE(bild.save(pfad, "PNG"));
    return pfad;
}

QImage Voll(QRgb c, QImage::Format f = QImage::Format_RGB32)
{
    QImage i(4, 4, f);
    i.fill(c);
    return i;
}

QRgb P(const QImage& i, int x, int y) { return i.pixel(x, y) & 0xFFFFFFu; }

TEST(EbenenBild, WeissLaesstDurchUndDeckkraftMischt)
{
    Testordner d;
    QImage ebene = Voll(qRgb(10, 20, 30));
    ebene.setPixel(0, 0, qRgb(255, 255, 255));
    const QString f = Png(d.path() + "/e.png", ebene);
    QImage geladen;
    QString fehler;
    ASSERT_TRUE(EbeneLaden(f, 4, 4, false, &geladen, &fehler)) << fehler.toStdString();

    QImage karte = Voll(qRgb(200, 100, 50));
    EbeneAuflegen(karte, geladen, 0);
    EXPECT_EQ(P(karte, 0, 0), qRgb(200, 100, 50) & 0xFFFFFFu);   // white: the map below
    EXPECT_EQ(P(karte, 1, 1), qRgb(10, 20, 30) & 0xFFFFFFu);

    // 40 %: alpha 102 for the map below, 153 for the layer: (200*102 + 10*153 + 127) / 255 = 86.
    karte = Voll(qRgb(200, 100, 50));
    EbeneAuflegen(karte, geladen, 40);
    EXPECT_EQ(P(karte, 1, 1), qRgb(86, 52, 38) & 0xFFFFFFu);
    EXPECT_EQ(P(karte, 0, 0), qRgb(200, 100, 50) & 0xFFFFFFu);
    // 100 %: the layer is hidden.
    karte = Voll(qRgb(200, 100, 50));
    EbeneAuflegen(karte, geladen, 100);
    EXPECT_EQ(P(karte, 1, 1), qRgb(200, 100, 50) & 0xFFFFFFu);
    EXPECT_FALSE(EbeneNurWeiß(geladen));
    EXPECT_TRUE(EbeneNurWeiß(Voll(qRgb(255, 255, 255))));

    // A transparent pixel of a PNG becomes white, so it lets the map through.
    QImage alpha = Voll(qRgba(0, 0, 255, 255), QImage::Format_ARGB32);
    alpha.setPixel(2, 2, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(EbeneLaden(Png(d.path() + "/a.png", alpha), 4, 4, false, &geladen, &fehler));
    karte = Voll(qRgb(1, 2, 3));
    EbeneAuflegen(karte, geladen, 0);
    EXPECT_EQ(P(karte, 2, 2), qRgb(1, 2, 3) & 0xFFFFFFu);
    EXPECT_EQ(P(karte, 1, 1), qRgb(0, 0, 255) & 0xFFFFFFu);

    // The text layer: its own white stays (250,250,250), its transparent background goes.
    alpha.setPixel(1, 1, qRgba(255, 255, 255, 255));
    ASSERT_TRUE(EbeneLaden(Png(d.path() + "/t.png", alpha), 4, 4, true, &geladen, &fehler));
    karte = Voll(qRgb(1, 2, 3));
    EbeneAuflegen(karte, geladen, 0);
    EXPECT_EQ(P(karte, 1, 1), qRgb(250, 250, 250) & 0xFFFFFFu);
    EXPECT_EQ(P(karte, 2, 2), qRgb(1, 2, 3) & 0xFFFFFFu);

    // A 2 × 2 answer is stretched over the map's size.
    ASSERT_TRUE(EbeneLaden(Png(d.path() + "/k.png", QImage(2, 2, QImage::Format_RGB32)), 4, 4, false, &geladen, &fehler));
    EXPECT_EQ(geladen.size(), QSize(4, 4));
}

TEST(EbenenBild, Korrekturen)
{
    struct Fall
    {
        const char* name;
        EbenenKorrektur k;
        QRgb ein, aus;
    };
    auto k = [](auto f) {
        EbenenKorrektur x;
        f(x);
        return x;
    };
    const std::vector<Fall> fälle = {
        {"neutral", {}, qRgb(12, 34, 56), qRgb(12, 34, 56)},
        {"sw hell", k([](auto& x) { x.sw = true; }), qRgb(200, 200, 0), qRgb(255, 255, 255)},   // 400 > 382
        {"sw dunkel", k([](auto& x) { x.sw = true; }), qRgb(100, 100, 100), qRgb(0, 0, 0)},
        {"invers", k([](auto& x) { x.invers = true; }), qRgb(10, 10, 10), qRgb(250, 250, 250)},
        {"grau", k([](auto& x) { x.grau = true; }), qRgb(255, 0, 0), qRgb(77, 77, 77)},
        // contrast 50: 128 + (200 - 128) * 1.5 = 236; (100): 128 - 28 * 1.5 = 86
        {"kontrast", k([](auto& x) { x.kontrast = 50; }), qRgb(200, 100, 128), qRgb(236, 86, 128)},
        // brightness 20: + 51
        {"helligkeit", k([](auto& x) { x.helligkeit = 20; }), qRgb(200, 100, 0), qRgb(251, 151, 51)},
        // below -90 counts as -90: 100 - 229.5 -> 0; 255 -> 25.5 -> 26
        {"dunkel", k([](auto& x) { x.helligkeit = -100; }), qRgb(100, 255, 240), qRgb(0, 26, 11)},
    };
    for (const Fall& f : fälle) {
        QImage i = Voll(f.ein);
        EbeneKorrigieren(i, f.k);
        EXPECT_EQ(P(i, 3, 3), f.aus & 0xFFFFFFu) << f.name;
    }
}

TEST(EbenenBild, AntwortenOhneBild)
{
    Testordner d;
    Anlegen(d.path() + "/leer.png", "");
    EXPECT_EQ(EbenenAntwortPrüfen(d.path() + "/leer.png").art, EbenenAntwort::Leer);
    Anlegen(d.path() + "/x.png",
            "<?xml version='1.0' encoding=\"ISO-8859-1\"?>\n<ServiceExceptionReport><ServiceException code=\"LayerNotDefined\">"
            "\nmsWMSLoadGetMapParams(): Invalid layer(s) given\n</ServiceException></ServiceExceptionReport>");
    const EbenenPrüfung x = EbenenAntwortPrüfen(d.path() + "/x.png");
    EXPECT_EQ(x.art, EbenenAntwort::Xml);
    EXPECT_EQ(x.meldung, "msWMSLoadGetMapParams(): Invalid layer(s) given");
    Anlegen(d.path() + "/m.png", "kein Bild, nur Text");
    EXPECT_EQ(EbenenAntwortPrüfen(d.path() + "/m.png").art, EbenenAntwort::Bild);
    EXPECT_EQ(EbenenAntwortPrüfen(d.path() + "/fehlt.png").art, EbenenAntwort::KeinBild);
    QImage bild;
    QString fehler;
    EXPECT_FALSE(EbeneLaden(d.path() + "/m.png", 4, 4, false, &bild, &fehler));
    EXPECT_FALSE(fehler.isEmpty());
    // A picture above the limit is refused before it is decoded.
    Png(d.path() + "/g.png", Voll(qRgb(1, 1, 1)));
    EXPECT_FALSE(EbeneLaden(d.path() + "/g.png", 4, 4, false, &bild, &fehler, 15));
    EXPECT_TRUE(fehler.contains("zu groß"));
}

}  // namespace

// The wheel zoom of the map picture: the scale rule as a table, the notch counting, and the
// hook on a small stand-in of the map window.
#include "common/global.h"
#include "common/mausrad.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(Mausrad, ScaleOfAZoomStep)
{
    struct Fall
    {
        bool hinein;
        const char* anzeige;
        const char* dpi;
        const char* start;
        double zahl, korrektur;
        bool aufbauen;
    };
    for (const Fall& f : {
             // 5000 / 3 = 1666.67 -> 1667; 1667 / 96 * 72 = 1250.25; minus the start scale 750
             Fall{true, "1:5000", "96", "750", 1667, 500.25, true},
             Fall{false, "1:5000", "96", "750", 15000, 10500, true},   // 15000 * 0.75 - 750
             Fall{true, "1:250", "96", "750", 83, -687.75, false},     // below 1:100
             Fall{true, "1:300", "96", "750", 100, -675, true},        // exactly 1:100
             Fall{false, "1:50", "96", "750", 150, -637.5, true},      // out: no limit
             Fall{true, "1:1000", "120", "500", 333, -300.2, true},    // 333 / 120 * 72 = 199.8
             Fall{true, "1:2500.5", "96", "750", 834, -124.5, true},   // the scale read with its point
             Fall{true, "Maßstab", "96", "750", 0, -750, false},
         }) {
        const auto m = MausradMaßstabRechnen(f.hinein, f.anzeige, f.dpi, f.start);
        ASSERT_TRUE(m.has_value()) << f.anzeige;
        EXPECT_DOUBLE_EQ(m->maßstabszahl, f.zahl) << f.anzeige;
        EXPECT_NEAR(m->korrektur, f.korrektur, 1e-9) << f.anzeige;
        EXPECT_EQ(m->neuAufbauen, f.aufbauen) << f.anzeige;
    }
    EXPECT_FALSE(MausradMaßstabRechnen(true, "1:5000", "0", "750").has_value());
}

class MausradKarte : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MausradZähler = 0;
        MausradSteuerelement.clear();
        karte.setObjectName("FormMap");
        bild = new QLabel(&karte);
        bild->setObjectName("MovePicture");
        anderes = new QLabel(&karte);
        anderes->setObjectName("LabelKoordinaten");
        for (auto [name, text] : {std::pair{"MapAnzMaßstab", "1:5000"}, {"MapScreenDpi", "96"},
                                  {"MapStartMaßstab", "750"}}) {
            auto* e = new QLineEdit(text, &karte);
            e->setObjectName(QString::fromUtf8(name));
        }
    }
    void TearDown() override { MouseWheelUnhookAll(); }

    // One notch; `bewegt` is the map window's mark of a mouse move over the picture.
    bool Rad(QWidget* w, int delta, bool bewegt = true)
    {
        if (bewegt)
            MausradSteuerelement = "movePicture";
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
        return e.isAccepted();
    }

    QWidget karte;
    QLabel* bild = nullptr;
    QLabel* anderes = nullptr;
    std::vector<MausradZoom> zooms;
    std::function<void(const MausradZoom&)> Merken() { return [this](const MausradZoom& z) { zooms.push_back(z); }; }
};

TEST_F(MausradKarte, EverySecondNotchZoomsAroundThePointer)
{
    ASSERT_TRUE(MouseWheelHook(&karte, Merken()));
    MausradX = 512345.5;   // halves to even
    MausradY = 5712345.4;
    Rad(bild, 120);
    EXPECT_TRUE(zooms.empty());
    EXPECT_EQ(MausradSteuerelement, "");
    Rad(bild, 120);
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_TRUE(zooms[0].hinein);
    EXPECT_DOUBLE_EQ(MapMitteRechtswert, 512346);
    EXPECT_DOUBLE_EQ(MapMitteHochwert, 5712345);
    EXPECT_DOUBLE_EQ(zooms[0].maßstab.maßstabszahl, 1667);
    EXPECT_EQ(MausradZähler, 0);

    // Without a mouse move in between, the second notch does nothing.
    Rad(bild, 120);
    Rad(bild, 120, false);
    EXPECT_EQ(zooms.size(), 1u);
    Rad(bild, 120);
    EXPECT_EQ(zooms.size(), 2u);

    // Down the same way; a notch up in between cancels one down.
    Rad(bild, -120);
    Rad(bild, 120);
    Rad(bild, -120);
    EXPECT_EQ(zooms.size(), 2u);
    Rad(bild, -120);
    ASSERT_EQ(zooms.size(), 3u);
    EXPECT_FALSE(zooms[2].hinein);
    EXPECT_DOUBLE_EQ(zooms[2].maßstab.maßstabszahl, 15000);
}

TEST_F(MausradKarte, OnlyPictureBoxesAreHookedAndUnhookingEndsIt)
{
    ASSERT_TRUE(MouseWheelHook(&karte, Merken()));
    ASSERT_TRUE(MouseWheelHook(&karte, Merken()));  // twice: still one hook per picture
    Rad(anderes, 120);
    Rad(anderes, 120);
    EXPECT_TRUE(zooms.empty());
    EXPECT_EQ(MausradSteuerelement, "movePicture");  // not a picture: the mark stays
    Rad(bild, 120);
    Rad(bild, 120);
    EXPECT_EQ(zooms.size(), 1u);

    EXPECT_TRUE(MouseWheelUnhookAll());
    Rad(bild, 120);
    Rad(bild, 120);
    EXPECT_EQ(zooms.size(), 1u);
    EXPECT_FALSE(MouseWheelHook(nullptr));
}

TEST_F(MausradKarte, ADestroyedWindowTakesItsHooksAlong)
{
    auto* zweite = new QWidget;
    auto* p = new QLabel(zweite);
    p->setProperty("mausradBild", true);
    ASSERT_TRUE(MouseWheelHook(zweite, Merken()));
    delete zweite;
    EXPECT_TRUE(MouseWheelUnhookAll());  // nothing left to touch
    ASSERT_TRUE(MouseWheelHook(&karte, Merken()));
    Rad(bild, 120);
    Rad(bild, 120);
    EXPECT_EQ(zooms.size(), 1u);
}

}  // namespace

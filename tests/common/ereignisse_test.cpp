// The Escape key watch: a press while a job yields is the cancel request and goes no
// further; outside a yield, in a box opened during it and in an unattended run the key
// reaches its window as usual.
#include "common/ereignisse.h"
#include "common/global.h"

#include <QDialog>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class Fenster : public QWidget
{
public:
    int escape = 0, andere = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        (e->key() == Qt::Key_Escape ? escape : andere) += 1;
        QWidget::keyPressEvent(e);
    }
};

// A job's yield during which Escape is pressed in `ziel` (from a timer, as a user's press
// arrives while the job yields).
void EscapeWährendDesNachgebens(QWidget* ziel)
{
    QTimer::singleShot(0, ziel, [ziel] { QTest::keyClick(ziel, Qt::Key_Escape); });
    for (int i = 0; i < 5; ++i)
        DoEvents();
}

class Tastenwache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AbbruchAnfordern(false);
        fenster.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    }
    void TearDown() override
    {
        BatchStill = false;
        AbbruchAnfordern(false);
    }
    Fenster fenster;
};

TEST_F(Tastenwache, EscapeWährendEinesAuftragsIstDerAbbruchwunsch)
{
    EscapeWährendDesNachgebens(&fenster);
    EXPECT_TRUE(AbbruchAngefordert());
    EXPECT_EQ(fenster.escape, 0) << "the press is the job's, not the window's";
    // other keys go on as usual
    QTimer::singleShot(0, &fenster, [this] { QTest::keyClick(&fenster, Qt::Key_A); });
    DoEvents();
    EXPECT_EQ(fenster.andere, 1);
    EXPECT_EQ(fenster.escape, 0);
}

TEST_F(Tastenwache, OhneAuftragErreichtEscapeDasFenster)
{
    QTest::keyClick(&fenster, Qt::Key_Escape);
    EXPECT_FALSE(AbbruchAngefordert());
    EXPECT_EQ(fenster.escape, 1);
}

TEST_F(Tastenwache, EineWährendDesNachgebensGeöffneteBoxBehältIhrEscape)
{
    QDialog box(&fenster);
    int ergebnis = -1;
    QTimer::singleShot(0, &fenster, [&] {
        QTimer::singleShot(50, &box, [&] { QTest::keyClick(&box, Qt::Key_Escape); });
        // should the key be taken from the box, the test ends instead of waiting
        QTimer::singleShot(3000, &box, &QDialog::accept);
        ergebnis = box.exec();
    });
    DoEvents();
    EXPECT_EQ(ergebnis, int(QDialog::Rejected));
    EXPECT_FALSE(AbbruchAngefordert());
}

TEST_F(Tastenwache, EinUnbeaufsichtigterLaufWirdNieGefragt)
{
    BatchStill = true;
    EscapeWährendDesNachgebens(&fenster);
    EXPECT_FALSE(AbbruchAngefordert());
    EXPECT_EQ(fenster.escape, 1);
}

}  // namespace

// A window's input is dropped while a long action of it runs, and only that window's.
#include "platform/widgets/input_block.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

TEST(InputBlock, DropsTheWindowsInputWhileAliveAndNothingIsLeftForLater) {
    QDialog window;
    auto *other = new QPushButton(QStringLiteral("Перестроить"), &window);
    other->setObjectName(QStringLiteral("Button1"));
    int presses = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++presses; });
    window.show();
    QPushButton elsewhere(QStringLiteral("elsewhere"));
    int elsewherePresses = 0;
    QObject::connect(&elsewhere, &QPushButton::clicked, [&] { ++elsewherePresses; });
    elsewhere.show();

    {
        // While block lives, clicks, keys, Esc and close requests to window are swallowed, and the
        // close attempt returns false.
        platform::InputBlock block(&window);
        QTest::mouseClick(other, Qt::LeftButton);
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.close());
        // Queued events are flushed here, so a press that was only deferred would already show up
        // in presses.
        QCoreApplication::processEvents();
        EXPECT_EQ(presses, 0);
        EXPECT_TRUE(window.isVisible()) << "neither Esc nor closing ends the window meanwhile";

        // A click on a window outside the block still gets through.
        QTest::mouseClick(&elsewhere, Qt::LeftButton);
        EXPECT_EQ(elsewherePresses, 1) << "other windows are not blocked";
    }
    // Pending events are processed again after the block ends, so a swallowed press delivered late
    // would still be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 0) << "input made meanwhile is not replayed";
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(window.close());
}

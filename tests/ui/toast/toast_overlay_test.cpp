#include "support/await.h"
#include "ui/toast/toast_overlay.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
ToastRequest toast(const QString &text, std::optional<int> durationMs = std::nullopt)
{
    ToastRequest r;
    r.text = text;
    r.durationMs = durationMs;
    return r;
}
} // namespace

TEST(ToastOverlay, NewToastsJoinTheShownOnesAndEachLeavesAfterItsTime)
{
    QWidget host;
    host.resize(600, 400);
    auto *overlay = new ToastOverlay(&host);
    overlay->setGeometry(host.rect());
    host.show();
    overlay->showToast(toast("first", 40));
    overlay->showToast(toast("second", 400));
    overlay->showToast(toast(""));
    EXPECT_EQ(overlay->visibleTexts(), QStringList({"first", "second"}));

    // Stacked and centred: neither covers the other.
    QList<QWidget *> bubbles = overlay->findChildren<QWidget *>("toast");
    ASSERT_EQ(bubbles.size(), 2);
    EXPECT_FALSE(bubbles[0]->geometry().intersects(bubbles[1]->geometry()));
    EXPECT_NEAR(bubbles[0]->geometry().center().x(), 300, 1);

    pumpEvents(150);
    EXPECT_EQ(overlay->visibleTexts(), QStringList({"second"}));
    pumpEvents(450);
    EXPECT_TRUE(overlay->visibleTexts().isEmpty());
}

TEST(ToastOverlay, ClicksPassThroughToTheWindowBelow)
{
    QWidget host;
    host.resize(400, 300);
    auto *button = new QPushButton("below", &host);
    button->setGeometry(100, 130, 200, 40);
    auto *overlay = new ToastOverlay(&host);
    overlay->setGeometry(host.rect());
    host.show();
    overlay->showToast(toast("covering the button", 5000));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QWidget *hit = host.childAt(200, 150);
    EXPECT_EQ(hit, button);
    QTest::mouseClick(hit, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

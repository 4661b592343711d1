#include "support/await.h"
#include "ui/toast/toast_overlay.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
OverlayToast request(const QString &text, std::optional<int> durationMs = std::nullopt)
{
    OverlayToast r;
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
    overlay->showToast(request("first", 40));
    overlay->showToast(request("second", 2000));
    overlay->showToast(request(""));
    EXPECT_EQ(overlay->visibleTexts(), QStringList({ "first", "second" }));

    // Stacked and centred: neither covers the other.
    QList<QWidget *> bubbles = overlay->findChildren<QWidget *>("toast");
    ASSERT_EQ(bubbles.size(), 2);
    EXPECT_FALSE(bubbles[0]->geometry().intersects(bubbles[1]->geometry()));
    EXPECT_NEAR(bubbles[0]->geometry().center().x(), 300, 1);

    // Each leaves after its own time; the margins keep a loaded machine from
    // deciding the order.
    pumpUntil([&] { return !(overlay->visibleTexts().size() > 1); }, 1500);
    EXPECT_EQ(overlay->visibleTexts(), QStringList({ "second" }));
    pumpUntil([&] { return overlay->visibleTexts().isEmpty(); }, 5000);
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
    overlay->showToast(request("covering the button", 5000));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QWidget *hit = host.childAt(200, 150);
    EXPECT_EQ(hit, button);
    QTest::mouseClick(hit, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(ToastOverlay, CoreToastsReachTheMainOverlayWithTheirColours)
{
    QWidget host;
    host.resize(600, 400);
    auto *overlay = new ToastOverlay(&host);
    overlay->setGeometry(host.rect());
    host.show();
    ToastOverlay *previous = ToastOverlay::main();
    ToastOverlay::setMain(overlay);
    ToastOverlay::installCoreSink();
    toast(QStringLiteral("已复制"));
    toastError(QStringLiteral("网络错误"));
    pumpEvents(20);
    EXPECT_EQ(overlay->visibleTexts(), QStringList({ "已复制", "网络错误" }));
    ToastOverlay::setMain(previous);
    setToastSink({});

    ToastRequest error;
    error.error = true;
    const OverlayToast red = ToastOverlay::fromCoreRequest(error, QStringLiteral("white"), false);
    EXPECT_EQ(red.background, QColor(0xFFF44336));
    EXPECT_EQ(red.radius, 16);
    const OverlayToast dark = ToastOverlay::fromCoreRequest(ToastRequest {}, QStringLiteral("dblack"), false);
    EXPECT_EQ(dark.background, QColor(0xFFCAD3DB));
    EXPECT_EQ(dark.textColor, QColor(Qt::black));
}

TEST(ToastOverlay, AMessageStillOnScreenIsNotStackedAgainButMayShowOnceItLeaves)
{
    QWidget host;
    host.resize(600, 400);
    auto *overlay = new ToastOverlay(&host);
    overlay->setGeometry(host.rect());
    host.show();
    overlay->showToast(request("offline", 40));
    overlay->showToast(request("offline", 40));
    overlay->showToast(request("other", 5000));
    overlay->showToast(request("offline", 40));
    EXPECT_EQ(overlay->visibleTexts(), QStringList({ "offline", "other" }));

    pumpUntil([&] { return !(overlay->visibleTexts().contains("offline")); }, 5000);
    ASSERT_EQ(overlay->visibleTexts(), QStringList({ "other" }));
    overlay->showToast(request("offline", 5000));
    EXPECT_EQ(overlay->visibleTexts(), QStringList({ "other", "offline" }));
}

// A centred dialog, a bottom sheet, a panel that grows under a shown toast
// and one that leaves no room: the toasts keep clear of the panel where
// there is room, and come back to the centre once it closes.
TEST(ToastOverlay, ToastsKeepClearOfTheOpenPanel)
{
    QWidget host;
    host.resize(600, 400);
    auto *panel = new QWidget(&host);
    auto *overlay = new ToastOverlay(&host);
    overlay->setGeometry(host.rect());
    host.show();
    overlay->showToast(request("first", 60000));
    overlay->showToast(request("second", 60000));
    const QList<QWidget *> bubbles = overlay->findChildren<QWidget *>("toast");
    ASSERT_EQ(bubbles.size(), 2);
    const auto clear = [&] {
        for (const QWidget *b : bubbles)
            if (b->geometry().intersects(panel->geometry()) || !host.rect().contains(b->geometry()))
                return false;
        return true;
    };
    struct Case {
        const char *name;
        QRect panel;
        bool roomLeft;
    };
    const Case cases[] = {
        { "centred dialog", QRect(150, 100, 300, 200), true },
        { "the dialog grows", QRect(150, 60, 300, 260), true },
        { "bottom sheet", QRect(0, 160, 600, 240), true },
        { "filling the window", QRect(0, 10, 600, 380), false },
    };
    overlay->keepClearOf(panel);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel->setGeometry(c.panel);
        panel->show();
        if (c.roomLeft) {
            EXPECT_TRUE(clear());
        }
        for (const QWidget *b : bubbles)
            EXPECT_TRUE(host.rect().contains(b->geometry())) << "a toast stays in the window";
        EXPECT_FALSE(bubbles[0]->geometry().intersects(bubbles[1]->geometry()));
    }
    // Closed: centred again.
    panel->setGeometry(150, 100, 300, 200);
    overlay->keepClearOf(nullptr);
    EXPECT_FALSE(clear()) << "centred in the window, where the panel was";
    const QRect stack = bubbles[0]->geometry().united(bubbles[1]->geometry());
    EXPECT_NEAR(stack.center().y(), 200, 2);
}

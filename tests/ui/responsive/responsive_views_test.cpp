#include "support/await.h"
#include "ui/responsive/responsive_views.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {
QWidget *named(const char *name)
{
    auto *w = new QWidget();
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A window with a pane 450 wide on its left, where the views sit.
struct WindowWithPane {
    WindowWithPane()
    {
        window->resize(1200, 700);
        pane = new QWidget(window.get());
        pane->setGeometry(0, 0, 450, 700);
        new QVBoxLayout(pane);
        window->show();
    }
    void add(QWidget *view) { pane->layout()->addWidget(view); }
    void resize(int width)
    {
        window->resize(width, 700);
        pumpEvents(5);
    }
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget *pane = nullptr;
};
} // namespace

// The window's width decides, not the pane the view sits in.
TEST(ResponsiveViews, ChildrenFollowTheWindowWidth)
{
    WindowWithPane w;
    auto *three = new ResponsiveView(named("mobile"), named("tablet"), named("desktop"));
    auto *two = new ResponsiveSimple(named("narrow"), named("wide"));
    w.add(three);
    w.add(two);
    pumpEvents(5);

    struct Case {
        int width;
        const char *three;
        const char *two;
    } cases[] = {
        { 1200, "desktop", "wide" },
        { 1100, "desktop", "wide" },
        { 1099, "tablet", "wide" },
        { 500, "tablet", "wide" },
        { 499, "mobile", "narrow" },
        { 400, "mobile", "narrow" },
        { 900, "tablet", "wide" },
    };
    for (const Case &c : cases) {
        w.resize(c.width);
        ASSERT_NE(three->current(), nullptr);
        EXPECT_EQ(three->current()->objectName(), c.three) << c.width;
        EXPECT_EQ(two->current()->objectName(), c.two) << c.width;
        EXPECT_TRUE(three->current()->isVisible()) << c.width;
        EXPECT_EQ(three->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
        int visible = 0;
        for (QWidget *child : three->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            visible += child->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, 1) << c.width;
    }
}

TEST(ResponsiveViews, ListFooterHeights)
{
    WindowWithPane w;
    auto *footer = new ResponsiveListFooter(false);
    auto *large = new ResponsiveListFooter(true);
    w.add(footer);
    w.add(large);
    struct Case {
        int width;
        int footer;
        int large;
    } cases[] = { { 1200, 64, 150 }, { 450, 12, 12 }, { 500, 64, 150 } };
    for (const Case &c : cases) {
        w.resize(c.width);
        EXPECT_EQ(footer->sizeHint().height(), c.footer) << c.width;
        EXPECT_EQ(large->sizeHint().height(), c.large) << c.width;
    }
}

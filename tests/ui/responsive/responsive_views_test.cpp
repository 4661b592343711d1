/*
 * Checks that the responsive widgets choose their child or their height by the width of the
 * window. WindowWithPane keeps the views in a pane whose geometry stays as first set, so a resize
 * changes the window alone. Both tests add their views, then walk a table of widths and check the
 * result after each step.
 */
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
    // The layout makes the pane the view's parent, so the window deletes the views and the tests
    // need no delete for them.
    void add(QWidget *view) { pane->layout()->addWidget(view); }
    void resize(int width)
    {
        window->resize(width, 700);
        // Lets the views react to the new width before the caller checks them.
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
    auto *view = new ResponsiveSimple(named("narrow"), named("wide"));
    w.add(view);
    pumpEvents(5);

    // The switch lies between 499 and 500. The last row goes from 400 back to 900, so the return
    // to the wide child is tested too.
    struct Case {
        int width;
        const char *child;
    } cases[] = {
        { 1200, "wide" },
        { 1100, "wide" },
        { 1099, "wide" },
        { 500, "wide" },
        { 499, "narrow" },
        { 400, "narrow" },
        { 900, "wide" },
    };
    for (const Case &c : cases) {
        w.resize(c.width);
        ASSERT_NE(view->current(), nullptr);
        EXPECT_EQ(view->current()->objectName(), c.child) << c.width;
        EXPECT_TRUE(view->current()->isVisible()) << c.width;
        // Both children stay in place whichever is current; only their visibility changes.
        EXPECT_EQ(view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
        int visible = 0;
        for (QWidget *child : view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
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

#include "support/await.h"
#include "ui/widget/scroll/scroll_behavior_adaptive.h"
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"

#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <gtest/gtest.h>

#include <memory>

TEST(ScrollBehaviorAdaptive, ScrollbarsOnTheDesktopOnly)
{
    using P = AdaptiveScrollBehavior::Platform;
    struct Case {
        P platform;
        Qt::Orientation axis;
        Qt::ScrollBarPolicy along;
        int bottomInset;
    };
    const std::vector<Case> cases = {
        { P::Windows, Qt::Horizontal, Qt::ScrollBarAsNeeded, 2 },
        { P::Windows, Qt::Vertical, Qt::ScrollBarAsNeeded, 0 },
        { P::Linux, Qt::Horizontal, Qt::ScrollBarAsNeeded, 2 },
        { P::MacOS, Qt::Vertical, Qt::ScrollBarAsNeeded, 0 },
        { P::Android, Qt::Horizontal, Qt::ScrollBarAlwaysOff, 0 },
        { P::IOS, Qt::Vertical, Qt::ScrollBarAlwaysOff, 0 },
    };
    for (const Case &c : cases) {
        QListView list;
        ScrollBehaviorAdaptive::apply(&list, c.axis, c.platform);
        const Qt::ScrollBarPolicy along
            = c.axis == Qt::Horizontal ? list.horizontalScrollBarPolicy() : list.verticalScrollBarPolicy();
        EXPECT_EQ(along, c.along) << int(c.platform);
        EXPECT_EQ(list.contentsMargins().bottom(), c.bottomInset) << int(c.platform);
    }
}

TEST(ScrollHideViewWrapper, FollowsTheScrollBarUntilDisposed)
{
    QListView list;
    QStringList rows;
    for (int i = 0; i < 200; ++i)
        rows << QString::number(i);
    list.setModel(new QStringListModel(rows, &list));
    list.resize(200, 200);
    list.show();
    pumpEvents(1);
    std::vector<bool> calls;
    ScrollHideViewWrapper wrapper;
    wrapper.init(list.verticalScrollBar(), [&calls](bool visible) { calls.push_back(visible); });
    for (int offset : { 5, 30, 45, 20 })
        list.verticalScrollBar()->setValue(offset);
    EXPECT_EQ(calls, std::vector<bool>({ false, true }));
    wrapper.dispose();
    list.verticalScrollBar()->setValue(200);
    EXPECT_EQ(calls.size(), 2u);
}

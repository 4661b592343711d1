#pragma once

#include "core/home_page/home_mobile_rules.h"

#include <QList>
#include <QWidget>

#include <functional>

class DVTappable;

// The narrow home's floating bottom bar: a glass pill of tabs with the add
// button among them. It keeps no state: the home builds it anew with the
// switches, the current tab and its callbacks.
class HomePageTabBarV2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPillHeight = 56;
    static constexpr int kPillWidth = 266;
    static constexpr int kStripHeight = 78;
    static constexpr int kBottomGap = 22;
    static constexpr int kSideGap = 16;
    // Room around the pill for its shadow.
    static constexpr QMargins kShadow { 12, 6, 12, 14 };

    struct Options {
        bool assetSwitch = false;
        bool minimalNavigation = true;
        int currentIndex = 0;
        std::function<void(int)> onTabSelected;
        std::function<void()> onAdd;
        std::function<void()> onAddLongPress;
    };
    explicit HomePageTabBarV2(Options options, QWidget *parent = nullptr);

    // Where the bar goes in a window of `size`: the pill centred at the
    // bottom of the 78-high strip, 22 above its bottom edge, with the room
    // for its shadow.
    static QRect geometryIn(QSize size, bool spansWidth);
    QRect placeIn(QSize size) const;

    const Options &options() const { return _o; }
    const QList<DVTappable *> &items() const { return _items; }
    QRect pillRect() const { return rect().marginsRemoved(kShadow); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    Options _o;
    QList<HomeMobileRules::TabBarItem> _tabItems;
    QList<DVTappable *> _items;
};

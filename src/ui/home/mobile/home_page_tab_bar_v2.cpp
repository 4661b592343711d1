/*
 * Draws a floating pill and fills it with equal cells, one per tab item, using the shared add
 * button for the item marked as add. The constructor turns the options into child buttons,
 * resizeEvent() lays them out inside the pill, and paintEvent() draws the shadow and the glass
 * behind them. The widget is larger than the pill by kShadow, so placement, layout and painting
 * must all go through geometryIn() and pillRect() to agree.
 */
#include "ui/home/mobile/home_page_tab_bar_v2.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/home/mobile/home_add_button.h"
#include "ui/home/mobile/home_top_glass.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/v2/styles/floating_shadow_v2.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kEndGap = 14;
constexpr int kIconHeight = 25;
constexpr double kLabelSize = 10.5;

// One tab, icon over label. Whether it is selected is fixed at construction; a change of tab shows
// because the home builds a new bar.
class HomeTabButton : public DVTappable {
public:
    HomeTabButton(HomeMobileRules::TabBarItem item, bool selected, QWidget *parent)
        : DVTappable(parent)
        , _item(std::move(item))
        , _selected(selected)
    {
        setSemantics(_item.identifier, _item.label);
        setCheckable(true);
        setChecked(selected);
        setToolTip(_item.label);
        // Colours are read from the theme at paint time, so a repaint is enough after a theme
        // change.
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = _selected ? theme.color(ColorRole::AccentV2) : tabTextColorV2(theme);
        TextStyle t;
        t.size = kLabelSize;
        t.weight = _selected ? 700 : 400;
        const QFont font = t.font();
        const int labelHeight = QFontMetrics(font).height();
        // Centres icon and label as one block: in a 56-high cell with a 15-high label, top is (56
        // - 25 - 15) / 2 = 8.
        const int top = (height() - kIconHeight - labelHeight) / 2;
        // The icon is rendered in device pixels and then marked with the ratio, so it stays sharp:
        // at a ratio of 2 the image is 50 pixels high but is drawn 25 high.
        const qreal dpr = devicePixelRatioF();
        QImage icon = IconPixmapCache::instance().icon(_selected ? _item.selectedIcon : _item.icon,
            QSize(qRound(kIconHeight * dpr), qRound(kIconHeight * dpr)), color);
        if (!icon.isNull()) {
            icon.setDevicePixelRatio(dpr);
            p.drawImage(QPointF((width() - kIconHeight) / 2.0, top), icon);
        }
        p.setFont(font);
        p.setPen(color);
        p.drawText(QRect(0, top + kIconHeight, width(), labelHeight), Qt::AlignCenter, _item.label);
        // The kit's ring marks the focus, and only when it came by keys: the
        // tab a click chose is marked by its colour alone.
    }
    QRectF focusRingRect() const override { return QRectF(rect()).adjusted(2, 4, -2, -4); }

private:
    HomeMobileRules::TabBarItem _item;
    bool _selected;
};
} // namespace

HomePageTabBarV2::HomePageTabBarV2(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _tabItems(HomeMobileRules::tabBarItems(_o.minimalNavigation, _o.assetSwitch))
{
    setObjectName(QStringLiteral("home_tab_bar"));
    setAttribute(Qt::WA_TranslucentBackground);
    for (const HomeMobileRules::TabBarItem &item : _tabItems) {
        if (item.isAdd) {
            HomeAddButton::Options add;
            add.identifier = item.identifier;
            add.onAdd = _o.onAdd;
            add.onAddLongPress = _o.onAddLongPress;
            _items << new HomeAddButton(add, this);
            continue;
        }
        auto *tab = new HomeTabButton(item, item.index == _o.currentIndex, this);
        // The index and the callback are captured by value, so the tap handler does not depend on
        // the loop variable or on the bar's options.
        const int index = item.index;
        const auto select = _o.onTabSelected;
        tab->setOnTap([select, index] {
            if (select)
                select(index);
        });
        _items << tab;
    }
    // Tab order runs left to right along the bar.
    for (int i = 1; i < _items.size(); ++i)
        QWidget::setTabOrder(_items.at(i - 1), _items.at(i));
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// For a 390 x 800 window, the fixed pill is 266 wide at x = 62, y = 800 - 22 - 56 = 722; with the
// shadow room the widget is 290 x 76 at (50, 716). A pill that spans the width is 390 - 32 = 358
// wide, and never less than 0.
QRect HomePageTabBarV2::geometryIn(QSize size, bool spansWidth)
{
    const int w = spansWidth ? std::max(0, size.width() - 2 * kSideGap) : kPillWidth;
    const QRect pill((size.width() - w) / 2, size.height() - kBottomGap - kPillHeight, w, kPillHeight);
    return pill.marginsAdded(kShadow);
}

QRect HomePageTabBarV2::placeIn(QSize size) const
{
    return geometryIn(size, HomeMobileRules::tabBarSpansWidth(_o.minimalNavigation, _o.assetSwitch));
}

void HomePageTabBarV2::resizeEvent(QResizeEvent *)
{
    const QRect pill = pillRect().adjusted(kEndGap, 0, -kEndGap, 0);
    const int n = int(_items.size());
    for (int i = 0; i < n; ++i) {
        // Both edges come from the running total, so rounding leaves no gap or leftover. A
        // 238-wide row with five items has edges at 0, 47, 95, 142, 190 and 238, giving cells 47
        // or 48 wide.
        const int x0 = pill.left() + pill.width() * i / n;
        const int x1 = pill.left() + pill.width() * (i + 1) / n;
        _items.at(i)->setGeometry(x0, pill.top(), x1 - x0, pill.height());
    }
}

void HomePageTabBarV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect();
    // Half the height is the limit for a full round end, so at a pill height of 56 the radius is
    // 28 and the 40 does not apply.
    const double radius = std::min(40.0, pill.height() / 2.0);
    // A soft shadow 4 below the pill, spread in a few fading rings.
    const QColor shade = floatingShadowColorV2(currentTheme());
    for (int i = 1; i <= 6; ++i) {
        QColor ring = shade;
        // The weights run from 6/21 for the innermost ring to 1/21 for the outermost and add up to
        // 1. The rings overlap, so the shadow is densest near the pill and fades outward over 6
        // pixels.
        ring.setAlphaF(shade.alphaF() * (7 - i) / 21.0);
        QPainterPath path;
        const QRectF r = pill.translated(0, 4).adjusted(-i, -i, i, i);
        path.addRoundedRect(r, radius + i, radius + i);
        p.fillPath(path, ring);
    }
    paintHomeGlass(p, pill, radius, 0.7);
}

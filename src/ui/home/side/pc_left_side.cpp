/*
 * Builds the column and keeps it in step with three sources: the account, the two feature switches
 * and the navigation key. Account events and switch changes can alter which rows exist, so they
 * rebuild the whole list; a new key merely marks the rows again. A pressed row does not mark
 * itself: it sets the key, and the provider's change signal leads back to updateSelection.
 */
#include "ui/home/side/pc_left_side.h"

#include "account/account_manager.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/home_page/left_side_items.h"
#include "ui/home/side/left_side_header_pc.h"
#include "ui/home/side/left_side_item_widget.h"
#include "ui/home/side/left_side_styles.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The scrolling body on the card colour (the scroll area's viewport would
// paint its own ground otherwise).
class ColumnBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), themeColor(ColorRole::Card));
    }
};
} // namespace

PcLeftSide::PcLeftSide(bool showSearch, QWidget *parent)
    : QWidget(parent)
    , _showSearch(showSearch)
{
    setObjectName(QStringLiteral("pc_left_side"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // A holder of the items, not a stop of its own: Tab goes to the items.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's size, so rows take the column's width and the stretch at the
    // end has spare height to fill.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new ColumnBody(scroll);
    _column = new QVBoxLayout(body);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(LeftSideStyle::kItemSpacing);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    HomeSwitchProviders &sw = HomeSwitchProviders::instance();
    // Kept in members, so the watches last as long as the column.
    _assetWatch = sw.assetSwitchProvider.watch();
    _baoxiaoWatch = sw.baoxiaoSwitchProvider.watch();
    connect(&sw.assetSwitchProvider, &SwitchProvider::changed, this, &PcLeftSide::rebuildColumn);
    connect(&sw.baoxiaoSwitchProvider, &SwitchProvider::changed, this, &PcLeftSide::rebuildColumn);
    connect(&leftSideIndexProvider(), &LeftSideIndexProvider::changed, this, &PcLeftSide::updateSelection);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    // Called in this constructor's body, where rebuildColumn already resolves to this class.
    initState();
    rebuildColumn();
}

PcLeftSide::~PcLeftSide()
{
    // Done here rather than in a base destructor: the event handlers call rebuildColumn, which is
    // pure virtual once this class's part is gone.
    dispose();
}

void PcLeftSide::rebuildColumn()
{
    // takeAt hands the layout item over, so it is deleted here; the widget inside is not owned by
    // it and goes separately. The stretch has no widget.
    while (QLayoutItem *item = _column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deletion waits for the event loop, so a row whose code is still on the call stack
            // outlives the rebuild. Hiding it keeps it off the screen until then.
            w->deleteLater();
        }
        delete item;
    }
    // These are plain pointers to the rows just given up; updateSelection must not reach them.
    _items.clear();

    const AccountManager &account = AccountManager::instance();
    std::optional<User> user;
    if (account.user()) {
        try {
            user = User::fromJson(*account.user());
        } catch (const std::exception &) {
            // An unreadable record shows like none.
        }
    }
    _header = new LeftSideHeaderPC(user);
    _column->addWidget(_header);

    HomeSwitchProviders &sw = HomeSwitchProviders::instance();
    LeftSideConditions c;
    c.showSearch = _showSearch;
    // Taken from the account holder, not from whether the record above could be read.
    c.signedIn = account.isSignedIn();
    c.assetOn = sw.assetSwitchProvider.value();
    c.baoxiaoOn = sw.baoxiaoSwitchProvider.value();
    const QString current = leftSideIndexProvider().value();
    for (const LeftSideItem &item : leftSideItems(c)) {
        LeftSideItemWidget::Options o;
        o.title = item.title;
        o.key = item.key;
        // New rows have missed earlier change signals, so they read the key now.
        o.selected = item.key == current;
        o.icon = item.icon;
        o.selectedIcon = item.selectedIcon;
        o.action = [this](const QString &key) { _onTabIndex(key); };
        auto *w = new LeftSideItemWidget(std::move(o));
        _column->addWidget(w);
        _items << w;
    }
    _column->addStretch(1);
}

// If no row has the current key, all of them end up unselected.
void PcLeftSide::updateSelection()
{
    const QString current = leftSideIndexProvider().value();
    for (LeftSideItemWidget *item : std::as_const(_items))
        item->setSelected(item->key() == current);
}

QStringList PcLeftSide::itemKeys() const
{
    QStringList keys;
    for (const LeftSideItemWidget *item : _items)
        keys << item->key();
    return keys;
}

void PcLeftSide::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::Card));
}

/*
 * Lays out the category shares of one type as a grid of cards, with a type switch below when the
 * list asks for it. The share list is computed once in the constructor and the cards are built
 * from it. Flipping the switch just calls back with 0 or 1; the cards stay as they are until the
 * owner builds a new widget.
 */
#include "ui/v2/components/single_stat_category_ratio_list_v2.h"

#include "generated/l10n/s.h"
#include "ui/v2/components/share_card_painters.h"
#include "ui/v2/components/stat_prop_item_v2.h"
#include "ui/widget/switch_button.h"

#include <QVBoxLayout>

SingleStatCategoryRatioListV2::SingleStatCategoryRatioListV2(const CategoryStatsByType &categoryStats,
    const StatSet &totals, int showType, std::optional<Category> singleCategory,
    std::function<void(int)> onShowTypeChanged, QWidget *parent)
    : QWidget(parent)
    , _list(buildCategoryShareList(categoryStats, totals, showType, singleCategory))
{
    setObjectName(QStringLiteral("single_stat_category_ratio_list_v2"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With nothing to show the widget takes no space, and _switch stays null.
    if (_list.cards.empty()) {
        setFixedSize(0, 0);
        return;
    }
    QList<QWidget *> widgets;
    for (const ShareCard &c : _list.cards) {
        StatPropItemV2Options o;
        o.icon = categoryIconPainter(c.iconUrl, c.color, c.withSub);
        o.name = c.name;
        o.amountText = c.amountText;
        o.ratio = c.ratio;
        o.color = c.color;
        auto *card = new StatPropItemV2(std::move(o));
        card->setObjectName(QStringLiteral("category_ratio_item_%1").arg(c.row));
        _cards << card;
        widgets << card;
    }
    column->addWidget(buildShareCardGrid(widgets, this));
    if (_list.showSwitch) {
        column->addSpacing(12);
        // The starting side comes from the kind in the computed list rather than from showType.
        _switch = new SwitchButton(
            { S::spend(), S::income() }, _list.kind != 0 ? 1 : 0,
            [onShowTypeChanged](int index) {
                if (onShowTypeChanged)
                    onShowTypeChanged(index == 0 ? 0 : 1);
            },
            QStringLiteral("category_ratio_type"), this);
        column->addWidget(_switch, 0, Qt::AlignHCenter);
    }
}

/*
 * Wraps a tab control in margins and paints a card behind it, rounded at the top and square at the
 * bottom.
 */
#include "ui/billsheets/bill_list_tabs_block.h"

#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kInset = 10;
}

BillListTabsBlock::BillListTabsBlock(QWidget *tabs, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    // The card starts kInset from the side and the tabs 10 further in, so 20 in all.
    column->setContentsMargins(kInset + 10, 10, kInset + 10, 6);
    // The block owns the tabs from here on.
    tabs->setParent(this);
    column->addWidget(tabs);
}

void BillListTabsBlock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kInset, 0, -kInset, 0);
    p.fillPath(roundedPath(card, CornerRadii { 8, 8, 0, 0 }), SheetV2Colors::sheetListV2Bg(currentTheme()));
}

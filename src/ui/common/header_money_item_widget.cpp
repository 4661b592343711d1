/*
 * Stacks a formatted amount over its title, with equal stretches keeping the pair vertically
 * centred. The amount is formatted once, in the constructor; its label is kept for later access,
 * while the title's label is not.
 */
#include "ui/common/header_money_item_widget.h"

#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"

#include <QLabel>
#include <QVBoxLayout>

HeaderMoneyItemWidget::HeaderMoneyItemWidget(double money, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    column->addStretch(1);
    _money = themedLabel(formatMoney(money), buildMoneyBoldText(), textRoleColor(TextRole::BodyMedium), this);
    column->addWidget(_money);
    column->addWidget(
        themedLabel(title, buildHintTextStyle(currentTheme()), textRoleColor(TextRole::BodySmall), this));
    column->addStretch(1);
}

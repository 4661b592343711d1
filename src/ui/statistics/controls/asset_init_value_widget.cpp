/*
 * Builds a list row with a caption over the account's creation date at the start and its initial
 * amount at the end, and paints a small dot in the left margin. The texts are taken from the asset
 * in the constructor and the asset is not kept, so a changed account needs a new row.
 */
#include "ui/statistics/controls/asset_init_value_widget.h"

#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

AssetInitValueWidget::AssetInitValueWidget(Asset asset, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("asset_init_value_row"));
    auto *row = new QHBoxLayout(this);
    // Room for the type dot at the start.
    row->setContentsMargins(28, 10, 12, 10);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(themedLabel(
        S::asset_init_value(), textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium), this));
    texts->addWidget(themedLabel(time2ShortDate(asset.createtime), textStyleOf(TextRole::BodySmall),
        textRoleColor(TextRole::BodySmall), this));
    // The stretch gives the spare width to the texts, which pushes the amount to the far end.
    row->addLayout(texts, 1);
    auto *amount = themedLabel(
        amountText(asset), textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium), this);
    amount->setObjectName(QStringLiteral("asset_init_value_amount"));
    row->addWidget(amount);
    // The dot takes its colour from the current theme while painting, so a theme change has to
    // trigger a repaint.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QString AssetInitValueWidget::amountText(const Asset &asset)
{
    // An asset without extra data, or without an initial amount in it, shows as zero.
    const double money = asset.extra ? asset.extra->initmoney.value_or(0) : 0;
    return formatMoney(money, -1, CurrencyHelper::getAssetSign(&asset));
}

void AssetInitValueWidget::paintEvent(QPaintEvent *)
{
    // The bill-type dot of an entry that is neither expense nor income.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().color(ColorRole::Hint));
    // The centre at x 14 is half of the row's left margin of 28, so the dot stays clear of the
    // texts.
    p.drawEllipse(QPointF(14, height() / 2.0), 3, 3);
}

/*
 * Draws the header strip of a row group: a card rounded at the top corners, with a title or a
 * replacement view on the left and an optional view on the right. The constructor builds the
 * layout once, and a theme change schedules a repaint that reads the new colours.
 */
#include "ui/widget/dv_option_group.h"

#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

OptionGroup::OptionGroup(const QString &title, QWidget *titleView, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    using namespace OptionRowStyles;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The top inset adds kGroupTopMargin because paintEvent starts the card that far down. Change
    // both together, or the content no longer sits evenly inside the card.
    row->setContentsMargins(
        kSidePadding, kGroupTopMargin + kGroupVerticalPadding, kSidePadding, kGroupVerticalPadding);
    // With a titleView no label is made, so titleLabel() returns null.
    if (titleView) {
        row->addWidget(titleView, 1);
    } else {
        _title = themedLabel(title, textStyleOf(TextRole::BodyMedium, std::nullopt, 700),
            textRoleColor(TextRole::BodyMedium), this);
        row->addWidget(_title, 1);
    }
    if (trailing)
        row->addWidget(trailing);
    // A header, not content: screen readers read the rows below.
    setAccessibleName(QString());
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void OptionGroup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &theme = currentTheme();
    CardBgOptions o;
    o.bgColor = theme.color(ColorRole::Surface);
    o.onlyTop = true;
    o.cornerSize = OptionRowStyles::kGroupCorner;
    paintCardBg(p, QRectF(rect()).adjusted(0, OptionRowStyles::kGroupTopMargin, 0, 0), buildCardBg(theme, o));
}

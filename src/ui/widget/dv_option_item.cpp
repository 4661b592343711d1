/*
 * Builds a form row with a title, an optional subtitle below it and an optional view at the right
 * end, over a background painted from the row's decoration. The options are read once in the
 * constructor; later only the decoration is needed, by paintEvent, which takes its colours from
 * the current theme.
 */
#include "ui/widget/dv_option_item.h"

#include "ui/theme/theme_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

OptionItem::OptionItem(const QString &title, QWidget *trailing, OptionItemOptions o, QWidget *parent)
    : DVTappable(parent)
    , _decoration(o.decoration)
    , _trailing(trailing)
{
    using namespace OptionRowStyles;
    setSemantics(o.semanticsIdentifier, title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without a handler the row gives up keyboard focus and shows the plain arrow, so it does not
    // look or act like a button.
    if (o.onTap) {
        setOnTap(std::move(o.onTap));
    } else {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kOptionItemPadding);
    row->setSpacing(kTitleGap);
    _title = themedLabel(title, textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium), this);
    // _subTitle stays null in this branch, so callers of subTitleLabel() must check it.
    if (o.subTitle.isEmpty()) {
        row->addWidget(_title, 1);
    } else {
        auto *column = new QVBoxLayout();
        column->setSpacing(0);
        column->addWidget(_title);
        _subTitle = themedLabel(
            o.subTitle, textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodySmall), this);
        // A long hint wraps: as one line it would widen the row past the
        // page and push the trailing value out of sight.
        _subTitle->setWordWrap(true);
        column->addWidget(_subTitle);
        row->addLayout(column, 1);
    }
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void OptionItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintRowDecoration(p, rect(), _decoration, currentTheme());
}

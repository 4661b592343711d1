/*
 * Draws the card by hand instead of with child labels: one options struct holds the figures, and
 * the title, the summary, the size hint and the painting are all worked out from it on demand. New
 * options replace the struct whole and ask for a repaint, so no finished text can go stale.
 * Measuring and painting share the same fonts and paddings and have to be changed together.
 * Colours are read while painting, so a theme change needs no more than an update.
 */
#include "ui/home/side/bao_xiao_entry_widget.h"

#include "core/home_page/home_side_texts.h"
#include "currency/currency_helper.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/home/side/left_side_styles.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"

#include <QPainter>

using LeftSideStyle::kCardArrow;
using LeftSideStyle::kCardGap;
using LeftSideStyle::kCardPadding;
using LeftSideStyle::kCardRadius;

namespace {
// Shared by sizeHint and paintEvent, so the width asked for matches the bold text drawn.
QFont titleFont()
{
    QFont f = currentTheme().font(TextRole::BodyMedium);
    f.setWeight(QFont::Bold);
    return f;
}
} // namespace

BaoXiaoEntryWidget::BaoXiaoEntryWidget(Options options, QWidget *parent)
    : DVTappable(parent)
    , _o(std::move(options))
{
    setSemantics(QStringLiteral("baoxiao_entry"), title());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setOnTap([this] { NamedRoutes::push(Routes::kBxManage, { { QStringLiteral("type"), 0 } }, this); });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void BaoXiaoEntryWidget::setOptions(Options options)
{
    _o = std::move(options);
    setSemanticsLabel(title());
    update();
}

QString BaoXiaoEntryWidget::title() const
{
    return baoXiaoEntryTitle(_o.period);
}

QString BaoXiaoEntryWidget::summary() const
{
    return baoXiaoEntrySummary(_o.total, _o.unreimbursed, CurrencyHelper::getCommonCurrencySign());
}

QSize BaoXiaoEntryWidget::sizeHint() const
{
    // The taller of text and arrow sets the row: with a text height of 20 the arrow's 17 fits
    // inside, and the card is 20 + 12 + 12 = 44 high.
    const int line = std::max(QFontMetrics(titleFont()).height(), kCardArrow);
    const int width = kCardPadding.left() + QFontMetrics(titleFont()).horizontalAdvance(title()) + kCardGap
        + QFontMetrics(currentTheme().font(TextRole::BodySmall)).horizontalAdvance(summary()) + kCardArrow
        + kCardPadding.right() + kCardGap; // slack for the fallback font's rounding
    return { width, line + kCardPadding.top() + kCardPadding.bottom() };
}

void BaoXiaoEntryWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(themeColor(_o.isV2 ? ColorRole::CardBgV2 : ColorRole::Card));
    p.drawRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    const QRect inner = rect().marginsRemoved(kCardPadding);
    const QFont tf = titleFont();
    const QString t = title();
    const int titleWidth = QFontMetrics(tf).horizontalAdvance(t);
    const TextStyle body = currentTheme().text(TextRole::BodyMedium);
    p.setFont(tf);
    p.setPen(body.color);
    p.drawText(
        QRect(inner.left(), inner.top(), titleWidth, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, t);
    // The summary gets what the title and the arrow leave. On a card 300 wide the inner width is
    // 276, so a title of 80 leaves 276 - 80 - 12 - 17 = 167.
    const QRect right(inner.left() + titleWidth + kCardGap, inner.top(),
        inner.width() - titleWidth - kCardGap - kCardArrow, inner.height());
    const TextStyle small = currentTheme().text(TextRole::BodySmall);
    p.setFont(small.font());
    p.setPen(small.color);
    // Cut at the left, so the end of the summary stays readable beside the arrow.
    p.drawText(right, Qt::AlignRight | Qt::AlignVCenter,
        QFontMetrics(small.font()).elidedText(summary(), Qt::ElideLeft, right.width()));
    // QRect::right() is the last pixel inside, hence the + 1 to get the true edge.
    const QRectF arrow(inner.right() + 1 - kCardArrow, inner.top() + (inner.height() - kCardArrow) / 2.0,
        kCardArrow, kCardArrow);
    paintChevron(p, arrow, { double(kCardArrow), themeColor(ColorRole::Hint), true });
}

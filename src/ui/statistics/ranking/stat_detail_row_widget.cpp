/*
 * Paints one table row with a period label and three amounts, each fitted into a cell whose width
 * follows from the row's. The stat may be null: the row then has no height, its texts are empty
 * and nothing is painted. The same text getters feed both the painting and the spoken label,
 * except that a real day is spoken as a date. Taps are passed to the callback given at
 * construction, if there is one.
 */
#include "ui/statistics/ranking/stat_detail_row_widget.h"

#include "core/statistics/stat_ranking_rules.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPainterPath>

namespace stat_detail_row {
constexpr int kHeight = 44;
constexpr int kPadH = 12;
constexpr int kGap = 16;

// Right-aligned on one line, scaled down to fit its cell.
void drawFitted(QPainter &p, const QRectF &cell, const QString &text, QFont font, const QColor &color,
    Qt::Alignment align = Qt::AlignRight)
{
    // Text 120 wide in a cell of 90 gives a scale of 0.75, so 12 points become 9. The floor of 1
    // matters for a cell with no width, as Qt does not accept a point size of zero. The font is a
    // copy, so shrinking one cell leaves the next at full size.
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    if (w > cell.width() && w > 0) {
        const double scale = cell.width() / w;
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
    }
    p.setFont(font);
    p.setPen(color);
    p.drawText(cell, align | Qt::AlignVCenter, text);
}
} // namespace stat_detail_row

StatDetailRowWidget::StatDetailRowWidget(std::shared_ptr<TimeGroupStat> stat, std::function<void()> onTap,
    bool isLast, std::optional<CurrencyFilter> currencyFilter, QWidget *parent)
    : DVTappable(parent)
    , _stat(std::move(stat))
    , _onTap(std::move(onTap))
    , _isLast(isLast)
    , _currency(std::move(currencyFilter))
{
    setObjectName(QStringLiteral("stat_detail_row"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A row without a stat stays in the layout but collapses to nothing; sizeHint() returns the
    // same height.
    setFixedHeight(_stat ? stat_detail_row::kHeight : 0);
    setCursor(Qt::PointingHandCursor);
    if (_stat) {
        setAccessibleName(spokenLabel());
        setAccessibleDescription(S::a11y_view_bills());
    }
    setOnTap([this] {
        if (_onTap)
            _onTap();
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QString StatDetailRowWidget::_sign() const
{
    return CurrencyHelper::getCurrencySign(_currency ? _currency->symbol() : std::nullopt);
}

// Used for income and expense; the balance goes through a formatting rule of its own.
QString StatDetailRowWidget::getValue(double amount) const
{
    return StatRankingRules::periodValueText(amount, _sign());
}

// The label is read from the concrete kind of stat, so a further kind needs its own branch here or
// its label stays empty.
QString StatDetailRowWidget::periodLabel() const
{
    if (!_stat)
        return QString();
    if (auto *y = dynamic_cast<YearStat *>(_stat.get()))
        return y->label;
    if (auto *m = dynamic_cast<MonthStat *>(_stat.get()))
        return m->label;
    if (auto *d = dynamic_cast<DayStat *>(_stat.get()))
        return d->label;
    return QString();
}

QString StatDetailRowWidget::incomeText() const
{
    return _stat ? getValue(_stat->statSet.totalIncome()) : QString();
}

QString StatDetailRowWidget::expenseText() const
{
    return _stat ? getValue(_stat->statSet.totalSpend()) : QString();
}

QString StatDetailRowWidget::balanceText() const
{
    return _stat ? StatRankingRules::balanceText(_stat->statSet.jieYu(), _sign()) : QString();
}

// A day that is not an average and has a time of 0 or more is spoken as month and day. Averages,
// months and years keep the label that is painted.
QString StatDetailRowWidget::spokenLabel() const
{
    if (!_stat)
        return QString();
    QString period = periodLabel();
    if (auto *d = dynamic_cast<DayStat *>(_stat.get()); d && !d->isAverage && d->time >= 0)
        period = A11ySemantics::spokenMonthDay(d->time);
    return A11ySemantics::statTimeRowLabel(balanceText(), period, incomeText(), expenseText());
}

QSize StatDetailRowWidget::sizeHint() const
{
    return QSize(360, _stat ? stat_detail_row::kHeight : 0);
}

void StatDetailRowWidget::paintEvent(QPaintEvent *)
{
    using namespace stat_detail_row;
    if (!_stat)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const QRectF r(rect());
    // The clip has to be set before the press tint is drawn, so that the tint follows the card's
    // rounded bottom corners. Other rows are plain rectangles with a divider.
    if (_isLast) {
        paintCardBg(p, r, buildCardBgRoundBottom(theme));
        p.setClipPath(roundedPath(r, buildRoundCorner(true)));
    } else {
        p.fillRect(r, theme.color(ColorRole::Card));
        paintDivider(p, r, theme, true, 0.5);
    }
    if (isDown() || hasFocus()) {
        QColor ink = theme.color(ColorRole::Hint);
        ink.setAlphaF(0.08);
        p.fillRect(r, ink);
    }
    // The label takes twice an amount cell.
    const double inner = r.width() - 2 * kPadH - 2 * kGap;
    // Five shares: two for the label and one for each amount. A row 360 wide leaves 360 - 24 - 32
    // = 304, so a cell is 60.8 and the label gets 121.6. The amounts start at 133.6, 210.4 and
    // 287.2, and the last ends at 348, the right padding.
    const double cell = inner / 5;
    const QFont font = theme.font(TextRole::BodyMedium);
    const QColor main = theme.color(ColorRole::MainText);
    double x = kPadH;
    drawFitted(p, QRectF(x, 0, cell * 2, r.height()), periodLabel(), font, main, Qt::AlignLeft);
    // No gap is added here: the two gaps taken off above stand between the amounts.
    x += cell * 2;
    drawFitted(p, QRectF(x, 0, cell, r.height()), incomeText(), font, main);
    x += cell + kGap;
    drawFitted(p, QRectF(x, 0, cell, r.height()), expenseText(), font, main);
    x += cell + kGap;
    // Zero takes the same colour as a negative balance, since only a value above zero selects 1.
    const double b = _stat->statSet.jieYu();
    drawFitted(
        p, QRectF(x, 0, cell, r.height()), balanceText(), font, getBillColor(b > 0 ? 1 : 0, theme.isDark()));
}

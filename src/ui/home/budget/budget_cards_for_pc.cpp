/*
 * Draws the desktop budget cards and works out their figures. The two build functions turn amounts
 * into a progress ratio, a bar colour and a list of items, and BudgetCardForPC paints these in one
 * pass from top to bottom. A card keeps the values it was built with, so new amounts need a new
 * card, while a theme change just repaints it.
 */
#include "ui/home/budget/budget_cards_for_pc.h"

#include "core/budget/budget_view_rules.h"
#include "core/home_page/home_budget_figures.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

BudgetCardForPC::BudgetCardForPC(QString title, double progress, QColor bar, QList<SubBudgetItem> items,
    const QString &identifier, std::function<void()> onTap, QWidget *parent)
    : DVTappable(parent)
    , _title(std::move(title))
    , _progress(progress)
    , _bar(bar)
    , _items(std::move(items))
{
    // The card is painted rather than made of child labels, so the title and the figures are
    // joined here into the text given to setSemantics.
    QString label = _title;
    for (const auto &i : _items)
        label += QStringLiteral(" ") + i.label + QStringLiteral(" ") + i.value;
    setSemantics(identifier, label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(120);
    setOnTap(std::move(onTap));
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void BudgetCardForPC::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset keeps the 1-pixel border, which is centred on the path, inside the
    // widget's edge.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(frame, theme.color(ColorRole::Card));
    p.setPen(QPen(theme.color(ColorRole::Divider), 1));
    p.drawPath(frame);
    const double pad = 16;
    TextStyle title = theme.text(TextRole::BodyMedium);
    title.weight = 700;
    const QFontMetricsF tm(title.font());
    double y = 14;
    p.setFont(title.font());
    p.setPen(title.color);
    p.drawText(QRectF(pad, y, width() - 2 * pad, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, _title);
    y += tm.height() + 12;
    const QRectF track(pad, y, width() - 2 * pad, 10);
    QColor trackColor = _bar;
    trackColor.setAlphaF(0.1);
    QPainterPath tp;
    tp.addRoundedRect(track, 2, 2);
    p.fillPath(tp, trackColor);
    // Just the drawn length is clamped; _progress keeps its raw value. A progress of 1.3 fills the
    // track, and a negative one draws no bar.
    const double drawn = qBound(0.0, _progress, 1.0);
    if (drawn > 0) {
        QPainterPath bp;
        bp.addRoundedRect(QRectF(track.left(), track.top(), track.width() * drawn, track.height()), 2, 2);
        p.fillPath(bp, _bar);
    }
    y += 10 + 12;
    const TextStyle small = theme.text(TextRole::BodySmall);
    const TextStyle value = theme.text(TextRole::BodyMedium);
    const QFontMetricsF sm(small.font());
    // The items share the inner width equally: at width 332 it is 300, so three items get 100
    // each, starting at 16, 116 and 216. The max() avoids a division by zero when the list is
    // empty.
    const double share = (width() - 2 * pad) / std::max<qsizetype>(1, _items.size());
    for (int i = 0; i < _items.size(); ++i) {
        const SubBudgetItem &item = _items.at(i);
        const double x = pad + i * share;
        QPainterPath marker;
        marker.addRoundedRect(QRectF(x, y + (sm.height() - 8) / 2, 8, 8), 2, 2);
        p.fillPath(marker, item.marker);
        p.setFont(small.font());
        p.setPen(small.color);
        // The label starts 12 in, past the 8-wide marker and a gap of 4. The value below starts at
        // the column's edge and is elided to stay 4 short of the next column.
        p.drawText(QRectF(x + 12, y, share - 12, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, item.label);
        p.setFont(value.font());
        p.setPen(value.color);
        p.drawText(QRectF(x, y + sm.height() + 4, share - 4, QFontMetricsF(value.font()).height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(value.font()).elidedText(item.value, Qt::ElideRight, share - 4));
    }
}

BudgetCardForPC *buildBudgetTotalForPC(
    double limit, double used, const std::optional<QString> &bookName, std::function<void()> onTap)
{
    // Negative when the budget is exceeded: limit 100 and used 130 give -30, shown below as 30
    // under the overflow label.
    const double left = limit - used;
    const double progress = HomeBudgetFigures::progressOf(limit, used, left);
    // A progress of exactly 1 still takes colour 1; the switch to colour 0 needs a value above it.
    const QColor bar = getBillColor(progress > 1 ? 0 : 1);
    QList<SubBudgetItem> items { { getBillColor(0), S::budget_used(), formatMoney(used) },
        { getBillColor(5), left < 0 ? S::budget_money_overflow() : S::common_money_left(),
            formatMoney(std::abs(left)) },
        { getBillColor(1), S::total(), formatMoney(limit) } };
    return new BudgetCardForPC(BudgetViewRules::fullTitle(bookName), progress, bar, std::move(items),
        QStringLiteral("budget_total_pc"), std::move(onTap));
}

BudgetCardForPC *buildBudgetTodayForPC(double todayLeft, double dailyBudget, std::function<void()> onTap)
{
    // An overspent day counts as nothing left, so -5 becomes 0 in both the bar and the figure.
    const double r = std::max(0.0, todayLeft);
    // The bar shows what remains, not what is spent: 30 left of a daily 40 gives 0.75. A
    // dailyBudget of zero or less gives 0 instead of a division by zero.
    const double progress = r > 0 && dailyBudget > 0 ? r / dailyBudget : 0;
    const QColor bar = getBillColor(progress > 1 ? 0 : 1);
    QList<SubBudgetItem> items { { getBillColor(5), S::budget_today_left(), formatMoney(r) },
        { getBillColor(1), S::budget_left_average_prefix(), formatMoney(dailyBudget) } };
    return new BudgetCardForPC(S::budget_today(), progress, bar, std::move(items),
        QStringLiteral("budget_today_pc"), std::move(onTap));
}

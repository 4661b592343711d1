/*
 * Builds the tappable card for the whole-book budget: text rows on the left, a progress ring on
 * the right, over a rounded background drawn in paintEvent(). The constructor reads the set,
 * period and book once and has no way to refresh them, so changed figures need a new card. The
 * plain labels and the ring let mouse events through to the card's own tap handler, while the
 * kept-out row takes its clicks itself.
 */
#include "ui/budget/full_budget_widget.h"

#include "core/budget/budget_view_rules.h"
#include "generated/l10n/s.h"
#include "ui/budget/budget_circle_progress_widget.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace full_budget_widget_detail {
QLabel *smallLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(currentTheme().text(TextRole::BodySmall).font());
    bindThemePalette(l, { { QPalette::WindowText, roleColor(ColorRole::SecondaryTextV2) } });
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// The kept-out row reacts to its own clicks, not the card's.
class NotBudgetLabel : public QLabel {
public:
    NotBudgetLabel(const QString &text, std::function<void()> onTap, QWidget *parent)
        : QLabel(text, parent)
        , _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Dragging off the row before letting go cancels the tap.
        if (rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
        // Accepting both press and release keeps them from propagating to the card, which would
        // otherwise run its own tap as well.
        e->accept();
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }

private:
    std::function<void()> _onTap;
};
} // namespace full_budget_widget_detail

QFont budgetTitleFont()
{
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.size += 1;
    s.weight = 700;
    return s.font();
}

FullBudgetWidget::FullBudgetWidget(const BudgetSetV2 &set, const DateFilter &period, const Book &book,
    std::function<void()> onTap, std::function<void(double)> onTapNotBudget, QWidget *parent)
    : DVTappable(parent)
{
    namespace d = full_budget_widget_detail;
    setSemantics(QStringLiteral("budget_full_card"), S::budget_total());
    setOnTap(std::move(onTap));
    // Null when the set has no whole-book budget; the ring then gets 0 used of 0.
    const UserBudget *full = set.getFullBudget();
    const double limit = full ? full->money : 0;
    const double used = full ? full->getHasUsed() : 0;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    auto *title = new QLabel(BudgetViewRules::fullTitle(book.name), this);
    title->setObjectName(QStringLiteral("budget_full_title"));
    title->setFont(budgetTitleFont());
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    bindThemePalette(title, { { QPalette::WindowText, roleColor(ColorRole::PrimaryTextV2) } });
    column->addWidget(title);
    if (const auto date = BudgetViewRules::fullDateLine(period, book.config))
        column->addWidget(d::smallLabel(*date, this));
    _summary = d::smallLabel(BudgetViewRules::fullSummaryLine(full), this);
    _summary->setObjectName(QStringLiteral("budget_full_summary"));
    column->addWidget(_summary);
    // Without a positive amount no row is made and notBudgetRow() stays null, so callers must
    // check it.
    if (full && full->notBudgetMoney > 0) {
        // Copied out because the click handler outlives this constructor, while `full` points into
        // a set the card doesn't own.
        const double amount = full->notBudgetMoney;
        _notBudget = new d::NotBudgetLabel(
            S::budget_total_flag(formatMoney(amount)) + QStringLiteral("  ⓘ"),
            [onTapNotBudget, amount] {
                if (onTapNotBudget)
                    onTapNotBudget(amount);
            },
            this);
        _notBudget->setObjectName(QStringLiteral("budget_not_budget_row"));
        _notBudget->setFont(currentTheme().text(TextRole::BodySmall).font());
        bindThemePalette(_notBudget, { { QPalette::WindowText, roleColor(ColorRole::Hint) } });
        column->addWidget(_notBudget);
    }
    // Takes up the spare height so the rows stay together at the top.
    column->addStretch(1);
    row->addLayout(column, 1);
    _ring = new BudgetCircleProgressWidget(used, limit, 68, 6, this);
    _ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_ring, 0, Qt::AlignVCenter);
}

QString FullBudgetWidget::summaryText() const
{
    return _summary->text();
}

void FullBudgetWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().color(ColorRole::CardBgV2));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

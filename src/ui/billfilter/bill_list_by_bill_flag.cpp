/*
 * Sheet for bills carrying a "not counted" or "not in budget" flag, one kind at a time. The two
 * totals given at construction decide, through BillFlagListMode, the starting mode, the title and
 * whether a switch is offered. Tapping a segment goes to setMode, which stores the mode, updates
 * the pills and reloads; loadFromDB then reads _mode, so the mode must be set before the load
 * starts.
 */
#include "ui/billfilter/bill_list_by_bill_flag.h"

#include "core/bill/bill_flag_state.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/segment_pill.h"
#include "ui/widget/sheet/sheet_title_widget.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
// Rounded background behind the pills; the 2 pixel margins of its layout leave a rim of it visible
// around them.
class SegmentsBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(ColorRole::SubtleBgV2));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};
} // namespace

// The options are moved into the base class first, so the given title has to be read back through
// filters() and not from the parameter.
BillListByBillFlag::BillListByBillFlag(BillListFilterOptions options, double notBudgetTotal,
    double notCountTotal, int initialPage, QWidget *parent)
    : AbsBillListByFilterSheet(std::move(options), parent)
    , _notBudget(notBudgetTotal)
    , _notCount(notCountTotal)
    , _mode(BillFlagListMode::initialMode(notBudgetTotal, notCountTotal, initialPage))
    , _givenTitle(filters().sheet.title.value_or(QString()))
{
}

bool BillListByBillFlag::showsSegments() const
{
    return BillFlagListMode::showsSegments(_notBudget, _notCount);
}

QString BillListByBillFlag::titleText() const
{
    return BillFlagListMode::title(_notBudget, _notCount, _givenTitle);
}

// Both parameters are ignored: the title comes from titleText, or the switch takes its place.
QWidget *BillListByBillFlag::buildTitle(const QString &, std::optional<QString>)
{
    if (!showsSegments())
        return new SheetTitleWidget(titleText());
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 10, 16, 10);
    auto *box = new SegmentsBox(holder);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(0);
    // The order matters: updateSegments takes index 0 for the not-count pill and any other index
    // for the not-budget one.
    const QList<std::pair<QString, int>> parts { { S::bill_flag_not_count(), BillFlagListMode::NotCountMode },
        { S::bill_flag_not_budget(), BillFlagListMode::NotBudgetMode } };
    for (const auto &[text, mode] : parts) {
        // A plain copy for the tap handler, which captures it by value and so keeps its own mode
        // after the loop ends.
        const int m = mode;
        const SegmentPillLook look { .thumb = [](const AppTheme &t) { return t.color(ColorRole::Card); },
            .extraWidth = 28,
            .height = 34 };
        auto *seg = new SegmentPill(
            text, look, [this, m] { setMode(m); }, box);
        seg->setObjectName(m == BillFlagListMode::NotCountMode
                ? QStringLiteral("bill_flag_segment_not_count")
                : QStringLiteral("bill_flag_segment_not_budget"));
        _segments << seg;
        h->addWidget(seg);
    }
    row->addStretch(1);
    row->addWidget(box);
    row->addStretch(1);
    updateSegments();
    return holder;
}

void BillListByBillFlag::updateSegments()
{
    for (int i = 0; i < _segments.size(); ++i)
        _segments[i]->setChecked(
            _mode == (i == 0 ? BillFlagListMode::NotCountMode : BillFlagListMode::NotBudgetMode));
}

// Also works without the switch: _segments is empty then and only the reload has an effect.
// Choosing the current mode again reloads too.
void BillListByBillFlag::setMode(int mode)
{
    _mode = mode;
    updateSegments();
    QPointer<BillListByBillFlag> self = this;
    fireAndForget(
        [](QPointer<BillListByBillFlag> s) -> QCoro::Task<> {
            if (s)
                co_await s->loadDataFromLocal();
        }(self),
        "flagged list reload");
}

QCoro::Task<std::optional<QList<Bill>>> BillListByBillFlag::loadFromDB()
{
    BillListQuery q = query();
    // Only the first category's id goes into categoryId, and an empty category filter gives -1.
    // The full filter is still in the query and is applied again when onGetData narrows the
    // result.
    if (filters().categoriesFilter) {
        const auto &cats = filters().categoriesFilter->categories;
        q.categoryId = cats.isEmpty() ? -1 : cats.first().id;
    }
    auto result = co_await BillFilterLists::loadFlagged(std::move(q), _mode);
    // A failure becomes nullopt, which the inherited onGetData ignores, whereas an empty list
    // would clear the rows.
    if (!result.ok())
        co_return std::nullopt;
    co_return std::move(result).value();
}

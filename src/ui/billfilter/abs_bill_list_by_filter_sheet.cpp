/*
 * Base sheet that turns a set of filters into a BillListQuery and keeps the displayed bills in
 * line with it. A subclass supplies the load; its result arrives in onGetData, which narrows it
 * with the same query before the list widget stores it. Rows are painted, labelled and given
 * actions through PlainBillRowsModel::rowDataOf, so what is drawn and what is spoken come from one
 * source. Bill events feed back into the same path: an edit loads again, a delete edits the stored
 * items directly.
 */
#include "ui/billfilter/abs_bill_list_by_filter_sheet.h"

#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billpreview/bill_preview_sheet.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

AbsBillListByFilterSheet::AbsBillListByFilterSheet(BillListFilterOptions options, QWidget *parent)
    : AbsListSheetWidget<Bill>(options.sheet, std::nullopt, parent)
    , _f(std::move(options))
    , _fullDate(BillFilterLists::showsFullDate(_f.dateFilter))
{
}

// Built afresh from _f on each call. A filter that is absent leaves its query field at the
// default, and a member filter without a value counts as absent.
BillListQuery AbsBillListByFilterSheet::query() const
{
    BillListQuery q;
    q.userId = SessionContext::instance().loginUserId();
    q.date = _f.dateFilter;
    if (_f.bookFilter) {
        for (const Book &b : _f.bookFilter->books())
            q.bookIds << b.bookId;
        q.bookConfig = _f.bookFilter->getBookConfig();
    }
    if (_f.currencyFilter)
        q.currency = _f.currencyFilter->symbol();
    if (_f.memberFilter && _f.memberFilter->hasValue())
        q.memberIds = _f.memberFilter->asSet();
    q.tags = _f.tagsFilter;
    q.categories = _f.categoriesFilter;
    return q;
}

EventMap AbsBillListByFilterSheet::initEventBus()
{
    // The handlers and the coroutine hold a QPointer, since either can run after the sheet is
    // destroyed; it turns null then and the work is skipped.
    QPointer<AbsBillListByFilterSheet> self = this;
    return {
        { QStringLiteral("bill.edit"),
            [self](const QVariant &) {
                if (self)
                    fireAndForget(
                        [](QPointer<AbsBillListByFilterSheet> s) -> QCoro::Task<> {
                            if (s)
                                co_await s->loadDataFromLocal();
                        }(self),
                        "filtered list reload");
            } },
        { QStringLiteral("bill.delete"),
            [self](const QVariant &payload) {
                if (!self)
                    return;
                // Works on a copy and hands it over only if removeDeleted changed it. The
                // qualified call goes to the base class directly, as these items were already
                // narrowed when they were loaded.
                QList<Bill> items = self->items();
                if (BillFilterLists::removeDeleted(items, payload))
                    self->AbsListSheetWidget<Bill>::onGetData(std::move(items));
            } },
    };
}

void AbsBillListByFilterSheet::onGetData(std::optional<QList<Bill>> list)
{
    // No list means nothing to show from this load, so the rows already there stay; an empty list
    // does go on and replaces them.
    if (!list)
        return;
    AbsListSheetWidget<Bill>::onGetData(BillFilterLists::narrow(*list, query()));
}

int AbsBillListByFilterSheet::itemHeight(int, int) const
{
    return billRowStyle(currentTheme()).billHeight;
}

void AbsBillListByFilterSheet::paintItem(QPainter &p, const QRect &rect, int index) const
{
    const BillRowData row = PlainBillRowsModel::rowDataOf(
        items().at(index), { .showDate = true, .fullDate = _fullDate }, index + 1 == itemCount());
    paintBillRow(p, rect, row, billRowStyle(currentTheme()));
}

QString AbsBillListByFilterSheet::itemLabel(int index) const
{
    // As every bill row speaks: account, category, remark, type, amount.
    const Bill &b = items().at(index);
    const BillRowData row
        = PlainBillRowsModel::rowDataOf(b, { .showDate = true, .fullDate = _fullDate }, false);
    return row.a11yLabel.isEmpty() ? b.getTitle() + QStringLiteral(" ") + formatMoney(b.money, b.type)
                                   : row.a11yLabel;
}

QStringList AbsBillListByFilterSheet::itemActions(int index) const
{
    return billRowActionNames(
        PlainBillRowsModel::rowDataOf(items().at(index), { .showDate = true, .fullDate = _fullDate }, false));
}

void AbsBillListByFilterSheet::runItemAction(int index, const QString &name)
{
    // A pack holding a single record is drawn as that record, so the action must reach the same
    // bill and not the pack around it.
    runBillRowAction(this, shownBill(items().at(index)), name);
}

void AbsBillListByFilterSheet::onItemTapped(int index)
{
    if (index >= 0 && index < itemCount())
        BillPreviewSheet::open(this, items().at(index));
}

QWidget *AbsBillListByFilterSheet::buildEmptyPlaceHolder()
{
    EmptyListHintOptions o;
    o.hint = S::common_no_bills();
    return new EmptyListHintWidget(o);
}

#pragma once

#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/currency_filter.h"
#include "core/bill/bill_filter_lists.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QPointer>

// The filters of a bill list sheet, in their order: the period (required),
// then books, members, currency, tags and categories.
struct BillListFilterOptions {
    AbsListSheetOptions sheet;
    DateFilter dateFilter;
    QPointer<BookFilter> bookFilter;
    QPointer<BookMemberFilter> memberFilter;
    std::optional<CurrencyFilter> currencyFilter;
    std::optional<TagsFilter> tagsFilter;
    std::optional<CategoriesFilter> categoriesFilter;
};

// The base of every bill list sheet narrowed by filters: a subclass gives
// its query; the loaded bills are narrowed by members, tags and categories,
// shown as bill rows with their date, and follow the bill events (an edit
// reloads from the local database, a delete drops the row).
class AbsBillListByFilterSheet : public AbsListSheetWidget<Bill> {
public:
    const BillListFilterOptions &filters() const { return _f; }
    bool showsFullDate() const { return _fullDate; }
    // The filters as plain values for a load.
    BillListQuery query() const;

protected:
    explicit AbsBillListByFilterSheet(BillListFilterOptions options, QWidget *parent = nullptr);

    EventMap initEventBus() override;
    void onGetData(std::optional<QList<Bill>> list) override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Bill>>) override { co_return false; }
    QCoro::Task<std::optional<QList<Bill>>> loadFromAPI() override { co_return std::nullopt; }
    int itemHeight(int index, int width) const override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;
    QStringList itemActions(int index) const override;
    void runItemAction(int index, const QString &name) override;
    QWidget *buildEmptyPlaceHolder() override;

private:
    BillListFilterOptions _f;
    bool _fullDate = false;
};

#pragma once

#include "bean/currency.h"
#include "bean/filter/category_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/types_filter.h"
#include "common/records/category.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ListSheetView;
class QStackedLayout;
class QPainter;

// The frame the export's filter sheets share: a kit sheet with Cancel and
// Confirm in its header and one ticked row per choice, "All" first. Cancel
// closes it and reports nothing; Confirm reports the working filter and
// leaves closing to the caller.
class ExportFilterSheet : public QWidget {
    Q_OBJECT
public:
    ListSheetView *list() const { return _list; }
    bool isLoading() const { return _loading; }
    virtual int rowCount() const = 0;
    virtual QString rowLabel(int row) const = 0;
    virtual bool isTicked(int row) const = 0;
    // A tap on a row or on its box.
    virtual void toggle(int row) = 0;
    virtual void confirm() = 0;
    void cancel();

protected:
    ExportFilterSheet(const QString &title, const QString &identifier, bool loading, QWidget *parent);
    // Space for a leading picture (0: none), and its painting.
    virtual QSize leadingSize() const { return {}; }
    virtual void paintLeading(QPainter &, const QRectF &, int) const { }
    void setLoaded();
    void rowsChanged();

private:
    void paintRow(QPainter &p, const QRect &rect, int row) const;

    ListSheetView *_list = nullptr;
    QStackedLayout *_stack = nullptr;
    bool _loading = false;
};

// Bill types: All, expense, income, reimbursable, transfer, repayment,
// refund, reimbursement record. No filter, or one holding -1, means all.
class ExportBillTypeSheetV2 : public ExportFilterSheet {
public:
    using Callback = std::function<void(std::optional<TypesFilter>)>;
    ExportBillTypeSheetV2(
        QString title, Callback callback, std::optional<TypesFilter> filter, QWidget *parent = nullptr);

    static QList<int> offeredTypes();
    const std::optional<TypesFilter> &workingFilter() const { return _filter; }
    int rowCount() const override { return int(_types.size()); }
    QString rowLabel(int row) const override;
    bool isTicked(int row) const override;
    void toggle(int row) override;
    void confirm() override { _callback(_filter); }

private:
    Callback _callback;
    QList<int> _types;
    std::optional<TypesFilter> _filter;
};

// The root categories of the chosen books, expense before income, each id
// once. An empty set means all.
class ExportCategorySheetV2 : public ExportFilterSheet {
public:
    using Callback = std::function<void(CategoryFilter)>;
    ExportCategorySheetV2(QString title, Callback callback, QStringList bookIds,
        std::optional<CategoryFilter> filter, QWidget *parent = nullptr);

    const CategoryFilter &workingFilter() const { return _tempFilter; }
    const QList<Category> &categories() const { return _categories; }
    int rowCount() const override { return int(_categories.size()); }
    QString rowLabel(int row) const override;
    bool isTicked(int row) const override;
    void toggle(int row) override;
    void confirm() override { _callback(_tempFilter); }
    bool isAllSelected() const { return _tempFilter.categories.isEmpty(); }

protected:
    QSize leadingSize() const override { return { 32, 32 }; }
    void paintLeading(QPainter &p, const QRectF &box, int row) const override;

private:
    QCoro::Task<> _loadCategories();
    bool _isCategorySelected(const Category &c) const;

    Callback _callback;
    QStringList _bookIds;
    CategoryFilter _tempFilter { false };
    QList<Category> _categories;
};

// The common currencies; an empty filter means all.
class ExportCurrencySheetV2 : public ExportFilterSheet {
public:
    using Callback = std::function<void(CurrencyFilter)>;
    ExportCurrencySheetV2(
        QString title, Callback callback, std::optional<CurrencyFilter> filter, QWidget *parent = nullptr);

    static constexpr const char *kAllSymbol = "all";
    const CurrencyFilter &workingFilter() const { return _tempFilter; }
    const QList<Currency> &currencies() const { return _currencies; }
    int rowCount() const override { return int(_currencies.size()); }
    QString rowLabel(int row) const override;
    bool isTicked(int row) const override;
    void toggle(int row) override;
    void confirm() override { _callback(_tempFilter); }
    bool isAllSelected() const { return _tempFilter.isEmpty(); }

protected:
    QSize leadingSize() const override { return { 42, 28 }; }
    void paintLeading(QPainter &p, const QRectF &box, int row) const override;

private:
    QCoro::Task<> _loadCurrencies();

    Callback _callback;
    CurrencyFilter _tempFilter;
    QList<Currency> _currencies;
};

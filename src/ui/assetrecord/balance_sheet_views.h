#pragma once

#include "assetrecord/data/balance_sheet.h"
#include "bean/filter/date_filter.h"
#include "ui/base/base_state.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AppTheme;
class QLabel;

// The month card of the trend list: the timeline circle with the month, and
// beside it the card with net assets, the change against last month, both
// sides and the two-colour bar (nothing beside the circle for an empty sheet).
struct BalanceSheetCardParams {
    bool first = false; // newest: no line above
    bool last = false; // oldest: no line below
    bool realtime = false;
};
void paintBalanceSheetCard(QPainter &p, const QRectF &rect, const BalanceSheet &sheet,
    const BalanceSheetCardParams &params, const AppTheme &theme);
// The card's area inside a row, for taps.
QRectF balanceSheetCardRect(const QRectF &row);
// "12.3%" for -0.1234.
QString balanceSheetChangeText(double relativeChange);
// An account row's amount in its own currency, and its "≈" line in the base
// currency when it has one; grouped by thousands like the sheet's totals.
QString balanceSheetRowAmount(const AssetSnapshot &snap);
std::optional<QString> balanceSheetRowBaseAmount(const AssetSnapshot &snap);

// The sheets of the trend list, newest first.
class BalanceSheetListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setSheets(std::vector<std::shared_ptr<BalanceSheet>> sheets);
    const std::vector<std::shared_ptr<BalanceSheet>> &sheets() const { return _sheets; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<std::shared_ptr<BalanceSheet>> _sheets;
};

class BalanceSheetCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    BalanceSheetCardDelegate(BalanceSheetListModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , _model(model)
    {
    }
    static constexpr int kRowHeight = 184 + 16;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    BalanceSheetListModel *_model;
};

// The five levels of the debt ratio in a sheet.
class DebtRatioSheet {
public:
    static void show(QWidget *context);
};

// One month's balance sheet: the debt-ratio header, then the groups,
// sub-groups and account rows; it reloads a month when an account's values
// changed.
class BalanceSheetDetailPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    BalanceSheetDetailPage(
        DateFilter monthFilter, std::shared_ptr<BalanceSheet> sheet, QWidget *parent = nullptr);
    ~BalanceSheetDetailPage() override;

    static void start(QWidget *context, std::shared_ptr<BalanceSheet> sheet);
    const BalanceSheet &sheet() const { return *_sheet; }
    std::optional<qint64> loadingAssetId() const { return _loadingAssetId; }
    QCoro::Task<> _loadBalanceSheetFromDB(qint64 assetId);

protected:
    EventMap initEventBus() override;

private:
    void rebuild();
    DateFilter _dateFilter;
    std::shared_ptr<BalanceSheet> _sheet;
    std::optional<qint64> _loadingAssetId;
    QListView *_list = nullptr;
    class BalanceSheetItemModel *_model = nullptr;
};

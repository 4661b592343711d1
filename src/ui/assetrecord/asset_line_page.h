#pragma once

#include "assetrecord/assetline/asset_line_state.h"
#include "ui/base/base_state.h"

#include <QAbstractListModel>
#include <QWidget>

class AssetValueChartWidget;
class BillListByAssetV2;
class QLabel;
class RangeYearSwitchWidget;
class QListView;
class QHBoxLayout;

// The month rows of the value line as the list shows them.
class AssetLineRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit AssetLineRowsModel(AssetLineState *state, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , _state(state)
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // The row of the state shown at list position `row` (after the header).
    int stateIndex(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    AssetLineState *state() const { return _state; }

private:
    AssetLineState *_state;
};

// "+12.50", "-3.00", "0.00" with the account's sign; "--" on the live row.
QString assetLineDiffText(const AssetSnapshot &row);

// One account's month-end balances over a window of years: the chart, the
// months with their discrepancy and balance, and the adjust mode in which
// balances are typed, saved and reset.
class AssetLinePage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit AssetLinePage(Asset account, bool autoLoad = true, QWidget *parent = nullptr);
    ~AssetLinePage() override;

    AssetLineState *state() const { return _state; }
    void typeBalance(int stateIndex, const QString &text);
    // The month's bills of the account in a sheet (returned); the click hint goes for good.
    BillListByAssetV2 *_onTapDiff(int stateIndex);
    // The three rules in a numbered sheet; "View details" opens the rules document.
    void _showRules();
    void rebuild();
    // A tap at `pos` inside list row `row` (0 is the header).
    void onRowClicked(int row, QPoint pos);
    QListView *listView() const { return _list; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuildBar();
    void showInput(int stateIndex);
    void confirmSave();
    void confirmReset();

    AssetLineState *_state;
    AssetValueChartWidget *_chart = nullptr;
    QLabel *_empty = nullptr;
    RangeYearSwitchWidget *_yearBox = nullptr;
    QListView *_list = nullptr;
    AssetLineRowsModel *_model = nullptr;
    QWidget *_bar = nullptr;
    QHBoxLayout *_barLayout = nullptr;
};

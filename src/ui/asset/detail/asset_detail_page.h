#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "ui/base/base_state.h"
#include "ui/base/dv_tappable.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class AssetDetailListDelegate;
class BillBatchListHook;
class BillBatchRowsProxy;
class BillListModel;
class QLabel;
class QListView;
class QHBoxLayout;

// The header card's lines for one account: the caption and the amount, and
// for a credit card the limit, available, statement and repayment cells.
struct AssetDetailHeader {
    QString caption;
    bool captionSecondary = false; // a card's surplus repayment
    QString amount;
    QString installment; // empty: no instalment chip
    struct Cell {
        QString caption;
        QString value;
        bool bold = false;
        int shares = 2; // of the row's width
    };
    QList<Cell> cells;
    bool sharedLimit = false; // the limit cell opens the shared-limit list
    static AssetDetailHeader of(const Asset &asset, bool amountVisible = true);
};

// One button of the header's entry row: an icon, then the label.
class AssetDetailEntryButton2 : public DVTappable {
    Q_OBJECT
public:
    enum class Icon { trend, stat, edit };
    enum class Shape { first, middle, last, only };
    AssetDetailEntryButton2(const QString &label, Icon icon, std::function<void()> onPressed, Shape shape,
        QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 46, 32 }; }
    // The packaged picture of each entry.
    static QString iconPath(Icon icon);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _label;
    Icon _icon;
    Shape _shape;
};

// One account's page: the header card, its bills grouped by month (a card
// with a statement day by statement cycle) under in/out headers, and the
// floating add and transfer (repayment) bar; a long press on a bill starts
// the shared multi-select.
class AbsAssetDetailPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit AbsAssetDetailPage(Asset asset, QWidget *parent = nullptr);
    ~AbsAssetDetailPage() override;

    const Asset &asset() const { return _asset; }
    qint64 getAssetId() const { return _asset.assetId; }
    BillListModel *model() const { return _model; }
    QListView *listView() const { return _list; }
    AssetDetailListDelegate *delegate() const { return _delegate; }
    BillBatchListHook *batchHook() const { return _hook; }
    bool loading() const { return _loading; }
    QWidget *appBar() const { return _appBar; }
    QWidget *loadingRow() const { return _loadingRow; }
    QString getPayDate() const;
    QCoro::Task<> doRefresh();

    // What a bill event does once the frame is drawn (tests call it directly).
    void _applyBillChange(const Bill &bill, bool edit);
    void _applyBillDeleted(const Bill &bill);
    // A tap on the group header at `row`, at `pos` in the view.
    void onGroupTapped(int row, QPoint pos);

protected:
    EventMap initEventBus() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void onBillChanged(const QVariant &payload, bool edit);
    void onBillDeleted(const QVariant &payload);
    void onAssetChanged(const QVariant &payload);
    // Reads the record again, shared-limit figures included, and shows it;
    // `fallback` when the table has none to give.
    QCoro::Task<> refreshRecord(std::optional<Asset> fallback = std::nullopt);
    void applyRecord(Asset next);
    void rebuildHeader();
    void placeHeader();
    void rebuildBottom();
    void placeBottom();
    void setLoading(bool loading);
    void openSettings();
    void onRowClicked(const QModelIndex &index);
    void reload();

    Asset _asset;
    int _recordSerial = 0;
    bool _loading = false;
    BillListModel *_model = nullptr;
    BillBatchRowsProxy *_proxy = nullptr;
    AssetDetailListDelegate *_delegate = nullptr;
    BillBatchListHook *_hook = nullptr;
    QListView *_list = nullptr;
    QWidget *_header = nullptr;
    QWidget *_headerBox = nullptr;
    QLabel *_caption = nullptr;
    QLabel *_captionOver = nullptr;
    QLabel *_amount = nullptr;
    QWidget *_installChip = nullptr;
    QWidget *_cells = nullptr;
    QHBoxLayout *_cellsRow = nullptr;
    QWidget *_entries = nullptr;
    QHBoxLayout *_entriesRow = nullptr;
    QLabel *_titleLabel = nullptr;
    QWidget *_bottom = nullptr;
    QWidget *_listBox = nullptr;
    QWidget *_appBar = nullptr;
    QWidget *_loadingRow = nullptr;
    QPoint _lastRelease;
};

class CommonAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    using AbsAssetDetailPage::AbsAssetDetailPage;
};

class CreditAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    using AbsAssetDetailPage::AbsAssetDetailPage;
};

#pragma once

#include "bean/asset.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class BillListModel;
class RefreshListView;
class QLabel;

// The header card's lines for one account: the caption and the amount, and
// for a credit card the limit, available, statement and repayment cells.
struct AssetDetailHeader {
    QString caption;
    QString amount;
    QString installment; // empty: no instalment chip
    struct Cell {
        QString caption;
        QString value;
        bool bold = false;
    };
    QList<Cell> cells;
    static AssetDetailHeader of(const Asset &asset, bool amountVisible = true);
};

// One account's page: the header card, its bills grouped by month (a card
// with a statement day by statement cycle) and the floating add and
// transfer (repayment) buttons.
class AbsAssetDetailPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit AbsAssetDetailPage(Asset asset, QWidget *parent = nullptr);
    ~AbsAssetDetailPage() override;

    const Asset &asset() const { return _asset; }
    qint64 getAssetId() const { return _asset.assetId; }
    BillListModel *model() const { return _model; }
    bool loading() const { return _loading; }
    QCoro::Task<> doRefresh();

protected:
    EventMap initEventBus() override;

private:
    void onAssetChanged(const QVariant &payload);
    void rebuildHeader();
    void openSettings();

    Asset _asset;
    bool _loading = false;
    BillListModel *_model = nullptr;
    RefreshListView *_list = nullptr;
    QWidget *_header = nullptr;
    QLabel *_caption = nullptr;
    QLabel *_amount = nullptr;
    QLabel *_cells = nullptr;
    QLabel *_titleLabel = nullptr;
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

#pragma once

#include "asset/asset_stat.h"
#include "core/debt/debt_loan_home_presenter.h"
#include "ui/base/base_state.h"

#include <QAbstractListModel>
#include <QWidget>

class QListView;
class EmptyListHintWidget;

// The rows of a debt or loan list: the summary header (open list only),
// then one row per account.
class DebtLoanListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { AssetIdRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;
    void set(const AssetStat *stat, bool withHeader, int stype, bool sorting = false);
    bool hasHeader() const { return _withHeader; }
    bool sorting() const { return _sorting; }
    int stype() const { return _stype; }
    const AssetStat *stat() const { return _stat; }
    // The account of a row, or null for the header.
    const Asset *accountAt(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const AssetStat *_stat = nullptr;
    bool _withHeader = false;
    bool _sorting = false;
    int _stype = Asset::stypeDebt;
};

// The amount a row shows: the size of the debt or loan still open.
QString debtLoanRowAmount(const Asset &account);
// "100.00%" for the ring's centre.
QString debtLoanRingText(double ratio);

// One subtype's debts (51) or loans (52), open (status 0) or finished (1).
class DebtLoanHomePage : public QWidget, public BaseState {
    Q_OBJECT
public:
    DebtLoanHomePage(int stype, int status, bool autoLoad = true, QWidget *parent = nullptr);
    ~DebtLoanHomePage() override;

    const AssetStat &stat() const { return _assetStat; }
    DebtLoanListModel *model() const { return _model; }
    DebtLoanHomePresenterImpl *presenter() const { return _presenter; }
    void _updateList(std::vector<Asset> accounts, DebtLoanHomePresenterImpl::Rates rates);
    QCoro::Task<> _doRefresh(bool byUser);
    QString title() const;

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void onBroadcast(const QVariant &payload);
    void autoRefresh();

    int _stype;
    int _status;
    AssetStat _assetStat;
    DebtLoanHomePresenterImpl *_presenter;
    DebtLoanListModel *_model;
    QListView *_list = nullptr;
    EmptyListHintWidget *_empty = nullptr;
    QWidget *_bar = nullptr;
};

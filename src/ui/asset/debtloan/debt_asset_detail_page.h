#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "core/debt/debt_finish_presenter.h"
#include "ui/base/base_state.h"

#include <QList>
#include <QWidget>

class BillListModel;
class QGridLayout;
class QLabel;

// One cell of a debt's header grid.
struct DebtHeaderCell {
    QString caption;
    QString value;
    bool large = false;
    bool tips = false; // the finish date's cell, with its hint
};
// The cells of a debt or loan's header, in order; `interest` is the bill
// list's interest (expense for a debt, income for a loan).
std::vector<DebtHeaderCell> debtHeaderCells(const Asset &account, double interest);
// The total interest of a debt's (type 10) or loan's (type 11) bills.
double debtInterestOf(const Asset &account, const QList<Bill> &bills);

// The details of one debt or loan: its figures, its bills, and repaying,
// adding to, finishing and reopening it.
class DebtAssetDetailPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit DebtAssetDetailPage(Asset asset, bool autoLoad = true, QWidget *parent = nullptr);
    ~DebtAssetDetailPage() override;

    const Asset &asset() const { return _asset; }
    bool finishing() const { return _presenter->finishing; }
    QCoro::Task<> doRefresh();
    QCoro::Task<> _doFinish(std::optional<QDateTime> date);
    void _beforeFinish();

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    bool _isDebt() const { return _asset.stype == Asset::stypeDebt; }
    void rebuildHeader();
    void rebuildBar();
    void showFinishDatePicker();

    Asset _asset;
    QList<Bill> _bills;
    DebtFinishPresenter *_presenter;
    BillListModel *_model = nullptr;
    QWidget *_header = nullptr;
    QGridLayout *_grid = nullptr;
    QWidget *_bar = nullptr;
};

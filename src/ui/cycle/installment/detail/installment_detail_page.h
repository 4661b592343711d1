#pragma once

#include "common/records/installment.h"
#include "ui/base/base_state.h"

#include <QWidget>

class BillListModel;
class CycleBillRecords;
class QGridLayout;
class QLabel;
class QListView;
class OptionItem;

// One instalment plan: its totals and what is left, its progress (opening
// the billing plan), and the bills recorded for it. The option sheet
// changes its debt settings, prepays or deletes it: server operations whose
// local writes follow only a 200 reply.
class InstallmentDetailPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit InstallmentDetailPage(Installment plan, QWidget *parent = nullptr);
    ~InstallmentDetailPage() override;

    const Installment &plan() const { return _plan; }
    bool inCount() const { return _inCount; }
    bool feeInCount() const { return _feeInCount; }
    bool loaded() const;
    // While the settings' write waits for the server.
    bool savingSettings() const { return _saving; }
    BillListModel *model() const { return _model; }
    QListView *listView() const { return _list; }
    QString cellText(int i) const;
    QString statusText() const;
    QString periodsText() const;

    // The plan row's text and whether the periods show.
    static QString statusTextOf(const Installment &plan);
    static QString recordsTitle(int count);

    QCoro::Task<> _refreshData();
    QCoro::Task<> _showOptionDialog();
    QCoro::Task<> _showDeleteDialog();
    QCoro::Task<> _doDelete();
    QCoro::Task<> _showSettingsDialog();
    QCoro::Task<> _saveConfig();
    void openPrepay();
    QCoro::Task<> openPlan();

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void showPlan();
    void layoutCells();

    Installment _plan;
    bool _inCount;
    bool _feeInCount;
    bool _deleting = false;
    bool _saving = false;
    int _columns = 0;
    QGridLayout *_cellGrid = nullptr;
    QList<QWidget *> _cells;
    OptionItem *_planRow = nullptr;
    QLabel *_status = nullptr;
    QLabel *_periods = nullptr;
    CycleBillRecords *_records = nullptr;
    BillListModel *_model = nullptr;
    QListView *_list = nullptr;
};

#pragma once

#include "bean/saving_plan.h"
#include "core/savingplan/saving_detail_view.h"
#include "ui/base/dv_tappable.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <utility>

class ActivityIndicator;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SavingDetailPresenterImpl;
class SavingEntriesView;
class SavingEntryModel;
class SavingPlanItemWidget;

// The arrow of the record header's sort button: down while newest first.
class SavingSortButton : public DVTappable {
    Q_OBJECT
public:
    explicit SavingSortButton(QWidget *parent = nullptr);
    void setDescending(bool descending);
    bool descending() const { return _descending; }
    QSize sizeHint() const override { return { 32, 32 }; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    bool _descending = false;
};

// One saving plan: its card, then its deposits and (for plans with a
// schedule) the deposits still planned, as a grid or a list; deposit,
// cancel a deposit, edit and delete from here.
class SavingPlanDetailPage : public QWidget, public SavingDetailView {
    Q_OBJECT
public:
    SavingPlanDetailPage(SavingPlan plan, bool useV2Style, QWidget *parent = nullptr);
    ~SavingPlanDetailPage() override;

    // Columns and cell width-to-height ratio of the grid by window class.
    static std::pair<int, double> gridColumns(QSizeF window);
    // "Records (12/52)"; "Records" alone for flexible plans.
    static QString recordHeader(const SavingPlan &plan, const QList<SavingTransaction> &entries);

    const SavingPlan &plan() const { return _plan; }
    const QList<SavingTransaction> &entries() const;
    SavingEntryModel *model() const { return _model; }
    SavingEntriesView *entriesView() const { return _entries; }
    SavingSortButton *sortButton() const { return _sort; }
    QLabel *headerLabel() const { return _header; }
    QLabel *emptyHint() const { return _empty; }
    bool hasLoaded() const { return _loaded; }
    bool sortDescending() const { return _sortDescending; }
    bool isDeleting() const { return _deleting; }
    int loads() const { return _loads; }

    QCoro::Task<> loadData(bool depositRefresh = false, bool loadPlan = false);
    void toggleSort();
    void handleTransactionTap(const SavingTransaction &entry);
    void openDepositPage(std::optional<SavingTransaction> planned = std::nullopt);
    QCoro::Task<> showTransactionOptionDialog(SavingTransaction entry);
    // Asks first; true when the deposit was cancelled.
    QCoro::Task<bool> confirmCancelDeposit(SavingTransaction entry);
    QCoro::Task<bool> cancelDeposit(SavingTransaction entry);
    void showOptionDialog();
    void showDeleteOptionDialog();
    // With its bills, asks first; closes the page once deleted.
    QCoro::Task<> deletePlan(bool deleteBills);
    void openEditor();

    // SavingDetailView
    void onGetData(SavingPlan plan, QList<SavingTransaction> entries) override;
    void onLoadFailed(Failure failure) override;
    void refreshDetailPage() override;
    void showDepositLevelAlert(QString message) override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void applySort(QList<SavingTransaction> &entries) const;
    void buildTopCard();
    void layoutEntries();

    SavingPlan _plan;
    bool _useV2;
    bool _loaded = false;
    bool _sortDescending = false;
    bool _deleting = false;
    int _loads = 0;
    SavingDetailPresenterImpl *_presenter;
    SavingEntryModel *_model;
    QScrollArea *_scroll = nullptr;
    QVBoxLayout *_column = nullptr;
    QPointer<QWidget> _topCard;
    SavingPlanItemWidget *_card = nullptr;
    QWidget *_headerRow = nullptr;
    QLabel *_header = nullptr;
    SavingSortButton *_sort = nullptr;
    QLabel *_empty = nullptr;
    ActivityIndicator *_loading = nullptr;
    SavingEntriesView *_entries = nullptr;
    QWidget *_footer = nullptr;
};

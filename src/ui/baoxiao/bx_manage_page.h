#pragma once

#include "common/records/bill.h"
#include "core/baoxiao/bx_presenter_impl.h"
#include "core/baoxiao/select_bill_notifier.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <memory>

class QLineEdit;
class QListView;
class QStackedLayout;
class QTimer;
class TextEditingController;
class QLabel;
class BillListModel;
class DVTappable;
class BaoxiaoActionPanel;

// The reimbursable bills of one book by month, filtered by state, book and
// keyword; bills or whole months are selected, then reimbursed or their
// reimbursements cancelled from the bottom panel.
class BxManagePage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit BxManagePage(QWidget *parent = nullptr);
    ~BxManagePage() override;

    bool upgraded() const { return _upgraded; }
    BXFilterType filterType() const { return _filterType; }
    qint64 bookId() const { return _bookId; }
    bool includeSubCategories() const { return _includeSub; }
    const QList<Bill> &bills() const { return _bills; }
    bool loaded() const { return _loaded; }
    SelectBillNotifier &selection() const { return *_selection; }
    const QSet<QString> &selectedMonths() const { return _selectedMonths; }
    QListView *list() const { return _list; }
    BillListModel *model() const { return _model; }
    QLabel *emptyHint() const { return _empty; }
    QLineEdit *searchInput() const { return _search; }
    BaoxiaoActionPanel *actionPanel() const { return _panel; }
    DVTappable *segment(BXFilterType type) const;

    void onFilterTypeChanged(BXFilterType type);
    void setBook(qint64 bookId);
    void setIncludeSubCategories(bool include);
    void setKeyword(const QString &keyword);
    // The check box of a bill row: false for another member's bill.
    bool checkCanSelect(const Bill &bill) const;
    void toggleBillSelect(const Bill &bill);
    void toggleGroupSelect(const QString &monthKey, bool checked);
    // A month row at `index` of the list: picks it (`select`) or folds it.
    void toggleMonthAt(const QModelIndex &index, bool select);
    QListView *listView() const { return _list; }
    QString monthKeyOf(const Bill &bill) const { return _monthOf.value(bill.id); }
    QCoro::Task<> refresh();
    QCoro::Task<bool> onCancel();
    // Shows the list after a successful upgrade.
    void onUpgraded(bool ok);

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildList();
    void onGetList(QList<Bill> bills);
    void onSelectionChanged();
    void updateEmpty();
    void placePanel();
    void onRowClicked(const QModelIndex &index);
    QCoro::Task<> _chooseBook();
    QCoro::Task<> _showSearchFilter();

    bool _upgraded = false;
    bool _cancelling = false; // a cancellation is on its way to the server
    bool _loaded = false;
    BXFilterType _filterType = BXFilterType::Not;
    qint64 _bookId = -1;
    std::optional<QString> _keyword;
    bool _includeSub = true;
    quint64 _request = 0;
    std::shared_ptr<SelectBillNotifier> _selection;
    BxPresenterImpl _presenter;
    QList<Bill> _bills;
    QHash<qint64, QString> _monthOf; // bill id to its month's key
    QSet<QString> _selectedMonths;
    QStackedLayout *_stack = nullptr;
    QList<DVTappable *> _segments;
    QLineEdit *_search = nullptr;
    DVTappable *_subToggle = nullptr;
    TextEditingController *_keywordText = nullptr;
    QListView *_list = nullptr;
    BillListModel *_model = nullptr;
    QLabel *_empty = nullptr;
    QWidget *_listHost = nullptr;
    BaoxiaoActionPanel *_panel = nullptr;
    // The panel's rounded, shadowed frame, and how far it still is below its
    // place (1 hidden, 0 in place) while it slides in.
    QWidget *_panelFrame = nullptr;
    double _panelOffset = 1;
};

#pragma once

#include "bean/budget/budget_set_v2.h"
#include "core/budget/budget_manage_view.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class BudgetCategoryListView;
class BudgetManagePresenterImpl;
class DatePickerTitleWidget;
class DVRefreshAppBarButton;
class DVRefreshIndicator;
class FullBudgetWidget;
class ProcessButton;
class ServerUnreachableNotice;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The budgets of one month or year of the current book: the whole-book
// budget and the category budgets, edited locally and sent with one Save.
// Signed out it shows the sample budgets read-only.
class BudgetManagePage : public QWidget, public BudgetManageView {
    Q_OBJECT
public:
    // `autoLoad` false leaves the first load to the caller (tests).
    explicit BudgetManagePage(
        std::optional<DateFilter> filter = std::nullopt, bool autoLoad = true, QWidget *parent = nullptr);
    ~BudgetManagePage() override;

    void onGetData(std::optional<BudgetSetV2> set, bool loaded, bool fromServer) override;
    void onSaveFinished(std::optional<QList<UserBudget>> list) override;
    void onSaveReachability(std::optional<QString> unreachableHost) override;

    // The month or year a filter stands for on this page.
    static DateFilter _toSupportedBudgetFilter(const std::optional<DateFilter> &filter);

    QCoro::Task<> _doRefresh();
    void _onChangeType(const DateFilter &filter);
    void _startSave();
    // The limit dialogs' outcome, as the typed text.
    QCoro::Task<> _inputCategoryLimit(std::optional<UserBudget> budget, Category category, double limit);
    QCoro::Task<> _applyCategoryLimit(
        std::optional<UserBudget> budget, Category category, double limit, QString text);
    void _applyFullLimit(const QString &text);
    QCoro::Task<> _finalAddCategory(Category category, double value);
    void _onDeleteBudget(const UserBudget &budget);

    const DateFilter &period() const { return _period; }
    const BudgetSetV2 &set() const { return _set; }
    bool loaded() const { return _loaded; }
    bool loading() const { return _loading; }
    ServerUnreachableNotice *loadNotice() const { return _loadFailed; }
    bool edited() const { return _edited; }
    bool saving() const { return _saving; }
    bool editable() const;
    BudgetManagePresenterImpl *presenter() const { return _presenter; }
    BudgetCategoryListView *categoryList() const { return _categories; }
    FullBudgetWidget *fullCard() const { return _full; }
    ProcessButton *saveButton() const { return _save; }
    DVRefreshAppBarButton *refreshButton() const { return _refresh; }
    // The month / year switch in the app bar.
    DatePickerTitleWidget *periodTitle() const { return _periodTitle; }

private:
    void rebuild();
    void buildBody();
    QWidget *buildCategoryTitle();
    void _chooseCategory();
    void _onTapFull();
    void _onClickCategoryBudget(const UserBudget &budget);
    void openNotBudget(double amount);
    void setEdited(bool edited);

    DateFilter _period;
    BudgetSetV2 _set;
    BudgetManagePresenterImpl *_presenter;
    bool _loaded = false;
    bool _loading = false;
    bool _edited = false;
    bool _saving = false;
    bool _tipShown = false;
    bool _byUser = false;

    QStackedLayout *_stack = nullptr;
    QWidget *_content = nullptr;
    DatePickerTitleWidget *_periodTitle = nullptr;
    QWidget *_dateBarHolder = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_rows = nullptr;
    QVBoxLayout *_rowsLayout = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    DVRefreshAppBarButton *_refresh = nullptr;
    FullBudgetWidget *_full = nullptr;
    BudgetCategoryListView *_categories = nullptr;
    ProcessButton *_save = nullptr;
    ServerUnreachableNotice *_unreachable = nullptr;
    ServerUnreachableNotice *_loadFailed = nullptr;
};

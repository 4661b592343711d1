#pragma once

#include "core/cycle/installment/installment_list_presenter_impl.h"
#include "ui/base/base_state.h"
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"

#include <QWidget>

#include <functional>

class DVRefreshIndicator;
class InstallmentListModel;
class QListView;
class QStackedLayout;

// The instalment tab: the user's plans as cards with what is left to pay,
// the tips, and a floating bar to sort and add. It loads when its tab first
// becomes active and tells its host after every delivery, a failed one too.
class InstallmentListPage : public QWidget, public BaseState, public InstallmentListView {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "InstallmentListPage";

    explicit InstallmentListPage(
        bool active = false, std::function<void()> onCompleted = {}, QWidget *parent = nullptr);
    ~InstallmentListPage() override;

    void onGetList(std::optional<std::vector<Installment>> list) override;
    // The host's refresh button: from the server.
    Q_INVOKABLE void startRefresh();
    void setActive(bool active);
    bool active() const { return _active; }
    bool loaded() const { return _loaded; }

    InstallmentListPresenterImpl *presenter() const { return _presenter; }
    InstallmentListModel *model() const { return _model; }
    QListView *listView() const { return _list; }
    QWidget *sortItem() const { return _sortItem; }

    void startAdd();
    void openDetail(const Installment &plan);
    QCoro::Task<> showDebtNote();
    QCoro::Task<> showSortMenu();

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *) override;

private:
    void _loadIfActive();
    QCoro::Task<> _pullRefresh();
    void rebuildBar();
    void placeBar();
    void setBarVisible(bool visible);

    InstallmentListPresenterImpl *_presenter;
    InstallmentListModel *_model;
    std::function<void()> _onCompleted;
    bool _active;
    bool _loadStarted = false;
    bool _loaded = false;
    bool _barVisible = true;
    double _barShift = 0;
    QStackedLayout *_stack = nullptr;
    QListView *_list = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    QWidget *_bar = nullptr;
    QWidget *_sortItem = nullptr;
    ScrollHideViewWrapper _scrollHide;
};

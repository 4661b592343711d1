#pragma once

#include "core/cycle/repeattask/repeat_task_list_presenter_impl.h"
#include "ui/base/base_state.h"
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"

#include <QWidget>

#include <functional>

class DVRefreshIndicator;
class QListView;
class QStackedLayout;
class RepeatTaskListModel;

// The recurring tab: the user's repeat tasks as cards with their rule, end
// and next run, the tips, and a floating bar to sort and add. It loads when
// its tab first becomes active and tells its host after every delivery.
class RepeatTaskListPage : public QWidget, public BaseState, public RepeatTaskListView {
    Q_OBJECT
public:
    explicit RepeatTaskListPage(
        bool active = false, std::function<void()> onCompleted = {}, QWidget *parent = nullptr);
    ~RepeatTaskListPage() override;

    void onGetList(std::optional<std::vector<RepeatTask>> list) override;
    // The host's refresh button: from the server once the list was shown.
    void startRefresh();
    void setActive(bool active);
    bool active() const { return _active; }
    bool loadStarted() const { return _loadStarted; }
    bool loaded() const { return _loaded; }

    RepeatTaskListPresenterImpl *presenter() const { return _presenter; }
    RepeatTaskListModel *model() const { return _model; }
    QListView *listView() const { return _list; }
    QWidget *bar() const { return _bar; }
    // Present while the list holds more than 3 tasks.
    QWidget *sortItem() const { return _sortItem; }

    void openEditor(std::optional<RepeatTask> task);
    void openRecords(const RepeatTask &task);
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

    RepeatTaskListPresenterImpl *_presenter;
    RepeatTaskListModel *_model;
    std::function<void()> _onCompleted;
    bool _active;
    bool _loadStarted = false;
    bool _loaded = false;
    bool _barVisible = true;
    double _barShift = 0; // 0 shown, 1 slid out
    QStackedLayout *_stack = nullptr;
    QListView *_list = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    QWidget *_bar = nullptr;
    QWidget *_sortItem = nullptr;
    ScrollHideViewWrapper _scrollHide;
};

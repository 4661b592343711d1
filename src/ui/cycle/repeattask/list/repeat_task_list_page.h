#pragma once

#include "core/cycle/repeattask/repeat_task_list_presenter_impl.h"
#include "ui/base/base_state.h"
#include "ui/cycle/common/cycle_list_frame.h"

#include <QWidget>

#include <functional>

class RepeatTaskListModel;

// The recurring tab: the user's repeat tasks as cards with their rule, end
// and next run, the tips, and a floating bar to sort and add. It loads when
// its tab first becomes active and tells its host after every delivery.
class RepeatTaskListPage : public QWidget, public BaseState, public RepeatTaskListView, public CycleTab {
    Q_OBJECT
public:
    explicit RepeatTaskListPage(
        bool active = false, std::function<void()> onCompleted = {}, QWidget *parent = nullptr);
    ~RepeatTaskListPage() override;

    void onGetList(std::optional<std::vector<RepeatTask>> list) override;
    // The host's refresh button: from the server once the list was shown.
    void startRefresh();
    void setActive(bool active);

    RepeatTaskListPresenterImpl *presenter() const { return _presenter; }
    RepeatTaskListModel *model() const { return _model; }

    void openEditor(std::optional<RepeatTask> task);
    void openRecords(const RepeatTask &task);
    QCoro::Task<> showSortMenu();

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *) override;

private:
    RepeatTaskListPresenterImpl *_presenter;
    RepeatTaskListModel *_model;
    std::function<void()> _onCompleted;
};

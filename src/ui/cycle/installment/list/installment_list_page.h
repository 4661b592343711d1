#pragma once

#include "core/cycle/installment/installment_list_presenter_impl.h"
#include "ui/base/base_state.h"
#include "ui/cycle/common/cycle_list_frame.h"

#include <QWidget>

#include <functional>

class InstallmentListModel;

// The instalment tab: the user's plans as cards with what is left to pay,
// the tips, and a floating bar to sort and add. It loads when its tab first
// becomes active and tells its host after every delivery, a failed one too.
class InstallmentListPage : public QWidget, public BaseState, public InstallmentListView, public CycleTab {
    Q_OBJECT
public:
    explicit InstallmentListPage(
        bool active = false, std::function<void()> onCompleted = {}, QWidget *parent = nullptr);
    ~InstallmentListPage() override;

    void onGetList(std::optional<std::vector<Installment>> list) override;
    // The host's refresh button: from the server.
    Q_INVOKABLE void startRefresh();
    void setActive(bool active);

    InstallmentListPresenterImpl *presenter() const { return _presenter; }
    InstallmentListModel *model() const { return _model; }

    void startAdd();
    void openDetail(const Installment &plan);
    QCoro::Task<> showDebtNote();
    QCoro::Task<> showSortMenu();

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *) override;

private:
    InstallmentListPresenterImpl *_presenter;
    InstallmentListModel *_model;
    std::function<void()> _onCompleted;
};

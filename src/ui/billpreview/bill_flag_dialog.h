#pragma once

#include "core/bill/bill_flag_state.h"

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class DVCheckBoxV2;
class DVSwitchV2;
class DVTappable;

// The sheet in which the marks of one bill or a batch are chosen, and the
// whole feature can be switched off. The result arrives only through the
// callback: whether the feature is on and the chosen marks.
class BillFlagDialog : public QWidget {
    Q_OBJECT
public:
    using OnConfirm = std::function<void(bool featureOn, int flag)>;

    BillFlagDialog(int flag, std::optional<int> billType, OnConfirm confirm, QWidget *parent = nullptr);

    // Opens the dialog in a second-generation sheet over `context`; ends when it closes.
    static QCoro::Task<QVariant> show(
        QWidget *context, int flag, std::optional<int> billType, OnConfirm onConfirm);

    const BillFlagState &state() const { return _state; }
    DVSwitchV2 *featureSwitch() const { return _switch; }
    DVTappable *notCountRow() const { return _notCountRow; }
    DVTappable *notBudgetRow() const { return _notBudgetRow; }

    void toggle(int bit);
    void onSwitch();
    void onConfirm();

private:
    void refresh();

    BillFlagState _state;
    OnConfirm _onConfirm;
    DVSwitchV2 *_switch = nullptr;
    DVTappable *_notCountRow = nullptr;
    DVTappable *_notBudgetRow = nullptr;
    DVCheckBoxV2 *_notCountBox = nullptr;
    DVCheckBoxV2 *_notBudgetBox = nullptr;
};

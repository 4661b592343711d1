#pragma once

#include "core/cycle/repeattask/repeat_rule_choice.h"

#include <QWidget>

#include <functional>
#include <optional>

class CycleChip;
class NumberWheel;
class QGridLayout;
class QLabel;
class QStackedLayout;

// The body of the "Recurring Cycle" sheet: six rule types as chips, the
// hint of the chosen one and its values (weekdays, month days, dates of the
// year, every N days). Only `onConfirm` passes the choice on.
class RepeatTaskRepeatPicker : public QWidget {
    Q_OBJECT
public:
    using OnConfirmed = std::function<void(QString type, std::optional<QStringList> values)>;
    static constexpr int kContentHeight = 280;

    RepeatTaskRepeatPicker(
        std::optional<RepeatConfig> initialRepeat, OnConfirmed onRepeatConfirmed, QWidget *parent = nullptr);

    // Checks the choice and passes it on (then the sheet closes), or shows
    // why not; true when passed on.
    bool onConfirm();
    const RepeatRuleChoice &choice() const { return _choice; }
    QLabel *hintLabel() const { return _hint; }

    // Opens the picker in its sheet over `context`.
    static QCoro::Task<> show(QWidget *context, std::optional<RepeatConfig> initial, OnConfirmed onConfirmed);

private:
    void selectType(const QString &type);
    void refresh();
    void rebuildYearDates();

    RepeatRuleChoice _choice;
    OnConfirmed _onConfirmed;
    QList<CycleChip *> _typeChips;
    QList<CycleChip *> _weekChips;
    QList<CycleChip *> _monthChips;
    QLabel *_hint = nullptr;
    QStackedLayout *_content = nullptr;
    QWidget *_yearDates = nullptr;
    QGridLayout *_yearGrid = nullptr;
    NumberWheel *_stepWheel = nullptr;
};

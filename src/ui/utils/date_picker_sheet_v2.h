#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>

class QWidget;

// Makes the wheel date picker shown in the sheet: started at `initial`, it
// reports every change of its wheels.
using DatePickerFactory
    = std::function<QWidget *(const QDateTime &initial, std::function<void(const QDateTime &)> onChanged)>;
// Tests put their own picker here; by default the sheet shows the year,
// month and day wheels.
void setDatePickerFactory(DatePickerFactory factory);

// The date-picker sheet: "Cancel" closes it, "Confirm" closes it and then
// passes the selected date (the initial one, or the moment the sheet opened,
// when the wheels did not move). Completes when the sheet has closed.
QCoro::Task<> showCupertinoDatePickerV2(
    QWidget *context, std::optional<QDateTime> initial, std::function<void(const QDateTime &)> onSelected);

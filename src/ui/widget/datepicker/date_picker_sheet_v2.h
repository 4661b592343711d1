#pragma once

#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/widget/datepicker/date_picker_widget.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <optional>

// The sheet in which a user sets the date (and time) of something: Cancel
// and Confirm in its header, the date picker as its body. Confirm, Enter and
// the picker's own confirm close it at most once and then report the value.
class DatePickerSheetV2 : public DVBottomSheetV2 {
    Q_OBJECT
public:
    struct Options {
        std::optional<QDateTime> initialDate;
        bool showTime = false;
        bool showQuickItems = true;
        bool confirmOnChoose = false;
        std::optional<QDateTime> minDate;
        std::optional<QDateTime> maxDate;
        std::optional<QString> title;
        std::function<void(const QDateTime &)> onConfirm;
        std::function<void()> onCancel;
    };
    explicit DatePickerSheetV2(Options options, QWidget *parent = nullptr);

    DatePickerWidget *picker() const { return _picker; }
    QDateTime current() const { return _current; }
    bool confirmed() const { return _confirmed; }
    void confirm();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool _forwarding = false;
    static DVBottomSheetV2::Options frame(const Options &o, DatePickerSheetV2 *self);

    Options _o;
    QDateTime _current;
    QPointer<DatePickerWidget> _picker;
    bool _confirmed = false;
};

// Opens the sheet over `context` (always allowed past half the height; the
// minimum height factor 0.0 unless a screen asks for the default) and
// completes when it has closed.
QCoro::Task<> showDatePickerSheetV2(
    QWidget *context, DatePickerSheetV2::Options options, std::optional<double> minHeightFactor = 0.0);

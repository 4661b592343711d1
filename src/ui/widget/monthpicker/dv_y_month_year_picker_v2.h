#pragma once

#include "core/period/period_sheet_model.h"
#include "ui/widget/monthpicker/dv_year_picker.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class PickerCell;
class QVBoxLayout;

// The second-generation sheet content from which a screen picks one month,
// one year or all time, optionally with the current book's display mode.
// A month tap, a year pick or the all-time Confirm hands the period to
// `onSelected` and closes the sheet; a display mode switched on the way is
// then stored in the book. Closing otherwise reports and stores nothing.
//
// Keys: Left and Right move through the mode tiles and the year strip,
// arrows through the month grid and the year grid, Page Up and Page Down
// browse the next or previous year of the month card, Enter or Space taps,
// Esc closes.
class DVYMonthYearPickerV2 : public QWidget {
public:
    struct Options {
        int minYear = 1990;
        int maxYear = 2036;
        DateFilter initial;
        std::function<void(const DateFilter &)> onSelected;
        bool showRangeConfig = false;
        bool showDisplayMode = true;
        // The width the month buttons are sized from; none: the window's.
        std::optional<double> screenWidth;
    };
    explicit DVYMonthYearPickerV2(Options options, QWidget *parent = nullptr);

    const PeriodSheetModel &model() const { return _model; }
    QScrollArea *yearStrip() const { return _strip; }
    DVYearPicker *yearPicker() const { return _yearPicker; }
    // The body's fixed height: 256 with the display mode, else 210.
    void fitBody();
    int bodyHeight() const { return _o.showDisplayMode ? 256 : 210; }

    void switchMode(DVYMonthYearModeV2 mode);

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void rebuildBody();
    QWidget *buildMonthCard();
    QWidget *buildYearCard();
    QWidget *buildAllTips();
    void tapYear(int year);
    void confirmAndClose(const DateFilter &filter);
    void refreshMarks();
    void layoutMonths();
    void scrollStrip();

    Options _o;
    PeriodSheetModel _model;
    QList<PickerCell *> _modeTiles;
    QWidget *_bodyBox = nullptr;
    QVBoxLayout *_bodyLayout = nullptr;
    QPointer<QWidget> _body;
    QPointer<QScrollArea> _strip;
    QPointer<QWidget> _monthGrid;
    QPointer<DVYearPicker> _yearPicker;
    QList<PickerCell *> _yearChips;
    QList<PickerCell *> _months;
    int _monthsPerRow = 4;
    bool _closing = false;
};

struct YMonthYearPickerV2Options {
    std::optional<int> maxYear; // none: ten years after the current one
    bool showDisplayMode = true;
    bool showRangeConfig = false;
};
// Opens the sheet over `context`; completes when it has closed.
QCoro::Task<> showYMonthYearPickerV2(QWidget *context, DateFilter initial,
    std::function<void(const DateFilter &)> onSelected, YMonthYearPickerV2Options options = {});

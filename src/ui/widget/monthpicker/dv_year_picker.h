#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class PickerCell;
class QScrollArea;

// The years four to a row, newest first, in a box four rows high. A tap
// reports the first day of the selected date's month in the tapped year.
// Keys: arrows move the focus, Page Up and Page Down a page of four rows,
// Enter or Space taps.
class DVYearPicker : public QWidget {
public:
    struct Options {
        QDate firstDate; // its year is the grid's last
        QDate lastDate; // its year is the grid's first
        QDate selectedDate;
        std::function<void(const QDate &)> onChanged;
        std::optional<bool> smallPhone;
    };
    explicit DVYearPicker(Options options, QWidget *parent = nullptr);

    double rowHeight() const { return _rowHeight; }
    const std::vector<int> &years() const { return _years; }
    QScrollArea *grid() const { return _area; }
    // A rebuild with another selected date jumps to its row.
    void setSelectedDate(const QDate &date);

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void layoutCells();
    void jumpToSelected();

    Options _o;
    std::vector<int> _years;
    double _rowHeight;
    bool _shown = false;
    QScrollArea *_area = nullptr;
    QWidget *_content = nullptr;
    QList<PickerCell *> _cells;
};

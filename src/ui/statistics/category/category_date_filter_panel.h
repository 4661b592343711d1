#pragma once

#include "bean/filter/date_filter.h"
#include "ui/base/dv_tappable.h"
#include "ui/search/base_filter_panel.h"

#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QVBoxLayout;

// A period button of the date panel: a rounded box, filled or outlined.
class FixedPeriodButton : public DVTappable {
    Q_OBJECT
public:
    FixedPeriodButton(const QString &title, bool selected, bool outlined, QWidget *parent = nullptr);
    QString title() const { return _title; }
    bool selected() const { return _selected; }
    QSize sizeHint() const override { return QSize(80, 36); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _title;
    bool _selected;
    bool _outlined;
};

// The drop-down period panel of the single statistics page: six presets,
// the month-start choice for a book with a custom month start, and a custom
// range confirmed explicitly. Every period goes into categoryDateProvider,
// then `onChange` runs. It slides and fades in on the filter panels' base.
class CategoryDateFilterPanel : public BaseFilterPanel {
    Q_OBJECT
public:
    explicit CategoryDateFilterPanel(std::function<void()> onChange, QWidget *parent = nullptr);

    const std::optional<DateFilter> &customFilter() const { return _custom; }
    // The custom row's picks, as the date sheets report them.
    void pickStart(const QDate &day);
    void pickEnd(const QDate &day);
    // Confirm: refuses a range with only one end, with a message.
    bool confirm();
    void tapPreset(int preset);
    void chooseBookStart(bool useBook);
    QList<FixedPeriodButton *> presetButtons() const { return _presets; }
    QWidget *monthStartRow() const { return _monthStart; }
    DVTappable *confirmButton() const { return _confirm; }
    QLabel *message() const { return _message; }

    void rebuild();

private:
    void _callback(const DateFilter &filter);
    void _refreshCurrentFilter();

    std::function<void()> _onChange;
    std::optional<DateFilter> _custom;
    QVBoxLayout *_column = nullptr;
    QList<FixedPeriodButton *> _presets;
    QWidget *_monthStart = nullptr;
    DVTappable *_confirm = nullptr;
    QLabel *_message = nullptr;
    QWidget *_body = nullptr;
};

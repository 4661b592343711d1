#pragma once

#include "core/statistics/stat_time_panel_model.h"
#include "ui/base/dv_tappable.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;

// One period button of the time panel; the custom-date buttons are bordered.
class StatDateRangeButton : public DVTappable {
    Q_OBJECT
public:
    StatDateRangeButton(bool bordered, QWidget *parent = nullptr);
    void setState(const QString &label, bool selected);
    QString label() const { return _label; }
    bool selected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _bordered;
    QString _label;
    bool _selected = false;
};

// The first row of the statistics filter list: six presets and a custom
// start and end. The choice lives in `model` (the list's working copy).
class StatFilterTimePanel : public QWidget {
    Q_OBJECT
public:
    StatFilterTimePanel(
        StatTimePanelModel *model, std::optional<DateFilter> initialFilter, QWidget *parent = nullptr);

    StatTimePanelModel *model() const { return _model; }
    StatDateRangeButton *preset(int index) const { return _presets.at(static_cast<size_t>(index)); }
    StatDateRangeButton *startButton() const { return _start; }
    StatDateRangeButton *endButton() const { return _end; }
    QWidget *confirmButton() const { return _confirm; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void refresh();
    QCoro::Task<> _pickDate(bool isStart);

    QPointer<StatTimePanelModel> _model;
    std::vector<StatDateRangeButton *> _presets;
    StatDateRangeButton *_start = nullptr;
    StatDateRangeButton *_end = nullptr;
    QWidget *_customRow = nullptr;
    QWidget *_confirm = nullptr;
};

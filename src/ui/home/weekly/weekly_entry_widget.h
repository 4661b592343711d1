#pragma once

#include "ui/base/base_state.h"

#include <QWidget>

#include <functional>

class DVTappable;
class QLabel;
class QVBoxLayout;

// The weekly card: the title with its settings button, the range's total
// and the seven-day chart. It takes no space while hidden (code -1) and
// reloads on the bill events that concern its range.
class WeeklyEntryWidget : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit WeeklyEntryWidget(bool isV2, QWidget *parent = nullptr);
    ~WeeklyEntryWidget() override;

    QString title() const { return _titleText; }
    QString totalLine() const { return _totalText; }
    QWidget *chartArea() const { return _chartArea; }
    DVTappable *moreButton() const { return _more; }
    void _onMore();
    static double getChartRatio(double windowWidth);

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();

    bool _isV2;
    QString _titleText;
    QString _totalText;
    QVBoxLayout *_column;
    QWidget *_head = nullptr;
    DVTappable *_more = nullptr;
    QWidget *_chartArea = nullptr;
};

// The weekly card's settings: which range and which figure, or hidden.
class WeeklyEntrySettingSheet : public QWidget {
    Q_OBJECT
public:
    WeeklyEntrySettingSheet(int code, std::function<void(int)> onChosen, QWidget *parent = nullptr);

    int rangeChoice() const { return _range; }
    int statChoice() const { return _stat; }
    void chooseRange(int range);
    void chooseStat(int stat);
    void _onConfirm();

private:
    void rebuild();

    std::function<void(int)> _onChosen;
    int _range = 0;
    int _stat = 0;
    QWidget *_body = nullptr;
};

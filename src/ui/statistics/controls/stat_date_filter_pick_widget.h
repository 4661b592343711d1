#pragma once

#include "core/statistics/stat_filter_providers.h"
#include "core/statistics/stat_filter_rules.h"

#include <QWidget>

class DateFilterPickWidget;
class QVBoxLayout;

// The period bar of the statistics: reads and writes the statistics period.
class StatDateFilterPickWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatDateFilterPickWidget(bool cardStyle = false, QWidget *parent = nullptr);

    DateFilterPickWidget *bar() const { return _bar; }
    // A new period from the bar; dropped within 300 ms of the last one.
    void onNewPeriod(const DateFilter &filter);
    static std::optional<QString> titleFor(const DateFilter &filter)
    {
        return StatFilterRules::statBarTitle(filter);
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();

    bool _cardStyle;
    StatFilterProviders::Lease _lease;
    StatChangeThrottle _throttle;
    QVBoxLayout *_layout = nullptr;
    DateFilterPickWidget *_bar = nullptr;
};

/*
 * Declares a switch that owns its selected index and tells its creator about taps through a
 * callback; setting the index from code updates the pills without that callback.
 */
#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class SegmentPill;

// The two-segment switch that stands in a management page's title.
class SegmentedTitle : public QWidget {
public:
    SegmentedTitle(
        QList<QString> texts, QString idPrefix, std::function<void(int)> onSelect, QWidget *parent = nullptr);
    void setSelected(int index);
    int selected() const { return _selected; }
    SegmentPill *segment(int index) const { return _pills.value(index); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<SegmentPill *> _pills;
    std::function<void(int)> _onSelect;
    int _selected = 0;
};

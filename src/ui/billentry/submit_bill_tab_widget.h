#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class DVTappable;

// The bill-type tabs of the entry page's app bar: one segment per title,
// the selected one bold in the colour of the current bill type.
class SubmitBillTabWidget : public QWidget {
    Q_OBJECT
public:
    SubmitBillTabWidget(QStringList titles, std::function<void(int)> onTab, QWidget *parent = nullptr);

    void setCurrent(int index, int billType);
    int current() const { return _index; }
    DVTappable *segment(int index) const { return _segments.value(index); }
    int count() const { return int(_segments.size()); }
    static QString identifierOf(int index);

private:
    QList<DVTappable *> _segments;
    std::function<void(int)> _onTab;
    int _index = 0;
    int _billType = 0;
};

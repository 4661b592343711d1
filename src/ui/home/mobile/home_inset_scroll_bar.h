#pragma once

#include <QPointer>
#include <QScrollBar>

class QAbstractScrollArea;

// The vertical scroll bar of a tab list that runs behind the frosted app
// bar and above the tab bar: it stands in for the list's own bar, which would
// span the whole height (showing through the bar's glass) and narrow the
// rows the moment it appears. It sits over the list's right edge between
// the two insets and moves the same range.
class HomeInsetScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit HomeInsetScrollBar(QAbstractScrollArea *area, QWidget *parent = nullptr);

    void setInsets(int top, int bottom);
    int topInset() const { return _top; }
    int bottomInset() const { return _bottom; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void follow();

    QPointer<QAbstractScrollArea> _area;
    int _top = 0;
    int _bottom = 0;
};

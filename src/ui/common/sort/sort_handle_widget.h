#pragma once

#include <QWidget>

// The drag handle of reorderable rows: the handle picture at 24 by 24 in the
// hint colour, padded 16 across and 2 up and down. A drag starts at once.
class SortHandleWidget : public QWidget {
    Q_OBJECT
public:
    explicit SortHandleWidget(QWidget *parent = nullptr);

    QSize sizeHint() const override { return { 24 + 32, 24 + 4 }; }

protected:
    void paintEvent(QPaintEvent *) override;
};

#pragma once

#include <QWidget>

// The page colour behind a cycle page's cards.
class CyclePageBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override;
};

// A rounded card in the card colour.
class CycleCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override;
};

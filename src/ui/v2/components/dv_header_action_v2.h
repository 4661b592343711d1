#pragma once

#include <QWidget>

// The views that may stand in the action slot of a sheet header: buttons,
// switches and the loading action.
class DVHeaderActionV2 : public QWidget {
public:
    using QWidget::QWidget;
};

#pragma once

#include "ui/base/dv_tappable.h"

#include <functional>

// The round close button of first-generation sheets: a disc in the canvas
// colour around the close cross at 20 in the hint colour.
class BottomSheetCloseButton : public DVTappable {
    Q_OBJECT
public:
    explicit BottomSheetCloseButton(
        std::function<void()> onTap, const QString &semanticsIdentifier = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override { return { 28, 28 }; }

protected:
    void paintEvent(QPaintEvent *) override;
};

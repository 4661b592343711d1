#pragma once

#include "ui/widget/sheet/sheet_title_widget.h"

// The title row of tips sheets, with the round close button at the end: it
// closes the top of the page stack without a result.
class SimpleSheetHeaderWidget : public SheetTitleWidget {
public:
    explicit SimpleSheetHeaderWidget(
        QString title, std::optional<QString> subTitle = std::nullopt, QWidget *parent = nullptr);

    QWidget *closeButton() const { return actionViews().value(0); }

private:
    static ActionItem closeAction();
};

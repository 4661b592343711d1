#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/widget/option_row_styles.h"

#include <QList>

#include <functional>
#include <optional>

class ArrowIndicatorRightWidget;

struct ListTileWithLongTrailingOptions {
    QString subTitle;
    QString trailingText; // empty: none
    std::optional<TextStyle> trailingStyle;
    // Wins over the trailing text when not empty.
    QList<QWidget *> trailingWidgets;
    std::optional<double> arrowSize;
    bool withDivider = false;
    CornerRadii shape;
    std::optional<ColorRole> color;
    std::function<void()> onTap;
    QString semanticsIdentifier;
};

// A list row whose trailing text may be long: it takes the width the title
// leaves, ends with an ellipsis and is followed by a right chevron.
class ListTileWithLongTrailing : public DVTappable {
    Q_OBJECT
public:
    explicit ListTileWithLongTrailing(
        const QString &title, ListTileWithLongTrailingOptions options = {}, QWidget *parent = nullptr);

    ArrowIndicatorRightWidget *arrow() const { return _arrow; }
    QWidget *trailingTextView() const { return _trailingText; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ListTileWithLongTrailingOptions _o;
    ArrowIndicatorRightWidget *_arrow = nullptr;
    QWidget *_trailingText = nullptr;
};

#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/v2/components/input_v2.h"

#include <QPointer>

#include <functional>

class QPainter;

// The solid circled clear glyph: a filled disc with the cross cut out.
void paintClearCircle(QPainter &p, const QRectF &rect, const QColor &color);

// The small round clear icon inside text fields: a tap empties the field
// first and then calls onClear, so the callback sees the empty text.
class InputClearButton : public DVTappable {
    Q_OBJECT
public:
    explicit InputClearButton(TextEditingController *controller, std::function<void()> onClear = {},
        const QString &semanticsIdentifier = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPointer<TextEditingController> _controller;
    std::function<void()> _onClear;
};

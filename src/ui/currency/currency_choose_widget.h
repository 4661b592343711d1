#pragma once

#include "ui/base/dv_tappable.h"

#include <functional>

class QPainter;

// Paints the code and a small right-pointing arrow, in the normal text colour
// when enabled and the disabled colour otherwise.
void paintCurrencyChip(QPainter &p, const QRect &rect, const QString &code, bool enabled);

// The small currency chip of the conversion dialog and of bill entry: the
// code and an arrow; a tap runs the action only when it is enabled.
class CurrencyChooseWidget : public DVTappable {
public:
    CurrencyChooseWidget(QString code, std::function<void()> onTap, bool enabled, QWidget *parent = nullptr,
        const QString &semanticsIdentifier = QStringLiteral("currency_choose_chip"));

    QString code() const { return _code; }
    void setCode(const QString &code);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _code;
};

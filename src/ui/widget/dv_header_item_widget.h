#pragma once

#include "ui/theme/app_theme.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;

// A header cell of summary cards: a centred title (with an information icon
// when it has tips) over the value's text in the bold money style.
class HeaderItemWidget : public QWidget {
    Q_OBJECT
public:
    HeaderItemWidget(const QString &title, const QVariant &value,
        std::optional<TextStyle> valueStyle = std::nullopt, std::optional<QString> tips = std::nullopt,
        QWidget *parent = nullptr);

    QLabel *valueLabel() const { return _value; }
    QWidget *infoIcon() const { return _info; }

private:
    QLabel *_value = nullptr;
    QWidget *_info = nullptr;
};

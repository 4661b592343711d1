#pragma once

#include "ui/base/dv_tappable.h"

#include <functional>
#include <optional>

// One metric cell (caption over amount) of the statistics headers.
class StatTopItemsCellWidget : public DVTappable {
    Q_OBJECT
public:
    struct Fields {
        QString caption;
        QString valueText;
        std::function<void()> onTap;
        std::optional<QString> semanticsIdentifier;
        std::optional<QString> semanticsLabel;
        std::optional<double> amount;
        std::optional<QString> currencySign;
        std::optional<QString> semanticsCaption;
    };
    explicit StatTopItemsCellWidget(Fields fields, QWidget *parent = nullptr);

    // The label wins; else the caption with the amount or the value text.
    static QString spokenLabel(const Fields &fields);
    bool isButton() const { return static_cast<bool>(_f.onTap); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Fields _f;
};

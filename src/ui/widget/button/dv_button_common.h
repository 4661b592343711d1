#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"

#include <QIcon>

#include <functional>
#include <optional>

struct DVButtonCommonOptions {
    QIcon icon;
    // None disables the button.
    std::function<void()> onPressed;
    std::optional<ColorRole> color; // none: the secondary colour
    std::optional<ColorRole> textColor; // none: the on-secondary colour
    QString semanticsIdentifier;
};

// A raised button in the accent colour with corners of 8 and an optional icon.
class DVButtonCommon : public DVTappable {
    Q_OBJECT
public:
    DVButtonCommon(const QString &text, DVButtonCommonOptions options, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    DVButtonCommonOptions _o;
};

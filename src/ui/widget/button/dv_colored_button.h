#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"

#include <functional>

// A tinted button: its colour at 15 % behind a label in the colour itself.
// The small form is at least 56 by 28 with the body-small label.
class AbsDVColoredButton : public DVTappable {
    Q_OBJECT
public:
    AbsDVColoredButton(const QString &text, std::function<void()> onPressed, bool isSmall,
        const QString &semanticsIdentifier, QWidget *parent);

    bool isSmall() const { return _small; }
    virtual ColorRole colorRole() const = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont labelFont() const;

    QString _text;
    bool _small;
};

// The tinted button in the accent colour.
class DVSecondaryButton : public AbsDVColoredButton {
    Q_OBJECT
public:
    explicit DVSecondaryButton(const QString &text, std::function<void()> onPressed, bool isSmall = false,
        const QString &semanticsIdentifier = {}, QWidget *parent = nullptr)
        : AbsDVColoredButton(text, std::move(onPressed), isSmall, semanticsIdentifier, parent)
    {
    }
    static DVSecondaryButton *small(
        const QString &text, std::function<void()> onPressed, const QString &semanticsIdentifier = {})
    {
        return new DVSecondaryButton(text, std::move(onPressed), true, semanticsIdentifier);
    }
    ColorRole colorRole() const override { return ColorRole::Secondary; }
};

// The tinted button in the error colour, for destructive choices.
class DVAlertButton : public AbsDVColoredButton {
    Q_OBJECT
public:
    explicit DVAlertButton(const QString &text, std::function<void()> onPressed, bool isSmall = false,
        const QString &semanticsIdentifier = {}, QWidget *parent = nullptr)
        : AbsDVColoredButton(text, std::move(onPressed), isSmall, semanticsIdentifier, parent)
    {
    }
    static DVAlertButton *small(
        const QString &text, std::function<void()> onPressed, const QString &semanticsIdentifier = {})
    {
        return new DVAlertButton(text, std::move(onPressed), true, semanticsIdentifier);
    }
    ColorRole colorRole() const override { return ColorRole::Error; }
};

#pragma once

#include "ui/v2/components/switch_v2.h"

// The iOS-style on/off switch of rows: the active track in the theme's
// secondary colour, drawn at 0.8 of its size against the right end. Without
// onChanged it is disabled.
class DVSwitchWidget : public DVSwitchV2 {
    Q_OBJECT
public:
    explicit DVSwitchWidget(bool value, std::function<void(bool)> onChanged = {},
        const QString &semanticsIdentifier = {}, QWidget *parent = nullptr)
        : DVSwitchV2(value, std::move(onChanged), parent, semanticsIdentifier)
    {
    }
};

// The same switch kept out of the screen reader's way, for rows that
// announce the switch state themselves.
class ExcludeSemanticsSwitch : public DVSwitchWidget {
    Q_OBJECT
public:
    explicit ExcludeSemanticsSwitch(bool value, std::function<void(bool)> onChanged = {},
        const QString &semanticsIdentifier = {}, QWidget *parent = nullptr);
};

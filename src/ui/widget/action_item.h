#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// One action of a sheet title, a tips-sheet header or a page guide.
struct ActionItem {
    std::optional<QString> text;
    QIcon icon;
    std::function<void()> onTap;
    // With both text and icon, the text comes first.
    bool iconAfterText = false;
    // Drawn in the accent colour.
    bool highlighted = false;
    // A ready-made view that replaces the standard look entirely.
    QPointer<QWidget> widget;
    // objectName and accessible id of the standard button.
    QString semanticsIdentifier;
};

#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The one-line settings sheet of the account list's cards: a title, a line
// of text and a switch. The callbacks get a closer for the sheet, since each
// card decides whether a change closes it.
struct AssetSwitchSheetOptions {
    QString routeName;
    QString title;
    QString line;
    QString identifier; // of the line; the switch gets "<identifier>_switch"
    bool value = false;
    std::function<void(bool on, std::function<void()> close)> onSwitch;
    std::function<void(std::function<void()> close)> onLineTap;
};

// The sheet's body: the line and its switch.
QWidget *buildAssetSwitchSheet(AssetSwitchSheetOptions options);
void openAssetSwitchSheet(QWidget *context, AssetSwitchSheetOptions options);

// Asks before a card leaves the account list: `message` under the tips
// title, with a cancel button; `onConfirm` runs on the confirmation.
void confirmAssetCardHide(
    QWidget *card, const QString &message, const QString &dialogRoute, std::function<void()> onConfirm);

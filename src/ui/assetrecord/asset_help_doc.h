#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The help documents of the account and asset-record pages on the
// documentation site, opened in the in-app web page. Without an address
// (the documentation host or the document's setting is empty) a tap says
// so instead of doing nothing.
class AssetHelpDoc {
public:
    static constexpr const char *kDebtGuidePath = "/zhaiwu.html";
    static constexpr const char *kBalanceSheetRulesPath = "/assetrecord/balance_sheet.html";
    static constexpr const char *kAssetLineRulesPath = "/assetrecord/asset_line.html";
    // Deployment settings holding the whole address of a document.
    static constexpr const char *kGroupGuideSetting = "guide_asset_group_url";
    static constexpr const char *kHiddenGuideSetting = "guide_asset_hide_url";

    // The documentation host followed by `path`; none while no host is set.
    static std::optional<QString> pathUrl(const QString &path);
    // The address a deployment setting holds; none while it is empty.
    static std::optional<QString> settingUrl(const QString &key);
    // The address as the in-app web page opens it.
    static QString inAppLink(const QString &url);

    // Opens the document titled `title`; false (and a toast) without an address.
    static bool open(const std::optional<QString> &url, const QString &title);
    // An app-bar help button running `open` with the address read at the tap.
    static QWidget *barButton(const QString &id, std::function<std::optional<QString>()> url, QString title,
        QWidget *parent = nullptr);
};

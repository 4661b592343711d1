#pragma once

#include "common/records/i_bean.h"

#include <QList>
#include <QString>
#include <optional>

// A template from which an account is created: type, subtype, icon, colour.
class AssetType : public IBean {
public:
    std::optional<QString> icon;
    std::optional<QString> name; // none: the type's display name is shown
    std::optional<int> type;
    std::optional<int> stype;
    std::optional<QString> c; // colour text

    static AssetType fromJson(const Json &map);
    Json toJson() const override;

    // Display name of an account type; "--" for anything else.
    static QString getTypeName(std::optional<int> type);
};

// One entry of the server's flat account-type list, and one local row:
// a section title when it carries no template.
class AssetTypeWrapper : public IBean {
public:
    std::optional<QString> name;
    std::optional<AssetType> type;

    static AssetTypeWrapper fromJson(const Json &map);
    // The template always as JSON text, "null" when there is none.
    Json toJson() const override;
};

// A titled section of templates for the type chooser.
class AssetTypeGroup {
public:
    QString title;
    std::optional<QList<AssetType>> types; // none until the first is added

    // Each title starts a section; templates before the first title are dropped.
    static QList<AssetTypeGroup> group(const QList<AssetTypeWrapper> &list);
};

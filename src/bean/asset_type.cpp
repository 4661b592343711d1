#include "bean/asset_type.h"

#include "common/json/json_field.h"
#include "generated/l10n/s/asset.h"

namespace {
constexpr const char *kRec = "AssetType";
} // namespace

AssetType AssetType::fromJson(const Json &map)
{
    AssetType t;
    t.icon = optText(map, "icon", kRec);
    t.name = optText(map, "name", kRec);
    t.type = optInt<int>(map, "type", kRec, Leniency::FloatToInt);
    t.stype = optInt<int>(map, "stype", kRec, Leniency::FloatToInt);
    t.c = optText(map, "c", kRec);
    return t;
}

Json AssetType::toJson() const
{
    return Json {
        { "icon", jsonOf(icon) },
        { "name", jsonOf(name) },
        { "type", jsonOf(type) },
        { "stype", jsonOf(stype) },
        { "c", jsonOf(c) },
    };
}

QString AssetType::getTypeName(std::optional<int> type)
{
    switch (type.value_or(0)) {
    case 1:
        return S::asset_type_money();
    case 2:
        return S::asset_type_credit();
    case 3:
        return S::asset_type_recharge();
    case 4:
        return S::asset_type_invest();
    case 5:
        return S::asset_type_debtloan();
    default:
        return QStringLiteral("--");
    }
}

AssetTypeWrapper AssetTypeWrapper::fromJson(const Json &map)
{
    AssetTypeWrapper w;
    w.name = optText(map, "name", kRec);
    const Json type = string_to_map(map.contains("type") ? map["type"] : Json(nullptr));
    if (type.is_object())
        w.type = AssetType::fromJson(type);
    return w;
}

Json AssetTypeWrapper::toJson() const
{
    return Json { { "name", jsonOf(name) }, { "type", convert_to_json(type, true) } };
}

QList<AssetTypeGroup> AssetTypeGroup::group(const QList<AssetTypeWrapper> &list)
{
    QList<AssetTypeGroup> groups;
    for (const AssetTypeWrapper &w : list) {
        if (!w.type) {
            AssetTypeGroup g;
            g.title = w.name.value_or(QString());
            groups.append(g);
        } else if (!groups.isEmpty()) {
            auto &types = groups.last().types;
            if (!types)
                types.emplace();
            types->append(*w.type);
        }
    }
    return groups;
}

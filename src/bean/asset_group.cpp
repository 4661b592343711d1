#include "bean/asset_group.h"

#include "common/json/json_field.h"

namespace {
constexpr const char *kRec = "AssetGroup";
} // namespace

namespace {
AssetGroup read(const Json &map, const char *idKey)
{
    AssetGroup g;
    g.id = reqText(map, idKey, "AssetGroup");
    g.name = reqText(map, "name", "AssetGroup");
    g.userid = reqText(map, "userid", "AssetGroup");
    g.sort = optInt<int>(map, "sort", kRec, Leniency::FloatToInt).value_or(500);
    return g;
}
} // namespace

AssetGroup AssetGroup::fromJson(const Json &map)
{
    return read(map, "groupid");
}

AssetGroup AssetGroup::fromDB(const Json &row)
{
    return read(row, "id");
}

Json AssetGroup::toJson() const
{
    return Json { { "id", toStd(id) }, { "name", toStd(name) }, { "sort", sort },
        { "userid", toStd(userid) } };
}

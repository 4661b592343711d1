#include "bean/asset_group.h"

#include "bean/json_fields.h"
#include "bean/json_utils.h"

namespace {
AssetGroup read(const Json &map, const char *idKey)
{
    AssetGroup g;
    g.id = requireText(map, "AssetGroup", idKey);
    g.name = requireText(map, "AssetGroup", "name");
    g.userid = requireText(map, "AssetGroup", "userid");
    g.sort = int(readInt(map, "sort").value_or(500));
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

#pragma once

#include "core/functions.h"
#include "core/kv/kv_keys.h"
#include "support/presenter_fixture.h"
#include "ui/base/host_window.h"

#include <array>

// A category of `book` as the server sends it, at the top level unless
// `parent` is given; spending unless `type` says otherwise.
inline Json categoryRow(
    const QString &user, qint64 id, qint64 book, qint64 parent, const char *name, int type = 0)
{
    return Json { { "id", id }, { "name", name }, { "type", type }, { "sort", int(id) }, { "icon", "" },
        { "userid", toStd(user) }, { "parentid", parent }, { "editable", 1 }, { "level", parent > 0 ? 2 : 1 },
        { "bookid", book } };
}

// A phone-sized window over a fresh database and the API stand-in, for the
// category choosers.
class CategoryHostFixture : public HostWindow<PresenterFixture> {
protected:
    // Book 5: `names` 0 (id 1) with 1 (2) and 2 (3) under it, then 3 (4);
    // fresh, so no download is due.
    void seedBook5(const std::array<const char *, 4> &names)
    {
        for (const Json &c : { categoryRow(uid, 1, 5, -1, names[0]), categoryRow(uid, 2, 5, 1, names[1]),
                 categoryRow(uid, 3, 5, 1, names[2]), categoryRow(uid, 4, 5, -1, names[3]) })
            putRow(QStringLiteral("category"), c);
        recordExpire(KVKeys::getCategoryRefreshTime(5, 0));
    }
};

/*
 * Starts requests that belong to a user and converts Qt values into JSON for request fields.
 */
#pragma once

#include "common/json/json.h"
#include "core/network/common_request.h"

#include <QList>
#include <QStringList>

#include <optional>

// A request of `module`/`action` whose first field is "uid".
inline CommonRequest userRequest(const char *module, const char *action, const QString &uid)
{
    CommonRequest r(QString::fromLatin1(module), QString::fromLatin1(action));
    r.userId(uid);
    return r;
}

// JSON-valued form fields.
inline Json idArray(const QList<qint64> &ids)
{
    // Starting from an array keeps an empty list as []; a default Json would be null.
    Json a = Json::array();
    for (qint64 id : ids)
        a.push_back(id);
    return a;
}

inline Json textArray(const QStringList &items)
{
    Json a = Json::array();
    for (const QString &s : items)
        a.push_back(toStd(s));
    return a;
}

inline Json optionalText(const std::optional<QString> &v)
{
    // None becomes an explicit null, while an empty text stays "".
    return v ? Json(toStd(*v)) : Json(nullptr);
}

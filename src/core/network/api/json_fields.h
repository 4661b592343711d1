/*
 * Turns ids and texts into JSON values for form fields, keeping the order of the list.
 */
#pragma once

#include "core/json/json.h"

#include <QList>
#include <QStringList>

#include <optional>

// JSON-valued form fields.
inline Json idArray(const QList<qint64> &ids)
{
    // Starting from an array makes an empty list [] and not null.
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
    return v ? Json(toStd(*v)) : Json(nullptr);
}

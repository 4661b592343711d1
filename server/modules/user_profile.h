#pragma once

#include "common/json/json.h"

#include <QString>

class Sql;
struct Call;

// The user record as the client reads it ("id", "name", "avatar", "email" ...),
// or null when there is no such user; an avatar on our own storage on the
// address the caller reached us at.
Json userProfileJson(const Call &c, const QString &userId);
// The user's settings kept for every device ("userconfigs").
Json userConfigsJson(Sql &sql, const QString &userId);

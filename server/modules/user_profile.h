#pragma once

#include "common/json/json.h"

#include <QString>

class Sql;

// The user record as the client reads it ("id", "name", "avatar", "email" ...),
// or null when there is no such user.
Json userProfileJson(Sql &sql, const QString &userId);
// The user's settings kept for every device ("userconfigs").
Json userConfigsJson(Sql &sql, const QString &userId);

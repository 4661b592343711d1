#pragma once

#include "common/json/json.h"

#include <QString>

class Sql;
struct Call;

// Points where other modules join the account flows, each registered from a
// static object in that module's file.
namespace AccountHooks {
// A user was just created (inside the registration's transaction).
using UserCreated = void (*)(Sql &, const QString &userId);
// The sign-in reply is being built; a hook adds its part ("books").
using LoginData = void (*)(const Call &, const QString &userId, Json &data);
// A user closed the account (inside its transaction): the hook erases the
// user's own rows of its module.
using UserDeleted = void (*)(Sql &, const QString &userId);

struct OnUserCreated {
    explicit OnUserCreated(UserCreated hook);
};
struct OnLoginData {
    explicit OnLoginData(LoginData hook);
};
struct OnUserDeleted {
    explicit OnUserDeleted(UserDeleted hook);
};

void userCreated(Sql &sql, const QString &userId);
void fillLoginData(const Call &c, const QString &userId, Json &data);
void userDeleted(Sql &sql, const QString &userId);
} // namespace AccountHooks

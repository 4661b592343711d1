/*
 * Declares the sign-in result and the parser that fills it. The fields are all optional, so
 * callers have to test each one before use.
 */
#pragma once

#include "bean/user.h"
#include "core/network/parser/abs_parser.h"

// The result of sign-in and registration.
struct LoginData {
    std::optional<User> user;
    std::optional<QString> token;
    std::optional<QList<Json>> books; // book objects
    std::optional<Json> userconfigs;
};

class LoginDataParser : public AbsParser<LoginData> {
public:
    std::optional<LoginData> parseFromJson(const std::optional<Json> &data) const override;
};

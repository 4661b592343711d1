#pragma once

#include "core/network/parser/abs_parser.h"

// The result of sign-in and registration.
struct LoginData {
    std::optional<Json> user;
    std::optional<QString> token;
    std::optional<QList<Json>> books;
    std::optional<Json> userconfigs;
};

class LoginDataParser : public AbsParser<LoginData> {
public:
    std::optional<LoginData> parseFromJson(const std::optional<Json> &data) const override;
};

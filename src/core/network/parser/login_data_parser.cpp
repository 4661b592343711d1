/*
 * Splits the data object of a sign-in reply into LoginData; an absent member leaves its field
 * unset instead of failing the parse.
 */
#include "core/network/parser/login_data_parser.h"

#include "core/network/parser/record_readers.h"

std::optional<LoginData> LoginDataParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "LoginDataParser");
    LoginData out;
    if (const auto it = d.find("user"); it != d.end())
        out.user = RecordReaders::record<User>(*it);
    if (const auto it = d.find("token"); it != d.end())
        out.token = tolerantText(*it);
    // A null "books" stays unset, a value that is not an array becomes an empty list, and elements
    // that are not objects are dropped.
    if (const auto it = d.find("books"); it != d.end())
        out.books = parseList<Json>(*it, RecordReaders::object);
    if (const auto it = d.find("userconfigs"); it != d.end() && it->is_object())
        out.userconfigs = *it;
    return out;
}

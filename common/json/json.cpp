/*
 * Converts between JSON text and values, and writes doubles as text. Both parsers end in the
 * QByteArray one, which scans the nesting of the raw bytes before anything is built, so refusal
 * costs no recursion. The depth check for built values keeps its own stack of pointers instead.
 * The writers do not check depth, so a caller with a value built in memory does that first.
 */
#include "common/json/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

QString doubleToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // -0.0 compares equal to 0.0, so only the sign bit tells them apart.
    if (value == 0.0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits and decimal exponent.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int n = int(digits.size());
    // 150.0 has digits "15" and exponent 2, so point is 3 and one zero is added: "150.0". 0.00015
    // has point -3, giving three zeros after "0."; 12.5 has point 2 and is split as "12" and "5".
    const int point = exponent + 1; // digits before the decimal point

    std::string out;
    if (exponent >= 21 || exponent < -6) {
        out = digits.substr(0, 1);
        if (n > 1)
            out += "." + digits.substr(1);
        out += exponent >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(exponent));
    } else if (point <= 0) {
        out = "0." + std::string(size_t(-point), '0') + digits;
    } else if (point >= n) {
        out = digits + std::string(size_t(point - n), '0') + ".0";
    } else {
        out = digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
    }
    if (negative)
        out.insert(0, "-");
    return QString::fromLatin1(out.c_str());
}

bool jsonNestsDeeperThan(const char *begin, const char *end, int limit)
{
    int depth = 0;
    bool inString = false;
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        if (inString) {
            // The escaped character is skipped, so \" does not end the string and brackets after
            // it stay uncounted.
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool jsonNestsDeeperThan(const Json &value, int limit)
{
    std::vector<std::pair<const Json *, int>> pending { { &value, 0 } };
    while (!pending.empty()) {
        const auto [v, depth] = pending.back();
        pending.pop_back();
        if (!v->is_structured())
            continue;
        // depth counts the containers around v, so v itself is one level deeper: with limit 1,
        // [[1]] fails at the inner list.
        if (depth + 1 > limit)
            return true;
        for (const Json &child : *v)
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
    }
    return false;
}

Json parseJsonOrDiscarded(const QByteArray &text)
{
    const char *begin = text.constData();
    const char *end = begin + text.size();
    if (jsonNestsDeeperThan(begin, end))
        return Json(Json::value_t::discarded);
    return Json::parse(begin, end, nullptr, false);
}

Json parseJsonOrDiscarded(const QString &text)
{
    return parseJsonOrDiscarded(text.toUtf8());
}

QByteArray dumpJson(const Json &value)
{
    // Bytes that are not valid UTF-8 are replaced; the default handler would throw. Other
    // non-ASCII text is written unescaped.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString dumpJsonText(const Json &value)
{
    return QString::fromUtf8(dumpJson(value));
}

/*
 * Finds the links, addresses, mentions, tags and phone numbers in a text and returns them as
 * ranges that do not overlap. Each pattern is a static built on first use, and findAllMatches runs
 * them over the whole text in priority order. A range is accepted only if no earlier one claimed
 * part of it, so the order of the patterns is part of the result.
 */
#include "core/feedback/link_patterns.h"

#include <algorithm>

namespace {
// http(s)://, a host form, a path start, then anything but quotes, blanks
// and angle brackets.
QRegularExpression special(const QString &hostAndPath)
{
    return QRegularExpression(QStringLiteral("https?://") + hostAndPath + QStringLiteral("[^\"\\s<>]*"),
        QRegularExpression::CaseInsensitiveOption);
}
} // namespace

// LinkMatch::specialIndex points into this list, so its order is both priority and identity. The
// profile pattern must precede the general one for the same site: both match a profile link, and
// the first keeps it.
const std::vector<SpecialLink> &LinkPatterns::specialLinks()
{
    static const std::vector<SpecialLink> links = {
        { QStringLiteral("小红书"),
            special(QStringLiteral("(?:(?:www\\.)?xiaohongshu\\.com|xhslink\\.com)/user/profile/")) },
        { QStringLiteral("小红书"),
            special(QStringLiteral("(?:(?:www\\.)?xiaohongshu\\.com|xhslink\\.com)/")) },
        { QStringLiteral("微信"),
            special(QStringLiteral("(?:mp\\.weixin\\.qq\\.com/s|weixin\\.qq\\.com/r)/")) },
        { QStringLiteral("抖音"),
            special(QStringLiteral("(?:(?:www\\.)?douyin\\.com/video|v\\.douyin\\.com)/")) },
        { QStringLiteral("微博"), special(QStringLiteral("(?:(?:www\\.)?weibo\\.com|t\\.cn)/")) },
        { QStringLiteral("知乎"),
            special(
                QStringLiteral("(?:(?:www\\.)?zhihu\\.com/(?:question|answer)|zhuanlan\\.zhihu\\.com)/")) },
    };
    return links;
}

// \w stays ASCII: Qt's engine would otherwise count every letter as a word
// character.
const QRegularExpression &LinkPatterns::emailRegExp()
{
    static const QRegularExpression re(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &LinkPatterns::urlRegExp()
{
    // Only blanks and angle brackets end the match, so quotes, which stop the special patterns,
    // stay part of the address here.
    static const QRegularExpression re(
        QStringLiteral("https?://[^\\s<>]*"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &LinkPatterns::mentionRegExp()
{
    static const QRegularExpression re(QStringLiteral("@[A-Za-z0-9_\\x{4e00}-\\x{9fa5}]+"));
    return re;
}

const QRegularExpression &LinkPatterns::hashtagRegExp()
{
    // The closing # is optional and is taken when present: "#a#b" yields "#a#" and leaves b as
    // plain text.
    static const QRegularExpression re(QStringLiteral("#[A-Za-z0-9_\\x{4e00}-\\x{9fa5}]+#?"));
    return re;
}

const QRegularExpression &LinkPatterns::phoneRegExp()
{
    // Eleven digits: a 1, one digit from 3 to 9, then nine more.
    static const QRegularExpression re(QStringLiteral("1[3-9][0-9]{9}"));
    return re;
}

std::vector<LinkMatch> findAllMatches(const QString &text)
{
    struct Source {
        const QRegularExpression *re;
        LinkMatch::Kind kind;
        int special;
    };
    std::vector<Source> order;
    const auto &links = LinkPatterns::specialLinks();
    for (int i = 0; i < int(links.size()); ++i)
        order.push_back({ &links[size_t(i)].pattern, LinkMatch::Kind::special, i });
    order.push_back({ &LinkPatterns::emailRegExp(), LinkMatch::Kind::email, -1 });
    order.push_back({ &LinkPatterns::urlRegExp(), LinkMatch::Kind::url, -1 });
    order.push_back({ &LinkPatterns::mentionRegExp(), LinkMatch::Kind::mention, -1 });
    order.push_back({ &LinkPatterns::hashtagRegExp(), LinkMatch::Kind::hashtag, -1 });
    order.push_back({ &LinkPatterns::phoneRegExp(), LinkMatch::Kind::phone, -1 });

    std::vector<LinkMatch> accepted;
    for (const Source &s : order) {
        auto it = s.re->globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            const int start = int(m.capturedStart());
            const int end = int(m.capturedEnd());
            if (end <= start)
                continue;
            // Ends are exclusive, so ranges that merely touch are both kept: with [0, 5) accepted,
            // [5, 9) fails the test 5 < 5.
            const bool overlaps = std::any_of(accepted.begin(), accepted.end(),
                [&](const LinkMatch &a) { return start < a.end && a.start < end; });
            if (overlaps)
                continue;
            accepted.push_back({ s.kind, start, end, s.special, m.captured() });
        }
    }
    // Accepted ranges are disjoint and non-empty, so no two starts are equal and an unstable sort
    // gives one fixed order.
    std::sort(accepted.begin(), accepted.end(),
        [](const LinkMatch &a, const LinkMatch &b) { return a.start < b.start; });
    return accepted;
}

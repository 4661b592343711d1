/*
 * Feeds a table of hosts and URLs to sanitizeAndMaskHost, which drops scheme, user, port, path and
 * query, lowercases the host and stars out part of it.
 */
#include "utils/privacy_host_mask.h"

#include <gtest/gtest.h>

TEST(PrivacyHostMask, HidesMostOfTheHost)
{
    const std::pair<const char *, const char *> cases[] = {
        { "api.alpha.beta/x", "api.*a.beta" },
        { "alpha.beta", "*a.beta" },
        { "img.cdn.alpha.beta", "img.cdn*.a.beta" },
        { "localhost", "*" },
        { "   ", "" },
        { "", "" },
        { "API.Alpha.Beta:8080/x", "api.*a.beta" },
        { "https://api.dovane.com/", "api.*e.com" },
        { "http://user@www.alpha.beta/p?q=1", "www*.a.beta" },
        { "https://", "" },
        { "http://exa mple.com", "" },
    };
    for (const auto &[input, masked] : cases)
        EXPECT_EQ(sanitizeAndMaskHost(QString::fromLatin1(input)), QString::fromLatin1(masked)) << input;
    // An empty label still becomes one star, not empty text.
    EXPECT_EQ(_maskLabel(QString()), QStringLiteral("*"));
}

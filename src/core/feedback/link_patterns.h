#pragma once

#include <QRegularExpression>
#include <QString>
#include <vector>

// A site whose links offer to open in its own app.
struct SpecialLink {
    QString appName;
    QRegularExpression pattern;
};

// The expressions that pick links, addresses, numbers, mentions and tags out
// of feedback texts. Built once, on first use, and shared.
struct LinkPatterns {
    static const std::vector<SpecialLink> &specialLinks();
    static const QRegularExpression &emailRegExp();
    static const QRegularExpression &urlRegExp();
    static const QRegularExpression &mentionRegExp();
    static const QRegularExpression &hashtagRegExp();
    static const QRegularExpression &phoneRegExp();
};

struct LinkMatch {
    enum class Kind { special, url, email, phone, mention, hashtag };
    Kind kind = Kind::url;
    int start = 0;
    int end = 0; // exclusive
    int specialIndex = -1; // into LinkPatterns::specialLinks() for special links
    QString text;

    bool tappable() const { return kind != Kind::mention && kind != Kind::hashtag; }
};

// Every accepted match in text order. The expressions run in a fixed order
// and an earlier one wins any overlap: a later match that overlaps is dropped
// whole, never cut short.
std::vector<LinkMatch> findAllMatches(const QString &text);

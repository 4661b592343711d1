#pragma once

#include "common/json/json.h"

#include <QSet>
#include <QString>
#include <QStringList>

struct ServerConfig;

// What the server's owner decides for the feedback forum, from
// <data>/feedback.json (read again when it changes):
// {
//   "mode": "default" | "user" | "disable",
//   "config": { "feedbackPrompt": "...", "commentEnabled": false, "maxAttachments": 4, ... },
//   "admins": ["<user id>", ...],          // their posts are marked, they may remove any post
//   "pinned": ["<item id>", ...],          // on top of the public list
//   "hidden_items": ["<item id>", ...],    // shown to their author only
//   "hidden_comments": ["<comment id>", ...]
// }
// A file that cannot be read as such is logged and the defaults answer.
struct FeedbackSettings {
    QString mode = QStringLiteral("default");
    Json config; // the project configuration as the app reads it
    QSet<QString> admins;
    QStringList pinned;
    QStringList hiddenItems;
    QSet<QString> hiddenComments;

    bool feedbackEnabled = true;
    bool commentEnabled = true;
    bool feedbackAttachments = true;
    bool commentAttachments = true;
    qint64 feedbackMaxLength = 3000;
    qint64 commentMaxLength = 3000;
    qint64 maxAttachments = 10;
    qint64 maxUploadBytes = 10485760;
    // Without the owner's word the help centre shows when there are questions.
    bool faqEnabledSet = false;
};

namespace FeedbackOwner {
// The owner's settings over the defaults; the upload size is held to the
// server's own upload limit.
FeedbackSettings settings(const ServerConfig &config);
// The owner's questions from <data>/faq.json:
//   {"version": "3", "items": [{"id", "title", "answer", "url", "keywords", "platforms", "sortOrder"}]}
// as {"version", "items"} sorted by "sortOrder"; without "version" the
// file's digest is its version. Items the app could not read are left out.
// No file: version "0" and no items.
Json faq(const ServerConfig &config);
// Parsers, for the tests.
FeedbackSettings readSettings(const QByteArray &bytes, qint64 uploadLimit, QString *error);
Json readFaq(const QByteArray &bytes, QString *error);
} // namespace FeedbackOwner

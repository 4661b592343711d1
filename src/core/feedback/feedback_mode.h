#pragma once

#include <QString>
#include <optional>

// What the feedback list shows: the public forum, only the user's own
// items, or a notice that feedback is off for this user.
enum class FeedbackMode { defaultMode, user, disable };
enum class FeedbackTab { all, mine };

struct FeedbackModeParser {
    // The server's mode word; anything unknown or absent is the default.
    static FeedbackMode fromApi(const std::optional<QString> &text)
    {
        if (!text)
            return FeedbackMode::defaultMode;
        const QString t = text->toLower();
        if (t == QLatin1String("user"))
            return FeedbackMode::user;
        if (t == QLatin1String("disable"))
            return FeedbackMode::disable;
        return FeedbackMode::defaultMode;
    }
};

#pragma once

#include "common/json/json.h"
#include "services/fabletrove/fabletrove_models.h"

#include <QString>
#include <optional>

// The checks and texts shared by the feedback submission page and the
// comment input.
namespace FeedbackInputRules {
constexpr const char *kUploadTipsKey = "fabletrove_upload_tips_show";
constexpr qint64 kUploadTipsEveryMs = 259200000;

// The message of a refused feedback text, none when it may be sent.
std::optional<QString> feedbackTextError(const QString &text, qint64 maxLength);

enum class CommentCheck { ok, uploading, empty, tooLong };
CommentCheck checkComment(const QString &text, int attachments, bool uploading, qint64 maxLength);
QString commentCheckMessage(CommentCheck c);

// Whether the upload tips are due again.
bool uploadTipsDue(qint64 lastShownMs, qint64 nowMs);
// The limit as whole megabytes, for the size message.
int sizeLimitMb(qint64 bytes);

QString typeText(FeedbackType t);

// What the submission sends about this client and the user's settings.
Json customInfo();
} // namespace FeedbackInputRules

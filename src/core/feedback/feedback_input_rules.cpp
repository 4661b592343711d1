/*
 * Validates feedback and comment input before sending, supplies the localized texts for the
 * outcomes, and gathers the client details that go with a submission. The text checks measure the
 * trimmed text, so surrounding blanks neither count towards the limit nor make a text non-empty.
 * Lengths are QString sizes, in UTF-16 units, so an emoji outside the basic plane counts as two.
 */
#include "core/feedback/feedback_input_rules.h"

#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "core/l10n/language_manager.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "generated/l10n/s.h"
#include "utils/money/dv_money_formatter.h"

#include <QDateTime>
#include <QLocale>

namespace FeedbackInputRules {

std::optional<QString> feedbackTextError(const QString &text, qint64 maxLength)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return S::feedback_submit_error1();
    if (t.size() > maxLength)
        return S::feedback_submit_error2();
    return std::nullopt;
}

CommentCheck checkComment(const QString &text, int attachments, bool uploading, qint64 maxLength)
{
    // Tested first, so a running upload is reported even when the text is also empty or too long.
    if (uploading)
        return CommentCheck::uploading;
    const QString t = text.trimmed();
    // An attachment alone is enough to send; the length check still applies to whatever text there
    // is.
    if (t.isEmpty() && attachments == 0)
        return CommentCheck::empty;
    if (t.size() > maxLength)
        return CommentCheck::tooLong;
    return CommentCheck::ok;
}

QString commentCheckMessage(CommentCheck c)
{
    switch (c) {
    case CommentCheck::uploading:
        return S::feedback_uploading();
    case CommentCheck::empty:
        return S::feedback_input_comment();
    case CommentCheck::tooLong:
        return S::feedback_comment_too_long();
    case CommentCheck::ok:
        break;
    }
    return QString();
}

bool uploadTipsDue(qint64 lastShownMs, qint64 nowMs)
{
    // The interval is 3 days and the comparison strict: at exactly 259200000 ms the tips are not
    // yet due.
    return nowMs - lastShownMs > kUploadTipsEveryMs;
}

int sizeLimitMb(qint64 bytes)
{
    // Integer division rounds down: 10485760 bytes give 10, 1572864 give 1, and less than 1048576
    // gives 0.
    return int(bytes / 1048576);
}

QString typeText(FeedbackType t)
{
    switch (t) {
    case FeedbackType::advice:
        return S::feedback_type_advice();
    case FeedbackType::error:
        return S::feedback_type_error();
    case FeedbackType::ask:
        return S::feedback_type_ask();
    case FeedbackType::help:
        return S::feedback_type_help();
    case FeedbackType::notice:
        return S::feedback_type_notice();
    case FeedbackType::other:
        break;
    }
    return S::feedback_type_other();
}

Json customInfo()
{
    Json j = Json::object();
    j["package"] = DeviceInfoCompat::kPackageName;
    j["market"] = "vudido";
    j["localCode"] = toStd(DVMoneyFormatter::getLocalCode().value_or(QString()));
    const bool chosen = KV::getSysString(LanguageManager::kLanguageKey).has_value();
    // AppLocale stays empty until a language has been stored, which tells an explicit choice from
    // a followed default.
    j["AppLocale"] = chosen ? toStd(LanguageManager::getCurrentLocaleNoneNull().toQLocale().bcp47Name()) : "";
    j["DeviceLocale"] = toStd(QLocale::system().bcp47Name());
    // Seconds east of UTC, daylight saving included: UTC+8 gives 28800.
    j["TimezoneOffset"] = QDateTime::currentDateTime().offsetFromUtc();
    j["accessibleNavigation"] = false;
    j["accessibilityOn"] = UserApiConfigs::isAcceOn();
    j["feedbackSource"] = "feedback_submit_page";
    return j;
}

} // namespace FeedbackInputRules

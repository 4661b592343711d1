#pragma once

#include "common/json/json.h"

#include <QByteArray>
#include <QString>

// The server words its messages in simplified Chinese; a request that names
// another language ("Clang", with "CRegion" for traditional Chinese) reads
// them in that one, as the app shows the server's message as it stands.
namespace ReplyTexts {

enum class Language { SimplifiedChinese, TraditionalChinese, English };

// "Clang" with "CRegion" ("zh" and "HK" give "zh_HK"): the language alone
// cannot tell traditional from simplified Chinese.
QString languageTag(const QByteArray &clang, const QByteArray &region);
// Simplified Chinese when the request names no language.
Language languageOf(const QString &tag);

// One of the server's own messages, arguments filled in, in `language`;
// a text the server does not word is left as it is.
QString in(Language language, const QString &message);
// "em", and the "msg" inside a refusal's "em", in `language`.
void translateEnvelope(Json &envelope, Language language);

} // namespace ReplyTexts

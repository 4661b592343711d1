/*
 * Turns the server's simplified Chinese messages into the language a request asks for. A table,
 * built once from a JSON resource, finds a message by its exact text or, when it has numbered
 * arguments, through a regular expression. The request's tag comes from languageTag and becomes a
 * Language in languageOf; in and translateEnvelope then look the message up, and captured
 * arguments are looked up in turn. Whatever finds no wording comes back unchanged, so a gap in the
 * table shows as the Chinese text.
 */
#include "util/reply_texts.h"

#include "common/catalogue/default_category_catalogue.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace ReplyTexts {
namespace {

struct Wording {
    QString english;
    QString traditional;
};

// A message with arguments ("第%1行：%2"), matched as a whole; its
// arguments may be messages of their own.
struct Pattern {
    QRegularExpression match;
    QList<int> argumentOrder; // the %N of each capture, in the text's order
    Wording wording;
};

struct Table {
    QHash<QString, Wording> exact;
    std::vector<Pattern> patterns; // longest first, so the most specific wins
};

QString readField(const Json &entry, const char *key)
{
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

// Builds an anchored expression in which the literal parts are escaped and each placeholder
// becomes a lazy capture. "第%1行：%2" thus matches "第3行：X" with captures "3" and "X" and order [1,
// 2]; a key that names %2 first gives [2, 1], so captures still find their number.
Pattern patternOf(const QString &key, Wording wording)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d)"));
    QString re = QStringLiteral("^");
    QList<int> order;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(key); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        re += QRegularExpression::escape(key.mid(from, m.capturedStart() - from)) + QStringLiteral("(.+?)");
        order.append(m.captured(1).toInt());
        from = m.capturedEnd();
    }
    re += QRegularExpression::escape(key.mid(from)) + QStringLiteral("$");
    return Pattern { QRegularExpression(re, QRegularExpression::DotMatchesEverythingOption), order,
        std::move(wording) };
}

const Table &table()
{
    // Filled on first use, once even with several threads, and only read afterwards. A resource
    // that cannot be opened or is not an object leaves it empty, and messages then pass through
    // untranslated.
    static const Table t = [] {
        Table out;
        QFile f(QStringLiteral(":/server/reply_texts.json"));
        const Json all = f.open(QIODevice::ReadOnly) ? parseJsonOrDiscarded(f.readAll()) : Json();
        if (!all.is_object())
            return out;
        for (const auto &[key, entry] : all.items()) {
            if (!entry.is_object())
                continue;
            const QString text = fromStd(key);
            Wording w { readField(entry, "en"), readField(entry, "zh_HK") };
            if (text.contains(QLatin1Char('%')))
                out.patterns.push_back(patternOf(text, std::move(w)));
            else
                out.exact.insert(text, std::move(w));
        }
        std::stable_sort(out.patterns.begin(), out.patterns.end(), [](const Pattern &a, const Pattern &b) {
            return a.match.pattern().size() > b.match.pattern().size();
        });
        return out;
    }();
    return t;
}

QString pick(const Wording &w, Language language)
{
    return language == Language::English ? w.english : w.traditional;
}

QString translate(Language language, const QString &message, int depth)
{
    const Table &t = table();
    if (const auto it = t.exact.constFind(message); it != t.exact.cend()) {
        const QString out = pick(*it, language);
        return out.isEmpty() ? message : out;
    }
    // The message itself is depth 0 and its arguments 1, so patterns apply down to depth 2; deeper
    // text gets the exact lookup only, which bounds the recursion.
    if (depth > 2)
        return message;
    for (const Pattern &p : t.patterns) {
        const QRegularExpressionMatch m = p.match.match(message);
        QString out = pick(p.wording, language);
        // A pattern without wording in this language is passed over, so a later one that also
        // matches may still serve.
        if (!m.hasMatch() || out.isEmpty())
            continue;
        // Filled in one pass, so an argument that itself reads "%2" is not
        // filled again.
        QHash<int, QString> args;
        for (int i = 0; i < p.argumentOrder.size(); ++i)
            args.insert(p.argumentOrder[i], translate(language, m.captured(i + 1), depth + 1));
        static const QRegularExpression placeholder(QStringLiteral("%(\\d)"));
        QString filled;
        qsizetype from = 0;
        for (auto it = placeholder.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch a = it.next();
            // A number that the key never captured stays in the text as written, such as "%3" for
            // a key with two arguments.
            filled
                += out.mid(from, a.capturedStart() - from) + args.value(a.captured(1).toInt(), a.captured());
            from = a.capturedEnd();
        }
        return filled + out.mid(from);
    }
    return message;
}

} // namespace

// A region without a language gives an empty tag, which languageOf takes as simplified Chinese.
QString languageTag(const QByteArray &clang, const QByteArray &region)
{
    const QString language = QString::fromUtf8(clang).trimmed();
    const QString r = QString::fromUtf8(region).trimmed();
    return r.isEmpty() || language.isEmpty() ? language : language + QLatin1Char('_') + r;
}

Language languageOf(const QString &tag)
{
    if (tag.isEmpty())
        return Language::SimplifiedChinese;
    switch (DefaultCategoryCatalogue::languageOf(tag)) {
    case DefaultCategoryCatalogue::Language::SimplifiedChinese:
        return Language::SimplifiedChinese;
    case DefaultCategoryCatalogue::Language::TraditionalChinese:
        return Language::TraditionalChinese;
    case DefaultCategoryCatalogue::Language::English:
        break;
    }
    return Language::English;
}

QString in(Language language, const QString &message)
{
    if (language == Language::SimplifiedChinese || message.isEmpty())
        return message;
    return translate(language, message, 0);
}

void translateEnvelope(Json &envelope, Language language)
{
    if (language == Language::SimplifiedChinese || !envelope.is_object())
        return;
    const auto em = envelope.find("em");
    if (em == envelope.end() || !em->is_string())
        return;
    const QString text = fromStd(em->get<std::string>());
    // The field holds either plain text or a JSON object written as text; text that starts with a
    // brace but does not parse to an object is translated as plain.
    Json inner = text.startsWith(QLatin1Char('{')) ? parseJsonOrDiscarded(text.toUtf8()) : Json();
    if (inner.is_object()) {
        // A refusal: its code stays, its message is read in the language.
        if (const auto msg = inner.find("msg"); msg != inner.end() && msg->is_string()) {
            *msg = toStd(in(language, fromStd(msg->get<std::string>())));
            *em = toStd(dumpJsonText(inner));
        }
        return;
    }
    *em = toStd(in(language, text));
}

} // namespace ReplyTexts

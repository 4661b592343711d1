/*
 * Converts help entries to and from JSON and tests them against a platform or a search word. Steps
 * and platforms are lists in memory but single texts in the JSON, joined by newlines and commas.
 */
#include "bean/faq.h"

#include "common/json/json_field.h"

namespace {
std::optional<QString> textOf(const Json &map, const char *key)
{
    return JsonField::text(fieldOf(map, key), Leniency::Tolerant, key, "Faq");
}
} // namespace

std::optional<Faq> Faq::fromJson(const Json &map)
{
    // Only the key has to exist; a null title becomes an empty one.
    if (!map.is_object() || !hasKey(map, "title"))
        return std::nullopt;
    Faq f;
    f.title = textOf(map, "title").value_or(QString());
    f.answer = textOf(map, "answer");
    f.url = textOf(map, "url");
    f.keywords = textOf(map, "keywords");
    const Json &steps = fieldOf(map, "steps");
    if (steps.is_string())
        f.steps = fromStd(steps.get<std::string>()).split(QLatin1Char('\n'));
    const Json &platforms = fieldOf(map, "platforms");
    // Splitting an empty text would give a list with one empty entry, which matches no real
    // platform. Leaving the field unset makes the entry apply everywhere.
    if (platforms.is_string() && !platforms.get<std::string>().empty()) {
        f.platforms = fromStd(platforms.get<std::string>()).split(QLatin1Char(','));
    } else if (platforms.is_array()) {
        QStringList list;
        for (const Json &p : platforms)
            if (p.is_string())
                list << fromStd(p.get<std::string>());
        f.platforms = list;
    }
    return f;
}

Json Faq::toJson() const
{
    Json j = Json::object();
    j["title"] = toStd(title);
    j["answer"] = answer ? Json(toStd(*answer)) : Json();
    j["steps"] = steps ? Json(toStd(steps->join(QLatin1Char('\n')))) : Json();
    j["url"] = url ? Json(toStd(*url)) : Json();
    j["keywords"] = keywords ? Json(toStd(*keywords)) : Json();
    j["platforms"] = platforms ? Json(toStd(platforms->join(QLatin1Char(',')))) : Json();
    return j;
}

bool Faq::matchesPlatform(const QString &platform) const
{
    // An entry without platforms applies to all of them; otherwise the name must match exactly,
    // including case.
    return !platforms || platforms->isEmpty() || platforms->contains(platform);
}

bool Faq::matchesKeyword(const QString &keyword) const
{
    // Both sides are lowercased, and an empty keyword matches every entry.
    const QString k = keyword.toLower();
    if (title.toLower().contains(k))
        return true;
    if (answer && answer->toLower().contains(k))
        return true;
    return keywords && keywords->toLower().contains(k);
}

/*
 * Converts a bank card between JSON and its record, and turns a card type into a localized label.
 * A null or empty map is no card, and only "userid" and "type" are mandatory. The id and the photo
 * list go through their own forgiving readers.
 */
#include "bean/card.h"

#include "common/json/json_field.h"
#include "generated/l10n/s/card.h"

#include <cmath>

namespace {
constexpr const char *kRec = "Card";
} // namespace

namespace {

// An integer or its text; anything else (a fraction, other text) is no id.
std::optional<qint64> readId(const Json &map)
{
    try {
        return optInt(map, "id", kRec, Leniency::NumberText);
    } catch (const JsonFormatError &) {
        // The exception stops here so that a malformed id costs only the id and not the whole
        // card.
        return std::nullopt;
    }
}

// A card's photos: a list or its JSON text; anything unexpected is no photos.
std::optional<QStringList> readImages(const Json &map)
{
    const auto it = map.find("images");
    // A missing or null key gives no value, while a present but unusable one gives an empty list.
    if (it == map.end() || it->is_null())
        return std::nullopt;
    Json list = *it;
    // The text form is the one toJson writes. Text that does not parse is no array, so it ends as
    // an empty list below.
    if (list.is_string())
        list = parseJsonOrDiscarded(fromStd(list.get<std::string>()));
    QStringList out;
    if (!list.is_array())
        return out;
    for (const Json &e : list) {
        if (e.is_null())
            continue;
        // An element that is not a string is kept as its JSON text, so ["a", 5] gives "a" and "5".
        out << (e.is_string() ? fromStd(e.get<std::string>()) : fromStd(e.dump()));
    }
    return out;
}

} // namespace

std::optional<Card> Card::fromJson(const Json &map)
{
    if (map.is_null() || (map.is_object() && map.empty()))
        return std::nullopt;
    if (!map.is_object())
        throw JsonFormatError(QStringLiteral("Card: not a map"));
    Card c;
    c.id = readId(map);
    c.userid = reqText(map, "userid", "Card");
    c.type = reqInt<int>(map, "type", kRec, Leniency::FloatToInt);
    c.cardno = optText(map, "cardno", kRec);
    c.bank = optText(map, "bank", kRec);
    c.owner = optText(map, "owner", kRec);
    c.remark = optText(map, "remark", kRec);
    c.createtime = optInt(map, "createtime", kRec, Leniency::Tolerant);
    c.sort = optInt<int>(map, "sort", kRec, Leniency::Tolerant).value_or(0);
    c.images = readImages(map);
    return c;
}

Json Card::toJson() const
{
    // Photos go out as a string holding a JSON array, not as a nested array. An empty list is
    // written as null, so it reads back as no value.
    return Json {
        { "id", jsonOf(id) },
        { "userid", toStd(userid) },
        { "type", type },
        { "cardno", jsonOf(cardno) },
        { "bank", jsonOf(bank) },
        { "owner", jsonOf(owner) },
        { "remark", jsonOf(remark) },
        { "createtime", jsonOf(createtime) },
        { "sort", sort },
        { "images", images && !images->isEmpty() ? Json(jsonOf(images).dump()) : Json(nullptr) },
    };
}

QString Card::getCardName(int type)
{
    switch (type) {
    case 0:
        return S::card_type_normal();
    case 1:
        return S::card_type_credit();
    case 2:
        return S::card_type_bank_book();
    case 3:
        return S::card_type_bond();
    default:
        return S::card_type_other();
    }
}

#pragma once

#include "common/records/i_bean.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

// A free label; a bill keeps the ids of its tags in its extras.
class Tag : public IBean {
public:
    QString id;
    std::optional<QString> groupid; // none for an ungrouped tag
    QString name;
    int sort = 0;
    std::optional<qint64> bookId;
    QString userid;
    std::optional<QString> color; // RRGGBB or AARRGGBB, no leading mark
    int status = 1;
    qint64 createtime = 0;
    qint64 updatetime = 0;

    // None for a null map, a map without "id" or "name", or a "groupid" that
    // is not a text; throws JsonFormatError for another wrong kind.
    static std::optional<Tag> fromJson(const Json &map);
    Json toJson() const override;

    // The colour as AARRGGBB, parsed once per object and kept (the screens
    // make their colour of it). Six digits get "FF" in front, which is also
    // stored back into `color`.
    std::optional<quint32> getTagArgb();

    // Tags are the same tag when their ids are equal.
    bool operator==(const Tag &other) const { return id == other.id; }

private:
    std::optional<quint32> _parsedArgb;
};

inline size_t qHash(const Tag &tag, size_t seed = 0)
{
    return qHash(tag.id, seed);
}

template<> struct std::hash<Tag> {
    size_t operator()(const Tag &tag) const { return qHash(tag.id); }
};

// A user-ordered group of tags.
class TagGroup : public IBean {
public:
    QString id;
    std::optional<QString> name;
    QString userid;
    std::optional<qint64> bookId;
    int sort = 0;
    qint64 createtime = 0;
    std::optional<QList<Tag>> tags; // read only, when the source carries them

    static std::optional<TagGroup> fromJson(const Json &map);
    Json toJson() const override;
};

// Whether a tag filter needs one or all of its tags on a bill.
enum class TagMatchMode { any, all };
QString toString(TagMatchMode mode);

#pragma once

#include "common/records/i_bean.h"

#include <QString>
#include <QStringList>
#include <optional>

// One question of the help centre, kept locally so the list shows offline.
class Faq : public IBean {
public:
    QString title;
    std::optional<QString> answer;
    std::optional<QString> url;
    std::optional<QStringList> steps;
    std::optional<QString> keywords;
    std::optional<QStringList> platforms;

    // No "title" gives no record.
    static std::optional<Faq> fromJson(const Json &map);
    Json toJson() const override;
    Json toDbJson() const override { return toJson(); }

    bool matchesPlatform(const QString &platform) const;
    bool matchesKeyword(const QString &keyword) const;
};

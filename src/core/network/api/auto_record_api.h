#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// The set-up address of the automation shortcut: data "url".
class ShortcutsInitResultParser : public AbsParser<QString> {
public:
    std::optional<QString> parseFromJson(const std::optional<Json> &data) const override;
};

// The monthly matching quota: the map under data "usage" ("limit", "used",
// "remain"), kept as JSON until automatic bookkeeping has its records.
class AutoRecordStatusInfoParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};

class AutoRecordAPI {
public:
    QCoro::Task<APIResult<QString>> getShortcutsUrlV2(QString uid) const;
    QCoro::Task<APIResult<Json>> getStatus(QString uid) const;
};

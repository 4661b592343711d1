#pragma once

#include "common/records/bill.h"

#include <QList>
#include <QStringList>
#include <optional>

// A bill of an import batch, as the server parsed it from the file.
class ImportBill : public Bill {
public:
    // Throws MissingKeysError / JsonFormatError for a bill the batch cannot hold.
    static ImportBill fromJson(const Json &map);
};

class ImportPackInfo : public IBean {
public:
    std::optional<QString> name; // the imported file's name

    static std::optional<ImportPackInfo> fromJson(const Json &map);
    Json toJson() const override;
};

// One import batch with its counts and bills.
class ImportPack : public IBean {
public:
    qint64 id = -1;
    std::optional<QString> name;
    std::optional<qint64> time;
    int count = 0;
    std::optional<int> spendCount;
    std::optional<int> incomeCount;
    std::optional<int> transferCount;
    std::optional<int> baoxiaoCount;
    QStringList newAccounts;
    QList<ImportBill> billList;
    QStringList newSpendCates;
    QStringList newIncomeCates;
    std::optional<ImportPackInfo> info;

    // None for null; throws JsonFormatError for a value of the wrong kind.
    static std::optional<ImportPack> fromJson(const Json &map);
    Json toJson() const override;
};

// A source platform offered for imports.
class ImportPlatform : public IBean {
public:
    std::optional<QString> name;
    std::optional<QString> icon;
    std::optional<qint64> id;

    static ImportPlatform fromJson(const Json &map);
    Json toJson() const override;
};

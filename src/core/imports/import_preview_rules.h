#pragma once

#include "bean/import_pack.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One summary row of the import preview.
struct ImportHeaderRow {
    QString title;
    QString trailing;
    bool isGroupTitle = false;
    // The names its sheet lists; a row with names opens it.
    std::optional<QStringList> names;
    QString id; // the row's semantics identifier
};

// What the preview shows of a parsed pack, and what it warns about.
class ImportPreviewRules {
public:
    static constexpr int kMaxNewAccounts = 30;
    static constexpr int kMaxNewCategories = 100;

    // The warning for a pack that would create too many accounts or
    // categories (accounts first), or none.
    static std::optional<QString> checkImportPack(const ImportPack &pack);
    // The summary group and, when bills came along, the bill group's title.
    static QList<ImportHeaderRow> headerRows(const ImportPack &pack);
    static QString billGroupTrailing(int count, int shown);
};

// The three lines of an import record row.
struct ImportPackLines {
    QString name;
    std::optional<QString> file;
    QString meta;

    static ImportPackLines of(const ImportPack &pack);
};

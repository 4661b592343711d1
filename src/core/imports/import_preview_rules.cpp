/*
 * Turns a parsed import pack into what the pages show: a warning when it would create too much,
 * the rows above the bill list, and the text lines of one pack. The functions read the pack
 * without changing it and keep no state, so the same pack gives the same result in the same
 * language.
 */
#include "core/imports/import_preview_rules.h"

#include "generated/l10n/s.h"
#include "utils/date_utils.h"

std::optional<QString> ImportPreviewRules::checkImportPack(const ImportPack &pack)
{
    // Exactly the limit still passes. Accounts are checked first, so a pack over both limits gets
    // the account message.
    if (pack.newAccounts.size() > kMaxNewAccounts)
        return S::import_alert_too_many_assets();
    // Spending and income categories are each held to the limit; their sum is not checked.
    if (pack.newSpendCates.size() > kMaxNewCategories || pack.newIncomeCates.size() > kMaxNewCategories)
        return S::import_alert_too_many_categories();
    return std::nullopt;
}

QList<ImportHeaderRow> ImportPreviewRules::headerRows(const ImportPack &pack)
{
    QList<ImportHeaderRow> rows;
    // This row is added for any pack, so the result is not empty even when the pack is.
    rows << ImportHeaderRow { S::import_preview_summary(), QString(), true, std::nullopt,
        QStringLiteral("import_preview_summary") };
    // The row takes the names themselves along with their number, so three new accounts show 3 and
    // carry the three names. An empty list adds no row.
    const auto names = [&](const QStringList &list, const QString &title, const char *id) {
        if (!list.isEmpty())
            rows << ImportHeaderRow { title, QString::number(list.size()) + S::common_tiao(), false, list,
                QString::fromLatin1(id) };
    };
    names(pack.newAccounts, S::import_preview_new_asset(), "import_preview_new_asset");
    names(pack.newSpendCates, S::import_preview_new_spend_cate(), "import_preview_new_spend_cate");
    names(pack.newIncomeCates, S::import_preview_new_income_cate(), "import_preview_new_income_cate");
    // A missing count and a zero both leave the row out. The optional parameter also accepts a
    // plain number such as `pack.count`.
    const auto count = [&](std::optional<int> n, const QString &title, const char *id) {
        if (n && *n > 0)
            rows << ImportHeaderRow { title, QString::number(*n) + S::common_tiao(), false, std::nullopt,
                QString::fromLatin1(id) };
    };
    count(pack.count, S::import_preview_bill_count(), "import_preview_bill_count");
    count(pack.spendCount, S::import_preview_bill_spend(), "import_preview_bill_spend");
    count(pack.baoxiaoCount, S::import_preview_bill_baoxiao(), "import_preview_bill_baoxiao");
    count(pack.incomeCount, S::import_preview_bill_income(), "import_preview_bill_income");
    count(pack.transferCount, S::import_preview_bill_transfer(), "import_preview_bill_transfer");
    // The pack may hold fewer bills than it counts, so both numbers are passed on.
    if (!pack.billList.isEmpty())
        rows << ImportHeaderRow { S::bill_list_title(),
            billGroupTrailing(pack.count, int(pack.billList.size())), true, std::nullopt,
            QStringLiteral("import_preview_bill_group") };
    return rows;
}

QString ImportPreviewRules::billGroupTrailing(int count, int shown)
{
    QString text = S::import_preview_bill_count_prefix() + QString::number(count)
        + S::import_preview_bill_count_suffix();
    // With 500 counted and 100 held, the text gives 500 and then adds the part with 100; with
    // equal numbers the first part stands alone.
    if (count > shown)
        text += QStringLiteral("，") + S::import_preview_bill_count_more_prefix() + QString::number(shown)
            + S::common_tiao();
    return text;
}

ImportPackLines ImportPackLines::of(const ImportPack &pack)
{
    ImportPackLines l;
    l.name = pack.name.value_or(QString());
    // All three levels may be missing; `file` then stays empty, without a bare label.
    if (pack.info && pack.info->name && !pack.info->name->isEmpty())
        l.file = S::import_pack_file() + QStringLiteral(": ") + *pack.info->name;
    const QString count = QString::number(pack.count) + S::common_tiao();
    // Without a time the line is just the count, with no leading gap.
    l.meta = pack.time ? time2DateTime(*pack.time) + QStringLiteral("  ") + count : count;
    return l;
}

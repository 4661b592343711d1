#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The words the import page's hint names in each catalogue language: the
// column titles (time, type, amount, category, subcategory, account, target
// account, remark, tags) and the type names (expense, income, transfer,
// repayment). The server's test reads a file written with them; the page's
// test finds them in the hint, so the hint names only what is read.
struct ImportColumnWords {
    const char *language;
    const char *country;
    QStringList columns;
    QStringList types;
};

inline std::vector<ImportColumnWords> importColumnWords()
{
    return {
        { "en", "US",
            { "Time", "Type", "Amount", "Category", "Subcategory", "Account", "Account2", "Remark", "Tags" },
            { "Expense", "Income", "Transfer", "Repayment" } },
        { "zh", "CN", { "时间", "类型", "金额", "分类", "二级分类", "账户", "账户2", "备注", "标签" },
            { "支出", "收入", "转账", "还款" } },
        { "zh", "TW", { "時間", "類型", "金額", "分類", "二級分類", "帳戶", "帳戶2", "備註", "標籤" },
            { "支出", "收入", "轉帳", "還款" } },
        { "zh", "HK", { "時間", "類型", "金額", "分類", "二級分類", "帳戶", "帳戶2", "備註", "標籤" },
            { "支出", "收入", "轉帳", "還款" } },
    };
}

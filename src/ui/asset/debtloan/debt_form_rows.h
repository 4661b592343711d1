#pragma once

#include "bean/asset.h"
#include "bean/book.h"
#include "ui/asset/submit/asset_form_kit.h"

#include <QDateTime>

// The rows the three debt forms share: the book, the ordinary account and a
// date, each a value row that opens its chooser.
class DebtFormRows : public QObject {
    Q_OBJECT
public:
    DebtFormRows(AssetFormFrame *form, bool withTimeOfDay);

    AssetValueRow addBookRow();
    AssetValueRow addAccountRow(const QString &title, const QString &hint);
    AssetValueRow addDateRow(const QString &title, const QString &identifier, bool endDate = false);

    std::optional<Book> book;
    std::optional<Asset> account;
    QDateTime date;
    std::optional<QDateTime> endDate;
    bool withTime = false;
    std::optional<QDateTime> minDate;
    std::optional<QDateTime> maxDate;
    std::optional<QDateTime> endMax;

    void refresh();
    // "yyyy-MM-dd", with " HH:mm" when the time of day is shown.
    QString timeText(const QDateTime &t) const;

private:
    QCoro::Task<> pickBook();
    QCoro::Task<> pickAccount();
    QCoro::Task<> pickDate(bool end);

    AssetFormFrame *_form;
    AssetValueRow _bookRow;
    AssetValueRow _accountRow;
    AssetValueRow _dateRow;
    AssetValueRow _endRow;
};

// A money row of the debt forms, with the empty-money hint.
OptionEditItem *makeDebtMoneyRow(
    const QString &title, TextEditingController *money, const QString &identifier);
// The remark row of the debt forms: up to 500 characters.
OptionEditItem *makeDebtRemarkRow(TextEditingController *remark);

// A money text read for a debt act: the message when it is refused.
QString debtMoneyRefusal(const QString &trimmed, bool allowZero);

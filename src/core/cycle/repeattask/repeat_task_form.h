#pragma once

#include "bean/asset.h"
#include "bean/book.h"
#include "common/records/category.h"
#include "common/records/repeat_task.h"
#include "common/records/tag.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

// What the repeat task editor holds while the user fills it. The amount is
// the pair the amount dialog hands back: the total as typed and a signed
// extra (above 0 a handling fee, below 0 a coupon of its absolute value).
struct RepeatTaskForm {
    std::optional<QString> start; // "yyyy-MM-dd"
    std::optional<RepeatConfig> repeat;
    std::optional<RepeatEnd> end; // none: never ends
    std::optional<Book> book;
    int type = 0;
    std::optional<Category> category;
    std::optional<Asset> account; // where the money leaves (or, for income, enters)
    std::optional<Asset> targetAccount; // transfers and repayments only
    std::optional<QString> time; // "HH:mm" as the time sheet writes it
    int billflag = 0;
    double total = 0;
    double fee = 0;
    std::optional<QList<Tag>> tags;
    std::optional<QString> currency;
    QString remark;
};

// The rules of the editor that need no widget.
namespace RepeatTaskFormRules {
// Transfers (2) and card repayments (3) move money between two accounts.
inline bool isTransferType(int type)
{
    return type == 2 || type == 3;
}

// The form as an edited task fills it: the amount pair is read back as
// (money + |fee|, fee), the time normalised to two digits a part.
RepeatTaskForm fromTask(const RepeatTask &task, const QString &baseCurrency);
// "9:5" becomes "09:05"; a text not of two parts stays as it is.
std::optional<QString> parseDateTime(const std::optional<QString> &time);
QString formatTime(int hour, int minute);

// The net amount the server records: the total less a coupon, or for a
// transfer less whatever extra there is.
double netMoney(int type, double total, double fee);
// What the main and the transfer-in account rows show beside the account.
struct AccountAmounts {
    double main = 0;
    double target = 0;
};
AccountAmounts moneyForAsset(int type, double total, double fee);
// The line under the money card; empty when there is none.
QString moneyHintText(int type, double total, double fee, const std::function<QString(double)> &showMoney);
// Shown under the money hint when an account is in a foreign currency.
std::optional<QString> multipleCurrencyHint(
    const std::optional<Asset> &account, const std::optional<Asset> &target, const QString &baseCurrency);
// Whether the amount dialog may offer a currency (and the save sends one).
bool showCurrencySelector(int type, const std::optional<Asset> &account);
// "Expense-Food", or the type's title alone.
QString typeAndCategory(int type, const std::optional<Category> &category);
// The title of the main account row for the type.
QString mainAccountTitle(int type);

// The first check that fails on save, in the order the user fixes them, or
// none when the form can be sent (images are checked by the caller next).
std::optional<QString> checkForm(const RepeatTaskForm &form);

// The record Save sends: `task` (a copy of the edited one) or a new task,
// filled from a form that passed `checkForm`. `images` are the uploaded
// keys in panel order, none when the panel is empty. `now` gives the hour
// and minute when the form has no time.
RepeatTask buildRecord(const RepeatTaskForm &form, std::optional<RepeatTask> task,
    std::optional<QStringList> images, const QDateTime &now, const QString &userId,
    const QString &baseCurrency);
// The time a form without one is saved with: hour and minute without
// leading zeros ("8:7").
QString saveTime(const QDateTime &now);
} // namespace RepeatTaskFormRules

/*
 * Turns amounts, bill data and filter states into spoken phrases and sends announcements to the
 * screen reader. Each label is put together from message texts looked up by key, through the
 * installed text source or else the built-in tables, and joined with a separator. Most builders
 * drop empty parts, so a missing value or unknown key leaves no stray comma. Amounts that arrive
 * as display text go through spokenMoneyText, which replaces a minus sign or brackets with a
 * worded message. The text source and the announcer are process-wide state, kept in function-local
 * statics.
 */
#include "ui/a11y/a11y_semantics.h"

#include "core/l10n/message_tables.h"
#include "generated/l10n/s_base.h"
#include "utils/date_utils.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>

namespace {
// The full-width comma separates the parts of a label in every language, not just in Chinese.
const QString kComma = QStringLiteral("，");

// The static lives inside the function, so it exists from the first call on, even if that call
// comes while other globals are still being set up.
A11ySemantics::TextSource &textSource()
{
    static A11ySemantics::TextSource source;
    return source;
}

A11ySemantics::Announcer &announcer()
{
    static A11ySemantics::Announcer a;
    return a;
}

QString t(const char *key, const QStringList &args = {})
{
    return A11ySemantics::text(QString::fromLatin1(key), args);
}

// Keeps the order of the parts and skips empty ones: "A", "", "B" joined with a comma has one
// comma, not two. A part of blanks counts as filled.
QString joinNonEmpty(const QStringList &parts, const QString &sep)
{
    QStringList kept;
    for (const auto &p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(sep);
}

// Group 1 is whatever stands before the minus, such as a currency sign, and group 3 is the rest.
// Group 1 may hold no digit, so the hyphen in "10-20" is not taken for a minus. The class also
// accepts the Unicode minus, the en dash and the small and full-width hyphens.
const QRegularExpression &moneyMinus()
{
    static const QRegularExpression re(QStringLiteral("^([^0-9]*)([-\u2212\u2013\uFE63\uFF0D])\\s*(.+)$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

QString trimEnd(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

QString trimStart(QString s)
{
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}
} // namespace

void A11ySemantics::setTextSource(TextSource source)
{
    textSource() = std::move(source);
}

// An installed source answers alone; the tables are not asked when it returns an empty string.
// Without one, an unknown key gives an empty string instead of an error.
QString A11ySemantics::text(const QString &key, const QStringList &args)
{
    if (textSource())
        return textSource()(key, args);
    const MessageTables &tables = S::tables();
    const int id = messageKeyId(tables, key);
    if (id < 0)
        return {};
    return lookupMessage(tables, id, args.constData(), static_cast<int>(args.size()));
}

QString A11ySemantics::spokenMoneyText(const QString &displayText)
{
    QString s = displayText.trimmed();
    if (s.isEmpty())
        return s;
    // Formatting the message with an empty amount leaves just its fixed wording, which shows
    // whether the text was already converted. It can be empty when the message is missing, and
    // since every string starts with an empty one, the test below has to rule that out first.
    const QString negWord = t("a11y_negative_amount", { QString() }).trimmed();
    if ((!negWord.isEmpty() && s.startsWith(negWord)) || s.startsWith(QStringLiteral("负"))
        || s.startsWith(QStringLiteral("minus"), Qt::CaseInsensitive))
        return s;
    // A plus sign is not spoken: "+ 5.00" becomes "5.00". This comes before the minus match so
    // that the sign does not end up in group 1.
    if (s.startsWith(QLatin1Char('+')))
        s = trimStart(s.mid(1));
    const auto m = moneyMinus().match(s);
    // The sign is cut out and the two sides are closed up: "¥ - 12.50" gives "¥" and "12.50", so
    // the message receives "¥12.50".
    if (m.hasMatch())
        return t("a11y_negative_amount", { trimEnd(m.captured(1)) + trimStart(m.captured(3)) });
    // Accounting style: "(12.00)" is read as negative 12.00. The size check keeps a bare "()" from
    // becoming a negative amount with no digits.
    if (s.size() > 2 && s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')')))
        return t("a11y_negative_amount", { s.mid(1, s.size() - 2) });
    return s;
}

QString A11ySemantics::spokenMoney(double amount, const QString &currencySign)
{
    return spokenMoneyText(formatMoney(amount, -1, currencySign, 2));
}

// The sign is dropped, so -12.5 and 12.5 sound the same; a caller that needs the direction has to
// say it in words, as billSummary does with the type name. An empty result from the formatter
// gives an empty phrase rather than a unit without a number.
QString A11ySemantics::spokenAmountYuan(double amount, std::optional<bool> withThousands)
{
    const double v = std::fabs(amount) + 0.0; // -0.0 counts as 0
    const QString digits = formatMoney(v, -1, QString(), 2, true, withThousands);
    if (digits.isEmpty())
        return {};
    return t("a11y_amount_yuan", { digits });
}

// Types 0 and 5 share one word, as do 2 and 3. Any other value gives an empty string, which the
// joining callers leave out.
QString A11ySemantics::billTypeName(int billType)
{
    switch (billType) {
    case 0:
    case 5:
        return t("spend");
    case 1:
        return t("income");
    case 2:
    case 3:
        return t("transfer");
    default:
        return {};
    }
}

QString A11ySemantics::spokenMonthDay(qint64 seconds)
{
    // The date is taken in the local time zone, so the same seconds can name different days on
    // devices in different zones.
    const QDate d = QDateTime::fromSecsSinceEpoch(seconds).date();
    return t("a11y_stat_month_day", { QString::number(d.month()), QString::number(d.day()) });
}

QString A11ySemantics::billSummary(const QString &accountText, const QString &categoryName,
    const QString &remark, int billType, double amount, std::optional<bool> withThousands)
{
    // Type, category and amount form one phrase separated by spaces; account and remark follow
    // after commas. With both set, the result has the shape "type category amount，account，remark".
    const QString head
        = joinNonEmpty({ billTypeName(billType), categoryName, spokenAmountYuan(amount, withThousands) },
            QStringLiteral(" "));
    QStringList tail;
    if (!accountText.isEmpty())
        tail << t("a11y_bill_asset", { accountText });
    // A remark of nothing but blanks counts as none, so its message is not spoken with an empty
    // value.
    const QString r = remark.trimmed();
    if (!r.isEmpty())
        tail << t("a11y_bill_remark", { r });
    if (tail.isEmpty())
        return head;
    if (head.isEmpty())
        return tail.join(kComma);
    return head + kComma + tail.join(kComma);
}

QString A11ySemantics::saveSuccess(const QString &accountText, const QString &categoryName,
    const QString &remark, int billType, double amount)
{
    // Passes false for the thousands setting, while callers that give nothing leave that choice to
    // the formatter.
    return t(
        "a11y_save_success", { billSummary(accountText, categoryName, remark, billType, amount, false) });
}

void A11ySemantics::announceSaveSuccess(const QString &accountText, const QString &categoryName,
    QWidget *context, const QString &remark, int billType, double amount)
{
    announce(saveSuccess(accountText, categoryName, remark, billType, amount), context);
}

QString A11ySemantics::billPreviewMoneyLabel(
    std::optional<double> amount, const QString &a, const QString &b, const QString &c, const QString &label)
{
    // A missing amount is left out altogether, whereas an amount of 0 is still handed to the
    // formatter and spoken.
    return joinNonEmpty({ label, amount ? spokenAmountYuan(*amount) : QString(), a, b, c }, kComma);
}

QString A11ySemantics::billPreviewTagsLabel(const QStringList &tagNames)
{
    const QString names = joinNonEmpty(tagNames, kComma);
    if (names.isEmpty())
        return t("tag");
    return t("tag") + kComma + names;
}

QString A11ySemantics::billImageCellLabel(
    qint64 time, int billType, const QString &categoryName, double amount)
{
    return joinNonEmpty(
        { categoryName, billTypeName(billType), spokenAmountYuan(amount), spokenMonthDay(time) },
        QStringLiteral(" "));
}

QString A11ySemantics::billImageSectionLabel(bool collapsed, const QString &title)
{
    return title + kComma + t(collapsed ? "a11y_collapsed" : "a11y_expanded");
}

QString A11ySemantics::billImageIndexLabel(int index, int count)
{
    return t("a11y_bill_image_index", { QString::number(index), QString::number(count) });
}

QString A11ySemantics::billGroupLabel(
    const QString &currencySign, const QString &dateLabel, double reimbursed, double income, double expense)
{
    QStringList parts { dateLabel };
    const QString blank = QStringLiteral(" ");
    // Only totals above zero are spoken. With income 0, expense 30 and reimbursed 0, the label is
    // the date followed by the expense.
    if (income > 0)
        parts << t("income") + blank + spokenMoney(income, currencySign);
    if (expense > 0)
        parts << t("spend") + blank + spokenMoney(expense, currencySign);
    if (reimbursed > 0)
        parts << t("baoxiao") + blank + spokenMoney(reimbursed, currencySign);
    return joinNonEmpty(parts, kComma);
}

QString A11ySemantics::billCountLabel(int count)
{
    return t("a11y_bill_count", { QString::number(count) });
}

QString A11ySemantics::amountLabel(const QString &amountText)
{
    return t("a11y_amount_label", { amountText });
}

QString A11ySemantics::amountHint()
{
    return t("a11y_amount_hint");
}

QString A11ySemantics::remarkLabel()
{
    return t("a11y_remark_label");
}

std::optional<QString> A11ySemantics::balanceLabel(const std::optional<QString> &balanceText, bool hidden)
{
    // Checked before the text, so a hidden balance is announced as hidden and its figure cannot
    // slip into the label.
    if (hidden)
        return t("a11y_balance_hidden");
    if (!balanceText || balanceText->isEmpty())
        return std::nullopt;
    return t("a11y_balance", { spokenMoneyText(*balanceText) });
}

QString A11ySemantics::assetSummary(const std::optional<QString> &balanceText, const QString &accountName,
    bool amountHidden, const std::optional<QString> &available, bool hidden, bool notInCount,
    const std::optional<QString> &payDateHint)
{
    QStringList parts { accountName };
    // Without a balance text nothing is said about the balance, not even that it is hidden. An
    // empty text gives no label, and the empty part put in its place is dropped by the join.
    if (balanceText)
        parts << balanceLabel(balanceText, amountHidden).value_or(QString());
    if (available && !available->isEmpty())
        parts << t("a11y_available", { spokenMoneyText(*available) });
    parts << payDateHint.value_or(QString());
    if (hidden)
        parts << t("common_hidden");
    if (notInCount)
        parts << t("asset_not_count");
    return joinNonEmpty(parts, kComma);
}

QString A11ySemantics::assetGroupSummary(
    bool totalHidden, bool collapsed, const QString &groupName, const QString &totalText)
{
    QStringList parts { groupName };
    // Hiding wins over the text, so callers may pass the real total along with the flag.
    if (totalHidden)
        parts << t("a11y_asset_group_total_hidden");
    else if (!totalText.isEmpty())
        parts << t("a11y_asset_group_total", { spokenMoneyText(totalText) });
    parts << t(collapsed ? "a11y_collapsed" : "a11y_expanded");
    return joinNonEmpty(parts, kComma);
}

QString A11ySemantics::assetGroupHint(bool collapsed)
{
    return t(collapsed ? "a11y_double_tap_expand" : "a11y_double_tap_collapse");
}

QString A11ySemantics::statTimeRowLabel(const QString &balanceText, const QString &periodLabel,
    const QString &incomeText, const QString &expenseText)
{
    const QString blank = QStringLiteral(" ");
    const QStringList parts { periodLabel, t("income") + blank + spokenMoneyText(incomeText),
        t("spend") + blank + spokenMoneyText(expenseText),
        t("balance") + blank + spokenMoneyText(balanceText) };
    QStringList kept;
    // Tests the trimmed text, so a period label made of blanks is dropped too, which joinNonEmpty
    // would keep.
    for (const auto &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p;
    return kept.join(kComma);
}

QString A11ySemantics::statCategoryRowLabel(const QString &amountText, bool hasSubCategories,
    const std::optional<QString> &comparisonHint, const QString &categoryName, const QString &shareText)
{
    return joinNonEmpty(
        { categoryName, shareText.trimmed(), spokenMoneyText(amountText), comparisonHint.value_or(QString()),
            hasSubCategories ? t("a11y_expand_sub_category") : QString() },
        kComma);
}

std::optional<QString> A11ySemantics::statMomHint(
    const QString &differenceText, std::optional<double> previous, double current)
{
    if (!previous)
        return std::nullopt;
    const double d = current - *previous;
    // Differences below 0.01 count as no change: 100.00 against 100.004 gives no hint.
    if (std::fabs(d) < 0.01)
        return std::nullopt;
    // Only the direction comes from the numbers; the spoken size is the caller's text. For 120
    // after 100 the "up" message is used with whatever differenceText holds.
    return t(d > 0 ? "a11y_stat_mom_up" : "a11y_stat_mom_down", { spokenMoneyText(differenceText) });
}

QString A11ySemantics::statMemberLabel(
    const QString &amountText, const QString &memberName, const QString &shareText)
{
    return joinNonEmpty({ memberName, spokenMoneyText(amountText), shareText }, kComma);
}

QString A11ySemantics::statMetricLabel(const QString &title, const QString &amountText)
{
    return joinNonEmpty({ title, amountText.isEmpty() ? QString() : spokenMoneyText(amountText) }, kComma);
}

QString A11ySemantics::statMetricLabelFromValue(
    const QString &title, double amount, const QString &currencySign)
{
    return statMetricLabel(title, spokenMoney(amount, currencySign));
}

QString A11ySemantics::withSelectionState(const QString &text, bool selected)
{
    return text + kComma + t(selected ? "a11y_selected" : "a11y_unselected");
}

QString A11ySemantics::withSelected(const QString &text, bool selected)
{
    return selected ? text + kComma + t("a11y_selected") : text;
}

QString A11ySemantics::filterOptionLabel(const QString &title, const QString &value, bool selected)
{
    return withSelected(t("a11y_filter_option", { title, value }), selected);
}

QString A11ySemantics::filterToggleOptionLabel(const QString &title, const QString &value, bool selected)
{
    return withSelectionState(t("a11y_filter_option", { title, value }), selected);
}

QString A11ySemantics::filterEntryLabel(const QString &title, const QStringList &selectedNames)
{
    QStringList names;
    for (const auto &n : selectedNames)
        if (!n.isEmpty())
            names << n;
    if (names.isEmpty())
        return title;
    // A single name is spoken as it is. For "A", "", "B", "C" the empty name is not counted, so
    // the label ends in "A 等3项", where 3 includes A itself.
    if (names.size() == 1)
        return title + kComma + names.first();
    // These two words are Chinese in every language.
    return title + kComma + names.first() + QStringLiteral(" 等") + QString::number(names.size())
        + QStringLiteral("项");
}

QString A11ySemantics::categoryFilterItemLabel(const QString &name, bool selected,
    std::optional<bool> expanded, bool includeSelection, int selectedChildCount)
{
    // The parts are joined without dropping empty ones, so an empty name would leave a leading
    // comma. The fold state is added only when the caller passes one.
    QStringList parts { includeSelection ? withSelectionState(name, selected) : name };
    if (expanded)
        parts << t(*expanded ? "a11y_expanded" : "a11y_collapsed");
    if (selectedChildCount > 0)
        parts << t("a11y_selected_sub_count", { QString::number(selectedChildCount) });
    return parts.join(kComma);
}

QString A11ySemantics::searchFilterLabel(
    bool applied, const QString &title, const std::optional<QString> &summary)
{
    return joinNonEmpty(
        { title, summary.value_or(QString()), applied ? t("a11y_search_filter_applied") : QString() },
        kComma);
}

QString A11ySemantics::searchModeLabel(bool exact)
{
    return withSelected(t(exact ? "a11y_search_mode_exact" : "a11y_search_mode_fuzzy"), true);
}

void A11ySemantics::setAnnouncer(Announcer a)
{
    announcer() = std::move(a);
}

void A11ySemantics::announce(const QString &message, QWidget *context)
{
    if (message.isEmpty())
        return;
    // A context in a child widget is traced up to its top-level window. Without a context, nothing
    // is spoken unless a window of the app is active.
    QWidget *window = context ? context->window() : QApplication::activeWindow();
    if (!window)
        return;
    // An installed announcer replaces the Qt path below entirely. It is called after the checks
    // above, so it receives a window and a non-empty message.
    if (announcer()) {
        announcer()(window, message);
        return;
    }
    // Qt 6.4 has no announcement event: the window's description carries the
    // message and an alert makes screen readers read it.
    window->setAccessibleDescription(message);
    // The description has to be set before the alert goes out, because a screen reader fetches the
    // text from the window when the event arrives.
    QAccessibleEvent event(window, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

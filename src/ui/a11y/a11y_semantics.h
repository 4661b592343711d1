/*
 * Declares static builders that return finished phrases, plus two hooks that decide where message
 * texts come from and how announcements are delivered. The larger builders are made from the small
 * amount, type and selection helpers, so a change to one of those is heard in many labels. Nothing
 * is stored per object; the two hooks apply to the whole process. Argument order often differs
 * from spoken order, and many neighbouring arguments share a type, so the compiler will not notice
 * a swap.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The labels screen readers read on bill rows, headers, accounts, statistics
// and filters, built from plain values so every screen speaks amounts and
// states the same way. Amounts are read as the money formatter writes them.
class A11ySemantics {
public:
    // Message text by key with its arguments ("{0}"...). Set by start-up to
    // the text accessor; tests give their own.
    using TextSource = std::function<QString(const QString &key, const QStringList &args)>;
    // Replaces the source for all later lookups; an empty function brings back the built-in
    // tables. Labels that were already built keep their old text.
    static void setTextSource(TextSource source);
    static QString text(const QString &key, const QStringList &args = {});

    // Amounts.
    static QString spokenMoneyText(const QString &displayText);
    // Keeps the sign of the amount and speaks a negative one in words, unlike spokenAmountYuan,
    // which reads the absolute value.
    static QString spokenMoney(double amount, const QString &currencySign = QString());
    static QString spokenAmountYuan(double amount, std::optional<bool> withThousands = std::nullopt);
    static QString billTypeName(int billType);
    static QString spokenMonthDay(qint64 seconds);

    // Bills.
    static QString billSummary(const QString &accountText, const QString &categoryName, const QString &remark,
        int billType, double amount, std::optional<bool> withThousands = std::nullopt);
    // The billSummary phrase set into the "saved" message; it only builds the text and announces
    // nothing.
    static QString saveSuccess(const QString &accountText, const QString &categoryName, const QString &remark,
        int billType, double amount);
    // Here `context` comes third, ahead of the remark, and only picks the window that announces.
    static void announceSaveSuccess(const QString &accountText, const QString &categoryName, QWidget *context,
        const QString &remark, int billType, double amount);
    static QString billPreviewMoneyLabel(std::optional<double> amount, const QString &a, const QString &b,
        const QString &c, const QString &label);
    static QString billPreviewTagsLabel(const QStringList &tagNames);
    static QString billImageCellLabel(qint64 time, int billType, const QString &categoryName, double amount);
    static QString billImageSectionLabel(bool collapsed, const QString &title);
    static QString billImageIndexLabel(int index, int count);
    // Takes reimbursed, income, expense, but speaks income, expense, reimbursed after the date.
    static QString billGroupLabel(const QString &currencySign, const QString &dateLabel, double reimbursed,
        double income, double expense);
    static QString billCountLabel(int count);
    static QString amountLabel(const QString &amountText);
    static QString amountHint();
    static QString remarkLabel();

    // Accounts.
    static std::optional<QString> balanceLabel(const std::optional<QString> &balanceText, bool hidden);
    static QString assetSummary(const std::optional<QString> &balanceText, const QString &accountName,
        bool amountHidden = false, const std::optional<QString> &available = std::nullopt,
        bool hidden = false, bool notInCount = false,
        const std::optional<QString> &payDateHint = std::nullopt);
    static QString assetGroupSummary(
        bool totalHidden, bool collapsed, const QString &groupName, const QString &totalText);
    // Names what a double tap will do, so a collapsed group gets the expand hint.
    static QString assetGroupHint(bool collapsed);

    // Statistics.
    static QString statTimeRowLabel(const QString &balanceText, const QString &periodLabel,
        const QString &incomeText, const QString &expenseText);
    static QString statCategoryRowLabel(const QString &amountText, bool hasSubCategories,
        const std::optional<QString> &comparisonHint, const QString &categoryName, const QString &shareText);
    // No value when there is no earlier period or the change is too small to mention.
    static std::optional<QString> statMomHint(
        const QString &differenceText, std::optional<double> previous, double current);
    static QString statMemberLabel(
        const QString &amountText, const QString &memberName, const QString &shareText);
    static QString statMetricLabel(const QString &title, const QString &amountText);
    static QString statMetricLabelFromValue(const QString &title, double amount, const QString &currencySign);

    // Filters, search and selection.
    static QString withSelectionState(const QString &text, bool selected);
    static QString withSelected(const QString &text, bool selected);
    static QString filterOptionLabel(const QString &title, const QString &value, bool selected);
    static QString filterToggleOptionLabel(const QString &title, const QString &value, bool selected);
    static QString filterEntryLabel(const QString &title, const QStringList &selectedNames);
    // With `includeSelection` false the value of `selected` is ignored. A `selectedChildCount` of
    // 0 or less adds nothing.
    static QString categoryFilterItemLabel(const QString &name, bool selected,
        std::optional<bool> expanded = std::nullopt, bool includeSelection = true,
        int selectedChildCount = 0);
    static QString searchFilterLabel(
        bool applied, const QString &title, const std::optional<QString> &summary = std::nullopt);
    static QString searchModeLabel(bool exact);

    // Asks the platform's accessibility service to speak `message` for the
    // window of `context` (the active window when none). Empty messages and a
    // missing window send nothing.
    using Announcer = std::function<void(QWidget *window, const QString &message)>;
    // An empty function restores the default delivery through Qt's accessibility events.
    static void setAnnouncer(Announcer announcer);
    static void announce(const QString &message, QWidget *context = nullptr);
};

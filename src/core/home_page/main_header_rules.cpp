/*
 * Turns the totals of a period into the three labelled amounts of the header card, and picks the
 * cover and book name shown with them. The list overload of preview only unpacks its list and
 * calls the other one, which words the labels by period kind and then orders the three items by
 * mode. The mode is kept in the user's key-value store: readPreviewMode reads it and
 * switchPreviewMode writes the following one. Session, current book and store are asked again on
 * each call that needs them.
 */
#include "core/home_page/main_header_rules.h"

#include "bean/book.h"
#include "book/book_manager.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

namespace {
QString amountText(double amount)
{
    // Type -1: no "+" for a positive total, "-" for a negative one.
    return formatMoney(amount, -1, CurrencyHelper::getCommonCurrencySign());
}
} // namespace

QString HeaderPreview::bottomLine() const
{
    return first.label + QStringLiteral(": ") + first.amount + QStringLiteral("  ") + second.label
        + QStringLiteral(": ") + second.amount;
}

QString HeaderPreview::semanticsLabel() const
{
    const QStringList parts { top.label, top.amount, first.label, first.amount, second.label, second.amount };
    return S::a11y_home_header_image() + QStringLiteral(": ") + parts.join(u' ');
}

MainHeaderRules::PeriodKind MainHeaderRules::periodKind(const DateFilter &filter)
{
    // The year is tested before the month, so a filter without a year counts as All even when it
    // carries a month.
    if (filter.year < 1)
        return PeriodKind::All;
    if (filter.month < 1)
        return PeriodKind::Year;
    return PeriodKind::Month;
}

HeaderPreview MainHeaderRules::preview(const HomePageDataList &list, int mode)
{
    // A list without a day list yields an empty StatSet instead of a null dereference.
    return preview(list.dateFilter, list.dayList ? list.dayList->statSet() : StatSet(), mode);
}

HeaderPreview MainHeaderRules::preview(const DateFilter &period, const StatSet &totals, int mode)
{
    const PeriodKind kind = periodKind(period);
    const auto pick = [kind](QString all, QString year, QString month) {
        return kind == PeriodKind::All ? all : kind == PeriodKind::Year ? year : month;
    };
    const HeaderPreviewItem spend { pick(S::all_default_spend(), S::annual_spend(), S::month_spend()),
        amountText(totals.totalSpend()) };
    const HeaderPreviewItem income { pick(S::all_default_income(), S::annual_income(), S::month_income()),
        amountText(totals.totalIncome()) };
    const HeaderPreviewItem balance { pick(S::all_default_balance(), S::annual_balance(), S::month_balance()),
        amountText(totals.jieYu()) };
    switch (mode) {
    case 0:
        return { spend, income, balance };
    case 1:
        return { income, spend, balance };
    default:
        return { balance, income, spend };
    }
}

int MainHeaderRules::readPreviewMode()
{
    // The range is checked on the 64-bit value, before the cast, so a huge stored number cannot
    // wrap into a valid mode.
    const qint64 v = KV::getUserInt(QString::fromLatin1(kPreviewModeKey), 2).value_or(2);
    return v < 0 || v > 2 ? 2 : int(v);
}

int MainHeaderRules::switchPreviewMode(int mode)
{
    // Steps 0, 1, 2 and back to 0: for mode 2, (2 + 1) % 3 is 0.
    const int next = (mode + 1) % 3;
    KV::saveUserInt(QString::fromLatin1(kPreviewModeKey), next);
    return next;
}

QString MainHeaderRules::coverOf(const std::optional<QString> &override)
{
    if (!SessionContext::instance().signedIn())
        return Book::DEFAULT_COVER();
    // Tests whether an override was given, not whether it has text, so an empty override still
    // wins over the book's cover.
    if (override)
        return *override;
    return BookManager::instance().currentBook().getCover();
}

bool MainHeaderRules::showsPicture(const QString &cover)
{
    return !cover.isEmpty() && cover != QStringLiteral("--") && cover != QStringLiteral("-");
}

QString MainHeaderRules::bookName()
{
    const Book &book = BookManager::instance().currentBook();
    return book.name && !book.name->isEmpty() ? *book.name : S::book_default_name();
}

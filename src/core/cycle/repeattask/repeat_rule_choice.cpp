/*
 * Holds the rule picker's selection as text values kept per type, and turns it into labels, hints
 * and a final result. Edits go through updateValues, which changes the list of the current type,
 * so setType has to come before an edit meant for another type. Month toggling adds the limit and
 * conflict rules on top, and year dates add a duplicate check and the limit. Confirming works on a
 * copy, so sorting or folding a full week into a daily rule leaves the held choice as it was.
 */
#include "core/cycle/repeattask/repeat_rule_choice.h"

#include "common/json/json_field.h"
#include "generated/l10n/s.h"

#include <algorithm>

namespace rule_choice_detail {
int asInt(const QString &text)
{
    return int(parseAsInt(Json(text.toStdString()), 0));
}

// The chosen values of `subset`, in option order, as labels joined by "、".
QString hintLabels(const QList<int> &chosen, const QList<int> &subset)
{
    // Takes a value once even if it was chosen twice, then orders by picker position: 301 followed
    // by 291 gives "29+、30+".
    QList<int> in;
    for (int v : chosen)
        if (subset.contains(v) && !in.contains(v))
            in << v;
    std::sort(in.begin(), in.end(),
        [](int a, int b) { return RepeatRuleChoice::monthSort(a) < RepeatRuleChoice::monthSort(b); });
    QStringList labels;
    for (int v : in)
        labels << RepeatRuleChoice::monthLabel(v);
    return labels.join(QStringLiteral("、"));
}
} // namespace rule_choice_detail

const QStringList &RepeatRuleChoice::types()
{
    static const QStringList t { QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"),
        QStringLiteral("year"), QStringLiteral("bystep"), QStringLiteral("workday") };
    return t;
}

QString RepeatRuleChoice::typeTitle(const QString &type)
{
    if (type == QLatin1String("day"))
        return S::repeattask_repeat_day();
    if (type == QLatin1String("week"))
        return S::repeattask_repeat_week();
    if (type == QLatin1String("month"))
        return S::repeattask_repeat_month();
    if (type == QLatin1String("year"))
        return S::repeattask_repeat_year();
    if (type == QLatin1String("bystep"))
        return S::repeattask_repeat_bystep();
    if (type == QLatin1String("workday"))
        return S::repeattask_repeat_legal_workday();
    return QString();
}

// Without an initial rule the picker starts on month with no list at all, so confirm returns none
// until a value is picked.
RepeatRuleChoice::RepeatRuleChoice(const std::optional<RepeatConfig> &initial)
{
    if (!initial) {
        _type = QStringLiteral("month");
        return;
    }
    _type = initial->type;
    _valuesByType.insert(_type, initial->value);
}

std::optional<QStringList> RepeatRuleChoice::values(const QString &type) const
{
    // Looks up without inserting, so a type nobody touched stays distinguishable from one whose
    // values were all removed.
    const auto it = _valuesByType.constFind(type);
    if (it == _valuesByType.constEnd())
        return std::nullopt;
    return *it;
}

void RepeatRuleChoice::updateValues(const QString &value, bool selected, bool singleValue)
{
    // The lookup creates an empty list when the type has none yet, even for a removal. Readers
    // that need a value must therefore test for emptiness as well as for absence.
    QStringList &list = _valuesByType[_type];
    if (!selected)
        list.removeAll(value);
    else if (singleValue)
        list = QStringList { value };
    else
        list << value;
}

bool RepeatRuleChoice::toggleMonthValue(int value, bool select)
{
    const QString text = QString::number(value);
    if (!select) {
        updateValues(text, false);
        return true;
    }
    // The limit comes first: at 10 even a value that would replace one is refused.
    if (currentValues().size() >= kMaxValues)
        return false;
    updateValues(text, true);
    // Conflicts go only after the new value is in. With nine values including 29, adding 291 makes
    // ten and then drops 29, ending at nine again.
    for (int gone : monthConflicts(value))
        updateValues(QString::number(gone), false);
    return true;
}

RepeatRuleChoice::YearAdd RepeatRuleChoice::addYearDate()
{
    const QString text = QString::number(yearMonth) + QLatin1Char('-') + QString::number(yearDay);
    // The duplicate test precedes the limit, so adding a date already held reports Present even
    // when ten dates are chosen.
    if (currentValues().contains(text))
        return YearAdd::Present;
    if (currentValues().size() >= kMaxValues)
        return YearAdd::Limit;
    updateValues(text, true);
    return YearAdd::Added;
}

// Writes to the every-N-days list whatever the current type is, and treats a missing list and an
// emptied one alike. An existing value is left alone.
void RepeatRuleChoice::ensureStepValue()
{
    if (values(QStringLiteral("bystep")).value_or(QStringList()).isEmpty())
        _valuesByType[QStringLiteral("bystep")] = QStringList { QString::number(kDefaultStep) };
}

const QList<int> &RepeatRuleChoice::monthOptions()
{
    static const QList<int> options = [] {
        QList<int> o;
        for (int d = 1; d <= 31; ++d)
            o << d;
        // This order is also the sort order used by monthSort: 291, 301 and 32 come after 31
        // although 32 is the smallest of the three.
        o << 291 << 301 << 32;
        return o;
    }();
    return options;
}

QString RepeatRuleChoice::monthLabel(int value)
{
    if (value == 32)
        return S::last_date_of_month();
    if (value == 291)
        return QStringLiteral("29+");
    if (value == 301)
        return QStringLiteral("30+");
    return QString::number(value);
}

// The rank is the index in monthOptions, so 1 gives 0, 31 gives 30, 291 gives 31 and 32 gives 33.
// A value outside the options ranks by its own number.
int RepeatRuleChoice::monthSort(int value)
{
    const int at = int(monthOptions().indexOf(value));
    return at >= 0 ? at : value;
}

// The pairs are symmetric, so the value picked last wins whichever side it is on: 29 against 291,
// 30 against 301, and 32 against both plus values. 291 and 301 do not exclude each other, which is
// why monthHint has a case for the two together. A new pair needs an entry on both sides.
QList<int> RepeatRuleChoice::monthConflicts(int value)
{
    switch (value) {
    case 29:
        return { 291 };
    case 291:
        return { 29, 32 };
    case 30:
        return { 301 };
    case 301:
        return { 30, 32 };
    case 32:
        return { 291, 301 };
    default:
        return {};
    }
}

QString RepeatRuleChoice::limitText()
{
    // The number is written out here, so it has to change together with kMaxValues.
    return S::repeattask_repeat_max_prefix() + QStringLiteral(" 10 ") + S::repeattask_repeat_max_suffix();
}

QString RepeatRuleChoice::hint() const
{
    if (_type == QLatin1String("day"))
        return S::repeattask_repeat_day_hint();
    if (_type == QLatin1String("week"))
        return S::repeattask_repeat_week_hint();
    if (_type == QLatin1String("month"))
        return monthHint();
    if (_type == QLatin1String("year"))
        return S::repeattask_repeat_year_hint();
    if (_type == QLatin1String("bystep"))
        return S::repeattask_repeat_bystep_hint();
    if (_type == QLatin1String("workday"))
        return S::repeattask_repeat_legal_workday_hint();
    return QString();
}

QString RepeatRuleChoice::monthHint() const
{
    QList<int> chosen;
    for (const QString &v : values(QStringLiteral("month")).value_or(QStringList()))
        chosen << rule_choice_detail::asInt(v);
    if (chosen.isEmpty())
        return S::repeattask_repeat_month_hint();
    // The last day decides the hint alone, before the plus and late days are looked at; 32
    // together with 31 still gives this text.
    if (chosen.contains(32))
        return S::repeattask_repeat_month_hint2();
    const QList<int> plusSet { 291, 301 };
    const QList<int> lateSet { 29, 30, 31 };
    const bool plus = chosen.contains(291) || chosen.contains(301);
    const bool late = std::any_of(chosen.begin(), chosen.end(), [&](int v) { return lateSet.contains(v); });
    if (plus && late)
        return S::repeattask_month_hint_mixed(
            rule_choice_detail::hintLabels(chosen, plusSet), rule_choice_detail::hintLabels(chosen, lateSet));
    if (plus) {
        if (chosen.contains(291) && chosen.contains(301)) {
            const QString labels = rule_choice_detail::hintLabels(chosen, plusSet);
            // The second argument is the same label list without its plus signs: "29+、30+" becomes
            // "29、30".
            return S::repeattask_month_hint_29plus_30plus(labels, QString(labels).remove(QLatin1Char('+')));
        }
        const int v = chosen.contains(291) ? 291 : 301;
        return S::repeattask_month_hint_plus_single(
            monthLabel(v), v == 291 ? QStringLiteral("29") : QStringLiteral("30"));
    }
    if (late) {
        const QString labels = rule_choice_detail::hintLabels(chosen, lateSet);
        return S::repeattask_month_hint_30plus(labels, labels);
    }
    return S::repeattask_repeat_month_hint();
}

RepeatConfig RepeatRuleChoice::Confirmed::config() const
{
    RepeatConfig c;
    c.type = type;
    // An absent list becomes an empty one, so a daily or workday rule yields a config with no
    // values.
    c.value = values.value_or(QStringList());
    return c;
}

std::optional<RepeatRuleChoice::Confirmed> RepeatRuleChoice::confirm() const
{
    Confirmed out { _type, values(_type) };
    const bool valueless = _type == QLatin1String("day") || _type == QLatin1String("workday");
    // Besides refusing an unfinished choice, this guarantees that the week, month and year
    // branches below have a list to dereference.
    if (!valueless && (!out.values || out.values->isEmpty()))
        return std::nullopt;
    // Seven or more weekday entries become a plain daily rule without values. The picker itself
    // stays on week.
    if (_type == QLatin1String("week") && out.values->size() >= 7) {
        out.type = QStringLiteral("day");
        out.values = std::nullopt;
        return out;
    }
    if (!out.values)
        return out;
    QStringList &v = *out.values;
    if (_type == QLatin1String("week")) {
        std::stable_sort(v.begin(), v.end(), [](const QString &a, const QString &b) {
            return rule_choice_detail::asInt(a) < rule_choice_detail::asInt(b);
        });
    } else if (_type == QLatin1String("month")) {
        std::stable_sort(v.begin(), v.end(), [](const QString &a, const QString &b) {
            return monthSort(rule_choice_detail::asInt(a)) < monthSort(rule_choice_detail::asInt(b));
        });
    } else if (_type == QLatin1String("year")) {
        // Dates compare as number pairs, not as text: "2-10" gives (2, 10) and sorts before "10-1"
        // with (10, 1), where a text comparison would put "10-1" first.
        const auto key = [](const QString &t) {
            const QStringList parts = t.split(QLatin1Char('-'));
            return std::pair(
                rule_choice_detail::asInt(parts.value(0)), rule_choice_detail::asInt(parts.value(1)));
        };
        std::stable_sort(
            v.begin(), v.end(), [&](const QString &a, const QString &b) { return key(a) < key(b); });
    }
    return out;
}

#pragma once

#include "common/records/repeat_task.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The choice the rule picker holds while its sheet is open: the rule type
// and, per type, its values, so going from Monthly to Weekly and back keeps
// the monthly days. Nothing reaches the editor before `confirm`.
class RepeatRuleChoice {
public:
    static constexpr int kMaxValues = 10;
    static constexpr int kDefaultStep = 15;
    static constexpr int kMaxStep = 150;

    // The types in the order of their chips.
    static const QStringList &types();
    static QString typeTitle(const QString &type);

    explicit RepeatRuleChoice(const std::optional<RepeatConfig> &initial = std::nullopt);

    QString type() const { return _type; }
    void setType(const QString &type) { _type = type; }
    // None for a type nothing was chosen for.
    std::optional<QStringList> values(const QString &type) const;
    QStringList currentValues() const { return values(_type).value_or(QStringList()); }
    bool isChosen(const QString &value) const { return currentValues().contains(value); }

    // Appends (or, with `singleValue`, replaces by) the value, or removes it.
    void updateValues(const QString &value, bool selected, bool singleValue = false);
    // False when the limit refused the value (the caller shows the limit).
    bool toggleMonthValue(int value, bool select);
    enum class YearAdd { Added, Present, Limit };
    YearAdd addYearDate();
    void removeYearDate(const QString &date) { updateValues(date, false); }
    int yearMonth = 1;
    int yearDay = 1;
    // The every-N-days list holds one value whenever its content is shown.
    void ensureStepValue();

    // 1..31, then 29+, 30+ and the last day.
    static const QList<int> &monthOptions();
    static QString monthLabel(int value);
    static int monthSort(int value);
    static QList<int> monthConflicts(int value);

    QString hint() const;
    QString monthHint() const;
    // "Maximum of 10 can be added".
    static QString limitText();

    struct Confirmed {
        QString type;
        std::optional<QStringList> values;
        RepeatConfig config() const;
    };
    // None when the type needs values and has none (the caller shows
    // "Please select a recurring cycle").
    std::optional<Confirmed> confirm() const;

private:
    QString _type;
    QMap<QString, QStringList> _valuesByType;
};

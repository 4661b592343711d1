#pragma once

#include <QObject>

// The change stamp the home's budget cards watch: the current time in
// milliseconds whenever the displayed period or the card settings change,
// and one more for every forced reload.
class HomeBudgetRefreshProvider : public QObject {
    Q_OBJECT
public:
    static HomeBudgetRefreshProvider &instance();

    qint64 value() const { return _value; }
    void increment()
    {
        ++_value;
        emit changed(_value);
    }

signals:
    void changed(qint64 value);

private:
    HomeBudgetRefreshProvider();
    void stamp();

    qint64 _value = 0;
};

inline HomeBudgetRefreshProvider &homeBudgetRefreshProvider()
{
    return HomeBudgetRefreshProvider::instance();
}

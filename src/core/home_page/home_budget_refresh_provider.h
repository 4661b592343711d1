#pragma once

#include <QObject>

// The number the home's budget card watches: every increment makes it
// load the budget of the displayed period again.
class HomeBudgetRefreshProvider : public QObject {
    Q_OBJECT
public:
    static HomeBudgetRefreshProvider &instance();

    int value() const { return _value; }
    void increment()
    {
        ++_value;
        emit changed(_value);
    }

signals:
    void changed(int value);

private:
    HomeBudgetRefreshProvider() = default;
    int _value = 0;
};

inline HomeBudgetRefreshProvider &homeBudgetRefreshProvider()
{
    return HomeBudgetRefreshProvider::instance();
}

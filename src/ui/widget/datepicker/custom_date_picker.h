#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class NumberWheel;

// Year, month and day wheels. The time of the value is carried along.
// Choosing a month shorter than the day keeps the day within it.
class CustomDatePicker : public QWidget {
    Q_OBJECT
public:
    CustomDatePicker(std::optional<QDateTime> date, std::function<void(const QDateTime &)> onChanged,
        QWidget *parent = nullptr);

    QDateTime value() const { return _date; }
    int lastDay() const;
    NumberWheel *yearWheel() const { return _year; }
    NumberWheel *monthWheel() const { return _month; }
    NumberWheel *dayWheel() const { return _day; }

    QSize sizeHint() const override { return { 320, 210 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool onKey(QKeyEvent *e, NumberWheel *wheel);
    void setDate(int year, int month, int day);

    QDateTime _date;
    std::function<void(const QDateTime &)> _onChanged;
    NumberWheel *_year = nullptr;
    NumberWheel *_month = nullptr;
    NumberWheel *_day = nullptr;
    bool _syncing = false;
};

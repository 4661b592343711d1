#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class NumberWheel;
class QLineEdit;
class QKeyEvent;

// Hour and minute wheels that also take typed digits, the arrow and page
// keys, Tab and Enter. The date part of the value is carried along (the up
// and down keys can move it across midnight).
class CustomTimePicker : public QWidget {
    Q_OBJECT
public:
    enum class Field { None, Hour, Minute };

    CustomTimePicker(QDateTime date, std::function<void(const QDateTime &)> onChanged,
        std::function<void()> onConfirm = {}, QWidget *parent = nullptr);

    QDateTime value() const { return _date; }
    Field focusedField() const;
    NumberWheel *hourWheel() const { return _hour; }
    NumberWheel *minuteWheel() const { return _minute; }
    QLineEdit *hiddenInput() const { return _hidden; }
    const QList<int> &hourDigits() const { return _hourDigits; }
    const QList<int> &minuteDigits() const { return _minuteDigits; }

    QSize sizeHint() const override { return { 280, 210 }; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool onKey(QKeyEvent *e);
    void switchFocusedField();
    void focusField(Field field);
    void clearDigits();
    void inputHour(int digit);
    void inputMinute(int digit);
    void switchUpDown(bool up);
    void setTime(int hour, int minute);
    void checkHiddenInputValue(const QString &text);

    QDateTime _date;
    std::function<void(const QDateTime &)> _onChanged;
    std::function<void()> _onConfirm;
    NumberWheel *_hour = nullptr;
    NumberWheel *_minute = nullptr;
    QLineEdit *_hidden = nullptr;
    QList<int> _hourDigits;
    QList<int> _minuteDigits;
};

// The digit keys of the main keyboard and of the number pad: the digit, or
// -1 for any other key.
int digitOfKey(const QKeyEvent *e);

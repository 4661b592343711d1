#pragma once

#include <QString>
#include <Qt>

#include <functional>
#include <optional>

// The amount keypad's logic: one expression text (a number, or a number, one
// pending "+" or "-" and a second number) edited by sixteen keys, evaluated
// with 2-decimal money arithmetic. The view draws the keys and forwards taps
// and physical keys; this decides what each does.
class CalculatePanelState {
public:
    // Key indexes, four per row, left to right, top to bottom.
    enum Key {
        Key1 = 0,
        Key2 = 1,
        Key3 = 2,
        KeyDelete = 3,
        Key4 = 4,
        Key5 = 5,
        Key6 = 6,
        KeyMinus = 7,
        Key7 = 8,
        Key8 = 9,
        Key9 = 10,
        KeyPlus = 11,
        KeyAgain = 12,
        Key0 = 13,
        KeyPoint = 14,
        KeySave = 15,
    };
    static constexpr int kKeyCount = 16;
    static constexpr qint64 kAgainGuardMs = 300;

    struct Callbacks {
        // (record more, amount): true when the page started the save.
        std::function<bool(bool, double)> onSave {};
        // (amount, text) after each taken editing key.
        std::function<void(double, const QString &)> onValueChanged {};
        // A refusal the user is told of.
        std::function<void(const QString &)> toast {};
    };

    CalculatePanelState(Callbacks callbacks, bool recordMoreEnabled, double initValue = 0);

    // The one evaluator of the entry page's amount texts: a number or one
    // addition or subtraction, 2 decimals, never below 0.
    static double calculateValue(const std::optional<QString> &text);

    // A tap on the key of that index; true when the key was taken.
    bool onCellCallback(int index);
    // Long press on Delete: back to "0".
    void clear();
    // A physical key: `down` is false for a release. True when taken.
    bool onKeyboardInput(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text, bool down);
    // The key index of a physical key, or none.
    static std::optional<int> keyIndexOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);
    // The digit a digit key stands for, or -1.
    static int digitOf(int index);

    const QString &text() const { return _text; }
    // The page replaces the text when it switches inputs.
    void setText(const QString &text) { _text = text; }
    bool recordMoreEnabled() const { return _recordMoreEnabled; }
    void setRecordMoreEnabled(bool on) { _recordMoreEnabled = on; }

private:
    bool onDigit(int d);
    bool onPoint();
    bool onDelete();
    void onOperator(QChar op);
    bool onSaveKey(bool recordMore);
    bool refuse(const QString &message);
    void changed();

    Callbacks _cb;
    bool _recordMoreEnabled;
    QString _text = QStringLiteral("0");
    std::optional<qint64> _lastAgainMs;
};

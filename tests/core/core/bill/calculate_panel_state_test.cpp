/*
 * Drives the amount keypad through its key callback and checks the text it builds, the value it
 * evaluates and what it reports to the page. A small recording page collects saves, value changes
 * and toasts, so a test can tell a taken key from a refused one. Table rows start from a given
 * text, press keys and compare the outcome of the last key. Further tests cover saving with a
 * controlled clock, and the mapping from physical keys to keypad keys. Amounts stay between zero
 * and a largest value of 9999999999.99.
 */
#include "core/bill/calculate_panel_state.h"

#include "generated/l10n/s.h"
#include "support/scoped_clock.h"
#include "utils/money/dv_money_formatter.h"

#include <gtest/gtest.h>

namespace {

using K = CalculatePanelState;

// The separators the start-up fixes before any amount is typed.
class CalculatePanelStateTest : public ::testing::Test {
protected:
    void SetUp() override { DVMoneyFormatter::initFromNative(); }
};

// A keypad whose calls are recorded.
struct Pad {
    QStringList toasts;
    QList<QPair<double, QString>> values;
    QList<QPair<bool, double>> saves;
    // What the page answers to a save. False stands for a refusal, after which the keypad must
    // keep its text.
    bool saveAnswer = true;
    // Declared after the lists, so they exist before the state whose callbacks write into them.
    // Those callbacks hold the address of this object, so a pad must not be copied or moved.
    CalculatePanelState state;

    // Passing false gives a keypad outside new mode, where the Again key is not accepted.
    explicit Pad(bool recordMore = true)
        : state({ .onSave =
                        [this](bool more, double amount) {
                            saves << qMakePair(more, amount);
                            return saveAnswer;
                        },
                    .onValueChanged = [this](double v, const QString &t) { values << qMakePair(v, t); },
                    .toast = [this](const QString &t) { toasts << t; } },
            recordMore)
    {
    }

    // Types a sequence: digits, '.', '+', '-', '<' (Delete).
    void type(const QString &keys)
    {
        for (QChar ch : keys)
            state.onCellCallback(indexOf(ch));
    }
    // Turns a character into a cell number of the keypad.
    static int indexOf(QChar ch)
    {
        if (ch.isDigit()) {
            const int d = ch.digitValue();
            // The digits fill three cells of each row of four, so one cell is skipped after every
            // third digit: 3 gives 2 + 0 = 2, 4 gives 3 + 1 = 4 and 9 gives 8 + 2 = 10. Zero lies
            // outside this pattern.
            return d == 0 ? K::Key0 : (d - 1) + (d - 1) / 3;
        }
        switch (ch.unicode()) {
        case '.':
            return K::KeyPoint;
        case '+':
            return K::KeyPlus;
        case '-':
            return K::KeyMinus;
        // Every other character counts as Delete, not just '<', so a mistyped key in a table row
        // would delete silently.
        default:
            return K::KeyDelete;
        }
    }
};

TEST_F(CalculatePanelStateTest, EvaluatesEveryAmountTextOfTheEntryPage)
{
    // A trailing operator is ignored ("12.50+" is 12.5), a leading zero is harmless ("5+03" is 8),
    // a negative result becomes 0 ("3-5"), and missing, empty or unreadable text is 0 as well. The
    // comparison allows for the tiny rounding error of 0.1 + 0.2 in binary.
    const struct {
        std::optional<QString> text;
        double value;
    } cases[] = {
        { std::nullopt, 0 },
        { "", 0 },
        { "12.5", 12.5 },
        { "0.1+0.2", 0.3 },
        { "12.50+", 12.5 },
        { "8-", 8 },
        { "3-5", 0 },
        { "5+03", 8 },
        { "10.25-0.05", 10.2 },
        { "abc", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        EXPECT_DOUBLE_EQ(CalculatePanelState::calculateValue(c.text), c.value);
    }
}

// Each row types keys from a starting text and expects the text after them,
// the refusal toast of the last key (empty: none) and whether it was taken.
TEST_F(CalculatePanelStateTest, DigitDecimalOperatorAndDeleteLimits)
{
    const QString tooLarge = S::bill_money_too_large();
    const QString twoDecimals = S::calculator_two_long_digital();
    // An operator on a finished sum first evaluates it: "5+3" and '-' give "8-". "3-5" and '+'
    // give just "0", because the result is held at zero and zero takes no operator. At the upper
    // limit, 9999999999.98 + 0.01 is exactly the largest amount and passes, while 0.02 would reach
    // 10000000000.00 and is refused. The first number may have ten integer digits and the second
    // eleven, both with two decimals.
    const struct {
        const char *start;
        const char *keys;
        const char *text;
        QString toast;
        bool lastTaken;
    } cases[] = {
        // operators
        { "5+", "-", "5-", {}, true },
        { "5+", "+", "5+", {}, true },
        { "5-", "+", "5+", {}, true },
        { "5+3", "-", "8-", {}, true },
        { "3-5", "+", "0", {}, true },
        { "12.5", "+", "12.50+", {}, true },
        { "0", "+", "0", {}, true },
        // delete
        { "12.50+", "<", "12.50", {}, true },
        { "12.50", "<", "12.5", {}, true },
        { "12.00", "<", "12", {}, true },
        { "3+1.0", "<", "3+1", {}, true },
        { "0.5", "<", "0.", {}, true },
        { "0.", "<", "0", {}, true },
        { "0", "<", "0", {}, false },
        // digits of the first number
        { "0", "0", "0", {}, true },
        { "0", "7", "7", {}, true },
        { "0.00", "7", "7", {}, true },
        { "123456789", "0", "1234567890", {}, true },
        { "1234567890", "1", "1234567890", tooLarge, false },
        { "1234567890.", "1", "1234567890.", tooLarge, false },
        { "1.23", "4", "1.23", twoDecimals, false },
        { "1.2", "3", "1.23", {}, true },
        // the second number: one more integer digit, the same decimals
        { "1-", "12345678901", "1-12345678901", {}, true },
        { "1-12345678901", "2", "1-12345678901", tooLarge, false },
        // a sum may not pass the largest amount
        { "1+", "1234567890", "1+1234567890", {}, true },
        { "1+1234567890", "1", "1+1234567890", tooLarge, false },
        { "9999999999.99+", "1", "9999999999.99+", tooLarge, false },
        { "9999999999.98+0.0", "1", "9999999999.98+0.01", {}, true },
        { "9999999999.98+0.0", "2", "9999999999.98+0.0", tooLarge, false },
        { "1+2.34", "5", "1+2.34", twoDecimals, false },
        { "5+0", "3", "5+03", {}, true },
        // decimal point
        { "12", ".", "12.", {}, true },
        { "12.", ".", "12.", {}, false },
        { "5+", ".", "5+0.", {}, true },
        { "5+1.", ".", "5+1.", {}, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " then " + c.keys);
        Pad pad;
        // Sets the text directly, without key limits or a value report, so a row can begin right
        // at a limit.
        pad.state.setText(QString::fromUtf8(c.start));
        const QString keys = QString::fromUtf8(c.keys);
        // Types all keys except the last. The lists are then cleared, so the toast and the report
        // checked below belong to the last key alone.
        pad.type(keys.left(keys.size() - 1));
        pad.toasts.clear();
        pad.values.clear();
        const bool taken = pad.state.onCellCallback(Pad::indexOf(keys.back()));
        EXPECT_EQ(pad.state.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(taken, c.lastTaken);
        // Reading position 0 of an empty list gives an empty string, so this one comparison also
        // covers the rows that expect no toast.
        EXPECT_EQ(pad.toasts.value(0), c.toast);
        // The page hears of every taken editing key and of no refused one.
        ASSERT_EQ(pad.values.size(), taken ? 1 : 0);
        if (taken) {
            EXPECT_EQ(pad.values[0].second, pad.state.text());
        }
    }
}

TEST_F(CalculatePanelStateTest, SaveAndAgainHandTheEvaluatedAmountOver)
{
    // The Again key measures the time between presses, so the test moves the time by hand instead
    // of waiting.
    ScopedManualClock clock(1'000'000);
    Pad pad;
    pad.state.setText(QStringLiteral("3-5"));
    EXPECT_TRUE(pad.state.onCellCallback(K::KeySave));
    ASSERT_EQ(pad.saves.size(), 1);
    EXPECT_EQ(pad.saves[0], qMakePair(false, 0.0)) << "a negative result is handed over as 0";
    // An accepted save starts the next entry from zero.
    EXPECT_EQ(pad.state.text(), "0");

    // Again within 300 ms of the previous press saves once.
    pad.state.setText(QStringLiteral("12"));
    EXPECT_TRUE(pad.state.onCellCallback(K::KeyAgain));
    clock.clock->advanceMs(100);
    pad.state.setText(QStringLiteral("12"));
    EXPECT_FALSE(pad.state.onCellCallback(K::KeyAgain));
    // Now 400 ms after the accepted press and 300 ms after the refused one, so the press counts
    // again.
    clock.clock->advanceMs(300);
    EXPECT_TRUE(pad.state.onCellCallback(K::KeyAgain));
    // One save from the Save key and two from Again; the press after 100 ms added none.
    EXPECT_EQ(pad.saves.size(), 3);

    // A save the page refuses keeps the text.
    pad.saveAnswer = false;
    pad.state.setText(QStringLiteral("9"));
    EXPECT_FALSE(pad.state.onCellCallback(K::KeySave));
    EXPECT_EQ(pad.state.text(), "9");
    // This holds for the whole run so far, so neither the saves nor the texts set by the page were
    // reported as value changes.
    EXPECT_TRUE(pad.values.isEmpty()) << "saving reports no value change";

    Pad editing(false);
    EXPECT_FALSE(editing.state.onCellCallback(K::KeyAgain)) << "Again is disabled outside new mode";
    EXPECT_TRUE(editing.saves.isEmpty());

    // A text the page put in whose result passes the largest amount is not handed over.
    Pad over;
    // Each number is within the limit but the sum is about twice the largest amount. Setting text
    // doesn't check that, so the save has to.
    over.state.setText(QStringLiteral("9999999999.99+9999999999.99"));
    EXPECT_FALSE(over.state.onCellCallback(K::KeySave));
    EXPECT_TRUE(over.saves.isEmpty());
    EXPECT_EQ(over.toasts, QStringList { S::bill_money_too_large() });
}

TEST_F(CalculatePanelStateTest, PhysicalKeysMapToKeypadKeys)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    // The same key can differ by where it sits: '=' acts as plus on the number pad and does
    // nothing on the main keyboard. The character 0x3002 counts as a decimal point both as a key
    // code and when it arrives only as the text of an unknown key.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::optional<int> index;
    } cases[] = {
        { Qt::Key_1, none, "1", K::Key1 },
        { Qt::Key_3, pad, "3", K::Key3 },
        { Qt::Key_4, none, "4", K::Key4 },
        { Qt::Key_7, pad, "7", K::Key7 },
        { Qt::Key_9, none, "9", K::Key9 },
        { Qt::Key_0, pad, "0", K::Key0 },
        { Qt::Key_Backspace, none, "", K::KeyDelete },
        { Qt::Key_Delete, none, "", K::KeyDelete },
        { Qt::Key_Minus, pad, "-", K::KeyMinus },
        { Qt::Key_Plus, none, "+", K::KeyPlus },
        { Qt::Key_Equal, pad, "=", K::KeyPlus },
        { Qt::Key_Equal, none, "=", std::nullopt },
        { Qt::Key_Period, none, ".", K::KeyPoint },
        { Qt::Key_Comma, pad, ",", K::KeyPoint },
        { 0x3002, none, QString(QChar(0x3002)), K::KeyPoint },
        { Qt::Key_unknown, none, QString(QChar(0x3002)), K::KeyPoint },
        { Qt::Key_Return, none, "\r", K::KeySave },
        { Qt::Key_Enter, pad, "\r", K::KeySave },
        { Qt::Key_A, none, "a", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(CalculatePanelState::keyIndexOf(c.key, c.mods, c.text), c.index);
    }

    Pad p;
    p.state.setText(QStringLiteral("5+3"));
    // The number pad's '=' goes through the plus key, so "5+3" is evaluated to 8 and the operator
    // is appended, giving "8+".
    EXPECT_TRUE(p.state.onKeyboardInput(Qt::Key_Equal, pad, QStringLiteral("="), true));
    EXPECT_EQ(p.state.text(), "8+");
    EXPECT_FALSE(p.state.onKeyboardInput(Qt::Key_1, none, QStringLiteral("1"), false))
        << "a release is not taken";
    // A key without a mapping is reported as not taken and leaves the text alone.
    EXPECT_FALSE(p.state.onKeyboardInput(Qt::Key_A, none, QStringLiteral("a"), true));
    EXPECT_EQ(p.state.text(), "8+");
}

} // namespace

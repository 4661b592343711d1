// Amounts that are not finite or pass the largest one a field holds never
// reach a bill or a balance: neither typed on the keypad nor put into the
// page's amount text by other means, nor carried in by a conversion.
#include "bill_entry_fixture.h"
#include "core/bill/calculate_panel_state.h"
#include "core/bill/submit_bill_presenter.h"
#include "generated/l10n/s.h"

#include <cmath>

namespace {

class BillAmountLimitsTest : public BillEntryFixture {
protected:
    // The keypad wired to the presenter as the entry page wires it.
    struct Keypad {
        // Held by reference, and the callbacks below capture this, so the presenter must outlive
        // the Keypad and the Keypad must not be copied or moved.
        SubmitBillPresenter &p;
        QStringList toasts;
        CalculatePanelState state;
        explicit Keypad(SubmitBillPresenter &presenter)
            : p(presenter)
            , state(
                  { .onSave = [this](bool more, double) { return p.onSave(more); },
                      .onValueChanged = [this](double v, const QString &t) { p.onKeypadValueChanged(v, t); },
                      .toast = [this](const QString &t) { toasts << t; } },
                  true)
        {
        }
        void type(const QString &keys)
        {
            for (QChar ch : keys) {
                int index = CalculatePanelState::KeyDelete;
                if (ch.isDigit()) {
                    const int d = ch.digitValue();
                    // Digits sit three to a row and the fourth cell is skipped: 1 to 3 give 0 to
                    // 2, 4 gives 3 + 1 = 4, and 9 gives 8 + 2 = 10.
                    index = d == 0 ? CalculatePanelState::Key0 : (d - 1) + (d - 1) / 3;
                } else if (ch == QLatin1Char('.')) {
                    index = CalculatePanelState::KeyPoint;
                } else if (ch == QLatin1Char('+')) {
                    index = CalculatePanelState::KeyPlus;
                } else if (ch == QLatin1Char('-')) {
                    index = CalculatePanelState::KeyMinus;
                }
                state.onCellCallback(index);
            }
        }
    };

    void expense(SubmitBillPresenter &p)
    {
        p.onBillTypeChanged(Bill::Spend);
        p.onChooseAsset(Bill::Spend, accountRecord(A));
    }
};

TEST_F(BillAmountLimitsTest, TheKeypadStoresTheLargestAmountAndRefusesSumsBeyondIt)
{
    const QString tooLarge = S::bill_money_too_large();
    // A refused key leaves the text as it was, and the later keys are still tried. In
    // 1+99999999999 nine nines fit, as 1 + 999999999 = 1000000000; a tenth would make 10000000000,
    // above 9999999999.99, so it and the eleventh are dropped. A second plus first folds the sum
    // so far, which is why 9999999999+0.99+ turns into 9999999999.99+.
    const struct {
        const char *keys;
        const char *text; // the keypad's text after the keys
        QString toast; // of the last refused key, empty when none was refused
        double stored; // 0: the save is refused
    } cases[] = {
        { "9999999999", "9999999999", {}, 9999999999 },
        // ten integer digits take no decimals; a sum reaches the cents
        { "9999999999.99", "9999999999.", tooLarge, 9999999999 },
        { "9999999999+0.99", "9999999999+0.99", {}, 9999999999.99 },
        // every digit that would pass the largest sum is refused; the point still goes in
        { "9999999999+0.99+9999999999.99", "9999999999.99+0.", tooLarge, 9999999999.99 },
        { "9999999999+0.99+0.01", "9999999999.99+0.0", tooLarge, 9999999999.99 },
        { "9999999999+9999999999", "9999999999+", tooLarge, 9999999999 },
        { "1+99999999999", "1+999999999", tooLarge, 1000000000 },
        { "5-99999999999", "5-99999999999", {}, 0 }, // below 0 is no amount
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        view = RecordingView();
        lastSaved.reset();
        // Read afresh for each case, since the saves before it have already lowered the balance.
        const double before = balance(A);
        auto p = open();
        expense(*p);
        Keypad pad(*p);
        pad.type(QString::fromLatin1(c.keys));
        EXPECT_EQ(pad.state.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(pad.toasts.isEmpty() ? QString() : pad.toasts.back(), c.toast);
        pad.state.onCellCallback(CalculatePanelState::KeySave);
        // For a refused save nothing may be under way and the balance must be untouched, so there
        // is no finish() to wait for.
        if (c.stored == 0) {
            EXPECT_FALSE(p->saving());
            EXPECT_EQ(balance(A), before);
            continue;
        }
        ASSERT_TRUE(finish(*p)) << view.toasts.join(';').toStdString() << view.errors.join(';').toStdString();
        const auto bill = stored(lastSaved->id);
        ASSERT_TRUE(bill.has_value());
        EXPECT_EQ(bill->money, c.stored);
        EXPECT_DOUBLE_EQ(balance(A), Decimal::sub(before, c.stored));
    }
}

TEST_F(BillAmountLimitsTest, TheSaveRefusesAnAmountTextThatIsNotAFiniteAmountWithinTheLargest)
{
    const QString tooLarge = S::bill_money_too_large();
    const QString noMoney = S::alert_no_money();
    // These texts bypass the keypad and its refusals, so onSave() has to catch them alone. The
    // error separates two groups: 1e400 does not fit a double and counts as no amount, like NaN,
    // while 1e99 is finite and merely too large. Sums are worked out before the check:
    // 9999999999.99+0.01 is 10000000000.
    const struct {
        const char *text;
        QString error;
    } cases[] = {
        { "Infinity", noMoney },
        { "-Infinity", noMoney },
        { "NaN", noMoney },
        { "1e400", noMoney },
        { "1e99", tooLarge },
        { "1E11", tooLarge },
        { "10000000000", tooLarge },
        { "9999999999.99+0.01", tooLarge },
        { "9999999999.99+9999999999.99", tooLarge },
        { "19999999998.99", tooLarge },
    };
    // Taken once, before the loop: no case may save, so both must still hold after the last one.
    const int bills = rowCount(QStringLiteral("user_bill"));
    const double before = balance(A);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        view = RecordingView();
        auto p = open();
        expense(*p);
        amount(*p, QString::fromLatin1(c.text));
        EXPECT_FALSE(p->onSave(false));
        EXPECT_FALSE(p->saving());
        // When no error was shown, value(0) gives an empty string, so a missing error fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(view.errors.value(0), c.error);
    }
    EXPECT_EQ(rowCount(QStringLiteral("user_bill")), bills);
    EXPECT_EQ(balance(A), before);
}

TEST_F(BillAmountLimitsTest, AConversionBeyondTheLargestAmountIsRefusedAtTheSave)
{
    const double before = balance(U);
    // The typed 70 is within the range by itself; only the converted target value is not.
    // 10000000000 is one cent past the largest amount, and infinity gets the too-large error here,
    // though the typed text Infinity counts as no amount.
    for (const double converted : { 1e99, 10000000000.0, std::numeric_limits<double>::infinity() }) {
        SCOPED_TRACE(converted);
        view = RecordingView();
        auto p = open();
        p->onBillTypeChanged(Bill::Spend);
        p->onChooseAsset(Bill::Spend, accountRecord(U));
        amount(*p, QStringLiteral("70"));
        CurrencyValues v;
        v.srcSymbol = QStringLiteral("CNY");
        v.srcValue = 70;
        v.targetSymbol = QStringLiteral("USD");
        v.targetValue = converted;
        v.baseSymbol = QStringLiteral("CNY");
        v.baseValue = 70;
        p->onSetCurrency(v);
        EXPECT_FALSE(p->onSave(false));
        EXPECT_EQ(view.errors.value(0), S::bill_money_too_large());
    }
    EXPECT_EQ(balance(U), before);
}

} // namespace

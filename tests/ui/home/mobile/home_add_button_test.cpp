/*
 * Checks the add button from outside, through its accessible interface and through the pixels it
 * paints. Both tests build it with counting(), which ties the two callbacks to counters owned by
 * the test.
 */
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/home/mobile/home_add_button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The callbacks keep references to the counters, so these must be declared before the button and
// outlive it.
HomeAddButton::Options counting(int &expenses, int &incomes)
{
    HomeAddButton::Options o;
    o.identifier = QStringLiteral("add_transaction_button");
    o.onAdd = [&expenses] { ++expenses; };
    o.onAddLongPress = [&incomes] { ++incomes; };
    return o;
}

// Assistive technology reaches both adds: press an expense, the custom
// "Add income" action an income.
TEST(HomeAddButtonTest, AccessibleActionsAddAnExpenseOrAnIncome)
{
    int expenses = 0;
    int incomes = 0;
    HomeAddButton button(counting(expenses, incomes));
    button.show();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&button);
    ASSERT_TRUE(a && a->actionInterface());
    const QStringList names = a->actionInterface()->actionNames();
    // The whole list is compared, so the order counts too: press first, then the custom action.
    EXPECT_EQ(
        names, (QStringList { QAccessibleActionInterface::pressAction(), S::a11y_add_income_action() }));
    EXPECT_EQ(a->text(QAccessible::Name), S::a11y_add_bill_btn());
    a->actionInterface()->doAction(S::a11y_add_income_action());
    EXPECT_EQ(incomes, 1);
    EXPECT_EQ(expenses, 0);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(expenses, 1);
}

// At scale 0 nothing is drawn; at 1 the whole circle.
TEST(HomeAddButtonTest, ScaleDrawsTheCircleFromNothingToFull)
{
    int e = 0;
    int i = 0;
    HomeAddButton button(counting(e, i));
    button.resize(button.sizeHint());
    const auto painted = [&](double scale) {
        button.setScale(scale);
        QImage img(button.size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // Rendered without the window background, so each pixel that is not fully transparent was
        // painted by the button itself.
        button.render(&img, {}, {}, QWidget::DrawChildren);
        int filled = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                filled += qAlpha(img.pixel(x, y)) > 0;
        return filled;
    };
    EXPECT_EQ(painted(0), 0);
    const int half = painted(0.5);
    const int full = painted(1);
    EXPECT_GT(half, 0);
    // Area grows with the square of the scale, so the full circle covers about 4 times the half
    // one. Asking for more than 3 leaves room for softened edge pixels.
    EXPECT_GT(full, 3 * half);
}

} // namespace

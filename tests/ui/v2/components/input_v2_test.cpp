#include "ui/theme/theme_state.h"
#include "ui/v2/components/dv_checkbox_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/switch_v2.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {
std::unique_ptr<DVInputV2> field(std::optional<int> maxLength, bool counter, TextEditingController *c)
{
    DVInputV2Options o;
    o.controller = c;
    o.maxLength = maxLength;
    o.showCounter = counter;
    auto w = std::make_unique<DVInputV2>(std::move(o));
    w->resize(300, 48);
    w->show();
    return w;
}
} // namespace

TEST(InputV2Test, LimitRefusesTheNextCharacterAndCounterCountsTrimmedText)
{
    TextEditingController c;
    auto w = field(12, true, &c);
    EXPECT_EQ(w->counterText(), "0/12");
    QTest::keyClicks(w->lineEdit(), "  abc");
    EXPECT_EQ(w->counterText(), "3/12");
    QTest::keyClicks(w->lineEdit(), "defghijklm");
    EXPECT_EQ(c.text(), "  abcdefghij");
    EXPECT_EQ(w->counterText(), "10/12");
}

TEST(InputV2Test, CounterOnlyWithALimitAndShowCounter)
{
    TextEditingController c;
    struct Case {
        std::optional<int> max;
        bool show;
        bool counter;
    };
    for (const Case k :
        { Case { 12, false, false }, Case { std::nullopt, true, false }, Case { 5, true, true } }) {
        auto w = field(k.max, k.show, &c);
        EXPECT_EQ(w->counter() != nullptr, k.counter);
    }
}

TEST(InputV2Test, LimitCountsGraphemesWhileTheCounterCountsCodeUnits)
{
    const QString thumbs = QString::fromUtf8("👍🏽"); // one character, four code units
    const InputFormatter limit = lengthLimitingFormatter(2);
    const TextEditValue empty;
    EXPECT_EQ(limit(empty, TextEditValue::withCaretAtEnd(thumbs + thumbs)).text, thumbs + thumbs);
    EXPECT_EQ(limit(empty, TextEditValue::withCaretAtEnd(thumbs + thumbs + "a")).text, thumbs + thumbs);
    // A full field refuses the edit outright.
    const TextEditValue full = TextEditValue::withCaretAtEnd("ab");
    EXPECT_EQ(limit(full, TextEditValue::withCaretAtEnd("abc")), full);
    EXPECT_EQ(lengthCounterText(thumbs + " ", 2), "4/2");
}

TEST(InputV2Test, FormattersRunAfterTheLimitAndEnterSubmits)
{
    TextEditingController c;
    QStringList submitted, changed;
    DVInputV2Options o;
    o.controller = &c;
    o.maxLength = 4;
    o.inputFormatters = { [](const TextEditValue &, const TextEditValue &n) {
        return TextEditValue::withCaretAtEnd(n.text.toUpper());
    } };
    o.onSubmitted = [&submitted](const QString &t) { submitted << t; };
    o.onChanged = [&changed](const QString &t) { changed << t; };
    DVInputV2 w(std::move(o));
    w.show();
    QTest::keyClicks(w.lineEdit(), "abcde");
    QTest::keyClick(w.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(c.text(), "ABCD");
    EXPECT_EQ(submitted, QStringList({ "ABCD" }));
    EXPECT_EQ(changed.last(), "ABCD");
    // The caller's controller drives the field too.
    c.setText("xy");
    EXPECT_EQ(w.lineEdit()->text(), "xy");
}

TEST(CheckBoxV2Test, GuardAndMissingCallbackStopChanges)
{
    QList<bool> got;
    bool allow = false;
    DVCheckBoxV2::Options o;
    o.size = 18;
    o.tapPadding = QMargins(6, 6, 6, 6);
    o.onChanged = [&got](bool v) { got << v; };
    o.canChange = [&allow] { return allow; };
    DVCheckBoxV2 box(o);
    box.resize(box.sizeHint());
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(2, 2)); // empty tap padding still reacts
    EXPECT_TRUE(got.isEmpty());
    allow = true;
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(got, QList<bool>({ true }));

    DVCheckBoxV2 inert(DVCheckBoxV2::Options {});
    inert.show();
    QTest::mouseClick(&inert, Qt::LeftButton);
    EXPECT_EQ(checkBoxV2ImagePath(false, true), ":/icons/checkbox_v2_unchecked_dark.svg");
    EXPECT_EQ(checkBoxV2ImagePath(true, true), ":/icons/checkbox_v2_checked.svg");
    EXPECT_TRUE(QFile::exists(checkBoxV2ImagePath(false, false)));
}

TEST(SwitchV2Test, FlipsOnlyWithACallbackAndDrawsAnchoredRight)
{
    QList<bool> got;
    DVSwitchV2 on(true, [&got](bool v) { got << v; });
    on.resize(on.sizeHint());
    on.show();
    QTest::mouseClick(&on, Qt::LeftButton);
    EXPECT_EQ(got, QList<bool>({ false }));
    DVSwitchV2 off(false);
    off.show();
    QTest::mouseClick(&off, Qt::LeftButton);
    EXPECT_EQ(got.size(), 1);

    QImage img(51, 31, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const SwitchV2Style style = switchV2Style(true);
    {
        QPainter p(&img);
        paintSwitchV2(p, true, style, QRectF(0, 0, 51, 31));
    }
    // 0.8 of 51 is 40.8: the left 10 pixels stay empty, the track near the
    // right is the theme's secondary colour.
    EXPECT_EQ(img.pixelColor(5, 15).alpha(), 0);
    EXPECT_EQ(img.pixelColor(15, 15), style.trackOn);
}

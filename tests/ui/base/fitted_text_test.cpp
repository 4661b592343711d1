#include "ui/base/fitted_text.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

QFont font14()
{
    QFont f;
    f.setPixelSize(14);
    return f;
}

// A chip label is read whole while it can be: at its size, smaller, or on
// two lines; only what fits none of these is cut.
TEST(FittedTextTest, ALabelIsCutOnlyWhenNothingElseFits)
{
    const QFont base = font14();
    const QFontMetrics fm(base);
    const int wide = fm.horizontalAdvance(QStringLiteral("Current month"));
    // Room for the longer word alone: two lines at the full size.
    const int word = std::max(fm.horizontalAdvance(QStringLiteral("Current")),
                         fm.horizontalAdvance(QStringLiteral("month")))
        + 6;
    struct Case {
        const char *text;
        QSize box;
        bool smaller;
        bool twoLines;
        bool elided;
    };
    const Case cases[] = {
        { "Current month", { wide + 2, 36 }, false, false, false },
        { "Current month", { wide * 90 / 100, 36 }, true, false, false },
        // Much smaller would do on one line, two lines read better.
        { "Current month", { wide * 75 / 100, 40 }, false, true, false },
        { "Current month", { word, 40 }, false, true, false },
        { "Current month", { word, 16 }, true, false, true },
        { "Unbreakablelongword", { 40, 36 }, true, false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.box.width()) + "x"
            + std::to_string(c.box.height()));
        const FittedText fit = fitText(base, QString::fromLatin1(c.text), c.box);
        EXPECT_EQ(fit.font.pixelSize() < 14, c.smaller || c.elided);
        EXPECT_EQ(fit.twoLines, c.twoLines);
        EXPECT_EQ(fit.elided, c.elided);
        if (!c.elided) {
            EXPECT_EQ(fit.text, QString::fromLatin1(c.text));
        }
        EXPECT_GE(fit.font.pixelSize(), kFittedTextMinPixels);
        if (!fit.twoLines) {
            EXPECT_LE(QFontMetrics(fit.font).horizontalAdvance(fit.text), c.box.width());
        }
    }
}

// A name drawn in a box made to its advance shows whole, whatever its last
// letter; a name one pixel too wide ends in an ellipsis.
TEST(FittedTextTest, ANameIsCutOnlyBeyondItsAdvance)
{
    for (const int px : { 12, 14, 16 }) {
        QFont f = font14();
        f.setPixelSize(px);
        f.setWeight(QFont::DemiBold);
        const QFontMetrics fm(f);
        for (const char *name : { "Family", "Jolly", "Staff", "Diary", "初始账本" }) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(px));
            const QString text = QString::fromUtf8(name);
            const int advance = fm.horizontalAdvance(text);
            EXPECT_EQ(elideBeyond(fm, text, advance), text);
            const QString cut = elideBeyond(fm, text, advance - 1);
            EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
            EXPECT_LE(fm.horizontalAdvance(cut), advance);
        }
    }
}

} // namespace

#include "ui/theme/theme_state.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

class FloatingPillActionBarTest : public KitFixture {
protected:
    FloatingPillActionItemV2 *item(const QString &id, FloatingPillActionItemV2::Options o = {})
    {
        o.semanticsIdentifier = id;
        o.label = id;
        o.onTap = [this, id] { taps << id; };
        return new FloatingPillActionItemV2(o);
    }
    FloatingPillActionBarV2 *bar(QList<QWidget *> items, int width = 400)
    {
        auto *b = new FloatingPillActionBarV2(items, QMargins(16, 8, 16, 24), home);
        b->setGeometry(0, 0, width, b->sizeHint().height());
        b->show();
        pumpEvents(5);
        return b;
    }
    QStringList taps;
};

TEST_F(FloatingPillActionBarTest, ItemsShareTheWidthLessTheGaps)
{
    bar({ item("a"), item("b"), item("c") });
    const int inner = 400 - 32 - 16; // margins and padding
    const int each = (inner - 2 * FloatingPillActionBarV2::kGap) / 3;
    for (const char *id : { "a", "b", "c" }) {
        auto *w = find(id);
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->width(), each, 1) << id;
        EXPECT_EQ(w->height(), 40);
    }
    EXPECT_EQ(find("b")->x() - (find("a")->x() + find("a")->width()), FloatingPillActionBarV2::kGap);
    tap(find("c"));
    EXPECT_EQ(taps, QStringList { "c" });
}

TEST_F(FloatingPillActionBarTest, OneItemFillsTheBarAndALoadingItemStillTaps)
{
    FloatingPillActionItemV2::Options o;
    o.loading = true;
    bar({ item("only", o) });
    EXPECT_EQ(find("only")->width(), 400 - 32 - 16);
    tap(find("only"));
    EXPECT_EQ(taps, QStringList { "only" });
}

TEST_F(FloatingPillActionBarTest, TheMarginTakesTapsAwayFromThePage)
{
    auto *b = bar({ item("a") });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), b->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
        Qt::LeftButton, {});
    QApplication::sendEvent(b, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_FALSE(b->barRect().contains(QPoint(4, 4)));
}

TEST_F(FloatingPillActionBarTest, ColoursFollowHighlightAndTheme)
{
    FloatingPillActionItemV2::Options soft;
    soft.color = QColor(0xFF2E98FF);
    auto *s = item("soft", soft);
    EXPECT_EQ(s->contentColor(), QColor(0xFF2E98FF));
    EXPECT_NEAR(s->fillColor().alphaF(), 0.08, 0.01);
    FloatingPillActionItemV2::Options filled;
    filled.highlighted = true;
    auto *f = item("filled", filled);
    EXPECT_EQ(f->fillColor(), currentTheme().color(ColorRole::Secondary));
    EXPECT_EQ(f->contentColor(), QColor(Qt::white));
    delete s;
    delete f;

    // The bar's own fill in the dark theme.
    QImage img(200, 120, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintFloatingPillBar(p, QRectF(20, 10, 160, 56), true);
    p.end();
    EXPECT_EQ(img.pixelColor(100, 38), QColor(0xFF24262D));
    EXPECT_GT(img.pixelColor(100, 75).alpha(), 0) << "the shadow below the bar";
}

} // namespace

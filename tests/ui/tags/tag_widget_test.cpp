/*
 * Checks the tag chip, the group card and the wrapping layout on widgets built directly, without a
 * page or a server. The chip's colours are compared first as a plain result of colour, options and
 * theme. The chip and the card are then shown and clicked, with callbacks recording what they hand
 * back. The layout is checked by exact pixel positions.
 */
#include "generated/l10n/s.h"
#include "ui/tags/flow_layout.h"
#include "ui/tags/tag_group_with_list_widget.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

Tag tag(const char *id, const char *name, const char *color = nullptr)
{
    Tag t;
    t.id = QString::fromLatin1(id);
    t.name = QString::fromUtf8(name);
    // Without a colour the field stays unset rather than becoming an empty string.
    if (color)
        t.color = QString::fromLatin1(color);
    return t;
}

TagChipOptions chip(int size, int style, double outline = 0.6)
{
    TagChipOptions o;
    o.size = size;
    o.style = style;
    o.outlineOpacity = outline;
    return o;
}

class TagWidgetTest : public ::testing::Test {
protected:
    // The theme state is shared by the whole process, so each test sets the light theme instead of
    // relying on what ran before.
    void SetUp() override { ThemeState::instance().setThemeId(kThemeIdLight); }
};

TEST_F(TagWidgetTest, StylesColourTheChipFromTheTagOrTheAccent)
{
    const AppTheme &theme = currentTheme();
    const QColor red(0xE8, 0x59, 0x0C);
    const QColor accent = theme.color(ColorRole::Secondary);
    // Scales the colour's own alpha instead of replacing it, so an already translucent colour gets
    // fainter still.
    auto alpha = [](QColor c, double a) {
        c.setAlphaF(c.alphaF() * a);
        return c;
    };
    struct Case {
        const char *what;
        std::optional<QColor> color;
        TagChipOptions options;
        QColor text, background, border;
    };
    // An empty {} is an invalid QColor and stands for a part that is not painted. A filled chip
    // takes OnAccentV2 text on the tag's colour, but OnSecondary text on the accent when the tag
    // has none. Style 9 ignores the tag's colour.
    const Case cases[] = {
        { "soft", red, chip(2, 1), red, alpha(theme.color(ColorRole::Hint), 0.12), {} },
        { "tinted", red, chip(2, 2), red, alpha(red, 0.15), {} },
        { "filled", red, chip(2, 3), theme.color(ColorRole::OnAccentV2), red, {} },
        { "filled without colour", std::nullopt, chip(2, 3), theme.color(ColorRole::OnSecondary), accent,
            {} },
        { "outlined", red, chip(2, 4), red, {}, alpha(red, 0.6) },
        { "outlined faint", red, chip(2, 4, 0.3), red, {}, alpha(red, 0.3) },
        { "plain", red, chip(2, 9), theme.color(ColorRole::MainText), {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TagChipLook look = resolveTagChipLook(c.color, c.options, theme);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.border, c.border);
    }
    // Any size code but 1 and 3 is the medium chip.
    for (int size : { 0, 2, 5 })
        EXPECT_EQ(resolveTagChipLook(red, chip(size, 2), theme).fontSize, 13);
    EXPECT_EQ(resolveTagChipLook(red, chip(1, 2), theme).fontSize, 10);
    EXPECT_EQ(resolveTagChipLook(red, chip(3, 2), theme).fontSize, 14);
}

TEST_F(TagWidgetTest, OnlyAChipWithATapActionTakesInput)
{
    int taps = 0;
    QWidget host;
    auto *tappable = new TagWidget(
        tag("t1", "Coffee"),
        [&](const Tag &t) {
            EXPECT_EQ(t.id, QStringLiteral("t1"));
            ++taps;
        },
        {}, &host);
    auto *plain = new TagWidget(tag("t2", "Tea"), nullptr, {}, &host);
    host.show();
    QTest::mouseClick(tappable, Qt::LeftButton);
    tappable->setFocus();
    QTest::keyClick(tappable, Qt::Key_Space);
    // One click and one press of Space, each counted once.
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(tappable->objectName(), QStringLiteral("tag_chip_t1"));
    // What the window routes by: a tappable chip is hit by the mouse and reached by Tab.
    EXPECT_FALSE(tappable->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(tappable->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(plain->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(plain->focusPolicy(), Qt::NoFocus);
}

TEST_F(TagWidgetTest, AGroupCardShowsItsChipsAndTheAddChip)
{
    TagGroup none; // the ungrouped tags
    QStringList added;
    TagGroupWithListWidget empty(
        none, [&](const TagGroup &g) { added << g.id; }, [](const Tag &) {}, [](const TagGroup &) {});
    // No parent layout sizes the card, so its height is asked for the chosen width by hand.
    empty.resize(360, empty.heightForWidth(360));
    empty.show();
    EXPECT_EQ(empty.findChild<QLabel *>(QStringLiteral("tag_group_name"))->text(), S::tag_group_none());
    // The group has no tags, so the only chip is the one for adding.
    EXPECT_EQ(empty.findChildren<TagWidget *>().size(), 1);
    auto *add = empty.findChild<TagWidget *>(QStringLiteral("tag_group_add"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(added, QStringList { QString() });
    auto *more = empty.findChild<TagGroupMoreButton *>(QStringLiteral("tag_group_more"));
    ASSERT_NE(more, nullptr);

    TagGroup trips;
    trips.id = QStringLiteral("g1");
    trips.name = QStringLiteral("Trips");
    QList<Tag> many;
    for (int i = 0; i < 12; ++i)
        many << tag(QByteArray::number(i).constData(), "Weekend trip");
    trips.tags = many;
    QStringList tapped;
    // Without callbacks for adding and for more options the card leaves out both controls, so the
    // count below is exactly the 12 tags.
    TagGroupWithListWidget card(trips, {}, [&](const Tag &t) { tapped << t.id; });
    card.resize(300, card.heightForWidth(300));
    card.show();
    // Lets the pending layout run, so that the chips have their places before one is clicked.
    QCoreApplication::processEvents();
    EXPECT_EQ(card.findChildren<TagWidget *>().size(), 12);
    EXPECT_EQ(card.findChild<TagGroupMoreButton *>(), nullptr);
    // The chips wrap onto several lines.
    EXPECT_GT(card.heightForWidth(300), card.heightForWidth(3000));
    QTest::mouseClick(card.findChild<TagWidget *>(QStringLiteral("tag_chip_3")), Qt::LeftButton);
    EXPECT_EQ(tapped, QStringList { "3" });
}

TEST_F(TagWidgetTest, FlowLayoutWrapsAndAlignsToTheEnd)
{
    QWidget box;
    auto *flow = new FlowLayout(&box, 8, 8, true);
    QList<QWidget *> items;
    for (int i = 0; i < 3; ++i) {
        auto *w = new QWidget(&box);
        w->setFixedSize(100, 20);
        flow->addWidget(w);
        items << w;
    }
    // Three items of 100 and two gaps of 8 need 316, which fits in 400 as one row.
    EXPECT_EQ(flow->heightForWidth(400), 20);
    // Two items take 208 of the 250 and a third would need 316, so it wraps: 20 + 8 + 20 = 48.
    EXPECT_EQ(flow->heightForWidth(250), 48);
    flow->setGeometry(QRect(0, 0, 250, 48));
    // QRect::right() is x + width - 1, so 249 touches the end of a box 250 wide.
    EXPECT_EQ(items[1]->geometry().right(), 249);
    EXPECT_EQ(items[2]->geometry().top(), 28);
    // A row with one item is pushed to the end too, starting at x = 150.
    EXPECT_EQ(items[2]->geometry().right(), 249);
}

} // namespace

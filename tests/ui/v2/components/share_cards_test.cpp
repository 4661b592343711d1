#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "ui/v2/components/member_item_wrapper_v2.h"
#include "ui/v2/components/share_card_painters.h"
#include "ui/v2/components/single_stat_category_ratio_list_v2.h"
#include "ui/v2/components/stat_prop_item_v2.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/switch_button.h"

#include <QAction>
#include <QCoro/QCoroSignal>
#include <QImage>
#include <QPainter>

#include <map>

TEST(PropBarPaint, FillFollowsTheClampedRatio)
{
    const QColor color(255, 0, 0);
    TextStyle style;
    style.color = color;
    struct Case {
        double ratio;
        bool filledAt75, filledAt25;
    } cases[] = { { 0.5, false, true }, { 1.5, true, true }, { -0.3, false, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ratio);
        QImage img(200, 36, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        paintPropBar(p, QRectF(0, 0, 200, 36), color, c.ratio, QString(), style);
        p.end();
        EXPECT_EQ(img.pixelColor(150, 30) != QColor(Qt::white), c.filledAt75);
        EXPECT_EQ(img.pixelColor(50, 30) != QColor(Qt::white), c.filledAt25);
    }
}

TEST(AvatarLetter, TakesTheFirstUserPerceivedCharacter)
{
    EXPECT_EQ(avatarLetter(QStringLiteral("Ann")), QStringLiteral("A"));
    EXPECT_EQ(avatarLetter(QString()), QString());
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    EXPECT_EQ(avatarLetter(family + QStringLiteral("Bo")), family);
}

namespace {
class ShareCardsTest : public KitFixture { };

StatSet amounts(double spend, double income)
{
    StatSet s;
    s.addPureSpend(spend);
    s.addPureIncome(income);
    return s;
}

Book book(qint64 id)
{
    return Book(id, QStringLiteral("me"));
}

// The members arrive when the gate is triggered (a public signal: a private
// one's tag argument reaches an awaiting coroutine as a null reference).
QCoro::Task<std::vector<BookMember>> gatedMembers(QAction *gate, std::vector<BookMember> members)
{
    co_await qCoro(gate, &QAction::triggered);
    co_return members;
}
} // namespace

TEST_F(ShareCardsTest, RatioListShowsTheSwitchOnlyWithBothKindsAndReportsTheChoice)
{
    CategoryStatsByType stats;
    OrderedMap<qint64, CategoryStat> expense, income;
    Category food(0);
    food.name = QStringLiteral("Food");
    CategoryStat fs(food);
    fs.statSet = amounts(30, 0);
    expense.insert(1, fs);
    stats.insert(0, expense);
    SingleStatCategoryRatioListV2 only(stats, amounts(30, 0), 1, std::nullopt, {});
    EXPECT_EQ(only.typeSwitch(), nullptr);
    ASSERT_EQ(only.cards().size(), 1);
    EXPECT_EQ(only.cards()[0]->options().color, chartPaletteColor(0, 0));

    Category salary(1);
    CategoryStat ss(salary);
    ss.statSet = amounts(0, 10);
    income.insert(2, ss);
    stats.insert(1, income);
    std::vector<int> reported;
    SingleStatCategoryRatioListV2 both(
        stats, amounts(30, 10), 1, std::nullopt, [&](int t) { reported.push_back(t); });
    ASSERT_NE(both.typeSwitch(), nullptr);
    EXPECT_EQ(both.typeSwitch()->selectedIndex(), 1);
    both.typeSwitch()->handleTap(0);
    both.typeSwitch()->handleTap(1);
    EXPECT_EQ(reported, (std::vector<int> { 0, 1 }));

    SingleStatCategoryRatioListV2 empty({}, StatSet(), 0, std::nullopt, {});
    EXPECT_EQ(empty.size(), QSize(0, 0));
}

TEST_F(ShareCardsTest, MemberTapReportsTheShownKindAndIncomeUsesItsPalette)
{
    auto statistics = std::make_shared<TimeRangeStatistics>();
    statistics->statSet = amounts(100, 50);
    MemberStat a;
    a.userid = QStringLiteral("u1");
    a.userName = QStringLiteral("Ann");
    a.statSet = amounts(100, 50);
    MemberStat b = a;
    b.userid = QStringLiteral("u2");
    b.statSet = amounts(0, 0);
    statistics->memberStats = std::vector<MemberStat> { a, b };
    std::vector<std::pair<QString, int>> taps;
    MemberItemWrapperV2 card(
        statistics, [&](const MemberStat &m, int t) { taps.emplace_back(*m.userid, t); }, nullptr);
    card.resize(360, card.sizeHint().height());
    card.show();
    ASSERT_EQ(card.cards().size(), 2);
    EXPECT_TRUE(card.typeSwitch()->isVisible()); // always shown
    card.typeSwitch()->handleTap(1);
    EXPECT_EQ(card.type(), 1);
    ASSERT_EQ(card.cards().size(), 2);
    EXPECT_EQ(card.cards()[1]->options().color, chartPaletteColor(1, 1));
    EXPECT_EQ(card.cards()[1]->options().ratio, 0);
    pumpEvents(5);
    tap(card.cards()[0]);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], (std::pair<QString, int> { QStringLiteral("u1"), 1 }));
}

TEST_F(ShareCardsTest, LatestAvatarLoadWinsEvenWhenAnOlderOneFinishesLast)
{
    std::map<qint64, QAction *> gates;
    std::map<qint64, std::vector<BookMember>> members {
        { 1,
            { BookMember(
                1, QStringLiteral("Ann"), QStringLiteral("u1"), QStringLiteral("http://a/old.png")) } },
        { 2,
            { BookMember(
                2, QStringLiteral("Ann"), QStringLiteral("u1"), QStringLiteral("http://a/new.png")) } },
    };
    MemberItemWrapperV2::setMemberLoaderForTest([&](Book b) {
        auto *gate = new QAction();
        gates[b.bookId] = gate;
        return gatedMembers(gate, members[b.bookId]);
    });
    auto statistics = std::make_shared<TimeRangeStatistics>();
    MemberStat a;
    a.userid = QStringLiteral("u1");
    statistics->memberStats = std::vector<MemberStat> { a };
    BookFilter books(book(1));
    MemberItemWrapperV2 card(statistics, {}, &books);
    pumpEvents(3); // the first load starts after the first frame
    ASSERT_TRUE(gates.count(1));
    books.singleSelect(book(2));
    ASSERT_TRUE(gates.count(2));
    gates[2]->trigger(); // the newer load finishes first
    pumpEvents(5);
    EXPECT_EQ(card.avatars().value(QStringLiteral("u1")), QStringLiteral("http://a/new.png"));
    gates[1]->trigger();
    pumpEvents(5);
    EXPECT_EQ(card.avatars().value(QStringLiteral("u1")), QStringLiteral("http://a/new.png"));
    MemberItemWrapperV2::setMemberLoaderForTest({});
    for (auto &[id, gate] : gates)
        delete gate;
}

#include "bean/billlist/range_bill_list_day.h"
#include "common/records/record_services.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s/bill.h"
#include "generated/l10n/s_base.h"
#include "support/await.h"
#include "support/bill_rows.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_filters.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/theme/theme_state.h"

#include <QDateTime>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {
qint64 at(int day, int hour)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0)).toSecsSinceEpoch();
}

Bill bill(qint64 id, int type, double money, qint64 time, QString remark = {})
{
    return rowBill(id, type, money, time, remark);
}

// Two days: the 2nd with an expense and an income, the 1st with one expense.
QList<Bill> twoDays()
{
    return { bill(1, Bill::Spend, 12.5, at(2, 10), "lunch"), bill(2, Bill::Income, 100, at(2, 9)),
        bill(3, Bill::Spend, 3, at(1, 8)) };
}

std::unique_ptr<BillListModel> dayModel()
{
    // Row titles are record texts; the key stands in for the text here.
    if (!RecordServices::instance().text)
        RecordServices::instance().text = [](const QString &key) { return key; };
    auto m = std::make_unique<BillListModel>(std::make_unique<RangeBillListDay>(false));
    m->refresh(twoDays());
    return m;
}

// "G" for a header, the bill id for a bill.
std::string rows(const QAbstractItemModel &m)
{
    std::string out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex i = m.index(r, 0);
        if (!out.empty())
            out += ' ';
        out += i.data(BillListModel::IsGroupRole).toBool()
            ? "G"
            : std::to_string(i.data(BillListModel::BillIdRole).toLongLong());
    }
    return out;
}
} // namespace

TEST(BillListModelTest, RowsAreTheListsHeadersAndBillsWithTheirRoles)
{
    auto m = dayModel();
    EXPECT_EQ(rows(*m), "G 1 2 G 3");
    const QModelIndex lunch = m->index(1);
    EXPECT_EQ(lunch.data(BillListModel::BillTypeRole).toInt(), Bill::Spend);
    EXPECT_EQ(lunch.data(BillListModel::SubtitleRole).toString(), "lunch");
    EXPECT_EQ(lunch.data(BillListModel::MoneyTextRole).toString(), "-12.50");
    EXPECT_EQ(lunch.data(BillListModel::GroupRowRole).toInt(), 0);
    EXPECT_EQ(m->index(4).data(BillListModel::GroupRowRole).toInt(), 3);
    const BillRowData income = m->index(2).data(BillListModel::RowRole).value<BillRowData>();
    EXPECT_EQ(income.moneyText, "+100.00");
    EXPECT_TRUE(income.lastInGroup);
    EXPECT_FALSE(m->index(1).data(BillListModel::RowRole).value<BillRowData>().lastInGroup);
    EXPECT_TRUE(m->index(0).data(BillListModel::GroupTotalRole).isValid());
    // Assistive tools hear a bill row's whole summary (type, category,
    // amount, remark), not its title alone; a header its title.
    const QString spoken = lunch.data(Qt::AccessibleTextRole).toString();
    EXPECT_EQ(spoken, m->rowData(1).a11yLabel);
    EXPECT_TRUE(spoken.contains("lunch")) << spoken.toStdString();
    EXPECT_NE(spoken, lunch.data(Qt::DisplayRole).toString());
    EXPECT_EQ(m->index(0).data(Qt::AccessibleTextRole), m->index(0).data(Qt::DisplayRole));

    // Changes through the model reach the views as a new set of rows.
    int resets = 0;
    QObject::connect(m.get(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    m->append({ bill(4, Bill::Spend, 1, at(1, 7)) });
    EXPECT_EQ(rows(*m), "G 1 2 G 3 4");
    EXPECT_TRUE(m->remove(bill(2, Bill::Income, 100, at(2, 9))));
    EXPECT_EQ(rows(*m), "G 1 G 3 4");
    EXPECT_EQ(resets, 2);

    // The texts are made once per change of the list: a changed bill or
    // icon rule shows at once.
    EXPECT_TRUE(m->update(bill(1, Bill::Spend, 20, at(2, 10), "dinner")));
    EXPECT_EQ(m->index(1).data(BillListModel::SubtitleRole).toString(), "dinner");
    EXPECT_EQ(m->index(1).data(BillListModel::MoneyTextRole).toString(), "-20.00");
    m->setIconResolver([](const Bill &b) { return QStringLiteral("icon-%1").arg(b.id); });
    EXPECT_EQ(m->index(1).data(BillListModel::IconPathRole).toString(), "icon-1");
    EXPECT_EQ(m->rowData(1).iconPath, "icon-1");
}

// A paged list shows its rows a page at a time as the view asks for more,
// with the same rows and ends of groups as the whole list, and keeps what
// was shown across a change.
TEST(BillListModelTest, PagedRowsComeAPageAtATimeAndSurviveAChange)
{
    auto m = dayModel();
    m->setPageRows(2);
    EXPECT_EQ(rows(*m), "G 1");
    EXPECT_EQ(m->totalRows(), 5);
    // The last shown row is not the end of its group: the next row is a bill.
    EXPECT_FALSE(m->rowData(1).lastInGroup);
    int inserted = 0;
    QObject::connect(m.get(), &QAbstractItemModel::rowsInserted, [&inserted] { ++inserted; });
    ASSERT_TRUE(m->canFetchMore({}));
    m->fetchMore({});
    EXPECT_EQ(rows(*m), "G 1 2 G");
    EXPECT_TRUE(m->rowData(2).lastInGroup);
    m->ensureRowShown(4);
    EXPECT_EQ(rows(*m), "G 1 2 G 3");
    EXPECT_FALSE(m->canFetchMore({}));
    EXPECT_EQ(inserted, 2);

    m->append({ bill(4, Bill::Spend, 1, at(1, 7)) });
    EXPECT_EQ(rows(*m), "G 1 2 G 3");
    EXPECT_TRUE(m->canFetchMore({}));
    m->refresh({ bill(9, Bill::Spend, 1, at(3, 7)) });
    EXPECT_EQ(rows(*m), "G 9");
    EXPECT_TRUE(m->rowData(1).lastInGroup);
}

TEST(BillListModelTest, TypeFilterKeepsOnlyGroupsWithAPassingBill)
{
    auto m = dayModel();
    BillTypeFilterProxy proxy;
    proxy.setSourceModel(m.get());
    struct Case {
        QSet<int> types;
        std::string rows;
    };
    const Case cases[] = {
        { {}, "G 1 2 G 3" },
        { { Bill::Income }, "G 2" },
        { { Bill::Spend }, "G 1 G 3" },
        { { Bill::Transfer }, "" },
    };
    for (const Case &c : cases) {
        proxy.setTypes(c.types);
        EXPECT_EQ(rows(proxy), c.rows);
    }
}

TEST(BillListModelTest, CollapsingAGroupHidesItsBillsBehindTheProxy)
{
    auto m = dayModel();
    CollapsedGroupProxy proxy;
    proxy.setSourceModel(m.get());
    m->toggleCollapse(0); // not collapsible yet
    EXPECT_EQ(rows(proxy), "G 1 2 G 3");
    m->setCollapsible(true);
    m->toggleCollapse(0);
    EXPECT_EQ(rows(proxy), "G G 3");
    // The list itself leaves the folded bills out; the header says it is folded.
    EXPECT_TRUE(m->index(0).data(BillListModel::CollapsedRole).toBool());
    m->toggleCollapse(0);
    EXPECT_EQ(rows(proxy), "G 1 2 G 3");
    m->toggleCollapse(1); // a bill row folds nothing
    EXPECT_EQ(rows(proxy), "G 1 2 G 3");
}

TEST(BillListDelegateTest, PaintsAmountsInTheBillTypesColourAndHeadersOnThePageColour)
{
    ThemeState::instance().setThemeId(kThemeIdLight);
    const BillRowStyle style = billRowStyle(currentTheme());
    BillRowData expense;
    expense.billType = Bill::Spend;
    expense.title = "Food";
    expense.placeholder = "F";
    expense.moneyText = QString(4, QChar(0x2588)); // a short solid bar
    const int height = billRowHeight(expense, style);
    QImage img(360, height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        paintBillRow(p, img.rect(), expense, style);
    }
    // The amount sits at the right in the expense colour.
    const QColor money = billRowMoneyColor(Bill::Spend, style);
    auto near = [&money](QColor c) {
        return std::abs(c.red() - money.red()) + std::abs(c.green() - money.green())
            + std::abs(c.blue() - money.blue())
            < 40;
    };
    int hits = 0;
    for (int x = 280; x < 344; ++x)
        for (int y = 4; y < height - 4; ++y)
            hits += near(img.pixelColor(x, y));
    EXPECT_GT(hits, 20);
    // Nothing of it on the left half, where the title is.
    int leftHits = 0;
    for (int x = 60; x < 180; ++x)
        for (int y = 4; y < height - 4; ++y)
            leftHits += near(img.pixelColor(x, y));
    EXPECT_EQ(leftHits, 0);
    EXPECT_EQ(img.pixelColor(2, 2), style.background);

    BillRowData header;
    header.isGroup = true;
    header.groupTitle = "Today";
    QImage h(360, billRowHeight(header, style), QImage::Format_ARGB32);
    {
        QPainter p(&h);
        paintBillRow(p, h.rect(), header, style);
    }
    EXPECT_EQ(h.pixelColor(2, 2), style.groupBackground);
}

namespace {
// Every row of `m` at `width`, one under the other.
QImage paintRows(
    const QAbstractItemModel &m, int width, const std::function<void(QPainter &, QRect, int)> &row)
{
    const BillRowStyle style = billRowStyle(currentTheme());
    auto heightOf = [&](int r) {
        return billRowHeight(m.index(r, 0).data(BillListModel::RowRole).value<BillRowData>(), style);
    };
    int height = 0;
    for (int r = 0; r < m.rowCount(); ++r)
        height += heightOf(r);
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    int y = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        const int h = heightOf(r);
        row(p, QRect(0, y, width, h), r);
        y += h;
    }
    return img;
}
} // namespace

TEST(BillListDelegateTest, RepaintsComeFromTheCachesAndLookLikeAFreshPaintAfterEveryChange)
{
    ThemeState::instance().setThemeId(kThemeIdLight);
    auto m = dayModel();
    m->update(bill(1, Bill::Spend, 12.5, at(2, 10), "a remark long enough to be cut short in a narrow row"));
    BillListDelegate delegate;
    auto throughDelegate = [&](int width) {
        return paintRows(*m, width, [&](QPainter &p, QRect rect, int r) {
            QStyleOptionViewItem o;
            o.rect = rect;
            delegate.paint(&p, o, m->index(r));
        });
    };
    // What the same rows look like with nothing cached but the decoded icons.
    auto fresh = [&](int width) {
        BillRowTextCache texts;
        const BillRowStyle style = billRowStyle(currentTheme());
        return paintRows(*m, width, [&](QPainter &p, QRect rect, int r) {
            p.setRenderHint(QPainter::Antialiasing);
            paintBillRow(p, rect, m->rowData(r), style, texts);
        });
    };

    const QImage first = throughDelegate(360);
    const int layouts = delegate.textCache().layoutCount();
    const int decodes = IconPixmapCache::instance().decodeCount();
    EXPECT_GT(layouts, 0);
    EXPECT_EQ(throughDelegate(360), first);
    EXPECT_EQ(delegate.textCache().layoutCount(), layouts) << "a repaint laid out text again";
    EXPECT_EQ(IconPixmapCache::instance().decodeCount(), decodes) << "a repaint decoded an icon";
    EXPECT_EQ(first, fresh(360));

    // A narrower view cuts the long remark shorter; a changed row, a new theme.
    const QImage narrow = throughDelegate(200);
    EXPECT_EQ(narrow, fresh(200));
    EXPECT_GT(delegate.textCache().layoutCount(), layouts);
    m->update(bill(2, Bill::Income, 100, at(2, 9), "salary"));
    EXPECT_EQ(throughDelegate(360), fresh(360));
    ThemeState::instance().setThemeId(kThemeIdDark);
    const QImage dark = throughDelegate(360);
    EXPECT_EQ(dark, fresh(360));
    EXPECT_NE(dark.pixel(2, 40), first.pixel(2, 40)) << "the rows kept the light colours";
    ThemeState::instance().setThemeId(kThemeIdLight);
}

// A change of language changes the not-synced mark of rows whose data stay
// the same: rows kept as images and texts kept laid out must not show the
// old language's mark.
TEST(BillListDelegateTest, KeptRowsShowTheNotSyncedMarkOfTheLanguageNowChosen)
{
    TextStateGuard texts;
    ThemeState::instance().setThemeId(kThemeIdLight);
    S::load(AppLocale::of("en", QStringLiteral("US")));
    RecordServices::instance().text = [](const QString &key) { return key; };
    QList<Bill> bills = twoDays();
    for (Bill &b : bills)
        b.status = Bill::StatusChanged;
    auto m = std::make_unique<BillListModel>(std::make_unique<RangeBillListDay>(false));
    m->refresh(bills);
    ASSERT_TRUE(m->rowData(1).notSynced);
    BillListDelegate delegate;
    auto throughDelegate = [&] {
        return paintRows(*m, 360, [&](QPainter &p, QRect rect, int r) {
            QStyleOptionViewItem o;
            o.rect = rect;
            delegate.paint(&p, o, m->index(r));
        });
    };
    auto fresh = [&] {
        BillRowTextCache texts;
        const BillRowStyle style = billRowStyle(currentTheme());
        return paintRows(*m, 360, [&](QPainter &p, QRect rect, int r) {
            p.setRenderHint(QPainter::Antialiasing);
            paintBillRow(p, rect, m->rowData(r), style, texts);
        });
    };
    const QString english = S::bill_item_not_sync();
    throughDelegate();
    const QImage kept = throughDelegate(); // the second paint keeps the rows
    ASSERT_GT(delegate.rowImages().size(), 0);
    EXPECT_EQ(kept, fresh());

    S::load(AppLocale::of("zh", QStringLiteral("CN")));
    ASSERT_NE(S::bill_item_not_sync(), english);
    const QImage chinese = throughDelegate();
    EXPECT_EQ(chinese, fresh());
    EXPECT_NE(chinese, kept) << "the rows kept the English mark";
}

// Amounts placed from the font's glyphs look exactly like amounts laid out
// as text, for every digit and sign, on rows of every height, in a width
// that cuts the longest ones (which then go the laid-out way).
TEST(BillListDelegateTest, AmountsFromGlyphsLookExactlyLikeLaidOutAmounts)
{
    ThemeState::instance().setThemeId(kThemeIdLight);
    if (!RecordServices::instance().text)
        RecordServices::instance().text = [](const QString &key) { return key; };
    const std::vector<double> amounts { 0.01, 1234.5, 12345678.9, 7, 100000, 98765.43, 20.06, 3.14, 5555.55 };
    QList<Bill> bills;
    for (size_t i = 0; i < amounts.size(); ++i) {
        Bill b = bill(qint64(i) + 1, i % 3 == 0 ? Bill::Income : Bill::Spend, amounts[i],
            at(int(1 + i % 4), 8), i % 2 ? QStringLiteral("remark") : QString());
        if (i % 4 == 1) {
            b.type = Bill::Transfer;
            b.fromid = 1;
            b.targetid = 2;
            b.fromact = QStringLiteral("a");
            b.targetact = QStringLiteral("b");
            b.setFeeOrCoupon(1.5);
        }
        bills << b;
    }
    auto m = std::make_unique<BillListModel>(std::make_unique<RangeBillListDay>(false));
    m->refresh(bills);
    for (const QString &theme : { kThemeIdLight, kThemeIdDark }) {
        ThemeState::instance().setThemeId(theme);
        const BillRowStyle style = billRowStyle(currentTheme());
        for (int width : { 360, 150 }) {
            auto paint = [&](bool glyphs) {
                BillRowTextCache texts;
                texts.setAmountGlyphs(glyphs);
                return paintRows(*m, width, [&](QPainter &p, QRect rect, int r) {
                    p.setRenderHint(QPainter::Antialiasing);
                    paintBillRow(p, rect, m->rowData(r), style, texts);
                });
            };
            EXPECT_EQ(paint(true), paint(false)) << theme.toStdString() << " " << width;
        }
    }
    // The amounts above did go the glyph way.
    BillRowTextCache texts;
    int placed = 0;
    for (int r = 0; r < m->rowCount(); ++r) {
        QImage scratch(360, 80, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&scratch);
        paintBillRow(p, scratch.rect(), m->rowData(r), billRowStyle(currentTheme()), texts);
        const QString money = m->rowData(r).moneyText;
        if (!money.isEmpty() && texts.amount(BillRowTextCache::Money, money))
            ++placed;
    }
    EXPECT_GE(placed, int(amounts.size()) / 2);
    ThemeState::instance().setThemeId(kThemeIdLight);
}

TEST(IconPixmapCacheTest, DecodesEachSourceAndSizeOnceAndStartsAgainAfterAThemeChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("icon.png");
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path));
    auto &cache = IconPixmapCache::instance();
    cache.clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache.icon(path, { 20, 20 }).pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(cache.decodeCount(), 1);
    cache.icon(path, { 40, 40 });
    EXPECT_EQ(cache.icon(path, { 20, 20 }, Qt::blue).pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(cache.decodeCount(), 3);
    EXPECT_TRUE(cache.icon(dir.filePath("missing.png"), { 20, 20 }).pixelColor(10, 10).alpha() == 0);

    // A row's round icon is made once, at the device's pixel ratio, so it is
    // drawn without scaling.
    IconPixmapCache::Badge badge;
    badge.path = path;
    badge.size = 36;
    badge.background = Qt::white;
    badge.foreground = Qt::blue;
    badge.dpr = 2;
    const int before = cache.decodeCount();
    const QImage round = cache.badge(badge);
    EXPECT_EQ(round.size(), QSize(72, 72));
    EXPECT_DOUBLE_EQ(round.devicePixelRatio(), 2);
    EXPECT_EQ(round.pixelColor(36, 36), QColor(Qt::blue)); // the tinted icon
    EXPECT_EQ(round.pixelColor(36, 4), QColor(Qt::white)); // the disc
    EXPECT_EQ(round.pixelColor(2, 2).alpha(), 0); // outside the disc
    EXPECT_EQ(cache.badge(badge), round);
    EXPECT_EQ(cache.decodeCount(), before + 1);

    ThemeState::instance().setThemeId(kThemeIdDark);
    EXPECT_EQ(cache.size(), 0);
    ThemeState::instance().setThemeId(kThemeIdLight);
}

TEST(BillListViewTest, TheListTakesItsRowHeightsFromTheDelegate)
{
    auto m = dayModel();
    BillListDelegate delegate;
    QListView view;
    view.resize(360, 600);
    view.setModel(m.get());
    view.setItemDelegate(&delegate);
    view.show();
    // A header, then a bill.
    const BillRowStyle style = billRowStyle(currentTheme());
    EXPECT_EQ(view.visualRect(m->index(0)).height(), billRowHeight(m->rowData(0), style));
    EXPECT_EQ(view.visualRect(m->index(1)).height(), billRowHeight(m->rowData(1), style));
    EXPECT_GT(billRowHeight(m->rowData(1), style), billRowHeight(m->rowData(2), style))
        << "a bill with a remark takes a second line";
}

// While the list is idle, the rows a screen past the shown ones are laid
// out, so scrolling to them lays out no text on their first paint.
TEST(BillListDelegateTest, TheRowsBelowTheScreenAreLaidOutWhileTheListIsIdle)
{
    ThemeState::instance().setThemeId(kThemeIdLight);
    auto m = dayModel();
    QList<Bill> bills;
    for (int i = 0; i < 120; ++i)
        bills << bill(
            100 + i, Bill::Spend, 1 + i * 0.37, at(1 + i / 6, 8 + i % 6), QStringLiteral("note %1").arg(i));
    m->refresh(bills);
    for (const bool prefetch : { true, false }) {
        BillListDelegate delegate;
        delegate.setPrefetch(prefetch);
        QListView view;
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(360, 400);
        view.setModel(m.get());
        view.setItemDelegate(&delegate);
        view.show();
        QScrollBar *bar = view.verticalScrollBar();
        ASSERT_TRUE(pumpUntil([&] { return bar->maximum() > bar->pageStep(); }))
            << "the rows fit on one screen";
        view.grab(); // a frame, as the window shows it
        ASSERT_TRUE(pumpUntil([&] { return !delegate.prefetchPending(); }));
        const int layouts = delegate.textCache().layoutCount();
        bar->setValue(bar->value() + bar->pageStep() / 2);
        view.grab();
        EXPECT_EQ(delegate.textCache().layoutCount() == layouts, prefetch)
            << (prefetch ? "the rows scrolled to were laid out on their first paint"
                         : "without the prefetch the test sees no new row");
    }
}

// A text is shown whole when its laid-out width fits, else cut short with an
// ellipsis, at every width up to past the text's own, whether the cache
// holds the whole text already, or cut it short before at another width
// (where it is cut is then read off its first layout); the size it gives
// (which places what follows it) is its static text's, for one-line texts
// the cache lays out itself and for the others (right to left, spaces at an
// end, several lines, ligatures, marks, emoji).
TEST(BillListDelegateTest, TextsAreCutShortExactlyWhenTheyDoNotFit)
{
    ThemeState::instance().setThemeId(kThemeIdLight);
    const BillRowStyle style = billRowStyle(currentTheme());
    const std::array<TextStyle, BillRowTextCache::SlotCount> styles { style.groupTitle, style.groupTotal,
        style.title, style.subtitle, style.money, style.label, style.caption, style.number,
        style.largeTitle };
    const QStringList texts { QStringLiteral("Exp:4455.51 Reimb.:749.63"),
        QStringLiteral("和同事吃午饭 lunch #2976"), QStringLiteral("ends in spaces   "),
        QStringLiteral("two\nlines of a remark"), QStringLiteral("tab\tseparated"), QStringLiteral("W"),
        QStringLiteral("AV WAVE fi ffl"), QStringLiteral("2021.01.06 周三"), QStringLiteral("שלום עולם"),
        QStringLiteral("Cafe\u0301 \U0001F600 ¥12"), QStringLiteral("  leading"),
        QStringLiteral("Inc:614.15 Exp:1230.30 支出"), QStringLiteral("office\u200bflow"),
        QStringLiteral("\U0001F600\U0001F600\U0001F600") };
    for (const auto slot :
        { BillRowTextCache::GroupTotal, BillRowTextCache::Title, BillRowTextCache::Subtitle }) {
        const QFont font = styles[slot].font();
        for (const QString &text : texts) {
            QStaticText whole(text);
            whole.setTextFormat(Qt::PlainText);
            whole.prepare(QTransform(), font);
            const int natural = int(std::ceil(whole.size().width()));
            BillRowTextCache cutBefore;
            cutBefore.setStyles(styles);
            cutBefore.text(slot, text, natural / 3);
            for (int width = natural + 1; width >= 0; --width) {
                const QString want = whole.size().width() <= width
                    ? text
                    : QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
                // A fresh cache, one that laid the text out whole before, and
                // one that cut it short at another width.
                for (const int before : { 0, 1, 2 }) {
                    BillRowTextCache fresh;
                    fresh.setStyles(styles);
                    if (before == 1)
                        fresh.text(slot, text);
                    BillRowTextCache &cache = before == 2 ? cutBefore : fresh;
                    const BillRowText got = cache.text(slot, text, width);
                    EXPECT_EQ(got.text(), want) << int(slot) << " '" << text.toStdString() << "' in " << width
                                                << (before == 1          ? " after whole"
                                                           : before == 2 ? " after cut"
                                                                         : "");
                    // Laid out by the cache or not, it takes the room its
                    // static text takes.
                    QStaticText shown(want);
                    shown.setTextFormat(Qt::PlainText);
                    shown.prepare(QTransform(), font);
                    EXPECT_EQ(got.size(), shown.size()) << int(slot) << " '" << want.toStdString() << "'";
                }
            }
        }
    }
}

// Where rows on screen are kept as images, the idle list makes the images
// of the rows a screen below and above: their first paint is a copy, and it
// looks exactly like the same rows painted directly, in either theme.
TEST(BillListDelegateTest, RowsMadeAheadWhileIdleShowAsTheyArePaintedDirectly)
{
    auto m = dayModel();
    QList<Bill> bills;
    for (int i = 0; i < 150; ++i) {
        Bill b = bill(100 + i, i % 4 == 0 ? Bill::Income : Bill::Spend, 1 + i * 0.37,
            at(1 + i / 6, 8 + i % 6), i % 2 ? QStringLiteral("note %1").arg(i) : QString());
        if (i % 9 == 0)
            b.status = Bill::StatusChanged;
        bills << b;
    }
    m->refresh(bills);
    for (const QString &theme : { kThemeIdLight, kThemeIdDark }) {
        ThemeState::instance().setThemeId(theme);
        auto makeView = [&](BillListDelegate &delegate) {
            auto view = std::make_unique<QListView>();
            view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            view->resize(360, 400);
            view->setModel(m.get());
            view->setItemDelegate(&delegate);
            view->show();
            return view;
        };
        BillListDelegate ahead;
        BillListDelegate direct;
        direct.setPrefetch(false);
        direct.setRowImageBudget(0);
        auto view = makeView(ahead);
        auto reference = makeView(direct);
        QScrollBar *bar = view->verticalScrollBar();
        ASSERT_TRUE(pumpUntil([&] { return bar->maximum() > 4 * bar->pageStep(); }));
        const int middle = bar->maximum() / 2;
        bar->setValue(middle);
        view->grab();
        ASSERT_TRUE(pumpUntil([&] { return !ahead.prefetchPending(); }));
        const int made = ahead.rowImages().renderCount();
        // A page down, then past the first screen's top: rows never painted.
        for (const int value : { middle + bar->pageStep(), middle - bar->pageStep() }) {
            bar->setValue(value);
            reference->verticalScrollBar()->setValue(value);
            int onScreen = 0;
            for (int r = 0; r < m->rowCount(); ++r)
                onScreen += view->visualRect(m->index(r)).intersects(view->viewport()->rect()) ? 1 : 0;
            const int copies = ahead.rowImages().copyCount();
            const QImage shown = view->grab().toImage();
            EXPECT_EQ(ahead.rowImages().copyCount() - copies, onScreen)
                << theme.toStdString() << " at " << value << ": a row shown was painted, not copied";
            EXPECT_EQ(ahead.rowImages().renderCount(), made);
            EXPECT_EQ(shown, reference->grab().toImage()) << theme.toStdString() << " at " << value;
        }
    }
    ThemeState::instance().setThemeId(kThemeIdLight);
}

// The type dot comes from the image cache: it must still sit in the text
// column's gap, in the type's colour, on every theme.
TEST(BillListDelegateTest, TheTypeDotIsDrawnInItsTypesColour)
{
    for (const QString &themeId : { kThemeIdLight, kThemeIdDark }) {
        ThemeState::instance().setThemeId(themeId);
        const BillRowStyle style = billRowStyle(currentTheme());
        for (const int type : { int(Bill::Spend), int(Bill::Income) }) {
            BillRowData row;
            row.billType = type;
            row.moneyType = type;
            row.prefix = BillRowPrefix::Dot;
            row.title = QStringLiteral("Lunch");
            row.moneyText = QStringLiteral("-12.50");
            QImage img(360, 64, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            {
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                BillRowTextCache texts;
                paintBillRow(p, img.rect(), row, style, texts);
            }
            const QRgb want = billRowMoneyColor(type, style).rgba();
            int hits = 0;
            for (int y = 0; y < img.height(); ++y)
                hits += img.pixel(style.paddingH + 2, y) == want ? 1 : 0;
            EXPECT_GE(hits, 2) << "theme " << themeId.toStdString() << " type " << type;
            // Nothing of the dot strays into the gap before the title.
            for (int y = 0; y < img.height(); ++y)
                EXPECT_NE(img.pixel(style.paddingH + 8, y), want)
                    << "theme " << themeId.toStdString() << " y " << y;
        }
    }
    ThemeState::instance().setThemeId(kThemeIdLight);
}

// Texts and round surfaces drawn from kept pixels, and texts drawn the first
// time from kept glyph images, look exactly like those painted (glyphs that
// share pixels among them), on both kinds of window image and at each pixel ratio, in
// either theme, at a width that cuts texts short. One cache lives through
// every case, so what it kept for one (the light colours, the wider texts,
// the other ratio, the old language's mark, the rows before a change) must
// never show in the next.
TEST(BillListDelegateTest, TextsAndSurfacesFromKeptPixelsLookExactlyLikePaintedOnes)
{
    TextStateGuard language;
    S::load(AppLocale::of("en", QStringLiteral("US")));
    RecordServices::instance().text = [](const QString &key) { return key; };
    // Titles, marks and dates that repeat from row to row, remarks that cut
    // short, a transfer's account line, bills to be synchronised.
    QList<Bill> bills;
    for (int i = 0; i < 24; ++i) {
        Bill b
            = bill(100 + i, i % 5 == 0 ? Bill::Income : Bill::Spend, 1 + i * 13.37, at(1 + i / 6, 8 + i % 6),
                i % 3 ? QStringLiteral("和同事吃午饭 lunch with a long tail %1").arg(i % 4) : QString());
        if (i % 7 == 0)
            b.status = Bill::StatusChanged;
        // Glyphs that share pixels: marks over a letter, overhanging italics.
        if (i == 5)
            b.remark = QStringLiteral("Cafe\u0301\u0302 ffi fj Wa");
        if (i % 8 == 3) {
            b.type = Bill::Transfer;
            b.fromid = 1;
            b.targetid = 2;
            b.fromact = QStringLiteral("招商银行");
            b.targetact = QStringLiteral("支付宝");
        }
        // Chips: a flag beside the remark, tags of their own colour or the
        // theme's, the flag among the tags.
        if (i % 5 == 1)
            b.setFlag(BillExtra::FlagNotCount);
        if (i % 4 == 2) {
            Tag own, plain;
            own.name = QStringLiteral("出差 trip");
            own.color = QStringLiteral("FF2E98FF");
            plain.name = QStringLiteral("家庭");
            b.tagList = { own, plain };
        }
        bills << b;
    }
    auto m = std::make_unique<BillListModel>(std::make_unique<RangeBillListDay>(false));
    std::vector<BillRowData> rows;
    auto takeRows = [&] {
        m->refresh(bills);
        rows.clear();
        for (int r = 0; r < m->rowCount(); ++r)
            rows.push_back(m->rowData(r));
        // The same titles in the dimmed colour of a refund.
        for (int r = 1; r < 4; ++r) {
            rows.push_back(m->rowData(r));
            rows.back().titleDimmed = true;
        }
        // The outlined chip of a book's name.
        rows.push_back(m->rowData(2));
        rows.back().bookName = QStringLiteral("家庭账本 Home");
    };
    takeRows();
    // Every row painted on `target`, twice from the top at two heights, so
    // the second pass copies and texts fall on other fractions of a pixel.
    auto paint = [&](BillRowTextCache &texts, int width, QImage::Format format, qreal dpr, bool clipped) {
        const BillRowStyle style = billRowStyle(currentTheme());
        int height = 0;
        for (const BillRowData &row : rows)
            height += billRowHeight(row, style);
        QImage img(QSize(width, 2 * height + 1) * dpr, format);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::magenta);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // A clip through texts and surfaces: what lies past it stays.
        if (clipped)
            p.setClipRect(QRectF(0, 0, width * 0.55, 2 * height + 1));
        for (const int top : { 0, height + 1 }) {
            int y = top;
            for (const BillRowData &row : rows) {
                const int h = billRowHeight(row, style);
                paintBillRow(p, QRect(0, y, width, h), row, style, texts);
                y += h;
            }
        }
        return img;
    };
    BillRowTextCache kept;
    struct Case {
        QString theme;
        int width;
        QImage::Format format;
        qreal dpr;
        bool clipped = false;
    };
    const std::vector<Case> cases {
        { kThemeIdLight, 360, QImage::Format_ARGB32_Premultiplied, 1 },
        { kThemeIdLight, 360, QImage::Format_ARGB32_Premultiplied, 1, true },
        { kThemeIdDark, 360, QImage::Format_RGB32, 2, true },
        { kThemeIdLight, 150, QImage::Format_ARGB32_Premultiplied, 1 },
        { kThemeIdDark, 150, QImage::Format_RGB32, 1 },
        { kThemeIdDark, 360, QImage::Format_RGB32, 2 },
        { kThemeIdLight, 360, QImage::Format_ARGB32_Premultiplied, 2 },
        { kThemeIdLight, 361, QImage::Format_ARGB32_Premultiplied, 1.5 },
    };
    for (const Case &c : cases) {
        ThemeState::instance().setThemeId(c.theme);
        const int copies = kept.inkCopyCount();
        const int surfaces = kept.surfaceCopyCount();
        const int glyphCopies = kept.glyphCopyCount();
        const int fills = kept.roundedFillCopyCount();
        const QImage copied = paint(kept, c.width, c.format, c.dpr, c.clipped);
        BillRowTextCache painted;
        painted.setPixelCopies(false);
        const QImage reference = paint(painted, c.width, c.format, c.dpr, c.clipped);
        const std::string what = c.theme.toStdString() + " " + std::to_string(c.width) + " at "
            + std::to_string(c.dpr) + (c.clipped ? " clipped" : "");
        EXPECT_EQ(copied, reference) << what;
        if (c.dpr == std::round(c.dpr)) {
            EXPECT_GT(kept.inkCopyCount(), copies) << what << ": no text came from kept pixels";
            EXPECT_GT(kept.surfaceCopyCount(), surfaces) << what << ": no surface came from kept pixels";
        }
        EXPECT_GT(kept.glyphCopyCount(), glyphCopies) << what << ": no text came from glyph images";
        // A clipped painter blends its chips itself.
        if (!c.clipped) {
            EXPECT_GT(kept.roundedFillCopyCount(), fills) << what << ": no chip came from kept pixels";
        }
        EXPECT_EQ(painted.inkCopyCount() + painted.surfaceCopyCount() + painted.glyphCopyCount()
                + painted.roundedFillCopyCount(),
            0);
    }
    // A change of language and of the rows themselves.
    ThemeState::instance().setThemeId(kThemeIdLight);
    paint(kept, 360, QImage::Format_ARGB32_Premultiplied, 1, false);
    S::load(AppLocale::of("zh", QStringLiteral("CN")));
    bills[1].remark = QStringLiteral("改过的备注");
    bills[2].money = 77.7;
    takeRows();
    BillRowTextCache painted;
    painted.setPixelCopies(false);
    EXPECT_EQ(paint(kept, 360, QImage::Format_ARGB32_Premultiplied, 1, false),
        paint(painted, 360, QImage::Format_ARGB32_Premultiplied, 1, false));
}

// A chip's rounded fill blended from kept pixels equals the painted one
// whatever it is drawn over, through every change of what its pixels
// depend on: the place's fraction of a pixel, its size, radius, colour and
// opacity, the pixel ratio, the hints and the target's format. One cache
// lives through all, drawing each case twice (made, then kept), so a key
// that missed any of them shows the last case's pixels.
TEST(BillListDelegateTest, RoundedFillsFromKeptPixelsLookExactlyLikePaintedOnes)
{
    struct Case {
        QRectF rect;
        double radius;
        QColor fill;
        qreal dpr = 1;
        bool antialiased = true;
        QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    };
    const QColor tint(46, 152, 255, 31);
    const std::vector<Case> cases {
        { { 10.25, 12, 30.5, 14 }, 2, tint },
        { { 10.75, 12, 30.5, 14 }, 2, tint },
        { { 10.25, 12.5, 30.5, 14 }, 2, tint },
        { { 10.25, 12, 31.5, 14 }, 2, tint },
        { { 10.25, 12, 30.5, 15 }, 2, tint },
        { { 10.25, 12, 30.5, 14 }, 3, tint },
        { { 10.25, 12, 30.5, 14 }, 2, QColor(158, 158, 158, 38) },
        { { 10.25, 12, 30.5, 14 }, 2, QColor(46, 152, 255) },
        { { 10.25, 12, 30.5, 14 }, 2, tint, 2 },
        { { 10.25, 12, 30.5, 14 }, 2, tint, 1.5 },
        { { 10.25, 12, 30.5, 14 }, 2, tint, 1, false },
        { { 10.25, 12, 30.5, 14 }, 2, tint, 1, true, QImage::Format_RGB32 },
        { { 70.25, 30, 30.5, 14 }, 2, tint }, // the first case a few pixels on
        // Off the grid the shape is painted.
        { { 10.3, 12, 30.5, 14 }, 2, tint },
    };
    // Under the chip: stripes of colours, so the blend shows what it blends with.
    auto under = [](QImage &img) {
        img.fill(QColor(250, 250, 250));
        QPainter p(&img);
        for (int x = 0; x < img.width(); x += 7)
            p.fillRect(QRect(x, 0, 3, img.height()), QColor(20 + x % 200, 90, 160));
    };
    BillRowTextCache kept;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        for (int draw = 0; draw < 2; ++draw) {
            auto paint = [&](BillRowTextCache *texts) {
                QImage img(QSize(120, 60) * c.dpr, c.format);
                img.setDevicePixelRatio(c.dpr);
                under(img);
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing, c.antialiased);
                if (texts) {
                    texts->drawRoundedFill(p, c.rect, c.radius, c.fill);
                } else {
                    p.setPen(Qt::NoPen);
                    p.setBrush(c.fill);
                    p.drawRoundedRect(c.rect, c.radius, c.radius);
                }
                return img;
            };
            const int before = kept.roundedFillCopyCount();
            EXPECT_EQ(paint(&kept), paint(nullptr)) << "case " << i << ", draw " << draw;
            EXPECT_EQ(kept.roundedFillCopyCount() - before, i + 1 == cases.size() ? 0 : 1)
                << "case " << i << ", draw " << draw;
        }
    }
}

// A label whose background is known only from the target (a chip's inner
// colour over the row) comes out as painted whatever lies under it: kept
// pixels where the target shows one colour under the whole text, the
// painter elsewhere. Each case draws three times, as a first, second and
// kept draw do.
TEST(BillListDelegateTest, LabelsOnTheTargetsOwnColourLookExactlyLikePaintedOnes)
{
    ThemeState::instance().setThemeId(kThemeIdLight);
    const BillRowStyle style = billRowStyle(currentTheme());
    const std::array<TextStyle, BillRowTextCache::SlotCount> styles { style.groupTitle, style.groupTotal,
        style.title, style.subtitle, style.money, style.label, style.caption, style.number,
        style.largeTitle };
    const QColor chip(0xe8, 0xf0, 0xfe), pen(0x2e, 0x98, 0xff);
    struct Case {
        const char *what;
        std::function<void(QImage &)> under;
        bool copied;
    };
    const std::vector<Case> cases {
        { "one colour", [&](QImage &img) { img.fill(chip); }, true },
        { "a line through the text",
            [&](QImage &img) {
                img.fill(chip);
                QPainter(&img).fillRect(QRect(0, 20, img.width(), 1), Qt::darkGray);
            },
            false },
        { "one pixel off",
            [&](QImage &img) {
                img.fill(chip);
                img.setPixelColor(24, 16, chip.darker(101));
            },
            false },
        { "two colours",
            [&](QImage &img) {
                img.fill(chip);
                QPainter(&img).fillRect(QRect(30, 0, img.width(), img.height()), Qt::white);
            },
            false },
        { "translucent", [&](QImage &img) { img.fill(QColor(232, 240, 254, 128)); }, false },
    };
    for (const Case &c : cases) {
        BillRowTextCache kept;
        kept.setStyles(styles);
        BillRowTextCache painted;
        painted.setStyles(styles);
        painted.setPixelCopies(false);
        const QString label = QStringLiteral("出差 Wa fj");
        int copies = 0;
        for (int draw = 0; draw < 3; ++draw) {
            auto paint = [&](BillRowTextCache &texts) {
                QImage img(80, 40, QImage::Format_ARGB32_Premultiplied);
                c.under(img);
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                const BillRowText st = texts.text(BillRowTextCache::Label, label);
                texts.drawOverTarget(p, BillRowTextCache::Label, st, QPointF(10.3, 12.6), pen);
                return img;
            };
            const int before = kept.glyphCopyCount() + kept.inkCopyCount();
            EXPECT_EQ(paint(kept), paint(painted)) << c.what << ", draw " << draw;
            copies += kept.glyphCopyCount() + kept.inkCopyCount() - before;
        }
        EXPECT_EQ(copies, c.copied ? 3 : 0) << c.what;
    }
}

#include "ui/billlist/bill_row_image_cache.h"

#include "bean/billlist/range_bill_list_day.h"
#include "common/records/record_services.h"
#include "core/image/network_image_cache.h"
#include "support/bill_rows.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/theme/theme_state.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
qint64 rowImageTime(int day, int hour)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0)).toSecsSinceEpoch();
}

Bill rowImageBill(qint64 id, int type, double money, qint64 time, QString remark = {})
{
    return rowBill(id, type, money, time, remark);
}

// Two days of bills: a long remark that a narrow row cuts short, a bill
// still to be synchronised, the last bill of each day on rounded corners.
std::unique_ptr<BillListModel> rowImageModel()
{
    if (!RecordServices::instance().text)
        RecordServices::instance().text = [](const QString &key) { return key; };
    auto m = std::make_unique<BillListModel>(std::make_unique<RangeBillListDay>(false));
    Bill pending = rowImageBill(2, Bill::Income, 100, rowImageTime(2, 9));
    pending.status = Bill::StatusChanged;
    m->refresh({ rowImageBill(1, Bill::Spend, 12.5, rowImageTime(2, 10),
                     "a remark long enough to be cut short in a narrow row"),
        pending, rowImageBill(3, Bill::Spend, 3, rowImageTime(1, 8), "bus") });
    return m;
}

struct Target {
    QImage::Format format;
    qreal dpr;
};

// Every row of `m` one under the other, `width` wide, on an image of the
// target's kind; `row` paints one.
QImage paintColumn(const QAbstractItemModel &m, int width, Target target,
    const std::function<void(QPainter &, QRect, int)> &row)
{
    const BillRowStyle style = billRowStyle(currentTheme());
    auto heightOf = [&](int r) {
        return billRowHeight(m.index(r, 0).data(BillListModel::RowRole).value<BillRowData>(), style);
    };
    int height = 0;
    for (int r = 0; r < m.rowCount(); ++r)
        height += heightOf(r);
    QImage img((QSizeF(width, height) * target.dpr).toSize(), target.format);
    img.setDevicePixelRatio(target.dpr);
    img.fill(Qt::magenta);
    QPainter p(&img);
    int y = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        const int h = heightOf(r);
        row(p, QRect(0, y, width, h), r);
        y += h;
    }
    return img;
}

// The rows painted straight, with no cache but the decoded icons.
QImage freshColumn(const BillListModel &m, int width, Target target)
{
    BillRowTextCache texts;
    const BillRowStyle style = billRowStyle(currentTheme());
    return paintColumn(m, width, target, [&](QPainter &p, QRect rect, int r) {
        p.setRenderHint(QPainter::Antialiasing);
        paintBillRow(p, rect, m.rowData(r), style, texts);
    });
}

QImage delegateColumn(const BillListModel &m, const BillListDelegate &delegate, int width, Target target)
{
    return paintColumn(m, width, target, [&](QPainter &p, QRect rect, int r) {
        QStyleOptionViewItem o;
        o.rect = rect;
        delegate.paint(&p, o, m.index(r));
    });
}

class BillRowImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeState::instance().setThemeId(kThemeIdLight); }
    void TearDown() override
    {
        setMoneyColorFlagSource({});
        ThemeState::instance().setThemeId(kThemeIdLight);
    }
};
} // namespace

// A row shown whole is kept on its second paint; what comes back from the
// kept image must be what a paint gives, on the backing stores' kinds of
// image and at a doubled pixel ratio, after every change a row can see.
TEST_F(BillRowImageCacheTest, KeptRowsLookLikeAFreshPaintAfterEveryChange)
{
    const Target targets[] = { { QImage::Format_RGB32, 1 }, { QImage::Format_ARGB32_Premultiplied, 1 },
        { QImage::Format_ARGB32_Premultiplied, 2 } };
    for (const Target target : targets) {
        SCOPED_TRACE(testing::Message() << "format " << int(target.format) << " dpr " << target.dpr);
        ThemeState::instance().setThemeId(kThemeIdLight);
        setMoneyColorFlagSource({});
        auto m = rowImageModel();
        BillListDelegate delegate;
        auto twice = [&](int width) {
            const int made = delegate.rowImages().renderCount();
            const QImage first = delegateColumn(*m, delegate, width, target);
            const QImage kept = delegateColumn(*m, delegate, width, target);
            EXPECT_EQ(kept, first);
            EXPECT_GT(delegate.rowImages().renderCount(), made) << "the second paint kept no row";
            return kept;
        };

        const QImage light = twice(360);
        EXPECT_EQ(light, freshColumn(*m, 360, target));
        const int made = delegate.rowImages().renderCount();
        EXPECT_EQ(delegateColumn(*m, delegate, 360, target), light);
        EXPECT_EQ(delegate.rowImages().renderCount(), made) << "a third paint made its rows again";

        EXPECT_EQ(twice(200), freshColumn(*m, 200, target)); // the long remark cut shorter
        m->update(rowImageBill(3, Bill::Spend, 3, rowImageTime(1, 8), "train"));
        EXPECT_EQ(twice(360), freshColumn(*m, 360, target));
        setMoneyColorFlagSource([] { return false; }); // the amounts swap colours
        EXPECT_EQ(twice(360), freshColumn(*m, 360, target));
        setMoneyColorFlagSource({});
        ThemeState::instance().setThemeId(kThemeIdDark);
        const QImage dark = twice(360);
        EXPECT_EQ(dark, freshColumn(*m, 360, target));
        EXPECT_NE(dark, light);
    }
}

// A row is kept on its second paint, shown whole or in part (here half of
// it falls below the image); a row painted once may never come again. Where
// a copy could differ from a paint nothing is kept.
TEST_F(BillRowImageCacheTest, KeepsRowsOnlyWhereACopyEqualsAPaint)
{
    auto m = rowImageModel();
    const BillRowStyle style = billRowStyle(currentTheme());
    const BillRowData &bill = m->rowData(1);
    const int height = billRowHeight(bill, style);
    struct Case {
        const char *name;
        QImage::Format format;
        QPointF shift; // of the painter
        std::optional<QColor> background;
        bool kept;
    };
    const Case cases[] = {
        { "half shown", QImage::Format_RGB32, {}, {}, true },
        { "a target with straight alpha", QImage::Format_ARGB32, {}, {}, false },
        { "off the pixel grid", QImage::Format_RGB32, { 0, 0.5 }, {}, false },
        { "a see-through row", QImage::Format_RGB32, {}, QColor(0, 0, 255, 128), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BillRowData row = bill;
        row.background = c.background;
        BillRowImageCache cache;
        BillRowTextCache texts;
        auto paint = [&](bool viaCache) {
            QImage img(360, height, c.format);
            img.fill(Qt::magenta);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(c.shift);
            // Its lower half falls below the image.
            const QRect rect(0, height / 2, 360, height);
            if (!viaCache || !cache.paint(p, rect, row, style, ThemeState::instance().generation(), texts))
                paintBillRow(p, rect, row, style, texts);
            return img;
        };
        const QImage first = paint(true);
        EXPECT_EQ(cache.renderCount(), 0) << "kept on its first paint";
        EXPECT_EQ(first, paint(false));
        EXPECT_EQ(paint(true), first);
        EXPECT_EQ(cache.renderCount(), c.kept ? 1 : 0);
        EXPECT_EQ(paint(true), first); // from the kept image
        EXPECT_EQ(cache.renderCount(), c.kept ? 1 : 0);
        EXPECT_EQ(cache.size(), c.kept ? 1 : 0);
    }
}

// The least recently painted rows go once the images pass their budget.
TEST_F(BillRowImageCacheTest, StaysWithinItsBudget)
{
    auto m = rowImageModel();
    const BillRowStyle style = billRowStyle(currentTheme());
    const int height = billRowHeight(m->rowData(1), style);
    const qsizetype rowBytes = qsizetype(360) * height * 4;
    BillRowImageCache cache(rowBytes * 4 * 3);
    BillRowTextCache texts;
    QImage img(360, height, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    for (int i = 0; i < 20; ++i) {
        BillRowData row = m->rowData(1);
        row.moneyText = QString::number(i);
        EXPECT_FALSE(cache.paint(p, QRect(0, height / 2, 360, height), row, style, 1, texts));
        ASSERT_TRUE(cache.paint(p, QRect(0, height / 2, 360, height), row, style, 1, texts));
        EXPECT_LE(cache.bytes(), rowBytes * 12);
    }
    EXPECT_EQ(cache.size(), 12);
}

// An icon that is still being downloaded shows once it arrives: the row
// painted without it is not kept.
TEST_F(BillRowImageCacheTest, ARowWaitingForItsIconIsPaintedAgainWhenItArrives)
{
    const QString url = QStringLiteral("http://127.0.0.1:9/row-icon.png");
    auto &net = NetworkImageCache::instance();
    net.evict(url);
    net.removeFile(url);
    IconPixmapCache::instance().clear();
    QSignalSpy settled(&net, &NetworkImageCache::settled);

    const BillRowStyle style = billRowStyle(currentTheme());
    BillRowData row;
    row.billType = Bill::Spend;
    row.moneyType = Bill::Spend;
    row.title = QStringLiteral("Lunch");
    row.moneyText = QStringLiteral("-12.50");
    row.prefix = BillRowPrefix::Icon;
    row.showIcon = true;
    row.iconPath = url;
    const int height = billRowHeight(row, style);
    BillRowImageCache cache;
    BillRowTextCache texts;
    // The row's lower third falls below the image.
    const int top = height / 3;
    auto paint = [&] {
        QImage img(360, height, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (!cache.paint(p, QRect(0, top, 360, height), row, style, 1, texts))
            paintBillRow(p, QRect(0, top, 360, height), row, style, texts);
        return img;
    };
    const QPoint iconMiddle(12 + style.iconSize / 2, top + height / 2);
    const QImage waiting = paint();
    EXPECT_EQ(paint(), waiting); // a second paint would keep it
    EXPECT_EQ(cache.size(), 0);

    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    net.store(url, png);
    const QImage arrived = paint();
    EXPECT_NE(arrived.pixel(iconMiddle), waiting.pixel(iconMiddle)) << "the icon did not show";
    EXPECT_EQ(paint(), arrived);
    EXPECT_EQ(paint(), arrived);
    EXPECT_EQ(cache.size(), 1);

    settled.wait(5000); // the download started while waiting ends here
    net.evict(url);
    net.removeFile(url);
    IconPixmapCache::instance().clear();
}

// Through the app's list: rows painted on the widget while it scrolls look
// as they do with nothing kept.
TEST_F(BillRowImageCacheTest, AScrollingListLooksTheSameWithRowsKept)
{
    auto m = rowImageModel();
    BillListDelegate keeping;
    BillListDelegate plain;
    plain.setRowImageBudget(0);
    QListView a, b;
    for (QListView *view : { &a, &b }) {
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->resize(360, 150);
        view->setModel(m.get());
        view->setItemDelegate(view == &a ? static_cast<QAbstractItemDelegate *>(&keeping) : &plain);
        view->show();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    for (int scroll = 0; scroll <= a.verticalScrollBar()->maximum(); scroll += 7) {
        SCOPED_TRACE(scroll);
        for (QListView *view : { &a, &b })
            view->verticalScrollBar()->setValue(scroll);
        QCoreApplication::processEvents();
        EXPECT_EQ(a.viewport()->grab().toImage(), b.viewport()->grab().toImage());
    }
    EXPECT_GT(keeping.rowImages().renderCount(), 0);
    EXPECT_EQ(plain.rowImages().size(), 0);
}

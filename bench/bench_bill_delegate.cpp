// Painting bill rows through the list model and its delegate, beside the
// bare painter calls of one row. A model of 100,000 bills, 400 wide: titles
// from twenty categories, a remark on a third of the bills, an amount that
// seldom repeats, and among them transfers with a fee and account names,
// partly reimbursed, flagged, tagged and pending bills, so every line of
// the row is drawn. Each benchmark runs with type dots or category icons,
// with the delegate's row images or without, in the light or dark theme.
// The painter and its image are reused and the fonts are loaded before the
// clock starts. The target is premultiplied ARGB32, the backing store of a
// window under xcb (the offscreen platform's is RGB32; both take the same
// blending paths).
#include "bean/billlist/range_bill_list_day.h"
#include "common/records/record_services.h"
#include "core/config/server_host_config.h"
#include "core/home_page/home_switch_providers.h"
#include "core/image/network_image_cache.h"
#include "ui/base/animations.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

namespace {
// DOVANE_BENCH_ROWS paints fewer rows, for a run under a profiler.
const int kRows = qEnvironmentVariableIsSet("DOVANE_BENCH_ROWS")
    ? qEnvironmentVariableIntValue("DOVANE_BENCH_ROWS")
    : 100000;
constexpr int kWidth = 400;
constexpr int kViewportHeight = 720;

// Twenty categories, each with its own icon file.
QList<Category> categories(const QString &dir)
{
    const QStringList names { "餐饮", "交通", "购物", "日用", "蔬菜", "水果", "零食", "运动", "娱乐", "通讯",
        "服饰", "美容", "住房", "居家", "孩子", "长辈", "社交", "旅行", "数码", "Salary" };
    QList<Category> out;
    for (int i = 0; i < names.size(); ++i) {
        QImage icon(96, 96, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        {
            QPainter p(&icon);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::black);
            p.drawRoundedRect(QRectF(8 + i, 8, 80 - i, 80), 12, 12);
        }
        const QString path = dir + QStringLiteral("/cat_%1.png").arg(i);
        icon.save(path);
        Category c;
        c.id = i + 1;
        c.name = names[i];
        c.icon = path;
        out.push_back(c);
    }
    return out;
}

BillListModel &model()
{
    static QTemporaryDir icons;
    static std::unique_ptr<BillListModel> m = [] {
        const QList<Category> cats = categories(icons.path());
        // The transfer icon comes from the server: here it is downloaded
        // already, as it is after the first start, so its rows are painted
        // (and kept) as every other row.
        NetworkImageCache::instance().store(
            ServerHostConfig::getResUrl(QStringLiteral("app/cate_default_transfer.svg")),
            QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                              "<path d=\"M4 8h13l-4-4M20 16H7l4 4\" stroke=\"black\" fill=\"none\" "
                              "stroke-width=\"2\"/></svg>"));
        QList<Tag> tags;
        for (const char *name : { "出差", "家庭" }) {
            Tag t;
            t.name = QString::fromUtf8(name);
            t.color = QStringLiteral("FF2E98FF");
            tags << t;
        }
        QList<Bill> bills;
        bills.reserve(kRows);
        const qint64 start = QDateTime(QDate(2020, 1, 1), QTime(12, 0)).toSecsSinceEpoch();
        for (int i = 0; i < kRows; ++i) {
            Bill b;
            b.id = i + 1;
            b.type = i % 5 == 0 ? Bill::Income : Bill::Spend;
            b.money = 1 + (i * 7919 % 100000) / 100.0;
            b.time = start + qint64(i) * 3 * 3600; // eight bills a day
            b.category = cats[(i * 13) % cats.size()];
            b.status = i % 17 == 0 ? Bill::StatusChanged : Bill::StatusSynced;
            if (i % 3 == 0)
                b.remark = QStringLiteral("和同事吃午饭 lunch #%1").arg(i);
            if (i % 11 == 0) {
                b.type = Bill::Transfer;
                b.fromid = 1;
                b.targetid = 2;
                b.fromact = QStringLiteral("招商银行");
                b.targetact = QStringLiteral("支付宝");
                b.setFeeOrCoupon(2);
            } else if (i % 13 == 0) {
                b.type = Bill::Baoxiao;
                BillExtra e;
                IdAmounts bxs;
                bxs.set(i, b.money / 2);
                e.bxs = bxs;
                b.extra = e;
            } else if (i % 7 == 0) {
                b.setFlag(BillExtra::FlagNotCount);
                b.tagList = tags;
            }
            bills.push_back(b);
        }
        auto list = std::make_unique<BillListModel>(std::make_unique<RangeBillListDay>(true));
        list->refresh(std::move(bills));
        return list;
    }();
    return *m;
}

// Fonts and glyphs are loaded by one paint of each kind of row, then every
// cache starts empty.
void warmUp(BillListModel &m)
{
    QImage scratch(kWidth, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    BillListDelegate warm;
    QStyleOptionViewItem option;
    option.rect = scratch.rect();
    for (int row = 0; row < 40; ++row)
        warm.paint(&p, option, m.index(row));
    IconPixmapCache::instance().clear();
}

// Category icons on (1) or type dots (0), for the benchmark's run; set
// after the model watches the switch (a new watcher reads the stored value
// again, which a set made before would not be).
void useIcons(bool on)
{
    HomeSwitchProviders::instance().billShowIconSwitchProvider.set(on);
}

// The delegate of a benchmark's run: the second argument 0 turns its row
// images off, so every paint paints (as the delegate did before it kept
// them); the third paints in the dark theme.
void keepRows(BillListDelegate &delegate, const benchmark::State &state)
{
    if (state.range(1) == 0)
        delegate.setRowImageBudget(0);
}

void useTheme(const benchmark::State &state)
{
    ThemeState::instance().setThemeId(state.range(2) != 0 ? kThemeIdDark : kThemeIdLight);
}

// Each row painted once, as a list paints a row the first time it shows.
void BM_DelegatePaintsEachRowOnce(benchmark::State &state)
{
    BillListModel &m = model();
    useIcons(state.range(0) != 0);
    useTheme(state);
    warmUp(m);
    BillListDelegate delegate;
    keepRows(delegate, state);
    QImage target(kWidth, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    const int rows = m.rowCount();
    std::vector<int> heights(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        heights[size_t(r)] = delegate.sizeHint({}, m.index(r)).height();
    // The time of each kind of row apart: headers, bills with a second-line
    // text of their own (a remark, mostly never seen before), other bills.
    enum Kind { Header, WithText, Plain, KindCount };
    std::vector<Kind> kinds(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const BillRowData &d = m.rowData(r);
        kinds[size_t(r)] = d.isGroup                      ? Header
            : !d.subtitle.isEmpty() && !d.subtitleIsTitle ? WithText
                                                          : Plain;
    }
    std::array<qint64, KindCount> nanoseconds {}, counts {};
    QStyleOptionViewItem option;
    int row = 0;
    for (auto _ : state) {
        option.rect = QRect(0, 0, kWidth, heights[size_t(row)]);
        const auto start = std::chrono::steady_clock::now();
        delegate.paint(&p, option, m.index(row));
        const Kind kind = kinds[size_t(row)];
        nanoseconds[kind]
            += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                   .count();
        ++counts[kind];
        row = (row + 1) % rows;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = rows;
    const char *names[] = { "header_us", "remark_us", "plain_us" };
    for (int k = 0; k < KindCount; ++k)
        state.counters[names[k]] = counts[k] ? double(nanoseconds[k]) / double(counts[k]) / 1000 : 0.0;
    state.counters["texts_laid_out"] = delegate.textCache().layoutCount();
    state.counters["row_images"] = delegate.rowImages().renderCount();
}
BENCHMARK(BM_DelegatePaintsEachRowOnce)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "icons", "keep", "dark" })
    ->Iterations(kRows)
    ->Unit(benchmark::kMicrosecond);

// Scrolling down a 720-high view 24 pixels a frame in a view that moves
// what it has drawn and paints the rows that touch the uncovered strip, so
// a row is painted a few times while it comes in. (The app's list repaints
// every row on screen each frame: BM_ViewScrolls.)
void BM_DelegateScrollsTheList(benchmark::State &state)
{
    BillListModel &m = model();
    useIcons(state.range(0) != 0);
    useTheme(state);
    warmUp(m);
    BillListDelegate delegate;
    keepRows(delegate, state);
    QImage target(kWidth, kViewportHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    // The paints of the frames, worked out before the clock starts: the
    // first frame fills the view, each later one its uncovered strip.
    struct Paint {
        int row;
        QRect rect;
    };
    std::vector<Paint> paints;
    paints.reserve(kRows);
    int top = 0, first = 0;
    std::vector<int> tops; // of each row, and the end of the last
    for (int r = 0; r < m.rowCount(); ++r) {
        tops.push_back(top);
        top += delegate.sizeHint({}, m.index(r)).height();
    }
    tops.push_back(top);
    for (int scroll = 0; int(paints.size()) < kRows; scroll += 24) {
        const int stripTop = scroll == 0 ? 0 : scroll + kViewportHeight - 24;
        const int stripBottom = scroll + kViewportHeight;
        while (first + 2 < int(tops.size()) && tops[first + 1] <= stripTop)
            ++first;
        if (stripBottom > tops.back())
            break;
        for (int r = first; tops[r] < stripBottom && r + 1 < int(tops.size()); ++r)
            paints.push_back({ r, QRect(0, tops[r] - scroll, kWidth, tops[r + 1] - tops[r]) });
    }
    QStyleOptionViewItem option;
    size_t i = 0;
    for (auto _ : state) {
        const Paint &paint = paints[i++ % paints.size()];
        option.rect = paint.rect;
        delegate.paint(&p, option, m.index(paint.row));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["texts_laid_out"] = delegate.textCache().layoutCount();
    state.counters["row_images"] = delegate.rowImages().renderCount();
}
BENCHMARK(BM_DelegateScrollsTheList)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "icons", "keep", "dark" })
    ->Iterations(kRows)
    ->Unit(benchmark::kMicrosecond);

// Each row painted once more after a first pass laid out all its texts,
// with no row images: what the row's pixels cost by themselves, the part
// of a paint no cache of layouts can take away.
void BM_DelegateRepaintsWithTextsLaidOut(benchmark::State &state)
{
    BillListModel &m = model();
    useIcons(state.range(0) != 0);
    useTheme(state);
    warmUp(m);
    BillListDelegate delegate;
    delegate.setRowImageBudget(0);
    QImage target(kWidth, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    // As many rows as the text cache holds, so every text stays laid out.
    const int rows = std::min(m.rowCount(), 1500);
    std::vector<int> heights(static_cast<size_t>(rows));
    QStyleOptionViewItem option;
    for (int r = 0; r < rows; ++r) {
        heights[size_t(r)] = delegate.sizeHint({}, m.index(r)).height();
        option.rect = QRect(0, 0, kWidth, heights[size_t(r)]);
        delegate.paint(&p, option, m.index(r));
    }
    const int layouts = delegate.textCache().layoutCount();
    int row = 0;
    for (auto _ : state) {
        option.rect = QRect(0, 0, kWidth, heights[size_t(row)]);
        delegate.paint(&p, option, m.index(row));
        row = (row + 1) % rows;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["texts_laid_out"] = delegate.textCache().layoutCount() - layouts;
}
BENCHMARK(BM_DelegateRepaintsWithTextsLaidOut)
    ->ArgsProduct({ { 0, 1 }, { 0 }, { 0, 1 } })
    ->ArgNames({ "icons", "keep", "dark" })
    ->Iterations(kRows)
    ->Unit(benchmark::kMicrosecond);

// The delegate with a count and a clock of its paints.
class CountingDelegate : public BillListDelegate {
public:
    using BillListDelegate::BillListDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto start = std::chrono::steady_clock::now();
        BillListDelegate::paint(painter, option, index);
        nanoseconds
            += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                   .count();
        ++paints;
    }
    mutable qint64 paints = 0;
    mutable qint64 nanoseconds = 0;
};

// The list as the home shows it: the refreshing list view, 400 by 720, in
// the window's backing store, moved by its scroll bar `step` pixels a frame
// and repainted as a frame is. The time is the whole frame's (the view, its
// scroll bar and the backing store included); "row_us" is the delegate's
// own time per row it painted, "rows_per_frame" how many it painted.
void viewFrames(benchmark::State &state, int step, bool idle = false)
{
    BillListModel &m = model();
    useIcons(state.range(0) != 0);
    useTheme(state);
    warmUp(m);
    CountingDelegate delegate;
    keepRows(delegate, state);
    // DOVANE_BENCH_NO_PREFETCH: rows are laid out only when they are painted.
    delegate.setPrefetch(!qEnvironmentVariableIsSet("DOVANE_BENCH_NO_PREFETCH"));
    QListView view;
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(kWidth, kViewportHeight);
    view.setModel(&m);
    view.setItemDelegate(&delegate);
    view.show();
    QScrollBar *bar = view.verticalScrollBar();
    // Laid out and painted once before the clock starts.
    while (bar->maximum() == 0 || delegate.paints == 0)
        QCoreApplication::processEvents();
    // Pictures of what is measured when DOVANE_SHOT_DIR names a folder: the
    // first screen and a few more, each `step` further after the list idled.
    if (const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR"); !dir.isEmpty()) {
        for (int shot = 0; shot < 4; ++shot) {
            while (delegate.prefetchPending())
                QCoreApplication::processEvents();
            view.grab().save(QStringLiteral("%1/bench_view_step%2_icons%3_keep%4_dark%5_%6.png")
                                 .arg(dir)
                                 .arg(step)
                                 .arg(state.range(0))
                                 .arg(state.range(1))
                                 .arg(state.range(2))
                                 .arg(shot));
            bar->setValue(bar->value() + step);
            QCoreApplication::processEvents();
        }
        bar->setValue(0);
        QCoreApplication::processEvents();
    }
    delegate.paints = 0;
    delegate.nanoseconds = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        if (bar->value() + step > bar->maximum())
            bar->setValue(0);
        bar->setValue(bar->value() + step);
        QCoreApplication::processEvents();
        ++frames;
        if (idle) {
            // A reader between two pages: the list idles, unmeasured.
            state.PauseTiming();
            while (delegate.prefetchPending())
                QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    const double paints = double(std::max<qint64>(delegate.paints, 1));
    state.counters["row_us"] = double(delegate.nanoseconds) / paints / 1000;
    state.counters["rows_per_frame"] = double(delegate.paints) / double(std::max<qint64>(frames, 1));
}

// Scrolling 24 pixels a frame: each row comes in over a few frames.
void BM_ViewScrolls(benchmark::State &state)
{
    viewFrames(state, 24);
}
BENCHMARK(BM_ViewScrolls)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "icons", "keep", "dark" })
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);

// A screen further each frame after the list idled (a reader's PageDown):
// every row painted is new to the screen, laid out while the list idled.
void BM_ViewPagesDownAfterIdle(benchmark::State &state)
{
    viewFrames(state, kViewportHeight, true);
}
BENCHMARK(BM_ViewPagesDownAfterIdle)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "icons", "keep", "dark" })
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

// A screen further each frame (PageDown): every row painted is new.
void BM_ViewPagesDown(benchmark::State &state)
{
    viewFrames(state, kViewportHeight);
}
BENCHMARK(BM_ViewPagesDown)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "icons", "keep", "dark" })
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

// The baseline: the fills and texts of one bill row drawn the plain way
// (laid out on every call), with no model, roles or style lookups.
void BM_BarePainterCalls(benchmark::State &state)
{
    ThemeState::instance().setThemeId(kThemeIdLight);
    QImage target(kWidth, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    const BillRowStyle style = billRowStyle(currentTheme());
    const QFont title = style.title.font(), sub = style.subtitle.font(), money = style.money.font();
    const QString t = QStringLiteral("餐饮"), s = QStringLiteral("和同事吃午饭 lunch #7"),
                  m = QStringLiteral("-1,234.50");
    for (auto _ : state) {
        p.fillRect(target.rect(), style.background);
        p.setPen(Qt::NoPen);
        p.setBrush(style.groupBackground);
        p.drawEllipse(QRectF(16, 12, 36, 36));
        p.setPen(style.money.color);
        p.setFont(money);
        p.drawText(QRect(64, 0, kWidth - 80, 60), Qt::AlignRight | Qt::AlignVCenter, m);
        p.setFont(title);
        p.drawText(QRect(64, 10, 200, 20), Qt::AlignLeft | Qt::AlignBottom, t);
        p.setFont(sub);
        p.drawText(QRect(64, 32, 200, 18), Qt::AlignLeft | Qt::AlignTop, s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarePainterCalls)->Iterations(kRows)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The display switches are per-user settings: a scratch store, never the user's.
    QTemporaryDir data;
    qputenv("DOVANE_DATA_DIR", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"));
    Animations::setInstant(true); // a theme switch shows at once
    ThemeState::instance().setThemeId(kThemeIdLight);
    RecordServices::instance().text = [](const QString &key) { return key; };
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

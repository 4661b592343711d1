// Painting bill rows through the list model and its delegate, 100,000 rows,
// beside the bare painter calls one row needs.
#include "bean/billlist/range_bill_list_day.h"
#include "bean/record_services.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kRows = 100000;

BillListModel &model()
{
    static std::unique_ptr<BillListModel> m = [] {
        QList<Bill> bills;
        bills.reserve(kRows);
        const qint64 start = QDateTime(QDate(2020, 1, 1), QTime(12, 0)).toSecsSinceEpoch();
        for (int i = 0; i < kRows; ++i) {
            Bill b;
            b.id = i + 1;
            b.type = i % 5 == 0 ? Bill::Income : Bill::Spend;
            b.money = 10 + (i % 997) * 1.25;
            b.time = start + qint64(i) * 3 * 3600; // eight bills a day
            if (i % 3 == 0)
                b.remark = QStringLiteral("Lunch with the team %1").arg(i % 50);
            bills.push_back(b);
        }
        auto list = std::make_unique<BillListModel>(std::make_unique<RangeBillListDay>(true));
        list->refresh(std::move(bills));
        return list;
    }();
    return *m;
}

void BM_DelegatePaintsRow(benchmark::State &state)
{
    BillListModel &m = model();
    BillListDelegate delegate;
    QImage target(360, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    QStyleOptionViewItem option;
    option.rect = target.rect();
    const int rows = m.rowCount();
    int row = 0;
    for (auto _ : state) {
        delegate.paint(&p, option, m.index(row));
        row = (row + 1) % rows;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_DelegatePaintsRow)->Iterations(kRows)->Unit(benchmark::kMicrosecond);

// The baseline: the fills and texts of one bill row, with no model, roles or
// style lookups.
void BM_BarePainterCalls(benchmark::State &state)
{
    QImage target(360, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    const BillRowStyle style = billRowStyle(currentTheme());
    const QFont title = style.title.font(), sub = style.subtitle.font(), money = style.money.font();
    const QString t = QStringLiteral("Food"), s = QStringLiteral("Lunch with the team 7"),
                  m = QStringLiteral("-1,234.50");
    for (auto _ : state) {
        p.fillRect(target.rect(), style.background);
        p.setBrush(style.iconBackground);
        p.drawEllipse(QRectF(16, 12, 36, 36));
        p.setFont(money);
        p.drawText(QRect(64, 0, 280, 60), Qt::AlignRight | Qt::AlignVCenter, m);
        p.setFont(title);
        p.drawText(QRect(64, 10, 180, 20), Qt::AlignLeft | Qt::AlignBottom, t);
        p.setFont(sub);
        p.drawText(QRect(64, 32, 180, 18), Qt::AlignLeft | Qt::AlignTop, s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarePainterCalls)->Iterations(kRows)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ThemeState::instance().setThemeId(kThemeIdLight);
    RecordServices::instance().text = [](const QString &key) { return key; };
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Paints a year as twelve month cells, each with a title, the spend and the income. A change of
 * the home data runs reload, which sums the provider's figures by month and asks the grid to
 * repaint. While painting, the grid calls back into its owner's cellTexts for the strings of each
 * cell, so it holds no figures of its own. The period and its completeness are read from the
 * provider at paint time, while the sums date from the last reload.
 */
#include "ui/home/calendar/calendar_dash_board_month.h"

#include "core/home_page/calendar_dashboard_rules.h"
#include "core/home_page/home_data_provider.h"
#include "ui/base/ui_base.h"
#include "ui/home/calendar/dash_board_calendar_header_view.h"
#include "ui/theme/theme_state.h"
#include "utils/datetime_exts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace calendar_month_detail {
constexpr int kColumns = 6;
constexpr double kGap = 8;
// Width over height of a cell: one 90 wide is 100 high.
constexpr double kRatio = 0.9;

class MonthGrid : public QWidget {
public:
    // The owner is also passed as the parent, so the grid is destroyed with it and the plain
    // pointer stays valid.
    MonthGrid(const CalendarDashBoardMonth *owner, QWidget *parent)
        : QWidget(parent)
        , _owner(owner)
    {
        setObjectName(QStringLiteral("calendar_month_grid"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // Two rows and the gap between them, rounded up so that the second row is not cut. For a width
    // of 420 a cell is 63.3 wide and 70.4 high, which gives 149.
    int heightForWidth(int w) const override { return int(std::ceil(2 * cellWidth(w) / kRatio + kGap)); }
    QSize sizeHint() const override { return { 420, heightForWidth(420) }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = cellWidth(width());
        const double h = w / kRatio;
        QColor fill = theme.color(ColorRole::Hint);
        fill.setAlphaF(0.08);
        for (int m = 1; m <= 12; ++m) {
            const int i = m - 1;
            // Months fill the rows from the left: month 8 has index 7 and lands in column 1 of row
            // 1, both counted from 0.
            const QRectF r((i % kColumns) * (w + kGap), (i / kColumns) * (h + kGap), w, h);
            QPainterPath path;
            path.addRoundedRect(r, 8, 8);
            p.fillPath(path, fill);
            const QStringList texts = _owner->cellTexts(m);
            TextStyle title = theme.text(TextRole::BodyMedium);
            title.weight = 700;
            const TextStyle value { 10, 400, QColor() };
            const QFontMetricsF tm(title.font());
            const QFontMetricsF vm(value.font());
            // The title and the two value lines are centred in the cell as one block.
            double y = r.center().y() - (tm.height() + 2 * vm.height()) / 2;
            p.setFont(title.font());
            p.setPen(title.color);
            p.drawText(QRectF(r.left(), y, r.width(), tm.height()), Qt::AlignCenter, texts.at(0));
            y += tm.height();
            p.setFont(value.font());
            for (int k = 1; k <= 2; ++k) {
                // Text 1 is the spend and text 2 the income, drawn in bill colours 0 and 1.
                p.setPen(getBillColor(k - 1));
                p.drawText(QRectF(r.left() + 2, y, r.width() - 4, vm.height()), Qt::AlignCenter,
                    vm.elidedText(texts.at(k), Qt::ElideRight, r.width() - 4));
                y += vm.height();
            }
        }
    }

private:
    // Six columns have five gaps between them.
    static double cellWidth(double w) { return (w - (kColumns - 1) * kGap) / kColumns; }
    const CalendarDashBoardMonth *_owner;
};
} // namespace calendar_month_detail

CalendarDashBoardMonth::CalendarDashBoardMonth(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendar_dash_board_month"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 12);
    col->addWidget(new DashBoardCalendarHeaderView(this));
    auto *gridRow = new QHBoxLayout;
    gridRow->setContentsMargins(12, 0, 12, 0);
    _grid = new calendar_month_detail::MonthGrid(this, this);
    gridRow->addWidget(_grid);
    col->addLayout(gridRow);
    connect(&homeDataProvider(), &HomeDataProvider::changed, this, &CalendarDashBoardMonth::reload);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, _grid, qOverload<>(&QWidget::update));
    // The signal reports later changes only, so the figures already there are read here.
    reload();
}

void CalendarDashBoardMonth::reload()
{
    _months = CalendarDashboardRules::sumByMonth(*homeDataProvider().figures());
    _grid->update();
}

QStringList CalendarDashBoardMonth::cellTexts(int m) const
{
    const DateFilter period = homeDataProvider().value()->dateFilter;
    const int year = period.year > 0 ? period.year : QDate::currentDate().year();
    const QString title = DateTimeExtension::formattedMonthShort(QDateTime(QDate(year, m, 1), QTime(0, 0)));
    // No sums before the whole period is read.
    if (!homeDataProvider().complete())
        return { title, QString(), QString() };
    // A month without an entry yields a default StatSet, so it needs no case of its own.
    const StatSet set = _months.value(m);
    return { title, CalendarDashboardRules::plainAmount(set.totalSpend()),
        CalendarDashboardRules::plainAmount(set.totalIncome()) };
}

CalendarDashBoardAll::CalendarDashBoardAll(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendar_dash_board_all"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new DashBoardCalendarHeaderView(this));
}

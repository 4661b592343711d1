/*
 * Shows the weekly card and the sheet that configures it, both working on one shared notifier.
 * Bill, book and account events are passed to the notifier, not handled in the card; its change
 * signal then makes the card rebuild its head and chart area. The sheet keeps its picks to itself
 * until they are confirmed, and then hands over a single code that combines range and statistic.
 * That code decides the title, the total and whether the card is visible at all.
 */
#include "ui/home/weekly/weekly_entry_widget.h"

#include "common/records/bill.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/home/weekly/dv_weekly_chart_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/switch_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace weekly_widget_detail {
// The settings button of the card, drawn as three dots. It has no action of its own; the card sets
// the tap after creating it.
class MoreDots : public DVTappable {
public:
    MoreDots(bool isV2, QWidget *parent)
        : DVTappable(parent)
        , _isV2(isV2)
    {
        setSemantics(QStringLiteral("weekly_entry_more"), S::common_setting());
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The older style paints its own rounded ground; in the other one the card shows through.
        if (!_isV2) {
            QPainterPath bg;
            bg.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(bg, themeColor(ColorRole::Card));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(_isV2 ? ColorRole::SecondaryTextV2 : ColorRole::Hint));
        // The offsets -5, 0 and 5 put the dots at x 9, 14 and 19 in the 28-wide button.
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(width() / 2.0 + i * 5, height() / 2.0), 1.6, 1.6);
    }

private:
    bool _isV2;
};

// Keeps the chart at the card's width-to-height ratio.
class RatioBox : public QWidget {
public:
    RatioBox(double ratio, QWidget *parent)
        : QWidget(parent)
        , _ratio(ratio)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Installed at once, because the card adds the chart or the error text through layout().
        new QVBoxLayout(this);
        layout()->setContentsMargins(0, 0, 0, 0);
    }
    bool hasHeightForWidth() const override { return true; }
    // Rounds down: at a ratio of 3.6 a width of 400 gives 111.
    int heightForWidth(int w) const override { return int(w / _ratio); }
    QSize sizeHint() const override { return { 360, heightForWidth(360) }; }

protected:
    // Not every column that holds the card asks for a height by width (the
    // narrow home's list does not): the least height keeps the ratio there.
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        const int h = heightForWidth(width());
        // Set on a real change only, since a new least height can itself cause another resize. It
        // also goes down again when the box gets narrower.
        if (minimumHeight() != h)
            setMinimumHeight(h);
        // The chart follows at once, also when the height came from the
        // least height just set.
        if (layout())
            layout()->setGeometry(rect());
    }

private:
    double _ratio;
};

// Returns a row without a parent; the layout it is added to adopts it, just as this row adopts the
// control. English texts are stacked above the control below a width of 420: at 400 they are, at
// 480 both share a line.
QWidget *settingTile(const QString &label, QWidget *control, double width)
{
    auto *row = new QWidget;
    const bool stacked = QLocale().language() == QLocale::English && width < 420;
    QBoxLayout *l = stacked ? static_cast<QBoxLayout *>(new QVBoxLayout(row)) : new QHBoxLayout(row);
    l->setContentsMargins(16, 8, 16, 8);
    auto *text = new QLabel(label, row);
    text->setFont(currentTheme().font(TextRole::BodyMedium));
    l->addWidget(text);
    if (!stacked)
        l->addStretch(1);
    l->addWidget(control);
    return row;
}
} // namespace weekly_widget_detail

WeeklyEntryWidget::WeeklyEntryWidget(bool isV2, QWidget *parent)
    : QWidget(parent)
    , _isV2(isV2)
{
    setObjectName(QStringLiteral("weekly_entry"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(14, 12, 14, 12);
    _column->setSpacing(0);
    auto &n = weeklyEntryParamProvider();
    // The card outlives its contents and stays connected even while hidden, so a later change can
    // bring it back.
    connect(&n, &WeeklyEntryStatNotifier::dataChanged, this, &WeeklyEntryWidget::rebuild);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    initState();
    rebuild();
}

WeeklyEntryWidget::~WeeklyEntryWidget()
{
    // Ends the event handling begun by initState while this class is still whole.
    dispose();
}

// The wider the window, the flatter the chart: from 1100 on 4.8, from 500 up to there 3.6, below
// that 2.6. The argument is the window's width, not the card's; the card's own width is then
// divided by the result.
double WeeklyEntryWidget::getChartRatio(double windowWidth)
{
    if (windowWidth >= 1100)
        return 4.8;
    if (windowWidth >= 500)
        return 3.6;
    return 2.6;
}

EventMap WeeklyEntryWidget::initEventBus()
{
    // A payload that is not a bill gives no value, and the three bill handlers below then do
    // nothing.
    const auto billOf = [](const QVariant &v) {
        return v.canConvert<Bill>() ? std::optional(v.value<Bill>()) : std::nullopt;
    };
    // Captures nothing of the card: the notifier does the work, and the card hears of it through
    // dataChanged.
    const auto refresh = [](const QVariant &) { weeklyEntryParamProvider().refresh(); };
    // A synchronisation that changed records reloads the card through the
    // synchroniser's own refresh (the start-up wiring).
    return {
        { QStringLiteral("bill.add"),
            [billOf](const QVariant &v) {
                if (const auto b = billOf(v))
                    weeklyEntryParamProvider().onBillAdded(*b);
            } },
        { QStringLiteral("bill.edit"),
            [billOf](const QVariant &v) {
                if (const auto b = billOf(v))
                    weeklyEntryParamProvider().onBillEdited(*b);
            } },
        { QStringLiteral("bill.delete"),
            [billOf](const QVariant &v) {
                if (const auto b = billOf(v))
                    weeklyEntryParamProvider().onBillDeleted(*b);
            } },
        { QStringLiteral("book.switch"), refresh },
        { QStringLiteral("bill.main_refresh_local"), refresh },
        { QStringLiteral("account.change"), refresh },
    };
}

// Throws the contents away and builds them from the notifier's present state, so it can be called
// at any time and in any number. Deleting a widget also takes it out of the column's layout.
void WeeklyEntryWidget::rebuild()
{
    auto &n = weeklyEntryParamProvider();
    const int code = n.params().code;
    delete _head;
    _head = nullptr;
    // The dots are a child of the head and went with it, so the pointer is merely cleared.
    _more = nullptr;
    delete _chartArea;
    _chartArea = nullptr;
    // Leaves after the old contents are gone, so a hidden card holds no widgets. The next code
    // that is not hidden makes it visible again below.
    if (code == WeeklyEntryHelper::kHidden) {
        setVisible(false);
        return;
    }
    setVisible(true);
    _titleText = WeeklyEntryHelper::titleOf(code);
    // An error counts once loading is over; during a new attempt the old message is not shown.
    const bool failed = !n.loading() && !n.error().isEmpty();
    // While loading, a null is passed in place of the data, so figures from the previous load do
    // not appear under the title.
    _totalText
        = failed ? QString() : WeeklyEntryHelper::totalLine(code, n.loading() ? nullptr : n.data().get());

    _head = new QWidget(this);
    auto *row = new QHBoxLayout(_head);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(_titleText, _head);
    title->setObjectName(QStringLiteral("weekly_entry_title"));
    TextStyle ts = currentTheme().text(TextRole::BodyLarge);
    ts.weight = 700;
    title->setFont(ts.font());
    auto *total = new QLabel(_totalText, _head);
    total->setObjectName(QStringLiteral("weekly_entry_total"));
    total->setFont(currentTheme().font(TextRole::BodySmall));
    texts->addWidget(title);
    texts->addWidget(total);
    row->addLayout(texts, 1);
    _more = new weekly_widget_detail::MoreDots(_isV2, _head);
    _more->setOnTap([this] { _onMore(); });
    row->addWidget(_more, 0, Qt::AlignTop);
    _column->addWidget(_head);

    const QWidget *w = window();
    // The ratio is chosen here and stays with the box until the next rebuild.
    auto *box = new weekly_widget_detail::RatioBox(getChartRatio(w ? w->width() : width()), this);
    box->setObjectName(QStringLiteral("weekly_entry_chart_area"));
    // Three outcomes: the error text, the chart, or nothing while loading or without data. The
    // empty box still claims its height, so the card need not grow when the chart arrives.
    if (failed) {
        auto *err = new QLabel(QStringLiteral("ERROR ") + n.error(), box);
        box->layout()->addWidget(err);
    } else if (!n.loading() && n.data()) {
        box->layout()->addWidget(new DVWeeklyChartWidget(n.data(), box));
    }
    _chartArea = box;
    // The constructor starts with no spacing; the gap is wanted once head and chart are both
    // there.
    _column->setSpacing(12);
    _column->addWidget(box);
    update();
}

void WeeklyEntryWidget::_onMore()
{
    const int code = weeklyEntryParamProvider().params().code;
    // Holds a copy of the code instead of the card, so building the sheet needs nothing from it.
    auto builder = [code]() -> QWidget * {
        DVBottomSheetV2::Options frame;
        frame.title = S::common_setting();
        // Without a callback the sheet reports its result straight to the shared notifier.
        frame.child = new WeeklyEntrySettingSheet(code, nullptr);
        frame.heightFactor = 0.5;
        return new DVBottomSheetV2(std::move(frame));
    };
    SheetV2Options o;
    o.routeName = QStringLiteral("weekly_entry_setting_sheet");
    fireAndForget(showSheetV2(this, builder, o).then([](QVariant) {}), "weekly settings sheet");
}

void WeeklyEntryWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, themeColor(_isV2 ? ColorRole::CardBgV2 : ColorRole::Card));
}

// Splits the code back into the two picks the switches show: range 1 for a week code, 2 for a
// last-seven-days code. _onConfirm puts them together again with codeOf.
WeeklyEntrySettingSheet::WeeklyEntrySettingSheet(int code, std::function<void(int)> onChosen, QWidget *parent)
    : QWidget(parent)
    , _onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("weekly_entry_setting_sheet"));
    if (WeeklyEntryHelper::isWeekCode(code))
        _range = 1;
    else if (WeeklyEntryHelper::isLast7Code(code))
        _range = 2;
    // A negative statistic becomes 0, as the value serves as an index into the switch's choices.
    _stat = std::max(0, WeeklyEntryHelper::statOf(code));
    // Created once and before rebuild, which places each new body in it.
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Changes the sheet's own pick and redraws it, because the range decides whether the statistic
// switch is shown. Nothing reaches the notifier before the confirmation.
void WeeklyEntrySettingSheet::chooseRange(int range)
{
    _range = range;
    rebuild();
}

void WeeklyEntrySettingSheet::chooseStat(int stat)
{
    _stat = stat;
    rebuild();
}

void WeeklyEntrySettingSheet::rebuild()
{
    delete _body;
    _body = new QWidget(this);
    auto *col = new QVBoxLayout(_body);
    col->setContentsMargins(0, 8, 0, 12);
    QPointer<WeeklyEntrySettingSheet> self = this;
    // The fallback of 480 lies above the stacking limit of 420, so a sheet without a width yet
    // gets its tiles on one line.
    const double w = width() > 0 ? width() : 480;
    // With no range there is nothing to count, so the statistic is not offered. _stat keeps its
    // value meanwhile and is shown again when a range is picked.
    if (_range != 0) {
        const bool english = QLocale().language() == QLocale::English;
        const QString both = english ? QStringLiteral(" ") + S::spend() + QStringLiteral("\n& ") + S::income()
                                     : S::spend() + QStringLiteral("&") + S::income();
        // The order of the texts is the meaning of _stat: 0 spending, 1 income, 2 balance, 3
        // spending and income together.
        auto *type = new SwitchButton(
            { S::spend(), S::income(), S::balance(), both }, _stat,
            [self](int i) {
                if (self)
                    self->chooseStat(i);
            },
            QStringLiteral("weekly_stat_type"));
        col->addWidget(weekly_widget_detail::settingTile(S::weekly_stat_type(), type, w));
    }
    // The position is the range number: 0 none, 1 week, 2 last seven days. Reordering the texts
    // would break the match with the constructor and codeOf.
    auto *range = new SwitchButton(
        { S::weekly_stat_title_none(), S::weekly_stat_title_week_short(),
            S::weekly_stat_title_latest7days_short() },
        _range,
        [self](int i) {
            if (self)
                self->chooseRange(i);
        },
        QStringLiteral("weekly_stat_range"));
    col->addWidget(weekly_widget_detail::settingTile(S::weekly_stat_range(), range, w));
    col->addSpacing(12);
    auto *confirm = DVBtnV2::primary(S::common_confirm(), [self] {
        if (self)
            self->_onConfirm();
    });
    confirm->setObjectName(QStringLiteral("weekly_entry_confirm"));
    auto *pad = new QHBoxLayout;
    pad->setContentsMargins(16, 0, 16, 0);
    pad->addWidget(confirm);
    col->addLayout(pad);
    layout()->addWidget(_body);
}

void WeeklyEntrySettingSheet::_onConfirm()
{
    const int code = WeeklyEntryHelper::codeOf(_range, _stat);
    // Tells the user about the hiding, since the card with its settings button is about to
    // disappear.
    if (code == WeeklyEntryHelper::kHidden)
        toast(S::weekly_hide_hint());
    // A given callback replaces the notifier: the pick goes to one of them, not to both.
    if (_onChosen)
        _onChosen(code);
    else
        weeklyEntryParamProvider().choose(code);
    // Comes last, after the picks and the callback have been used, because it ends the sheet.
    closeRouteOf(this);
}

/*
 * Paints the budget card of the narrow home and runs the sheet that configures it. buildContent()
 * turns a budget set into figures, which the card draws by hand, and lays a separate button over
 * the card's painted dots to open the sheet. In the sheet each choice is published at once through
 * homeBudgetTempSettingProvider() and the body is built anew. Confirm stores the choice for the
 * current book first, then clears the temporary setting and closes the sheet.
 */
#include "ui/home/budget/budget_entry_for_mobile.h"

#include "book/book_manager.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/home_page/home_budget_providers.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/switch_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace budget_mobile_detail {
// The card itself: one accessible node; the more button sits on top of it.
class Card : public DVTappable {
public:
    // The figures are fixed for the card's lifetime, so new figures need a new card. A theme
    // change only needs a repaint, because paintEvent() reads the colours and fonts each time.
    Card(BudgetCardFigures f, QWidget *parent)
        : DVTappable(parent)
        , _f(std::move(f))
    {
        setSemantics(QStringLiteral("home_budget_entry_card"), _f.semantics);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(96);
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(card, theme.color(ColorRole::Card));
        const double pad = 14;
        TextStyle title = theme.text(TextRole::BodyMedium);
        title.weight = 700;
        const QFontMetricsF tm(title.font());
        p.setFont(title.font());
        p.setPen(title.color);
        // The 28 px taken off the title's width keep it clear of the dots at the right edge.
        p.drawText(QRectF(pad, pad, width() - 2 * pad - 28, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            _f.title);
        // More: three dots in the hint colour.
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(ColorRole::Hint));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(width() - pad - 12 + i * 6, pad + tm.height() / 2), 1.6, 1.6);
        const QWidget *w = window();
        const double barH = w && Responsive::isMobile(QSizeF(w->size())) ? 8 : 10;
        const double y = pad + tm.height() + 8;
        // The bar's colour tells whether the budget is exceeded, and the track is the same colour
        // at a tenth of its opacity.
        const QColor bar = getBillColor(_f.over ? 0 : 1);
        QColor track = bar;
        track.setAlphaF(0.1);
        const QRectF tr(pad, y, width() - 2 * pad, barH);
        QPainterPath tp;
        tp.addRoundedRect(tr, barH / 2, barH / 2);
        p.fillPath(tp, track);
        // drawn() is the filled share of the track: 0.25 on a 300 px track fills 75 px. At zero no
        // bar is drawn and only the track shows.
        if (_f.drawn() > 0) {
            QPainterPath bp;
            bp.addRoundedRect(QRectF(tr.left(), tr.top(), tr.width() * _f.drawn(), barH), barH / 2, barH / 2);
            p.fillPath(bp, bar);
        }
        const TextStyle small = theme.text(TextRole::BodySmall);
        const QFontMetricsF sm(small.font());
        const double ly = y + barH + 8;
        // The right line is measured first and gets the room it needs, and the left line is elided
        // into the rest. With a 360 px card and 100 px for the right line, the left one has 360 -
        // 28 - 100 - 8 = 224 px.
        const double rightW = sm.horizontalAdvance(_f.rightLine) + 4;
        p.setFont(small.font());
        p.setPen(small.color);
        const QRectF leftRect(pad, ly, width() - 2 * pad - rightW - 8, sm.height());
        p.drawText(leftRect, Qt::AlignLeft | Qt::AlignVCenter,
            sm.elidedText(_f.leftLine, Qt::ElideRight, leftRect.width()));
        p.drawText(QRectF(width() - pad - rightW, ly, rightW, sm.height()), Qt::AlignRight | Qt::AlignVCenter,
            _f.rightLine);
    }

private:
    BudgetCardFigures _f;
};

// Sets only semantics, size and cursor. On the card it lies above the dots that Card paints, so a
// press there reaches the button before the card.
class MoreButton : public DVTappable {
public:
    explicit MoreButton(QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("home_budget_entry_more"), S::common_setting());
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
    }
};

QLabel *smallLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(currentTheme().font(TextRole::BodySmall));
    l->setWordWrap(true);
    return l;
}

// The stretch pushes the control to the right edge, while the optional extra widget stays beside
// the label. The row's layout makes the widgets passed in children of the row, so they are deleted
// with it.
QWidget *settingRow(const QString &label, QWidget *control, QWidget *extra = nullptr)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(16, 8, 16, 8);
    auto *l = new QLabel(label, row);
    l->setFont(currentTheme().font(TextRole::BodyMedium));
    h->addWidget(l);
    if (extra)
        h->addWidget(extra);
    h->addStretch(1);
    h->addWidget(control);
    return row;
}
} // namespace budget_mobile_detail

BudgetEntryForMobile::BudgetEntryForMobile(QWidget *parent)
    : BaseHomeBudgetEntry(parent)
{
    setObjectName(QStringLiteral("home_budget_entry"));
    // Called from this constructor's body because virtual calls reach this class's buildContent()
    // only from here on; in the base constructor they would not.
    start();
}

QWidget *BudgetEntryForMobile::buildContent(const BudgetSetV2 &set)
{
    // Kept in the widget as well as copied into the card, so figures() matches the card built
    // last.
    _figures = HomeBudgetFigures::figuresOf(set, BookManager::instance().currentBook().config, nowSeconds());
    auto *card = new budget_mobile_detail::Card(_figures, nullptr);
    // The tap handler keeps its own copy of the period, because the set is only a reference passed
    // to this call.
    const DateFilter period = set.filter;
    card->setOnTap([card, period] {
        NamedRoutes::push(
            Routes::kBudgetManage, { { QStringLiteral("filter"), QVariant::fromValue(period) } }, card);
    });
    auto *more = new budget_mobile_detail::MoreButton(card);
    // A first position only. Each resize of the card moves the button to 6 px from the right edge:
    // with a 360 px card and the 36 px button, x is 318.
    more->move(card->width() - 44, 4);
    more->setOnTap([card] { BudgetEntrySettingSheet::show(card); });
    // Keeps the more button at the card's top right.
    struct Pin : QObject {
        QWidget *button;
        explicit Pin(QWidget *b)
            : QObject(b)
            , button(b)
        {
        }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Resize)
                button->move(static_cast<QWidget *>(o)->width() - button->width() - 6, 4);
            // Returning false lets the card handle the resize itself as well.
            return false;
        }
    };
    // The filter is a child of the button, so it is deleted together with the widget it moves.
    card->installEventFilter(new Pin(more));
    return card;
}

BudgetEntrySettingSheet::BudgetEntrySettingSheet(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("budget_entry_setting_sheet"));
    const BudgetEntrySettings s = enableBudgetEntry(BookManager::instance().getCurrentBookId());
    _style = s.style;
    _type = s.type;
    // The outer layout is created once and must exist before rebuild(), which replaces only the
    // body inside it.
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Publishes the style together with the current type, since the temporary setting is replaced as a
// whole. The rebuild is needed because the type row exists only while the style is not 0.
void BudgetEntrySettingSheet::chooseStyle(int style)
{
    _style = style;
    homeBudgetTempSettingProvider().set(BudgetEntrySettings { _style, _type });
    rebuild();
}

void BudgetEntrySettingSheet::chooseType(int type)
{
    _type = type;
    homeBudgetTempSettingProvider().set(BudgetEntrySettings { _style, _type });
    rebuild();
}

void BudgetEntrySettingSheet::rebuild()
{
    // On the first call _body is null and the delete does nothing. Later it removes the old
    // controls, and Qt takes the deleted widget out of the layout.
    delete _body;
    _body = new QWidget(this);
    auto *col = new QVBoxLayout(_body);
    col->setContentsMargins(0, 8, 0, 12);
    // The callbacks below hold a guarded pointer, which turns null when the sheet is destroyed,
    // and do nothing then.
    QPointer<BudgetEntrySettingSheet> self = this;
    // Switch positions and style values run in opposite directions: position 0 shows the card and
    // means style 1, position 1 hides it and means style 0. Any style other than 0 is displayed as
    // position 0.
    auto *style = new SwitchButton(
        { S::budget_entry_style_show_temp(), S::budget_entry_style_none() }, _style != 0 ? 0 : 1,
        [self](int i) {
            if (self)
                self->chooseStyle(i == 0 ? 1 : 0);
        },
        QStringLiteral("budget_entry_style"));
    col->addWidget(budget_mobile_detail::settingRow(S::budget_entry_style(), style));
    if (_style != 0) {
        auto *help = new budget_mobile_detail::MoreButton(nullptr);
        help->setSemantics(QStringLiteral("budget_entry_type_help"), S::common_shuoming());
        help->setFixedSize(20, 20);
        help->setOnTap([self] {
            if (self)
                self->_showTypeHint();
        });
        auto *type = new SwitchButton(
            { S::budget_entry_type_default(), S::budget_entry_type_month_first(),
                S::budget_entry_type_year_first() },
            qBound(0, _type, 2),
            [self](int i) {
                if (self)
                    self->chooseType(i);
            },
            QStringLiteral("budget_entry_type"));
        col->addWidget(budget_mobile_detail::settingRow(S::budget_entry_type(), type, help));
    }
    col->addSpacing(12);
    auto *confirm = DVBtnV2::primary(S::common_confirm(), [self] {
        if (self)
            self->_onConfirm();
    });
    confirm->setObjectName(QStringLiteral("budget_entry_confirm"));
    auto *pad = new QHBoxLayout;
    pad->setContentsMargins(16, 0, 16, 0);
    pad->addWidget(confirm);
    col->addLayout(pad);
    layout()->addWidget(_body);
}

void BudgetEntrySettingSheet::_onConfirm()
{
    QPointer<BudgetEntrySettingSheet> self = this;
    // The lambda captures nothing and takes everything as parameters, because a coroutine keeps
    // copies of its parameters while it is suspended, whereas captures would be lost with the
    // lambda object when this method returns.
    auto run = [](QPointer<BudgetEntrySettingSheet> self, qint64 book, int style, int type) -> QCoro::Task<> {
        co_await switchBudgetEntry(book, style, type);
        // Cleared only after the choice is stored, so the preview is not dropped while storing
        // still runs. This happens even if the sheet has gone in the meantime; only closing needs
        // it.
        homeBudgetTempSettingProvider().set(std::nullopt);
        if (self)
            closeRouteOf(self);
    };
    fireAndForget(
        run(self, BookManager::instance().getCurrentBookId(), _style, _type), "budget entry confirm");
}

void BudgetEntrySettingSheet::_showTypeHint()
{
    auto builder = []() -> QWidget * {
        auto *list = new QWidget;
        auto *col = new QVBoxLayout(list);
        col->setContentsMargins(16, 8, 16, 16);
        // The names come in the same order as the positions of the type switch in rebuild().
        const std::pair<QString, QString> rows[] = {
            { S::budget_entry_type_default(), S::budget_entry_type_default_hint() },
            { S::budget_entry_type_month_first(), S::budget_entry_type_month_first_hint() },
            { S::budget_entry_type_year_first(), S::budget_entry_type_year_first_hint() },
        };
        for (const auto &[name, hint] : rows) {
            auto *n = new QLabel(name, list);
            n->setFont(currentTheme().font(TextRole::BodyMedium));
            col->addWidget(n);
            col->addWidget(budget_mobile_detail::smallLabel(hint, list));
            col->addSpacing(8);
        }
        DVBottomSheetV2::Options frame;
        frame.title = S::common_shuoming();
        frame.child = list;
        frame.heightFactor = 0.5;
        return new DVBottomSheetV2(std::move(frame));
    };
    fireAndForget(showSheetV2(this, builder).then([](QVariant) {}), "budget type hint");
}

// Static, so the card can open the sheet with just itself as context. A new settings widget is
// made for each opening and reads the current book's settings then.
void BudgetEntrySettingSheet::show(QWidget *context)
{
    auto builder = []() -> QWidget * {
        DVBottomSheetV2::Options frame;
        frame.title = S::budget_entry_setting_title();
        frame.child = new BudgetEntrySettingSheet;
        frame.heightFactor = 0.5;
        return new DVBottomSheetV2(std::move(frame));
    };
    SheetV2Options o;
    o.routeName = QStringLiteral("budget_entry_setting_sheet");
    fireAndForget(showSheetV2(context, builder, o).then([](QVariant) {}), "budget entry sheet");
}

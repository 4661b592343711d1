/*
 * Offers the currency filter of the statistics as a button and a popover with one row per currency
 * plus one for all. A tap measures the button in window pixels, computes a placement and pushes a
 * route holding a Layer, which positions the card and its pointer. Choosing a row closes the route
 * and changes the shared filter; the filter's signal then brings the button's label, size and
 * visibility up to date. The button thus stores no selection of its own.
 */
#include "ui/statistics/controls/bill_stat_currency_action_button.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace currency_popover {
// One row: a symbol, or none for all currencies.
class Row : public DVTappable {
public:
    Row(std::optional<QString> symbol, bool current, QWidget *parent)
        : DVTappable(parent)
        , _text(StatFilterRules::currencyRowText(symbol))
        , _current(current)
    {
        // The row for all currencies has no symbol and takes the suffix "all", so each distinct
        // symbol leads to its own object name.
        setObjectName(QStringLiteral("stat_currency_row_") + symbol.value_or(QStringLiteral("all")));
        setAccessibleName(_text);
        setCursor(Qt::PointingHandCursor);
        // The popover's full height is computed with 44 per row, so the two numbers must change
        // together.
        setFixedHeight(44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        // Keyboard focus is shown with the same tint as a press.
        if (isDown() || hasFocus()) {
            QColor ink = theme.color(ColorRole::Hint);
            ink.setAlphaF(0.08);
            p.fillRect(rect(), ink);
        }
        p.setFont(theme.font(TextRole::BodyLarge));
        p.setPen(_current ? theme.color(ColorRole::Secondary) : textRoleColor(TextRole::BodyLarge)(theme));
        p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, _text);
    }

private:
    QString _text;
    bool _current;
};

// The card: title, a line, the rows; it scrolls at its maximum height.
class Card : public QWidget {
public:
    using QWidget::QWidget;
    // Marks the place of the line in the layout. The card paints the line itself at this widget's
    // y, across its whole painted width and so beyond the layout margins.
    QWidget *divider = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        // The inset of 2 at the sides and 6 at the bottom is room for the shadow. The shadow
        // rectangle below grows by the same amounts and so ends exactly at the widget's edges,
        // where painting is clipped.
        const QRectF card = QRectF(rect()).adjusted(2, 0, -2, -6);
        QColor shadow = theme.color(ColorRole::Scrim);
        shadow.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(card.adjusted(-2, 2, 2, 6), 18, 18);
        p.setBrush(theme.color(ColorRole::CardBgV2));
        p.drawRoundedRect(card, 18, 18);
        if (divider)
            p.fillRect(QRectF(card.left(), divider->y(), card.width(), 1), theme.color(ColorRole::Divider));
    }
};

// The route's content. The card and the pointer stand in window pixels, so
// they move onto the route, which covers the whole window; the route itself
// may inset this layer.
class Layer : public QWidget {
public:
    // Builds the card with its rows, while positions wait until place runs. Placement and window
    // size are those at opening time.
    Layer(
        const CurrencyPopoverPlacement &at, QSize window, QStringList symbols, std::optional<QString> current)
        : _at(at)
        , _window(window)
    {
        setObjectName(QStringLiteral("stat_currency_popover"));
        _card = new Card(this);
        _card->setObjectName(QStringLiteral("stat_currency_popover_card"));
        auto *column = new QVBoxLayout(_card);
        column->setContentsMargins(2, 12, 2, 14);
        column->setSpacing(0);
        auto *title = themedLabel(S::currency_filter(), textStyleOf(TextRole::TitleMedium),
            textRoleColor(TextRole::TitleMedium), _card);
        title->setContentsMargins(16, 0, 16, 10);
        column->addWidget(title);
        _card->divider = new QWidget(_card);
        _card->divider->setFixedHeight(1);
        column->addWidget(_card->divider);
        auto *scroll = new QScrollArea(_card);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto *list = new QWidget;
        list->setAutoFillBackground(false);
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // The entry without a symbol comes first and stands for all currencies. When no filter is
        // set, current is empty as well, the two compare equal, and that row is highlighted.
        QList<std::optional<QString>> entries { std::nullopt };
        for (const QString &s : symbols)
            entries << s;
        for (const auto &symbol : entries) {
            auto *row = new Row(symbol, symbol == current, list);
            // The symbol is captured by value because the loop variable is gone when the tap
            // arrives.
            row->setOnTap([this, symbol] { choose(symbol); });
            rows->addWidget(row);
        }
        // Takes up spare height so the rows stay together at the top.
        rows->addStretch(1);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
        // Top margin, title, line, rows and bottom margin. With a title 34 high and three
        // currencies, so four rows, this gives 12 + 34 + 1 + 176 + 14 = 237.
        _fullHeight = 12 + title->sizeHint().height() + 1 + static_cast<int>(entries.size()) * 44 + 14;
        _pointer = new CurrencyPopoverPointer(this);
    }

    QSize sizeHint() const override { return _window; }
    QSize minimumSizeHint() const override { return _window; }
    QWidget *card() const { return _card; }

    // The symbol is a copy and no member is used after pop, so the filter change does not depend
    // on the layer outliving its route.
    void choose(std::optional<QString> symbol)
    {
        // Closed first, then the statistics change.
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
        StatFilterRules::changeStatCurrency(symbol);
    }

protected:
    // Both events lead to place, because the parent that takes over the card may not be known in
    // the constructor. Repeated calls do no harm: the move happens once and the geometry is simply
    // set again.
    void resizeEvent(QResizeEvent *) override { place(); }
    void showEvent(QShowEvent *) override { place(); }
    // A press that reaches the layer itself, beside the card, closes the popover and leaves the
    // filter unchanged.
    void mousePressEvent(QMouseEvent *) override
    {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    }

private:
    void place()
    {
        QWidget *host = parentWidget() ? parentWidget() : this;
        // From here on the host owns the card and the pointer. setParent hides a widget, so both
        // must be shown again.
        if (_card->parentWidget() != host) {
            _card->setParent(host);
            _pointer->setParent(host);
            _card->show();
            _pointer->show();
        }
        // The window's top left corner in the host's coordinates, added to turn window positions
        // into host positions. For a host that begins 30 below the window's top, origin.y is -30
        // and a window y of 100 becomes 70.
        const QPoint origin = host->mapFrom(host->window(), QPoint(0, 0));
        // At most 65% of the window's height: in a window 800 high the limit is 520, so a list
        // needing 237 keeps its 237 and a longer one scrolls.
        const int h = std::min(qRound(_window.height() * 0.65), _fullHeight);
        _card->setGeometry(qRound(_at.left) + origin.x(),
            qRound(_at.top + CurrencyPopoverGeometry::kPointerHeight) + origin.y(), qRound(_at.width), h);
        // The pointer is 10 high and begins 10 above the card, so its base meets the card's top
        // edge.
        _pointer->setGeometry(_card->x() + qRound(_at.pointerLeft), _card->y() - 10, 18, 10);
        // Moved to the host, both are siblings of the layer and must be raised above it to be seen
        // and to receive touches.
        _card->raise();
        _pointer->raise();
    }

    CurrencyPopoverPlacement _at;
    QSize _window;
    Card *_card = nullptr;
    CurrencyPopoverPointer *_pointer = nullptr;
    int _fullHeight = 0;
};
} // namespace currency_popover

CurrencyPopoverPointer::CurrencyPopoverPointer(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(18, 10);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void CurrencyPopoverPointer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A triangle with its tip at the top centre and its base along the bottom, in the card's
    // colour so that the two look like one shape.
    QPainterPath path;
    path.moveTo(0, height());
    path.lineTo(width() / 2.0, 0);
    path.lineTo(width(), height());
    path.closeSubpath();
    p.fillPath(path, currentTheme().color(ColorRole::CardBgV2));
}

BillStatCurrencyActionButton::BillStatCurrencyActionButton(
    std::optional<QStringList> currencies, bool v2Style, QWidget *parent)
    : DVTappable(parent)
    , _currencies(std::move(currencies))
    , _v2(v2Style)
{
    setObjectName(QStringLiteral("stat_currency_button"));
    setCursor(Qt::PointingHandCursor);
    setOnTap([this] { showCurrencyPopover(); });
    connect(&statFilters(), &StatFilterProviders::currencyFilterChanged, this,
        &BillStatCurrencyActionButton::refreshState);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    // Sets the label, tooltip and visibility once, as the signal reports later changes only.
    refreshState();
}

std::optional<QString> BillStatCurrencyActionButton::currentSymbol() const
{
    const auto &filter = statFilters().currencyFilter();
    // No filter and a filter without a symbol give the same answer, which the callers treat as all
    // currencies.
    return filter ? filter->symbol() : std::nullopt;
}

bool BillStatCurrencyActionButton::shown() const
{
    return StatFilterRules::currencyButtonVisible(_currencies, UserApiConfigs::getBaseCurrency());
}

QString BillStatCurrencyActionButton::label() const
{
    return S::a11y_stat_currency_filter(currentSymbol().value_or(S::all()));
}

void BillStatCurrencyActionButton::refreshState()
{
    setAccessibleName(label());
    // In this form the button shows the symbol as text, so the tooltip is dropped; the icon forms
    // keep it. The accessible name is set in either case.
    const bool text = !_v2 && currentSymbol();
    setToolTip(text ? QString() : label());
    setVisible(shown());
    setEnabled(shown());
    // The size hint depends on the symbol and on visibility, so the surrounding layout has to ask
    // for it again.
    updateGeometry();
    update();
}

QSize BillStatCurrencyActionButton::sizeHint() const
{
    // A hidden button asks for no space, even from a caller that reads the hint directly.
    if (!shown())
        return QSize(0, 0);
    if (!_v2 && currentSymbol()) {
        const QFontMetrics fm(currentTheme().font(TextRole::AppBarTitle));
        // The symbol gets 8 on each side: a text 30 wide makes a button 46 wide.
        return QSize(fm.horizontalAdvance(*currentSymbol()) + 16, 40);
    }
    return QSize(40, 40);
}

double BillStatCurrencyActionButton::widestText() const
{
    const AppTheme &theme = currentTheme();
    const QFontMetricsF title(theme.font(TextRole::TitleMedium));
    const QFontMetricsF body(theme.font(TextRole::BodyMedium));
    double m = std::max(0.0, title.horizontalAdvance(S::currency_list()));
    m = std::max(m, body.horizontalAdvance(S::all()));
    // Without a currency list this loop adds nothing, and the two fixed texts alone decide the
    // width.
    for (const QString &s : _currencies.value_or(QStringList {}))
        m = std::max(m, body.horizontalAdvance(StatFilterRules::currencyRowText(s)));
    return m;
}

CurrencyPopoverPlacement BillStatCurrencyActionButton::placement(const QSizeF &window) const
{
    // The button's rectangle is expressed in window pixels, the same system in which Layer::place
    // reads the result.
    const QPoint topLeft = mapTo(this->window(), QPoint(0, 0));
    const double w = CurrencyPopoverGeometry::panelWidth(widestText(), window.width());
    return CurrencyPopoverGeometry::place(QRectF(topLeft, QSizeF(size())), w, window);
}

void BillStatCurrencyActionButton::showCurrencyPopover()
{
    // A hidden or empty button has no useful rectangle to anchor the popover to.
    if (!isVisible() || width() <= 0 || height() <= 0)
        return;
    QWidget *top = window();
    const CurrencyPopoverPlacement at = placement(QSizeF(top->size()));
    auto *layer
        = new currency_popover::Layer(at, top->size(), _currencies.value_or(QStringList {}), currentSymbol());
    OverlayOptions options;
    options.routeName = QStringLiteral("stat_currency_popover");
    options.dismissible = true;
    options.contentPaintsPanel = true;
    Route *route = makeOverlayRoute(OverlayKind::Dialog, layer, options);
    // The page around the card stays undimmed.
    route->setScrimColor(Qt::transparent);
    if (Navigator *nav = Navigator::of(this))
        nav->push(route);
    else
        delete route;
}

void BillStatCurrencyActionButton::paintEvent(QPaintEvent *)
{
    if (!shown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    if (isDown()) {
        QColor ink = theme.color(ColorRole::Hint);
        ink.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const std::optional<QString> symbol = currentSymbol();
    if (!_v2 && symbol) {
        p.setFont(theme.font(TextRole::AppBarTitle));
        p.setPen(theme.color(ColorRole::AppBarForeground));
        // The symbol replaces the icon completely, hence the return before any image is fetched.
        p.drawText(rect(), Qt::AlignCenter, *symbol);
        return;
    }
    const double side = _v2 ? 28 : 24;
    const QColor tint
        = _v2 ? theme.color(ColorRole::PrimaryTextV2) : theme.color(ColorRole::AppBarForeground);
    // The icon is requested in device pixels and drawn into a logical rectangle: side 24 at a
    // ratio of 1.5 asks for 36 by 36 pixels, which keeps it sharp.
    const qreal dpr = devicePixelRatioF();
    const QString asset = _v2 ? QStringLiteral("assets/nav/currency.svg")
                              : QStringLiteral("assets/icons/currency_exchange.svg");
    const QImage img
        = IconPixmapCache::instance().icon(asset, QSize(qRound(side * dpr), qRound(side * dpr)), tint);
    if (!img.isNull())
        p.drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), img);
}

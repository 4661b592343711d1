/*
 * Shows a tappable line that leads to the share card of a year, as long as the statistics period
 * calls for one. ShareVisibleProvider derives the year from the period filter and signals changes;
 * each ShareCardEntryWidget follows it, hiding itself when the year is below 1. A tap combines the
 * parameters given at construction with the current statistics filters and opens the share card
 * route.
 */
#include "ui/statistics/page/share_card_entry_widget.h"

#include "core/statistics/stat_summary_rules.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QVBoxLayout>

namespace share_card_entry {
// The card of the entry line: a soft shadow, the card colour, the year in
// bold and the entry text.
class Button : public DVTappable {
public:
    explicit Button(QWidget *parent)
        : DVTappable(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(48);
    }
    // Set by apply before the button is shown; assigning it does not repaint.
    int year = -1;

    QSize sizeHint() const override { return QSize(200, 48); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        // The inset of 4 leaves room for the shadow, whose widest layer reaches exactly 4 below
        // the card.
        const QRectF card = QRectF(rect()).adjusted(4, 4, -4, -4);
        QColor shadow = theme.color(theme.isDark() ? ColorRole::StrongDividerV2 : ColorRole::Divider);
        // Drawn from the outside in, each layer one pixel lower than centred. At i = 3 it reaches
        // 3 to the sides, 2 above and 4 below with alpha 0.04; at i = 1 it reaches 1, 0 and 2 with
        // alpha 0.12, so the shadow darkens towards the card.
        for (int i = 3; i >= 1; --i) {
            shadow.setAlphaF(0.12 / i);
            p.setPen(Qt::NoPen);
            p.setBrush(shadow);
            p.drawRoundedRect(card.adjusted(-i, -i + 1, i, i + 1), 8 + i, 8 + i);
        }
        QColor fill = theme.color(ColorRole::Card);
        if (isDown())
            fill = fill.darker(106);
        p.setBrush(fill);
        p.drawRoundedRect(card, 8, 8);

        QFont bold = theme.font(TextRole::BodyLarge);
        bold.setPixelSize(18);
        bold.setWeight(QFont::Bold);
        const QFont plain = theme.font(TextRole::BodyMedium);
        const QString head = QStringLiteral("🎉 ") + QString::number(year);
        const QString tail = QStringLiteral(" ") + S::share_card_year_entry();
        // Both texts are measured together so that the pair is centred as one line. With the
        // centre at 100 and a joint width of 120, the year starts at 40 and the entry text follows
        // where the year ends.
        const int w
            = QFontMetrics(bold).horizontalAdvance(head) + QFontMetrics(plain).horizontalAdvance(tail);
        int x = int(card.center().x() - w / 2.0);
        // The shapes were drawn without a pen, so one must be set again before any text can
        // appear.
        p.setPen(theme.color(ColorRole::Secondary));
        p.setFont(bold);
        const QRectF line(0, card.top(), 0, card.height());
        p.drawText(QRectF(x, line.top(), w, line.height()), Qt::AlignLeft | Qt::AlignVCenter, head);
        x += QFontMetrics(bold).horizontalAdvance(head);
        p.setFont(plain);
        p.drawText(QRectF(x, line.top(), w, line.height()), Qt::AlignLeft | Qt::AlignVCenter, tail);
    }
};
} // namespace share_card_entry

ShareVisibleProvider &ShareVisibleProvider::instance()
{
    static ShareVisibleProvider provider;
    return provider;
}

ShareVisibleProvider::ShareVisibleProvider()
{
    connect(&statFilters(), &StatFilterProviders::dateFilterChanged, this, &ShareVisibleProvider::recompute);
    // The signal reports later changes only, so the year for the present period is worked out
    // here.
    recompute();
}

void ShareVisibleProvider::recompute()
{
    const int year = checkShouldShowYearStat(statFilters().dateFilter());
    if (year == _year)
        return;
    // Stored before the signal, so a listener that asks for year() gets the new value.
    _year = year;
    emit changed(year);
}

ShareCardEntryWidget::ShareCardEntryWidget(ShareCardParams params, QWidget *parent)
    : QWidget(parent)
    , _params(std::move(params))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *button = new share_card_entry::Button(this);
    button->setSemantics(QStringLiteral("share_card_year_entry"));
    button->setOnTap([this] { open(); });
    _button = button;
    column->addWidget(button);
    ShareVisibleProvider &provider = ShareVisibleProvider::instance();
    // Created again for each new header, as the provider is on first use.
    provider.recompute();
    connect(&provider, &ShareVisibleProvider::changed, this, &ShareCardEntryWidget::apply);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, button, qOverload<>(&QWidget::update));
    // Needed besides the connection, because recompute sends nothing when the year is unchanged.
    apply(provider.year());
}

void ShareCardEntryWidget::apply(int year)
{
    _year = year;
    // The cast holds because the constructor assigns nothing but this Button class to _button.
    static_cast<share_card_entry::Button *>(_button)->year = year;
    const bool shown = year >= 1;
    _button->setAccessibleName(
        shown ? QString::number(year) + QLatin1Char(' ') + S::share_card_year_entry() : QString());
    setVisible(shown);
    _button->update();
}

void ShareCardEntryWidget::open()
{
    if (_year < 1)
        return;
    // Works on a copy, so filters filled in for this tap do not stick and the next tap reads them
    // afresh.
    ShareCardParams params = _params;
    // The card counts what the statistics show: their filters as they stand.
    StatFilterProviders &filters = StatFilterProviders::instance();
    // A book filter given at construction wins over the one of the statistics; the other four
    // filters are overwritten in any case.
    if (!params.bookFilter)
        params.bookFilter = filters.bookFilter();
    params.memberFilter = filters.memberFilter();
    params.currencyFilter = filters.currencyFilter();
    params.tagsFilter = filters.tagsFilter();
    params.categoriesFilter = filters.categoriesFilter();
    NamedRoutes::push(
        Routes::kShareCard, { { QStringLiteral("params"), QVariant::fromValue(params) } }, this);
}

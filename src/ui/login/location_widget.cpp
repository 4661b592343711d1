#include "ui/login/location_widget.h"

#include "core/async/fire_and_forget.h"
#include "core/config/image_host_config.h"
#include "core/login/location_state.h"
#include "generated/l10n/s.h"
#include "ui/settings/settings_kit.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace location_widget_detail {
constexpr double kRadius = 8;

} // namespace location_widget_detail

LocationWidget::LocationWidget(QWidget *parent)
    : DVTappable(parent)
{
    setObjectName(QStringLiteral("location_row"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshLabel();
    setOnTap([this] { fireAndForget(showLocationSheet(this), "location sheet"); });
    connect(&LocationState::instance(), &LocationState::changed, this, [this] {
        refreshLabel();
        update();
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QString LocationWidget::shownName() const
{
    return LocationState::instance().name();
}

void LocationWidget::refreshLabel()
{
    setAccessibleName(S::location_title() + QStringLiteral("，") + shownName());
}

QSize LocationWidget::sizeHint() const
{
    return { 320, QFontMetrics(currentTheme().font(TextRole::BodyLarge)).height() + 36 };
}

void LocationWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), location_widget_detail::kRadius, location_widget_detail::kRadius);
    p.fillPath(path, theme.color(ColorRole::SubtleBgV2));
    if (isDown())
        p.fillPath(path, theme.color(ColorRole::DividerV2));
    const QRect inner = rect().adjusted(16, 0, -16, 0);
    p.setFont(theme.font(TextRole::BodyLarge));
    p.setPen(theme.color(ColorRole::PrimaryTextV2));
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, S::location_title());
    p.setFont(theme.font(TextRole::BodyMedium));
    p.setPen(theme.color(ColorRole::Hint));
    p.drawText(inner.adjusted(0, 0, -18, 0), Qt::AlignVCenter | Qt::AlignRight, shownName());
    const QPointF c(inner.right() - 5, height() / 2.0);
    p.setPen(QPen(theme.color(ColorRole::Hint), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF { c + QPointF(-2.5, -5), c + QPointF(2.5, 0), c + QPointF(-2.5, 5) });
    if (hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::AccentV2), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
}

QCoro::Task<> LocationWidget::showLocationSheet(QWidget *context)
{
    const bool overseas = ImageHostConfig::isOverseas();
    SheetV2Options o;
    o.routeName = QStringLiteral("location_sheet");
    // Built before the co_await: GCC 12 mis-compiles temporaries inside one.
    std::function<QWidget *()> builder = [overseas]() -> QWidget * {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(16, 0, 16, 16);
        column->setSpacing(0);
        const auto option = [body](const QString &text, bool selected, bool value, const QString &id) {
            // Centred text, a check when selected.
            SettingsCheckOption::Look look;
            look.font = TextRole::TitleMedium;
            look.extraHeight = 32;
            look.centered = true;
            look.markFocus = false;
            look.text = ColorRole::Secondary;
            auto *item = new SettingsCheckOption(text, selected, look, body);
            item->setObjectName(id);
            QObject::connect(item, &DVTappable::tapped, item, [item, value] { closeRouteOf(item, value); });
            return item;
        };
        column->addWidget(
            option(S::location_option_china(), !overseas, false, QStringLiteral("location_china")));
        auto *divider = new QWidget(body);
        divider->setFixedHeight(1);
        bindThemePalette(divider, { { QPalette::Window, roleColor(ColorRole::DividerV2) } });
        divider->setAutoFillBackground(true);
        column->addWidget(divider);
        column->addWidget(
            option(S::location_option_overseas(), overseas, true, QStringLiteral("location_overseas")));
        DVBottomSheetV2::Options sheet;
        sheet.title = S::location_title();
        sheet.subtitle = S::location_hint_in_dialog();
        sheet.child = body;
        sheet.fixedHeight = true;
        return new DVBottomSheetV2(sheet);
    };
    const QVariant picked = co_await showSheetV2(context, builder, o);
    if (!picked.isValid())
        co_return;
    co_await LocationState::instance().choose(picked.toBool());
}

#include "ui/login/location_widget.h"

#include "core/async/fire_and_forget.h"
#include "core/config/image_host_config.h"
#include "core/config/own_server.h"
#include "core/functions.h"
#include "core/login/location_state.h"
#include "core/network/server_trust.h"
#include "generated/l10n/s.h"
#include "generated/l10n/s/common.h"
#include "ui/settings/settings_kit.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/option_row_styles.h"

#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace location_widget_detail {
constexpr double kRadius = 8;

QString refusalText(const OwnServer::AddressCheck &c)
{
    switch (c.refusal) {
    case OwnServer::Refusal::NotAddress:
        return S::location_own_server_not_address(c.detail);
    case OwnServer::Refusal::Scheme:
        return S::location_own_server_bad_scheme(c.detail);
    case OwnServer::Refusal::Port:
        return S::location_own_server_bad_port(c.detail);
    case OwnServer::Refusal::PlainHttp:
        return S::location_own_server_plain_http(c.detail);
    case OwnServer::Refusal::None:
        break;
    }
    return {};
}

enum class TrustAnswer { No, Trust, PickFile, Forget };

// The certificate as the person sees it: host, fingerprint, what to do.
QCoro::Task<TrustAnswer> askTrust(QWidget *context, ServerTrust::Verdict v)
{
    const bool changed = v.standing == ServerTrust::Standing::Changed;
    auto answer = std::make_shared<TrustAnswer>(TrustAnswer::No);
    auto dialogRef = std::make_shared<QPointer<DVDialogV2>>();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    const QString where = v.host + QLatin1Char(':') + QString::number(v.port);
    auto *message = new QLabel(changed ? S::server_trust_changed_body(where, v.fingerprint)
                                       : S::server_trust_body(where, v.fingerprint));
    message->setObjectName(QStringLiteral("server_trust_message"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message);
    if (!changed) {
        auto *pick = new DialogV2TextButton(
            S::server_trust_pick_file(), currentTheme().text(TextRole::BodyMedium),
            [answer, dialogRef] {
                *answer = TrustAnswer::PickFile;
                if (*dialogRef)
                    (*dialogRef)->close();
            },
            content, roleColor(ColorRole::AccentV2));
        pick->setObjectName(QStringLiteral("server_trust_pick_file"));
        column->addWidget(pick);
    }
    DVDialogV2Options d;
    d.title = changed ? S::server_trust_changed_title() : S::server_trust_title();
    d.content = content;
    d.confirmText = changed ? S::server_trust_forget() : S::server_trust_confirm();
    d.cancelText = S::common_cancel();
    d.withCancel = true;
    d.isDanger = changed;
    d.onConfirm = [answer, changed] { *answer = changed ? TrustAnswer::Forget : TrustAnswer::Trust; };
    auto *dialog = new DVDialogV2(std::move(d));
    *dialogRef = dialog;
    co_await DVDialogV2::show(context, dialog, QStringLiteral("server_trust_dialog"));
    co_return *answer;
}

// Settles the certificate of an https server before it is chosen: true when
// requests to it will be accepted (or it cannot be reached now, to be
// checked again once it answers).
QCoro::Task<bool> settleTrust(QPointer<QWidget> context, QString url)
{
    for (int round = 0; round < 4; ++round) {
        const ServerTrust::Verdict v = co_await ServerTrust::check(url);
        switch (v.standing) {
        case ServerTrust::Standing::Trusted:
        case ServerTrust::Standing::Pinned:
            co_return true;
        case ServerTrust::Standing::Unreachable:
            // Chosen anyway: a server being set up may not run yet.
            toast(S::server_trust_unreachable(v.host, v.reason));
            co_return true;
        case ServerTrust::Standing::Unknown:
        case ServerTrust::Standing::Changed:
            break;
        }
        if (!context)
            co_return false;
        const TrustAnswer a = co_await askTrust(context, v);
        switch (a) {
        case TrustAnswer::No:
            co_return false;
        case TrustAnswer::Trust:
            ServerTrust::pin(url, v.certificate);
            co_return true;
        case TrustAnswer::Forget:
            ServerTrust::forget(url);
            continue; // asks about the new one
        case TrustAnswer::PickFile: {
            const QString path = QFileDialog::getOpenFileName(
                context, S::server_trust_pick_file(), QString(), S::server_trust_file_filter());
            if (path.isEmpty())
                continue;
            if (!ServerTrust::trustFile(path)) {
                toast(S::server_trust_file_refused());
                continue;
            }
            const ServerTrust::Verdict after = co_await ServerTrust::check(url);
            if (after.standing == ServerTrust::Standing::Trusted)
                co_return true;
            toast(S::server_trust_file_not_enough());
            continue;
        }
        }
    }
    co_return false;
}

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
    const bool own = !OwnServer::current().isEmpty();
    const bool overseas = !own && ImageHostConfig::isOverseas();
    SheetV2Options o;
    o.routeName = QStringLiteral("location_sheet");
    // Built before the co_await: GCC 12 mis-compiles temporaries inside one.
    std::function<QWidget *()> builder = [overseas, own]() -> QWidget * {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(16, 0, 16, 16);
        column->setSpacing(0);
        const auto option = [body](const QString &text, bool selected, const QString &id) {
            // Centred text, a check when selected.
            SettingsCheckOption::Look look;
            look.font = TextRole::TitleMedium;
            look.extraHeight = 32;
            look.centered = true;
            look.markFocus = false;
            look.text = ColorRole::Secondary;
            auto *item = new SettingsCheckOption(text, selected, look, body);
            item->setObjectName(id);
            QObject::connect(item, &DVTappable::tapped, item, [item, id] { closeRouteOf(item, id); });
            return item;
        };
        const auto divider = [body, column] {
            auto *line = new QWidget(body);
            line->setFixedHeight(1);
            bindThemePalette(line, { { QPalette::Window, roleColor(ColorRole::DividerV2) } });
            line->setAutoFillBackground(true);
            column->addWidget(line);
        };
        column->addWidget(
            option(S::location_option_china(), !overseas && !own, QStringLiteral("location_china")));
        divider();
        column->addWidget(
            option(S::location_option_overseas(), overseas, QStringLiteral("location_overseas")));
        divider();
        column->addWidget(
            option(S::location_option_own_server(), own, QStringLiteral("location_own_server")));
        DVBottomSheetV2::Options sheet;
        sheet.title = S::location_title();
        sheet.subtitle = S::location_hint_in_dialog();
        sheet.child = body;
        return new DVBottomSheetV2(sheet);
    };
    QPointer<QWidget> opener = context;
    const QVariant picked = co_await showSheetV2(context, builder, o);
    if (!picked.isValid())
        co_return;
    if (picked.toString() == QLatin1String("location_own_server")) {
        if (opener)
            co_await askOwnServer(opener);
        co_return;
    }
    co_await LocationState::instance().choose(picked.toString() == QLatin1String("location_overseas"));
}

QCoro::Task<> LocationWidget::askOwnServer(QWidget *context)
{
    // The dialog stays open on a refused address, so it can be corrected.
    auto controller = std::make_unique<TextEditingController>(OwnServer::current());
    auto dialogRef = std::make_shared<QPointer<DVDialogV2>>();
    QPointer<TextEditingController> text = controller.get();
    DVDialogV2::InputOptions in;
    in.title = S::location_own_server_title();
    in.placeholder = S::location_own_server_placeholder();
    in.confirmText = S::common_confirm();
    in.cancelText = S::common_cancel();
    in.controller = controller.get();
    in.keepDialogIfConfirm = true;
    in.keyboardType = KeyboardType::text;
    in.maxLength = 300;
    auto busy = std::make_shared<bool>(false);
    in.onConfirm = [text, dialogRef, busy] {
        if (!text || *busy)
            return;
        const QString url = text->text().trimmed();
        const OwnServer::AddressCheck check = OwnServer::examine(url);
        if (check.refusal != OwnServer::Refusal::None) {
            toast(location_widget_detail::refusalText(check));
            return;
        }
        const auto done = [dialogRef, url] {
            if (!LocationState::instance().chooseOwnServer(url))
                return;
            if (*dialogRef)
                (*dialogRef)->close();
        };
        if (!url.startsWith(QLatin1String("https"), Qt::CaseInsensitive)) {
            done();
            return;
        }
        *busy = true;
        toast(S::location_own_server_checking());
        fireAndForget(
            [](QPointer<DVDialogV2> dialog, QString url, auto done,
                std::shared_ptr<bool> busy) -> QCoro::Task<> {
                const bool trusted = co_await location_widget_detail::settleTrust(dialog.get(), url);
                *busy = false;
                if (trusted)
                    done();
            }(*dialogRef, url, done, busy),
            "own server trust");
    };
    in.onCancel = [dialogRef] {
        if (*dialogRef)
            (*dialogRef)->close();
    };
    DVDialogV2 *dialog = DVDialogV2::input(std::move(in));
    *dialogRef = dialog;
    co_await DVDialogV2::show(context, dialog, QStringLiteral("own_server_dialog"));
}

#include "ui/settings/labs/labs_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/server_host_config.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "core/settings/labs/sync_reset.h"
#include "core/snyc/sync_state.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/login/location_widget.h"
#include "ui/main/main_window.h"
#include "ui/navigator/named_routes.h"
#include "ui/settings/labs/proxy_settings_page.h"
#include "ui/settings/settings_kit.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace labs_page_detail {
const QString kEnableFpsKey = QStringLiteral("enable_fps");

// The sync row's end: "Syncing..." and a spinner while a run goes on,
// else the chevron. Follows the shared sync state by itself.
class SyncTrailing : public QWidget {
public:
    explicit SyncTrailing(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("labs_sync_reset_trailing"));
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        _text
            = themedLabel(S::sync_ing(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), this);
        _text->setObjectName(QStringLiteral("labs_sync_running"));
        _spinner = new ActivityIndicator(7, QColor(), this);
        _arrow = new ArrowIndicatorRightWidget(std::nullopt, std::nullopt, true, this);
        line->addWidget(_text);
        line->addWidget(_spinner);
        line->addWidget(_arrow);
        follow(syncStateProvider().value());
        connect(&syncStateProvider(), &SyncStateHolder::changed, this, [this](SyncState s) { follow(s); });
    }

private:
    void follow(const SyncState &s)
    {
        _text->setVisible(s.running);
        _spinner->setVisible(s.running);
        _arrow->setVisible(!s.running);
    }
    QLabel *_text;
    ActivityIndicator *_spinner;
    ArrowIndicatorRightWidget *_arrow;
};

QLabel *hint(const QString &text, const QString &id)
{
    auto *label = themedLabel(text, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint));
    label->setWordWrap(true);
    label->setObjectName(id);
    label->setContentsMargins(OptionRowStyles::kSidePadding, 0, OptionRowStyles::kSidePadding, 0);
    return label;
}

SettingsRow entry(const QString &id, const QString &title, std::function<void()> onTap)
{
    SettingsRow r;
    r.id = id;
    r.title = title;
    r.onTap = std::move(onTap);
    return r;
}
} // namespace labs_page_detail

LabsPage::LabsPage(QWidget *parent)
    : SettingsListPage(QStringLiteral("labs_page"), parent)
{
    try {
        _fps = KV::getSysInt(labs_page_detail::kEnableFpsKey) == 1;
    } catch (const KVTypeError &) {
        _fps = false;
    }
    setCenteredTitle(true);
    setColumnSpacing(8);
    rebuildOn(&SessionContext::instance(), &SessionContext::accountChanged);
    start();
}

QString LabsPage::pageTitle() const
{
    return S::labs_title();
}

void LabsPage::fill(QVBoxLayout *column)
{
    namespace d = labs_page_detail;
    QPointer self = this;
    const auto gap = [column] { column->addSpacing(8); };
    const auto card = [column](const SettingsRow &row) { column->addWidget(buildSettingsCard({ row }, 8)); };
    const auto open = [self](RouteName route) {
        return [self, route] {
            if (self)
                NamedRoutes::push(route, {}, self);
        };
    };

    column->addWidget(new LocationWidget());
    column->addWidget(d::hint(S::location_hint(), QStringLiteral("labs_location_hint")));

    const QList<Host> hosts = ServerHostConfig::getSelectHostList();
    if (!hosts.isEmpty()) {
        const QString chosen = ServerHostConfig::getSelectHost();
        QString name;
        for (const Host &h : hosts)
            if (h.host == chosen) {
                name = h.label;
                break;
            }
        gap();
        SettingsRow route = d::entry(QStringLiteral("labs_route_row"), S::network_route_title(), [self] {
            if (self)
                fireAndForget(self->_showNetworkHost(), "network route sheet");
        });
        route.trailingText = name;
        card(route);
        column->addWidget(d::hint(S::network_route_hint(), QStringLiteral("labs_route_hint")));
    }

    gap();
    card(d::entry(QStringLiteral("labs_proxy_row"), S::proxy_settings(), [self] {
        if (self)
            fireAndForget(self->_showProxySettings(), "proxy settings");
    }));

    gap();
    SettingsRow fps = d::entry(QStringLiteral("labs_fps_row"), S::show_fps(), [self] {
        if (self)
            self->_toggleFPS();
    });
    fps.switchValue = _fps;
    card(fps);

    if (SessionContext::instance().signedIn()) {
        gap();
        SettingsRow reset = d::entry(QStringLiteral("labs_sync_reset_row"), S::sync_reset_title(), [self] {
            if (self)
                fireAndForget(self->_showResetSyncDialog(), "sync reset");
        });
        reset.chevron = false;
        reset.trailingExtra = new d::SyncTrailing();
        card(reset);
    }

    gap();
    card(
        d::entry(QStringLiteral("labs_unsync_row"), S::title_un_sync_bills(), open(Routes::kUnSyncBillList)));
    gap();
    card(d::entry(QStringLiteral("labs_log_row"), S::user_log_title(), open(Routes::kUserLog)));
    gap();
    card(d::entry(QStringLiteral("labs_image_upload_row"), S::image_upload_analysis(),
        open(Routes::kImageUploadAnalysis)));
    gap();
}

QCoro::Task<> LabsPage::_showNetworkHost()
{
    namespace d = labs_page_detail;
    QPointer self = this;
    const QList<Host> hosts = ServerHostConfig::getSelectHostList();
    const QString chosen = ServerHostConfig::getSelectHost();
    SheetV2Options o;
    o.routeName = QStringLiteral("network_route_sheet");
    std::function<QWidget *()> builder = [hosts, chosen]() -> QWidget * {
        auto *body = new QWidget;
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(16, 0, 16, 16);
        col->setSpacing(0);
        for (qsizetype i = 0; i < hosts.size(); ++i) {
            if (i > 0) {
                auto *divider = new QWidget(body);
                divider->setFixedHeight(1);
                bindThemePalette(divider, { { QPalette::Window, roleColor(ColorRole::DividerV2) } });
                divider->setAutoFillBackground(true);
                col->addWidget(divider);
            }
            // One host: its name, a check at the end when chosen.
            auto *item = new SettingsCheckOption(hosts[i].label, hosts[i].host == chosen, {}, body);
            item->setObjectName(QStringLiteral("network_route_%1").arg(i));
            const QString url = hosts[i].host;
            QObject::connect(item, &DVTappable::tapped, item, [item, url] { closeRouteOf(item, url); });
            col->addWidget(item);
        }
        DVBottomSheetV2::Options sheet;
        sheet.title = S::network_route_title();
        sheet.child = body;
        return new DVBottomSheetV2(sheet);
    };
    const QVariant picked = co_await showSheetV2(this, builder, o);
    if (!picked.isValid())
        co_return;
    toast(S::network_route_switch());
    ServerHostConfig::updateSelectHost(picked.toString());
    if (self)
        self->rebuild();
}

void LabsPage::_toggleFPS()
{
    _fps = !_fps;
    KV::saveSysInt(labs_page_detail::kEnableFpsKey, _fps ? 1 : 0);
    rebuild();
    if (auto *main = qobject_cast<MainWindow *>(window()))
        main->setFpsOverlayVisible(_fps);
}

QCoro::Task<> LabsPage::_showResetSyncDialog()
{
    if (syncStateProvider().value().running)
        co_return;
    if (!SyncReset::allowed()) {
        toast(S::common_refresh_too_quick());
        co_return;
    }
    DVDialogV2::TextOptions o;
    o.confirmText = S::common_confirm();
    o.cancelText = S::common_cancel();
    o.withCancel = true;
    o.isDanger = true;
    o.dismissible = true;
    o.onConfirm = [] {
        fireAndForget(
            []() -> QCoro::Task<> {
                auto reset = SyncReset::run();
                co_await std::move(reset);
            }(),
            "sync reset");
    };
    DVDialogV2 *dialog = DVDialogV2::text(S::sync_reset_confirm_msg(), S::sync_reset_title(), o);
    co_await DVDialogV2::show(this, dialog, QStringLiteral("sync_reset_dialog"));
}

QCoro::Task<> LabsPage::_showProxySettings()
{
    DVDialogReact::Options o;
    o.title = S::proxy_settings();
    o.withAction = false;
    o.withCancel = false;
    // The form stands where a message would, under the dialog's title.
    o.messageWidget = new ProxySettingsPage();
    auto *dialog = new DVDialogReact(o);
    co_await showDialogReact(this, dialog, false, QStringLiteral("proxy_settings_dialog"));
}

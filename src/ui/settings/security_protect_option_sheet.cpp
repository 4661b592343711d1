/*
 * Draws the app-lock rows from the mode that LocalAuthKit keeps and turns a tap into a new mode: 1
 * is biometrics, 2 the code, 3 both, and Security_Protect_NONE neither. The sheet holds no copy of
 * the mode; a tap saves through the kit, then rebuild() reads it back and makes a fresh card. The
 * two switches are coroutines that may outlast the sheet, so they check a QPointer to it after
 * each wait. modeChanged and the callback come after the rebuild, so listeners find the rows
 * already renewed.
 */
#include "ui/settings/security_protect_option_sheet.h"
#include "core/routes/route_names.h"

#include "core/async/fire_and_forget.h"
#include "core/auth/local_auth_kit.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/account/local_auth_page.h"
#include "ui/base/dv_tappable.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/settings/settings_kit.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/option_row_styles.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

SecurityProtectOptionSheet::SecurityProtectOptionSheet(std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent)
    , _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("security_protect_sheet"));
    LocalAuthKit::init();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *rows = new QWidget;
    _rows = new QVBoxLayout(rows);
    _rows->setContentsMargins(12, 0, 12, 12);
    DVBottomSheetV2::Options o;
    o.title = S::security_protect_title();
    o.subtitle = S::security_protect_by_both_hint();
    o.child = rows;
    column->addWidget(new DVBottomSheetV2(o, this));
    rebuild();
}

// Replaces the card rather than updating it. The old one is hidden at once, so that it leaves the
// layout, and deleted later, because the tap being handled can come from one of its own rows.
void SecurityProtectOptionSheet::rebuild()
{
    if (_body) {
        _body->hide();
        _body->deleteLater();
    }
    const int mode = LocalAuthKit::securityType();
    QPointer self = this;
    QList<SettingsRow> rows;
    if (LocalAuthKit::isSecurityBioSupported()) {
        // The platform layer names no kinds here: the one combined row.
        SettingsRow bio;
        bio.id = QStringLiteral("security_bio_row");
        bio.title = S::security_protect_by_bio();
        // Mode 3 turns on both switches, so each test accepts it beside its own value.
        bio.switchValue = mode == 1 || mode == 3;
        bio.onTap = [self] {
            if (self)
                fireAndForget(self->toggleBio(), "app lock biometrics");
        };
        rows.append(bio);
    }
    SettingsRow code;
    code.id = QStringLiteral("security_code_row");
    code.title = S::security_protect_by_code();
    code.switchValue = mode == 2 || mode == 3;
    code.onTap = [self] {
        if (self)
            fireAndForget(self->toggleCode(), "app lock code");
    };
    rows.append(code);
    SettingsRow none;
    none.id = QStringLiteral("security_none_row");
    none.title = S::security_protect_by_none();
    none.onTap = [self] {
        if (self)
            self->clearAuth();
    };
    rows.append(none);
    _body = buildSettingsCard(rows, 8);
    _rows->addWidget(_body);
}

void SecurityProtectOptionSheet::changed()
{
    rebuild();
    emit modeChanged();
    if (_onChanged)
        _onChanged();
}

void SecurityProtectOptionSheet::closeSheet()
{
    if (Navigator *nav = Navigator::of(this); nav && nav->canPop())
        nav->pop();
}

// Switching off asks for no authentication and keeps the other method: 3 becomes 2, while 1
// becomes none. Switching on runs the biometric check first, and any result but 1 leaves the
// stored mode as it was.
QCoro::Task<> SecurityProtectOptionSheet::toggleBio()
{
    QPointer self = this;
    const int mode = LocalAuthKit::securityType();
    if (mode == 1 || mode == 3) {
        co_await LocalAuthKit::saveSecurityType(mode == 3 ? 2 : LocalAuthKit::Security_Protect_NONE);
        if (self)
            self->changed();
        co_return;
    }
    const int verified = co_await LocalAuthKit::showBioAuth();
    if (!self || verified != 1)
        co_return;
    // Read again because the mode may have changed during the prompt: 2 becomes 3, anything else
    // 1.
    co_await LocalAuthKit::saveSecurityType(LocalAuthKit::securityType() == 2 ? 3 : 1);
    if (!self)
        co_return;
    toast(S::security_protect_opened());
    self->changed();
}

QCoro::Task<> SecurityProtectOptionSheet::toggleCode()
{
    QPointer self = this;
    const int mode = LocalAuthKit::securityType();
    // Switching the code off keeps biometrics: 3 falls back to 1, and 2 to none.
    if (mode == 2 || mode == 3) {
        co_await LocalAuthKit::saveSecurityType(mode == 3 ? 1 : LocalAuthKit::Security_Protect_NONE);
        if (self)
            self->changed();
        co_return;
    }
    // The code sheet: the two entries, and Cancel.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("lock_code_sheet"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    // Shared with the entry's callback, so the text is still there once the panel has closed.
    auto code = std::make_shared<QString>();
    auto *entry = new LocalAuthCodeSetWidget(
        [panel, code](QString typed) {
            *code = std::move(typed);
            if (Navigator *nav = Navigator::of(panel); nav && nav->canPop())
                nav->pop();
        },
        panel);
    column->addWidget(entry);
    auto *cancel = DVBtnV2::secondaryTonal(S::common_cancel(), [panel] {
        if (Navigator *nav = Navigator::of(panel); nav && nav->canPop())
            nav->pop();
    });
    cancel->setObjectName(QStringLiteral("lock_code_cancel"));
    column->addWidget(cancel);
    OverlayOptions o;
    o.routeName = QStringLiteral("lock_code_sheet");
    entry->setFocus();
    co_await showOverlay(this, OverlayKind::Sheet, panel, o);
    // Cancel leaves the string empty, as does any close that comes before the entry's callback, so
    // nothing is saved then.
    if (!self || code->isEmpty())
        co_return;
    // The typed code is saved together with the new mode: 1 becomes 3, otherwise 2.
    co_await LocalAuthKit::saveSecurityType(mode == 1 ? 3 : 2, *code);
    if (!self)
        co_return;
    toast(S::security_protect_opened());
    self->changed();
}

void SecurityProtectOptionSheet::clearAuth()
{
    // With no lock set there is no save, toast or signal, only the close.
    if (LocalAuthKit::isNotSet()) {
        closeSheet();
        return;
    }
    // The kit stores the choice at once; the sheet does not wait for it.
    fireAndForget(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE), "app lock off");
    rebuild();
    toast(S::security_protect_closed());
    closeSheet();
    emit modeChanged();
    if (_onChanged)
        _onChanged();
}

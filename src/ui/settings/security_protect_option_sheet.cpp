#include "ui/settings/security_protect_option_sheet.h"

#include "core/async/fire_and_forget.h"
#include "core/auth/local_auth_kit.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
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

const QString SecurityProtectOptionSheet::kRouteName = QStringLiteral("SecurityProtectOptionSheet");

namespace {
constexpr int kCodeLength = 4;

// Four places: a filled mark per typed digit, grey circles for the rest.
class CodeMarks : public QWidget {
public:
    explicit CodeMarks(std::function<int()> typed, QWidget *parent)
        : QWidget(parent)
        , _typed(std::move(typed))
    {
        setFixedSize(kCodeLength * 16 + (kCodeLength - 1) * 16, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const int n = _typed();
        for (int i = 0; i < kCodeLength; ++i) {
            p.setBrush(currentTheme().color(i < n ? ColorRole::MainText : ColorRole::Divider));
            p.drawEllipse(QRectF(i * 32, 0, 16, 16));
        }
    }

private:
    std::function<int()> _typed;
};

// One key of the keypad.
class PadKey : public DVTappable {
public:
    PadKey(const QString &label, const QString &id, std::function<void()> onTap, QWidget *parent)
        : DVTappable(parent)
        , _label(label)
    {
        setSemantics(id, label);
        setOnTap(std::move(onTap));
        setFixedSize(64, 44);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(isDown() ? ColorRole::Divider : ColorRole::Card));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        p.setPen(currentTheme().color(ColorRole::MainText));
        p.setFont(currentTheme().font(TextRole::TitleMedium));
        p.drawText(rect(), Qt::AlignCenter, _label);
    }

private:
    QString _label;
};
} // namespace

NewLockCodeEntry::NewLockCodeEntry(std::function<void(QString)> onCodeSet, QWidget *parent)
    : QWidget(parent)
    , _onCodeSet(std::move(onCodeSet))
{
    setObjectName(QStringLiteral("lock_code_entry"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(4);
    _title = themedLabel(
        QString(), textStyleOf(TextRole::TitleMedium, 15), textRoleColor(TextRole::TitleMedium), this);
    _title->setAlignment(Qt::AlignCenter);
    _title->setObjectName(QStringLiteral("lock_code_step_title"));
    _error = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Error), this);
    _error->setAlignment(Qt::AlignCenter);
    _error->setObjectName(QStringLiteral("lock_code_step_error"));
    column->addWidget(_title);
    column->addWidget(_error);
    column->addSpacing(8);
    _marks = new CodeMarks([this] { return int(typed().size()); }, this);
    column->addWidget(_marks, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto *pad = new QGridLayout;
    pad->setSpacing(4);
    for (int d = 1; d <= 9; ++d)
        pad->addWidget(new PadKey(
                           QString::number(d), QStringLiteral("lock_code_key_%1").arg(d),
                           [this, d] { typeDigit(d); }, this),
            (d - 1) / 3, (d - 1) % 3);
    pad->addWidget(
        new PadKey(
            QStringLiteral("0"), QStringLiteral("lock_code_key_0"), [this] { typeDigit(0); }, this),
        3, 1);
    pad->addWidget(
        new PadKey(
            QStringLiteral("⌫"), QStringLiteral("lock_code_key_delete"), [this] { removeDigit(); }, this),
        3, 2);
    column->addLayout(pad);
    column->setAlignment(pad, Qt::AlignHCenter);
    refresh();
}

void NewLockCodeEntry::typeDigit(int digit)
{
    if (_done)
        return;
    QString &entry = _step == 1 ? _first : _second;
    if (entry.size() >= kCodeLength)
        return;
    entry.append(QChar(u'0' + digit));
    if (entry.size() == kCodeLength) {
        if (_step == 1) {
            _step = 2;
            _mismatch = false;
        } else if (_second == _first) {
            _done = true;
            refresh();
            if (_onCodeSet)
                _onCodeSet(_first);
            return;
        } else {
            _step = 1;
            _first.clear();
            _second.clear();
            _mismatch = true;
        }
    }
    refresh();
}

void NewLockCodeEntry::removeDigit()
{
    QString &entry = _step == 1 ? _first : _second;
    if (!_done && !entry.isEmpty())
        entry.chop(1);
    refresh();
}

void NewLockCodeEntry::keyPressEvent(QKeyEvent *e)
{
    const QString text = e->text();
    if (text.size() == 1 && text[0].isDigit()) {
        typeDigit(text[0].digitValue());
        return;
    }
    if (e->key() == Qt::Key_Backspace) {
        removeDigit();
        return;
    }
    QWidget::keyPressEvent(e);
}

void NewLockCodeEntry::refresh()
{
    _title->setText(_step == 1 ? S::security_code_step_1() : S::security_code_step_2());
    _error->setText(_mismatch ? S::security_code_step_error() : QString());
    _marks->update();
}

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
    auto code = std::make_shared<QString>();
    auto *entry = new NewLockCodeEntry(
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
    if (!self || code->isEmpty())
        co_return;
    co_await LocalAuthKit::saveSecurityType(mode == 1 ? 3 : 2, *code);
    if (!self)
        co_return;
    toast(S::security_protect_opened());
    self->changed();
}

void SecurityProtectOptionSheet::clearAuth()
{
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

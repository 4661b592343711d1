/*
 * Builds the settings page for automatic recording and carries out its actions: switches for the
 * capture options, the AI matching switch with its monthly quota, and the steps that add the
 * shortcut. The page's fields drive what is shown, so a handler changes a field, calls rebuild()
 * and then stores or sends the value. Longer actions are coroutines started with fireAndForget;
 * they keep a guarded pointer to the page and check it after waiting, before touching the page
 * again. Two busy flags keep a second tap from running the add steps twice at once.
 */
#include "ui/auto/shortcuts/shortcuts_settings_page.h"

#include "common/deploy/deploy_settings.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/auto/auto_log_style.h"
#include "ui/auto/auto_routes.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/named_routes.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/notice/dv_page_guide_widget.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// The month's quota: the limit text, a bar and the counter, with a chevron.
class QuotaCard : public DVTappable {
public:
    // Takes its own copy of the usage, so the figures and the spoken label stay as they were when
    // the card was made. New figures need a new card.
    explicit QuotaCard(VeskUsageInfo usage)
        : _usage(usage)
    {
        setSemantics(QStringLiteral("auto_ai_quota_card"), text() + QLatin1Char(' ') + counter());
        setFixedHeight(72);
    }
    // Only a remaining count of exactly 0 switches to the exceeded text; the used and limit
    // figures are not compared here.
    QString text() const
    {
        return _usage.remainingMonthly != 0
            ? S::dovane_auto_ai_matching_quota_limit_monthly(_usage.monthlyLimit)
            : S::dovane_auto_ai_matching_quota_exceeded_monthly();
    }
    QString counter() const
    {
        return QString::number(_usage.usedMonth) + QLatin1Char('/') + QString::number(_usage.monthlyLimit);
    }
    double fraction() const { return _usage.fraction(); }

protected:
    // Lays the card out by fixed offsets. At width 360 with a 40 pixel counter, the bar runs from
    // x 14 to 278, the counter from 286 to 326 and the chevron from 338 to 342. Bar and counter
    // share the centre line y 48, so move them together.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &t = currentTheme();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, cardBgColorV2(t));
        const int pad = 14;
        const TextStyle small { 12, 400, secondaryTextColorV2(t) };
        p.setFont(small.font());
        p.setPen(small.color);
        // The 20 pixels taken off the right keep the text clear of the chevron; a longer text is
        // cut with an ellipsis.
        p.drawText(QRect(pad, 10, width() - 2 * pad - 20, 20), int(Qt::AlignLeft | Qt::AlignVCenter),
            QFontMetrics(small.font()).elidedText(text(), Qt::ElideRight, width() - 2 * pad - 20));
        const TextStyle bold { 13, 600, primaryTextColorV2(t) };
        // The counter is measured first and the bar gets what is left, so a longer counter
        // shortens the bar and is not cut off.
        const int counterWidth = QFontMetrics(bold.font()).horizontalAdvance(counter()) + 4;
        const QRectF bar(pad, 44, width() - 2 * pad - 28 - counterWidth, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(dividerColorV2(t));
        p.drawRoundedRect(bar, 4, 4);
        p.setBrush(t.color(ColorRole::AccentV2));
        // The filled part is a share of the bar's width: 0.25 of a 264 pixel bar is 66. At zero
        // nothing is drawn over the track.
        if (fraction() > 0)
            p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * fraction(), bar.height()), 4, 4);
        p.setFont(bold.font());
        p.setPen(bold.color);
        p.drawText(
            QRectF(bar.right() + 8, 36, counterWidth, 24), int(Qt::AlignLeft | Qt::AlignVCenter), counter());
        // The chevron.
        p.setPen(QPen(weakIconColorV2(t), 1.6));
        const double cx = width() - pad - 4, cy = height() / 2.0;
        p.drawPolyline(QPolygonF({ QPointF(cx - 4, cy - 5), QPointF(cx, cy), QPointF(cx - 4, cy + 5) }));
        if (showsFocusRing()) {
            p.setPen(QPen(t.color(ColorRole::FocusRingV2), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }

private:
    VeskUsageInfo _usage;
};

// The small help mark after a row title.
class HelpMark : public DVTappable {
public:
    HelpMark()
    {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &t = currentTheme();
        // Focus is shown by recolouring the circle and the question mark; at this size there is no
        // room for a separate ring.
        const QColor c = showsFocusRing() ? t.color(ColorRole::FocusRingV2) : tertiaryTextColorV2(t);
        p.setPen(QPen(c, 1.3));
        const QRectF circle = QRectF(rect()).adjusted(4, 4, -4, -4);
        p.drawEllipse(circle);
        const TextStyle mark { 10, 600, c };
        p.setFont(mark.font());
        p.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
    }
};

// AI matching counts as on only when the stored value is 1. A missing value reads as 0, so it
// starts off.
bool aiStored()
{
    return KV::getUserInt(CustomConfig::kAiKey, 0).value_or(0) == 1;
}

} // namespace

// The stored config and AI state are read in the initializer list, before start(), because fill()
// builds the rows from them. Usage is fetched only with AI matching on, as the quota card is not
// shown otherwise.
ShortcutsSettingsPage::ShortcutsSettingsPage(QWidget *parent)
    : SettingsListPage(QStringLiteral("shortcuts_settings_page"), parent)
    , _customConfig(ShortcutsConfig::loadCustomConfigs())
    , _aiMatching(aiStored())
{
    start();
    if (_aiMatching)
        fireAndForget(loadUsageInfo(), "auto ai usage");
}

QString ShortcutsSettingsPage::pageTitle() const
{
    return S::dovane_auto_title();
}

QWidget *ShortcutsSettingsPage::appBarTitleWidget()
{
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(themedLabel(
        S::dovane_auto_title(), textStyleOf(TextRole::AppBarTitle), textRoleColor(TextRole::AppBarTitle)));
    line->addWidget(themedLabel(QStringLiteral("(") + QString::fromLatin1(DeviceInfoCompat::kVersionName)
            + QLatin1Char('-') + QString::fromLatin1(DeviceInfoCompat::kBuildNumber) + QStringLiteral(")"),
        textStyleOf(TextRole::BodySmall, 12), roleColor(ColorRole::SecondaryTextV2)));
    // The stretch takes the spare width, so the title and the version text stay together on the
    // left.
    line->addStretch(1);
    return box;
}

QList<QWidget *> ShortcutsSettingsPage::appBarActions()
{
    SimpleBarActionOptions help;
    help.title = QStringLiteral("?");
    help.tooltips = S::common_help();
    help.semanticsIdentifier = QStringLiteral("shortcuts_settings_help");
    return { DVAppBar::buildSimpleBarAction(
        [] {
            openSettingsLink(QStringLiteral("https://")
                    + DeploySettings::value(QStringLiteral("help_docs_host"))
                    + QStringLiteral("/auto/dovane_auto_ios.html"),
                S::common_help());
        },
        help, this) };
}

// Builds the guide with its two actions. The hourglass in the add label follows _guideBusy, so it
// changes only when the page is rebuilt. The button itself stays tappable; addShortcuts() turns
// away the extra taps.
QWidget *ShortcutsSettingsPage::buildGuide()
{
    DVPageGuideWidget::Options o;
    o.title = S::dovane_auto_how_title();
    // No action button on this desktop: the back-tap steps.
    o.tips = { S::dovane_auto_how_desc1(), S::dovane_auto_how_desc2(), S::dovane_auto_how_desc3() };
    o.margin = QMargins(0, 0, 0, 0);
    QPointer<ShortcutsSettingsPage> self = this;
    ActionItem add;
    add.text = (_guideBusy ? QStringLiteral("⏳ ") : QStringLiteral("＋ ")) + S::dovane_auto_how_add();
    add.highlighted = true;
    add.semanticsIdentifier = QStringLiteral("shortcuts_guide_add");
    add.onTap = [self] {
        if (self)
            fireAndForget(self->addShortcuts(), "add shortcut");
    };
    ActionItem video;
    video.text = S::dovane_auto_how_video();
    video.semanticsIdentifier = QStringLiteral("shortcuts_guide_video");
    video.onTap = [] { fireAndForget(AutoRecordService::playVideo(false), "tutorial video"); };
    o.actions = { add, video };
    auto *guide = new DVPageGuideWidget(o);
    guide->setObjectName(QStringLiteral("shortcuts_guide"));
    return guide;
}

// Returns null when nobody is signed in or no usage has arrived yet. buildAiCard() relies on that
// to leave the quota out.
QWidget *ShortcutsSettingsPage::buildQuotaCard()
{
    if (!SessionContext::instance().signedIn() || !_usage)
        return nullptr;
    auto *card = new QuotaCard(*_usage);
    // The tap handler carries its own copy, because _usage can be reset or replaced while the card
    // is still on screen. The next page then opens with the figures the user tapped on.
    const VeskUsageInfo usage = *_usage;
    QPointer<ShortcutsSettingsPage> self = this;
    card->setOnTap([self, usage] {
        if (self)
            NamedRoutes::push(
                Routes::kShortcutsAiSetting, { { QStringLiteral("usage"), usage.toVariant() } }, self);
    });
    return card;
}

// Returns the switch card alone when matching is off or there is no quota to show, and otherwise a
// box with both cards. The caller adds one widget in either case.
QWidget *ShortcutsSettingsPage::buildAiCard()
{
    QPointer<ShortcutsSettingsPage> self = this;
    SettingsRow row;
    row.id = QStringLiteral("auto_ai_matching");
    row.title = S::dovane_auto_ai_matching();
    row.switchValue = _aiMatching;
    // The wanted state is worked out at the moment of the tap, from the field and not from the
    // value the row was built with.
    row.onTap = [self] {
        if (self)
            fireAndForget(self->toggleAiMatching(!self->_aiMatching), "AI matching switch");
    };
    QWidget *card = buildSettingsCard({ row }, 8);
    if (!_aiMatching)
        return card;
    QWidget *quota = buildQuotaCard();
    if (!quota)
        return card;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(card);
    column->addWidget(quota);
    return box;
}

// Fills the column from the current fields: guide, AI card, capture switches, then logs and
// feedback. It only reads state, and the tap handlers do the changing, so it can run again after
// each change. Config values are compared with 1, so any other number shows as off.
void ShortcutsSettingsPage::fill(QVBoxLayout *column)
{
    QPointer<ShortcutsSettingsPage> self = this;
    column->addWidget(buildGuide());
    column->addWidget(buildAiCard());

    // The row's title is a widget of its own here, so that the help mark can sit beside the text
    // and take its own taps.
    auto *modeTitle = new QWidget;
    auto *modeLine = new QHBoxLayout(modeTitle);
    modeLine->setContentsMargins(0, 0, 0, 0);
    modeLine->setSpacing(4);
    modeLine->addWidget(themedLabel(S::dovane_auto_mode_title(), textStyleOf(TextRole::BodyLarge, 15),
        roleColor(ColorRole::PrimaryTextV2)));
    auto *help = new HelpMark;
    help->setSemantics(QStringLiteral("auto_mode_help"), S::common_help());
    help->setOnTap([self] {
        if (self)
            self->showModeHelp();
    });
    modeLine->addWidget(help);
    modeLine->addStretch(1);

    SettingsRow mode;
    mode.id = QStringLiteral("auto_mode_goto_add");
    mode.title = S::dovane_auto_mode_title();
    mode.titleWidget = modeTitle;
    mode.switchValue = _customConfig.gotoAddPage == 1;
    mode.onTap = [self] {
        if (self)
            self->updateCustomConfigGotoAddPage(self->_customConfig.gotoAddPage != 1);
    };
    // Wraps a member function in a tap handler that does nothing once the page is gone. QPointer
    // has no ->* operator, hence the data() call.
    auto toggle = [self](void (ShortcutsSettingsPage::*f)()) {
        return [self, f] {
            if (self)
                (self.data()->*f)();
        };
    };
    SettingsRow image { QStringLiteral("auto_upload_image"), S::dovane_auto_upload_image() };
    image.subTitle = S::dovane_auto_upload_image_hint();
    image.switchValue = _customConfig.enableBillImage == 1;
    image.onTap = toggle(&ShortcutsSettingsPage::toggleEnableBillImage);
    SettingsRow remark { QStringLiteral("auto_enable_remark"), S::dovane_auto_enable_remark() };
    remark.subTitle = S::dovane_auto_enable_remark_hint();
    remark.switchValue = _customConfig.enableRemark == 1;
    remark.onTap = toggle(&ShortcutsSettingsPage::toggleEnableRemarkCapture);
    SettingsRow asset { QStringLiteral("auto_enable_asset_matching"),
        S::dovane_auto_enable_asset_matching() };
    asset.subTitle = S::dovane_auto_enable_asset_matching_hint();
    asset.switchValue = _customConfig.enableAssetMatching == 1;
    asset.onTap = toggle(&ShortcutsSettingsPage::toggleEnableAssetMatching);
    SettingsRow notify { QStringLiteral("auto_notification"), S::dovane_auto_notification() };
    notify.switchValue = _customConfig.enableNotify == 1;
    notify.onTap = toggle(&ShortcutsSettingsPage::toggleEnableNotification);
    column->addWidget(buildSettingsCard({ mode, image, remark, asset, notify }, 8));

    SettingsRow logs { QStringLiteral("auto_logs"), S::dovane_auto_log_title() };
    logs.onTap = [self] {
        if (self)
            NamedRoutes::push(Routes::kAutoBillLog, {}, self);
    };
    SettingsRow feedback { QStringLiteral("auto_feedback"), S::feedback_title() };
    // The feedback text starts with a hash tag made from this page's title and a trailing space,
    // ready for the user to type on.
    feedback.onTap = [self] {
        if (self)
            NamedRoutes::push(Routes::kFeedbackSubmit,
                { { QStringLiteral("text"),
                    QStringLiteral("#") + S::dovane_auto_title() + QLatin1Char(' ') } },
                self);
    };
    column->addWidget(buildSettingsCard({ logs, feedback }, 8));
}

// Shared body of the four plain switches. A value of 1 becomes 0 and anything else becomes 1, so
// an odd stored 2 turns into 1. The field and the page change first, so the switch answers at
// once; the store and the push follow. Field and key must name the same setting, or the value
// would be saved under another switch's key.
void ShortcutsSettingsPage::flip(int CustomConfig::*field, const QString &key)
{
    const int value = _customConfig.*field == 1 ? 0 : 1;
    _customConfig.*field = value;
    rebuild();
    KV::saveUserInt(key, value);
    saveCustomConfigs();
}

void ShortcutsSettingsPage::toggleEnableBillImage()
{
    flip(&CustomConfig::enableBillImage, CustomConfig::kBillImageKey);
}

void ShortcutsSettingsPage::toggleEnableRemarkCapture()
{
    flip(&CustomConfig::enableRemark, CustomConfig::kRemarkKey);
}

void ShortcutsSettingsPage::toggleEnableAssetMatching()
{
    flip(&CustomConfig::enableAssetMatching, CustomConfig::kAssetMatchingKey);
}

void ShortcutsSettingsPage::toggleEnableNotification()
{
    flip(&CustomConfig::enableNotify, CustomConfig::kNotifyKey);
}

// Unlike flip(), this takes the wanted state and returns early when it is already set, so
// repeating a call neither rebuilds nor saves nor pushes.
void ShortcutsSettingsPage::updateCustomConfigGotoAddPage(bool value)
{
    const int wanted = value ? 1 : 0;
    if (wanted == _customConfig.gotoAddPage)
        return;
    _customConfig.gotoAddPage = wanted;
    rebuild();
    KV::saveUserInt(CustomConfig::kGotoAddKey, wanted);
    saveCustomConfigs();
}

// Only pushes the config; the caller has to store the changed value itself. It doesn't wait, so
// the page stays usable meanwhile.
void ShortcutsSettingsPage::saveCustomConfigs()
{
    fireAndForget(AutoRecordService::pushConfig(), "updateShortcutData");
}

// Reacts to two taps less than 200 ms apart. Taps at 1000 and 1150 copy the debug text, while at
// 1000 and 1200 the second merely counts as a new first tap. A hit leaves the stored time alone,
// so a third tap at 1180 copies again.
void ShortcutsSettingsPage::copyDebugData()
{
    const qint64 now = nowMs();
    if (!_lastBarTapMs || now - *_lastBarTapMs >= 200) {
        _lastBarTapMs = now;
        return;
    }
    // Uses nothing of the page, so it needs no guard and finishes even if the page closes
    // meanwhile.
    fireAndForget(
        []() -> QCoro::Task<> {
            auto read = ShortcutsConfig::debugInfoText();
            const QString text = co_await std::move(read);
            copyToClipboard(text, QStringLiteral("已复制"));
        }(),
        "auto debug info");
}

// Shows a text with a confirm button and returns without waiting for it to be closed, so code
// after the call runs on while the dialog is open.
void ShortcutsSettingsPage::showTips(const QString &text)
{
    DVDialogV2TextOptions o;
    o.confirmText = S::common_confirm();
    // The page goes in as a guarded pointer parameter, kept in the coroutine's frame, and the
    // dialog is shown only if the page still exists.
    fireAndForget(
        [](QPointer<QWidget> from, DVDialogV2 *d) -> QCoro::Task<> {
            if (from)
                co_await DVDialogV2::show(from, d, QStringLiteral("auto_tips_dialog"));
        }(this, DVDialogV2::text(text, S::common_tips(), o)),
        "auto tips dialog");
}

void ShortcutsSettingsPage::showModeHelp()
{
    DVDialogV2TextOptions o;
    o.confirmText = S::common_confirm();
    fireAndForget(
        [](QPointer<QWidget> from, DVDialogV2 *d) -> QCoro::Task<> {
            if (from)
                co_await DVDialogV2::show(from, d, QStringLiteral("auto_mode_help_dialog"));
        }(this, DVDialogV2::text(S::dovane_auto_mode_desc(), S::dovane_auto_mode_title(), o)),
        "auto mode help");
}

// Gets permission and config ready before the shortcut is added; true means the caller may go on.
// A second call while one is running gets false at once, through _busy. Each way out after the
// flag is set must pass through clear(), unless the page is gone, or later taps would keep being
// refused.
QCoro::Task<bool> ShortcutsSettingsPage::beforeAddShortcutCallback()
{
    QPointer<ShortcutsSettingsPage> self = this;
    if (_busy)
        co_return false;
    _busy = true;
    rebuild();
    // However the preparation ends, the mark goes.
    auto clear = [self] {
        if (!self)
            return;
        self->_busy = false;
        self->rebuild();
    };
    // Asked only when the notification switch is on, so users who don't want notifications get no
    // prompt from here.
    if (_customConfig.enableNotify == 1 && !KV::getUserBool(CustomConfig::kNotificationPermissionKey)) {
        auto ask = AutoRecordService::requestNotificationPermission();
        const std::optional<qint64> answer = co_await std::move(ask);
        if (!self)
            co_return false;
        // No answer at all ends the attempt. A refusal does not: it is saved as false and the
        // preparation goes on.
        if (!answer) {
            clear();
            AutoRecordService::showDebugError(QStringLiteral("添加失败：requestNotificationAuthorization"));
            co_return false;
        }
        co_await KV::saveUserBool(CustomConfig::kNotificationPermissionKey, *answer == 1);
    }
    auto update = ShortcutsConfig::updateAllConfig(true, true, true, true, true);
    // The result is an error text, so an empty optional means success.
    const std::optional<QString> error = co_await std::move(update);
    clear();
    if (!self)
        co_return false;
    // Comes after clear(), so the page has already left its busy state when the dialog opens.
    if (error) {
        showTips(*error);
        co_return false;
    }
    co_return true;
}

// Runs the whole add: prepare, fetch the address, write the config, install, and note the time.
// Any failed step ends it there with a message, and the time is saved only after an install
// without an error.
QCoro::Task<> ShortcutsSettingsPage::addShortcuts()
{
    QPointer<ShortcutsSettingsPage> self = this;
    // _guideBusy covers only the wait for the address. A tap during the preparation gets past this
    // line, but beforeAddShortcutCallback() then returns false because _busy is set.
    if (_guideBusy)
        co_return;
    auto prepare = beforeAddShortcutCallback();
    if (!co_await std::move(prepare)) {
        AutoRecordService::showDebugError(QStringLiteral("添加失败：beforeAddShortcutCallback=false"));
        co_return;
    }
    if (!self)
        co_return;
    _guideBusy = true;
    rebuild();
    auto ask = AutoRecordService::getShortcutsUrl();
    const AutoRecordService::ShortcutsUrl reply = co_await std::move(ask);
    if (!self)
        co_return;
    // Cleared as soon as the reply is in and before it is examined, so the error returns below
    // can't leave the hourglass showing.
    _guideBusy = false;
    rebuild();
    // Two kinds of failure: with no error text the user sees a general message in a dialog, and
    // with one the text goes to the debug error display.
    if (!reply.url) {
        if (!reply.error)
            showTips(QStringLiteral("请求错误"));
        else
            AutoRecordService::showDebugError(
                QStringLiteral("添加失败：_getShortcutsUrl getError:") + *reply.error);
        co_return;
    }
    auto update = ShortcutsConfig::updateAllConfig(true, true, true, true, true);
    // The failure branch uses static calls only, so it needs no page check; the check comes after
    // the install, where showTips() needs the page.
    if (const std::optional<QString> error = co_await std::move(update)) {
        AutoRecordService::showDebugError(QStringLiteral("添加失败：") + *error);
        co_return;
    }
    auto install = AutoRecordService::installShortcut(*reply.url);
    const std::optional<QString> failed = co_await std::move(install);
    if (!self)
        co_return;
    if (failed) {
        showTips(*failed);
        co_return;
    }
    co_await KV::saveUserInt(CustomConfig::kShortcutAddedKey, nowSeconds());
}

// Turning matching on needs consent in a dialog first; turning it off takes effect at once. After
// that both ways are the same: update the page, save the value, update the config, then tell the
// user.
QCoro::Task<> ShortcutsSettingsPage::toggleAiMatching(bool wanted)
{
    QPointer<ShortcutsSettingsPage> self = this;
    if (wanted && !_aiMatching) {
        // Shared between this coroutine and the dialog's confirm handler, so it stays valid
        // whichever ends first. It starts as false, so closing the dialog in any way other than
        // confirming counts as a no, and nothing is changed.
        auto accepted = std::make_shared<bool>(false);
        DVDialogV2TextOptions o;
        o.withCancel = true;
        o.cancelText = S::common_cancel();
        o.confirmText = S::dovane_auto_ai_matching_open();
        o.isDanger = true;
        o.textAlign = Qt::AlignLeft;
        o.onConfirm = [accepted] { *accepted = true; };
        auto *dialog = DVDialogV2::text(
            S::dovane_auto_ai_matching_privacy_desc(), S::dovane_auto_ai_matching_privacy_title(), o);
        auto shown = DVDialogV2::show(this, dialog, QStringLiteral("auto_ai_privacy_dialog"));
        co_await std::move(shown);
        if (!self || !*accepted)
            co_return;
    }
    _aiMatching = wanted;
    // Drops the old figures, so switching on doesn't show an outdated quota. The card returns once
    // loadUsageInfo() below has fresh ones.
    _usage.reset();
    rebuild();
    co_await KV::saveUserInt(CustomConfig::kAiKey, wanted ? 1 : 0);
    auto update = ShortcutsConfig::updateAllConfig();
    co_await std::move(update);
    // The value and the config are already saved by now; only the toast and the usage load are
    // skipped when the page has closed.
    if (!self)
        co_return;
    toast(wanted ? S::dovane_auto_ai_matching_switch_on() : S::dovane_auto_ai_matching_switch_off());
    if (wanted)
        fireAndForget(loadUsageInfo(), "auto ai usage");
}

// Fetches the quota figures and rebuilds the page to show them. It does nothing when signed out,
// and a failed load leaves _usage as it was.
QCoro::Task<> ShortcutsSettingsPage::loadUsageInfo()
{
    QPointer<ShortcutsSettingsPage> self = this;
    if (!SessionContext::instance().signedIn())
        co_return;
    auto load = AutoRecordService::loadUsage();
    const std::optional<VeskUsageInfo> usage = co_await std::move(load);
    // Matching may have been switched off while the load was pending. The late result is then
    // dropped, so _usage stays empty after the reset in toggleAiMatching().
    if (!self || !_aiMatching || !usage)
        co_return;
    _usage = usage;
    rebuild();
}

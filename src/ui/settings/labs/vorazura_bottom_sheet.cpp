#include "ui/settings/labs/vorazura_bottom_sheet.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/platform/platform_extension.h"
#include "core/settings/labs/mate_app_launch.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/option_row_styles.h"
#include "utils/open_panel.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSysInfo>
#include <QVBoxLayout>

VoraZuraPalette VoraZuraPalette::of(bool dark)
{
    const AppTheme theme = AppTheme::build(dark);
    const auto c = [&theme](ColorRole role) { return theme.color(role); };
    return { c(ColorRole::CompanionTitleV2), c(ColorRole::CompanionSubtitleV2),
        c(ColorRole::CompanionAccentV2), c(ColorRole::CompanionBgTopV2), c(ColorRole::CompanionBgBottomV2),
        c(ColorRole::CompanionCardV2), c(ColorRole::CompanionButtonV2), c(ColorRole::CompanionButtonTextV2) };
}

namespace vorazura_detail {
VoraZuraPalette sheetPalette()
{
    return VoraZuraPalette::of(currentTheme().isDark());
}

QLabel *text(const QString &t, TextRole role, QColor color, bool bold, QWidget *parent)
{
    auto *label = new QLabel(t, parent);
    QFont f = currentTheme().font(role);
    if (bold)
        f.setWeight(QFont::Bold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// One companion app: fallback tile, name over description, "Get".
class MateAppCard : public DVTappable {
public:
    MateAppCard(const MateApp &app, int index, QWidget *parent)
        : DVTappable(parent)
        , _app(app)
        , _index(index)
    {
        setSemantics(QStringLiteral("vorazura_app_%1").arg(index), app.name);
        setMinimumHeight(72);
    }
    QSize sizeHint() const override { return { 320, 72 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VoraZuraPalette pal = sheetPalette();
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 14, 14);
        p.fillPath(card, pal.card);
        const QRectF tile(12, (height() - 48) / 2.0, 48, 48);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, 12, 12);
        const int style = VoraZuraBottomSheet::fallbackStyle(_index);
        QColor fill = QColor::fromHsv((style * 55 + 250) % 360, 140, 220);
        if (style == 5)
            fill = pal.accent;
        QLinearGradient g(tile.topLeft(), tile.bottomRight());
        g.setColorAt(0, fill.lighter(style % 2 ? 120 : 100));
        g.setColorAt(1, fill);
        p.fillPath(tilePath, g);
        QFont big = theme.font(TextRole::TitleMedium);
        big.setWeight(QFont::Bold);
        p.setFont(big);
        p.setPen(pal.buttonText);
        p.drawText(tile, Qt::AlignCenter, VoraZuraBottomSheet::fallbackLetter(_app.name));
        const QRectF button(width() - 12 - 64, (height() - 30) / 2.0, 64, 30);
        QPainterPath buttonPath;
        buttonPath.addRoundedRect(button, 15, 15);
        p.fillPath(buttonPath, pal.button);
        p.setFont(theme.font(TextRole::BodyMedium));
        p.setPen(pal.buttonText);
        p.drawText(button, Qt::AlignCenter, S::vorazura_get());
        const QRectF texts(tile.right() + 12, 0, button.left() - tile.right() - 24, height());
        QFont name = theme.font(TextRole::BodyLarge);
        name.setWeight(QFont::DemiBold);
        p.setFont(name);
        p.setPen(pal.title);
        const QFontMetrics nm(name);
        p.drawText(QRectF(texts.left(), height() / 2.0 - nm.height(), texts.width(), nm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, nm.elidedText(_app.name, Qt::ElideRight, int(texts.width())));
        const QFont small = theme.font(TextRole::BodySmall);
        const QFontMetrics sm(small);
        p.setFont(small);
        p.setPen(pal.subtitle);
        p.drawText(QRectF(texts.left(), height() / 2.0 + 2, texts.width(), sm.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            sm.elidedText(_app.description, Qt::ElideRight, int(texts.width())));
        if (isDown() || hasFocus())
            p.fillPath(card, theme.color(ColorRole::DividerV2));
    }

private:
    MateApp _app;
    int _index;
};

// "Don't show VoraZura again" with a crossed-circle icon.
class DisableButton : public DVTappable {
public:
    explicit DisableButton(QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("vorazura_disable"), S::vorazura_disable_entry());
    }
    QSize sizeHint() const override { return { 240, 40 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VoraZuraPalette pal = sheetPalette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont f = currentTheme().font(TextRole::BodySmall);
        const QFontMetrics fm(f);
        const QString label = S::vorazura_disable_entry();
        const double total = 14 + 6 + fm.horizontalAdvance(label);
        const double x = (width() - total) / 2;
        const QRectF icon(x, height() / 2.0 - 7, 14, 14);
        p.setPen(QPen(pal.subtitle, 1.4));
        p.drawEllipse(icon);
        p.drawLine(QPointF(icon.left() + 3, icon.center().y()), QPointF(icon.right() - 3, icon.center().y()));
        p.setFont(f);
        p.drawText(QRectF(x + 20, 0, total, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
};
} // namespace vorazura_detail

VoraZuraBottomSheet::VoraZuraBottomSheet(QString source, std::function<void()> onDisable, QWidget *parent)
    : QWidget(parent)
    , _source(std::move(source))
    , _onDisable(std::move(onDisable))
{
    namespace d = vorazura_detail;
    setObjectName(QStringLiteral("vorazura_sheet"));
    const VoraZuraPalette pal = d::sheetPalette();
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(20, 12, 20, 20);
    _column->setSpacing(8);
    auto *close = new DVSheetCloseButton(sheetCloseButtonStyle(false, 17, {}), this);
    close->setObjectName(QStringLiteral("vorazura_close"));
    _column->addWidget(close, 0, Qt::AlignRight);
    _column->addWidget(d::text(S::vorazura_entry_title(), TextRole::TitleLarge, pal.title, true, this));
    _column->addWidget(
        d::text(S::vorazura_sheet_subtitle(), TextRole::BodyMedium, pal.subtitle, false, this));
    _body = new ActivityIndicator(12, pal.title, this);
    _body->setObjectName(QStringLiteral("vorazura_loading"));
    _column->addWidget(_body, 1, Qt::AlignCenter);
}

QString VoraZuraBottomSheet::fallbackLetter(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("A") : name.left(1);
}

QString VoraZuraBottomSheet::_currentPlatform()
{
    return PlatformExtension::isHarmony() ? QStringLiteral("ohos") : QSysInfo::productType().toLower();
}

void VoraZuraBottomSheet::paintEvent(QPaintEvent *)
{
    const VoraZuraPalette pal = vorazura_detail::sheetPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, pal.backgroundTop);
    g.setColorAt(1, pal.backgroundBottom);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 20), 20, 20);
    p.fillPath(path, g);
    QColor orb = pal.accent;
    orb.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(orb);
    p.drawEllipse(QPointF(width() - 60, 50), 70, 70);
}

QCoro::Task<> VoraZuraBottomSheet::show(QWidget *context, std::function<void()> onDisable)
{
    if (VoraZuraAPI::isDisabled())
        co_return;
    Json props = Json::object();
    props["source"] = "settings";
    props["platform"] = _currentPlatform().toStdString();
    OpenPanel::instance().trackEvent(QStringLiteral("vorazura_entry_click"), props);
    SheetV2Options o;
    o.routeName = QStringLiteral("vorazura_sheet");
    o.isOverHalf = true;
    std::function<QWidget *()> builder = [context, onDisable]() -> QWidget * {
        auto *sheet = new VoraZuraBottomSheet(QStringLiteral("settings"), onDisable);
        const QSizeF screen = context ? QSizeF(context->window()->size()) : QSizeF(800, 600);
        sheet->setMinimumHeight(Responsive::isDesktop(screen) ? 620 : int(screen.height() * 0.85));
        fireAndForget(sheet->_loadData(), "companion apps");
        return sheet;
    };
    co_await showSheetV2(context, builder, o);
}

QCoro::Task<> VoraZuraBottomSheet::_loadData()
{
    QPointer self = this;
    auto pull = VoraZuraAPI::pull();
    std::optional<VoraZuraData> data = co_await std::move(pull);
    if (!self)
        co_return;
    if (!data || !data->shouldShow()) {
        closeRouteOf(this);
        toast(S::vorazura_unavailable());
        co_return;
    }
    _data = std::move(data);
    showList();
}

void VoraZuraBottomSheet::showList()
{
    namespace d = vorazura_detail;
    const VoraZuraPalette pal = d::sheetPalette();
    // Title, subtitle and notice from the list, else the built-in ones.
    auto *title = static_cast<QLabel *>(_column->itemAt(1)->widget());
    auto *subtitle = static_cast<QLabel *>(_column->itemAt(2)->widget());
    title->setText(_data->title.value_or(S::vorazura_entry_title()));
    subtitle->setText(_data->subtitle.value_or(S::vorazura_sheet_subtitle()));
    _body->hide();
    _body->deleteLater();
    const QString notice = _data->notice.value_or(S::vorazura_sheet_notice());
    if (!notice.isEmpty()) {
        auto *n = d::text(notice, TextRole::BodySmall, pal.accent, false, this);
        n->setObjectName(QStringLiteral("vorazura_notice"));
        _column->addWidget(n);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget();
    list->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    QPointer self = this;
    for (qsizetype i = 0; i < _data->items.size(); ++i) {
        const MateApp app = _data->items[i];
        auto *card = new d::MateAppCard(app, int(i), list);
        card->setOnTap([self, app] {
            if (self)
                fireAndForget(self->_onTapMateApp(app), "companion app");
        });
        col->addWidget(card);
    }
    auto *disable = new d::DisableButton(list);
    disable->setOnTap([self] {
        if (self)
            fireAndForget(self->_onDisableVoraZura(), "hide companion apps");
    });
    col->addWidget(disable);
    col->addStretch(1);
    scroll->setWidget(list);
    scroll->setStyleSheet(QStringLiteral("background: transparent"));
    _column->addWidget(scroll, 1);
}

QCoro::Task<> VoraZuraBottomSheet::_onTapMateApp(MateApp app)
{
    if (!app.resolveLaunchUrl()) {
        toast(S::vorazura_open_failed());
        co_return;
    }
    Json props = Json::object();
    props["package"] = app.package.toStdString();
    props["name"] = app.name.toStdString();
    props["target"] = MateAppLaunch::target(app).toStdString();
    props["brand"] = DeviceInfoCompat::instance().deviceBrand.toLower().toStdString();
    props["source"] = _source.toStdString();
    OpenPanel::instance().trackEvent(QStringLiteral("vorazura_app_click"), props);
    MateAppLaunch::Opener opener = [](QString url, bool withWebQuery) -> QCoro::Task<bool> {
        auto t = openUrl(url, withWebQuery);
        co_return co_await std::move(t);
    };
    auto launch = MateAppLaunch::launch(app, opener);
    const MateAppLaunch::Outcome outcome = co_await std::move(launch);
    if (outcome != MateAppLaunch::Outcome::opened)
        toast(S::vorazura_open_failed());
}

QCoro::Task<> VoraZuraBottomSheet::_onDisableVoraZura()
{
    QPointer self = this;
    const std::function<void()> onDisable = _onDisable;
    auto disable = VoraZuraAPI::setDisabled();
    co_await std::move(disable);
    if (onDisable)
        onDisable();
    OpenPanel::instance().trackEvent(QStringLiteral("vorazura_entry_disable"));
    if (self)
        closeRouteOf(this);
}

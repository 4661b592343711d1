/*
 * Keeps a slot in step with the home activity provider, holding at most one card. Each change
 * signal runs the same rebuild, which keeps, replaces or removes the card and shows or hides the
 * whole slot.
 */
#include "ui/homeactive/vip_activity_widget_in_main.h"

#include "core/homeactive/home_activity_provider.h"
#include "ui/homeactive/home_active_widgets.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

VipActivityWidgetInMain::VipActivityWidgetInMain(bool isV2, QWidget *parent)
    : QWidget(parent)
    , _isV2(isV2)
{
    setObjectName(QStringLiteral("home_activity_slot"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    HomeActivityProvider &provider = HomeActivityProvider::instance();
    // Connected before watch() is called, so a change signalled from within that call is not
    // missed.
    connect(&provider, &HomeActivityProvider::changed, this, [this] { rebuild(); });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    rebuild();
    provider.watch();
}

void VipActivityWidgetInMain::rebuild()
{
    const HomeActivityProvider &provider = HomeActivityProvider::instance();
    const std::optional<HomeActivity> &a = provider.value();
    // The order matters: the optional is tested before validate() is called on it.
    const bool show = !provider.loading() && a && a->validate();
    // Empty when there is no card or its activity has no id, hence the separate test of _card
    // below.
    const QString shownId = _card && _card->activity().id ? *_card->activity().id : QString();
    // The same id keeps the existing card, so repeated signals don't make it flicker. The card
    // goes on showing the activity it was built with.
    if (show && _card && shownId == a->id.value_or(QString()))
        return;
    if (_card) {
        // Deletion is deferred, so the old card is hidden at once. deleteLater also keeps it alive
        // until control is back in the event loop, in case the rebuild was reached from the card's
        // own tap handler.
        _card->hide();
        _card->deleteLater();
        _card = nullptr;
    }
    if (provider.loading() && !show) {
        setVisible(false);
        return;
    }
    if (!show) {
        setVisible(false);
        return;
    }
    // An activity without an id compares unequal here and gets the common card.
    if (a->id == QStringLiteral("appstore_score"))
        _card = new HomeActiveWidgetScore(*a, this);
    else
        _card = new HomeActiveWidgetCommon(*a, this);
    layout()->addWidget(_card);
    setVisible(true);
}

void VipActivityWidgetInMain::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // The common card covers this box with its own fill, so the colour chosen by _isV2 shows
    // mainly behind the rating card.
    p.fillPath(path, themeColor(_isV2 ? ColorRole::CardBgV2 : ColorRole::Card));
}

/*
 * Shows a card that explains the upgrade and a button that starts it. The button launches a
 * coroutine that waits for the upgrade, and on success calls the function given by the owner,
 * which decides what comes next. A failure just makes the button usable again, so the upgrade can
 * be retried.
 */
#include "ui/baoxiao/bx_manage_page_before_upgrade.h"

#include "core/async/fire_and_forget.h"
#include "core/baoxiao/baoxiao_upgrade.h"
#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace bx_upgrade_view {
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath r;
        r.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(r, themeColor(ColorRole::CardBgV2));
    }
};
} // namespace bx_upgrade_view

BxManagePageBeforeUpgrade::BxManagePageBeforeUpgrade(std::function<void(bool)> onSuccess, QWidget *parent)
    : QWidget(parent)
    , _onSuccess(std::move(onSuccess))
{
    setObjectName(QStringLiteral("bx_manage_before_upgrade"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    DVAppBarOptions bar;
    bar.title = S::baoxiao_title();
    bar.centerTitle = true;
    bar.withDivider = true;
    column->addWidget(DVAppBar::build(bar, this));
    auto *card = new bx_upgrade_view::Card(this);
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(16, 16, 16, 16);
    c->setSpacing(12);
    const QStringList texts { S::baoxiao_upgrade_title(), S::baoxiao_upgrade_msg1(),
        S::baoxiao_upgrade_msg2(), S::baoxiao_upgrade_msg3(), S::baoxiao_upgrade_msg4() };
    for (int i = 0; i < texts.size(); ++i) {
        auto *l = new QLabel(texts[i], card);
        l->setWordWrap(true);
        l->setFont(currentTheme().font(TextRole::BodyMedium));
        // The last text alone is orange. The palette is a copy set back on this label, so the
        // others keep their colour.
        if (i == texts.size() - 1) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, currentTheme().color(ColorRole::NoticeOrangeV2));
            l->setPalette(pal);
        }
        c->addWidget(l);
    }
    _button = DVBtnV2::primary(S::baoxiao_upgrade_confirm(),
        [this] { fireAndForget(startUpgrade(), "BxManagePageBeforeUpgrade.startUpgrade"); });
    _button->setObjectName(QStringLiteral("baoxiao_upgrade_button"));
    c->addWidget(_button);
    auto *outer = new QVBoxLayout();
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addWidget(card);
    // Takes up the spare height, so the card stays at the top at its natural size.
    outer->addStretch(1);
    column->addLayout(outer, 1);
}

QCoro::Task<> BxManagePageBeforeUpgrade::startUpgrade()
{
    if (_upgrading)
        co_return;
    // Set before the wait, so a second tap meanwhile returns at once.
    _upgrading = true;
    _button->setLoading(true);
    QPointer<BxManagePageBeforeUpgrade> self = this;
    const bool ok = co_await BaoxiaoUpgrade::start();
    // The view may have been destroyed during the wait; its members must not be touched then.
    if (!self)
        co_return;
    _upgrading = false;
    _button->setLoading(false);
    // Called last, with the button already restored, since the owner may switch views in it. It is
    // not called on failure, and an empty function is allowed.
    if (ok && _onSuccess)
        _onSuccess(true);
}

void BxManagePageBeforeUpgrade::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::PageBgV2));
}

#include "ui/login/login_tips_widget.h"

#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/login/welcome_page_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/button/dv_colored_button.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/responsive/width_response_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {
const QString kTriedOutKey = QStringLiteral("home_tried_out");
} // namespace

namespace login_tips_detail {
// The row and the card alike: a 12-point rounded fill, repainted with the theme.
void followTheme(QWidget *w)
{
    QObject::connect(&ThemeState::instance(), &ThemeState::themeChanged, w, qOverload<>(&QWidget::update));
}
void paintRoundedFill(QWidget *w, ColorRole role)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), 12, 12);
    p.fillPath(path, themeColor(role));
}

class TipsRow : public DVTappable {
public:
    TipsRow(bool isV2, QWidget *parent)
        : DVTappable(parent)
        , _isV2(isV2)
    {
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        paintRoundedFill(this, _isV2 ? ColorRole::CardBgV2 : ColorRole::Card);
    }

private:
    bool _isV2;
};
// The card of the invitation, with its 12-point corners.
class TipsCard : public QWidget {
public:
    explicit TipsCard(QWidget *parent)
        : QWidget(parent)
    {
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent *) override { paintRoundedFill(this, ColorRole::CardBgV2); }
};
} // namespace login_tips_detail

LoginTipsWidget::LoginTipsWidget(int, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("login_tips_widget"));
    const bool small = Navigator::main() && Responsive::isSmallPhone(QSizeF(Navigator::main()->size()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new WidthResponsiveFrame([this, small] {
        auto *holder = new QWidget;
        auto *place = new QVBoxLayout(holder);
        place->setContentsMargins(0, 16, 0, 16);
        _card = new login_tips_detail::TipsCard(holder);
        _card->setObjectName(QStringLiteral("login_tips_card"));
        place->addStretch(1);
        place->addWidget(_card);
        place->addStretch(2);
        buildCard(small);
        return holder;
    });
    outer->addWidget(frame);
}

QSize LoginTipsWidget::minimumSizeHint() const
{
    // The frame lays its content out by hand: the card's own height is the
    // least this invitation needs.
    return { 0, _card->minimumSizeHint().height() + 32 };
}

bool LoginTipsWidget::triedOut()
{
    return KV::getSysInt(kTriedOutKey).value_or(0) == 1;
}

void LoginTipsWidget::forgetTriedOut()
{
    KV::removeSys(kTriedOutKey);
}

void LoginTipsWidget::markTriedOut()
{
    KV::saveSysInt(kTriedOutKey, 1);
    eventBus().sendEvent(QStringLiteral("home.tried_out"));
}

void LoginTipsWidget::buildCard(bool small)
{
    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    if (small)
        column->addWidget(themedLabel(S::common_welcome_for_small(),
            textStyleOf(TextRole::TitleLarge, 20, 700), roleColor(ColorRole::PrimaryTextV2), _card));
    for (const LoginBenefit &b : loginBenefits(false))
        column->addWidget(buildBenefitRow(b, small ? 24 : 32, _card));
    QPointer<LoginTipsWidget> self = this;
    ProcessButtonOptions now;
    now.semanticsIdentifier = QStringLiteral("login_tip_now_button");
    now.onPressed = [self] { NamedRoutes::push(Routes::kLoginV2, {}, self); };
    column->addWidget(new ProcessButton(S::login_tip_now(), now, _card));
    auto *tryIt = new DVSecondaryButton(S::login_tip_try(), [self] {
        if (!self)
            return;
        markTriedOut();
        NamedRoutes::push(Routes::kSubmitBill, {}, self);
    });
    tryIt->setSemantics(QStringLiteral("login_tip_try_button"), S::login_tip_try());
    // Across the card, as the button above it.
    tryIt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(tryIt);
    auto *note = themedLabel(S::login_tip_without_login_hint(), textStyleOf(TextRole::BodySmall),
        roleColor(ColorRole::Hint), _card);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setAccessibleName(QString());
    column->addWidget(note);
}

DVTappable *buildLoginTips(QWidget *context, bool isV2)
{
    auto *row = new login_tips_detail::TipsRow(isV2, context);
    row->setSemantics(QStringLiteral("login_tips_row"), S::login_tip_without_login_hint());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 14, 12, 14);
    auto *note = themedLabel(S::login_tip_without_login_hint(), textStyleOf(TextRole::BodySmall),
        roleColor(ColorRole::SecondaryTextV2), row);
    note->setWordWrap(true);
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(note, 1);
    auto *arrow = new ArrowIndicatorRightWidget(std::nullopt, std::nullopt, true, row);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(arrow);
    QPointer<QWidget> ctx = row;
    row->setOnTap([ctx] { NamedRoutes::push(Routes::kLoginV2, {}, ctx); });
    return row;
}

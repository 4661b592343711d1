#include "ui/login/welcome_page_v2.h"

#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/login/login_page_parts.h"
#include "ui/login/login_tips_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/responsive/width_response_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace welcome_page_detail {
class SvgIcon : public QWidget {
public:
    SvgIcon(const QString &asset, int size, QWidget *parent)
        : QWidget(parent)
        , _asset(asset)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(QStringLiteral(":/") + _asset.mid(7)).render(&p, QRectF(rect()));
    }

private:
    QString _asset;
};
} // namespace welcome_page_detail

QList<LoginBenefit> loginBenefits(bool welcomeOrder)
{
    const QString cloud = QStringLiteral("assets/icons/ic_tip_cloud.svg");
    const QString import = QStringLiteral("assets/icons/ic_tip_import.svg");
    return {
        { welcomeOrder ? cloud : import, S::login_tip_cloud(), S::login_tip_cloud_hint() },
        { welcomeOrder ? import : cloud, S::login_tip_offline(), S::login_tip_offline_hint() },
        { QStringLiteral("assets/icons/ic_tip_asset.svg"), S::asset_title(), S::login_tip_asset_hint() },
        { QStringLiteral("assets/icons/ic_tip_statistics.svg"), S::statistics_title(),
            S::login_tip_stat_hint() },
    };
}

QWidget *buildBenefitRow(const LoginBenefit &benefit, int iconSize, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    layout->addWidget(new welcome_page_detail::SvgIcon(benefit.icon, iconSize, row), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = themedLabel(benefit.title, textStyleOf(TextRole::BodyMedium, std::nullopt, 400),
        roleColor(ColorRole::PrimaryTextV2), row);
    auto *hint = themedLabel(
        benefit.hint, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::SecondaryTextV2), row);
    hint->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(hint);
    layout->addLayout(texts, 1);
    return row;
}

WelcomePageV2::WelcomePageV2(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcome_page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPointer<WelcomePageV2> self = this;
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    QWidget *body = nullptr;
    auto *frame = new WidthResponsiveFrame([&body] {
        body = new QWidget;
        return body;
    });
    scroll->setWidget(frame);
    // The scroll area fills its widget; the picture behind shows instead.
    frame->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 0, 24, 16);
    column->setSpacing(0);
    const QSize window = Navigator::main() ? Navigator::main()->size() : QSize(1200, 800);
    column->addSpacing(Responsive::isLandscape(QSizeF(window)) ? 60 : 100);
    auto *heading = LoginPageParts::heading(S::common_welcome_for_small(), 2, body);
    column->addWidget(heading);
    column->addSpacing(8);
    auto *note = themedLabel(S::login_tip_without_login_hint(), textStyleOf(TextRole::BodySmall),
        roleColor(ColorRole::SecondaryTextV2), body);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addSpacing(16);
    auto *tryIt = DVBtnV2::secondaryTonal(S::login_tip_try(), [self] {
        if (self)
            self->tryItOut();
    });
    tryIt->setObjectName(QStringLiteral("welcome_try_button"));
    column->addWidget(tryIt, 0, Qt::AlignLeft);
    column->addSpacing(24);
    auto *divider = new QWidget(body);
    divider->setFixedHeight(1);
    bindThemePalette(divider, { { QPalette::Window, roleColor(ColorRole::DividerV2) } });
    divider->setAutoFillBackground(true);
    column->addWidget(divider);
    column->addSpacing(24);
    for (const LoginBenefit &b : loginBenefits(true))
        column->addWidget(buildBenefitRow(b, 36, body));
    column->addStretch(1);
    frame->setMinimumHeight(column->sizeHint().height());

    auto *bottom = new QWidget(this);
    auto *bottomFrame = new QHBoxLayout(bottom);
    bottomFrame->setContentsMargins(24, 8, 24, 16);
    DVBtnV2PrimaryOptions login;
    login.bgColor = currentTheme().color(ColorRole::AccentV2);
    login.semanticsIdentifier = QStringLiteral("welcome_login_button");
    auto *loginButton = DVBtnV2::primary(
        S::login_tip_now(),
        [self] {
            if (self)
                self->logInNow();
        },
        login);
    loginButton->setSizePolicy(QSizePolicy::Expanding, loginButton->sizePolicy().verticalPolicy());
    bottomFrame->addWidget(loginButton);
    outer->addWidget(bottom);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QString WelcomePageV2::backgroundAsset(bool dark)
{
    return dark ? QStringLiteral("assets/guide/bg_icon_dark.svg")
                : QStringLiteral("assets/guide/bg_icon.svg");
}

void WelcomePageV2::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), theme.color(ColorRole::CardBgV2));
    QSvgRenderer svg(QStringLiteral(":/") + backgroundAsset(theme.isDark()).mid(7));
    const QSizeF natural = svg.defaultSize().isEmpty() ? QSizeF(240, 240) : QSizeF(svg.defaultSize());
    const double h = 240.0 * natural.height() / natural.width();
    svg.render(&p, QRectF(width() - 240, 20, 240, h));
}

void WelcomePageV2::tryItOut()
{
    // A wider window then shows the bills tried out, not the invitation.
    LoginTipsWidget::markTriedOut();
    Navigator *nav = Navigator::of(this);
    closeRouteOf(this);
    NamedRoutes::push(Routes::kSubmitBill, {}, nav);
}

void WelcomePageV2::logInNow()
{
    Navigator *nav = Navigator::of(this);
    // In place of this page, so closing the sign-in page returns to the home.
    Route *login = NamedRoutes::push(Routes::kLoginV2, {}, nav);
    if (Route *own = routeOf(this); own && login)
        nav->removeRoute(own);
}

/*
 * Lays out a centred notice with a single button that drops the held account and leads to the
 * sign-in page. The button's handler runs in a fixed order: log out, announce it, open the page.
 * Since logging out can change what the home shows, the handler reaches the widget through a
 * guarded pointer.
 */
#include "ui/home/token_refresh_compat_widget.h"

#include "account/account_manager.h"
#include "generated/l10n/s.h"
#include "ui/home/home_page_styles.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

TokenRefreshCompatWidget::TokenRefreshCompatWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("token_refresh_compat"));
    auto *outer = new QVBoxLayout(this);
    // This stretch and its twin after the box share the spare height, which centres the box
    // vertically.
    outer->addStretch(1);
    auto *box = new QWidget(this);
    box->setMaximumWidth(HomePageStyle::kTokenRefreshWidth);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(HomePageStyle::kTokenRefreshPadding);
    column->setSpacing(HomePageStyle::kTokenRefreshGap);
    auto *title = themedLabel(S::token_refresh_tips_title(), textStyleOf(TextRole::HeadlineSmall),
        textRoleColor(TextRole::HeadlineSmall), box);
    title->setObjectName(QStringLiteral("token_refresh_title"));
    title->setWordWrap(true);
    column->addWidget(title);
    auto *content = themedLabel(S::token_refresh_tips_content(), textStyleOf(TextRole::BodyMedium),
        textRoleColor(TextRole::BodyMedium), box);
    content->setWordWrap(true);
    column->addWidget(content);
    // Becomes null if the widget is destroyed, which a plain captured pointer would not.
    QPointer<TokenRefreshCompatWidget> self = this;
    DVBtnV2PrimaryOptions o;
    o.semanticsIdentifier = QStringLiteral("token_refresh_logon");
    _logon = DVBtnV2::primary(
        S::token_refresh_logon(),
        [self] {
            // The held token goes at once, so the next build shows the home
            // again; the sign-in page does not wait for the rest.
            AccountManager::instance().onLogout();
            // Tested after the logout, because the widget may be gone by then. The signal is
            // skipped in that case, but the sign-in page is still requested, with a null context.
            if (self)
                emit self->signOutStarted();
            NamedRoutes::push(Routes::kLoginV2, {}, self);
        },
        o);
    // The button fills the box's width and keeps its own vertical policy.
    _logon->setSizePolicy(QSizePolicy::Expanding, _logon->sizePolicy().verticalPolicy());
    column->addWidget(_logon);
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void TokenRefreshCompatWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The colour is read at each paint, so the update on a theme change is enough.
    p.fillRect(rect(), themeColor(ColorRole::Background));
}

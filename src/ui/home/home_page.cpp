/*
 * Builds the home's child pages and swaps them when the layout choice changes. Resizes, account
 * changes and language changes all end in relayout, which compares the new choice with the one on
 * screen: an equal choice only moves the children, a different one drops them and builds the next
 * set. The _built flag forces a rebuild when the choice itself is the same. A layout has either
 * one full page or a left side with a right pane, and placeChildren places whichever pointers are
 * set.
 */
#include "ui/home/home_page.h"

#include "core/l10n/language_provider.h"

#include "ui/home/duties/home_page_duties.h"
#include "ui/home/main_right_content_delegate.h"
#include "ui/home/side/pc_left_side.h"
#include "ui/home/token_refresh_compat_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QPainter>

namespace {

// The narrow home comes by name; until it exists, the page that says so.
QWidget *buildMobileHome()
{
    return NamedRoutes::buildContent(Routes::kHomePageForMobileV2);
}
} // namespace

HomePage::HomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home_root"));
    setAccessibleName(QStringLiteral("home_root"));
    initState();
    _duties = new HomePageDuties(this);
    _duties->start();
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    // A new language: every part of the home is built again with its texts,
    // after the event that chose it (a dialog of a page inside the home).
    connect(
        &LanguageProvider::instance(), &LanguageProvider::changed, this,
        [this] {
            // The choice is made from the sign-in state and the window size, so with a new
            // language it comes out equal; clearing _built gets past the shortcut in relayout.
            _built = false;
            relayout();
        },
        Qt::QueuedConnection);
    relayout();
}

HomePage::~HomePage()
{
    // The lifecycle observer goes before the event handlers.
    delete _duties;
    _duties = nullptr;
    dispose();
}

PcLeftSide *HomePage::leftSide() const
{
    return _leftSide;
}

MainRightContentDelegate *HomePage::rightPane() const
{
    return _rightPane;
}

EventMap HomePage::initEventBus()
{
    return { { QStringLiteral("account.change"), [this](const QVariant &) {
                  if (_duties)
                      _duties->onAccountChange();
                  relayout();
              } } };
}

QSizeF HomePage::windowSize() const
{
    return QSizeF(window()->size());
}

void HomePage::clearLayout()
{
    for (QWidget *w : { static_cast<QWidget *>(_leftSide.data()), static_cast<QWidget *>(_rightPane.data()),
             _fullPage.data() }) {
        if (w) {
            // Hidden at once, since deleteLater acts only after control is back in the event loop
            // and the old page would show until then.
            w->hide();
            w->deleteLater();
        }
    }
    _leftSide = nullptr;
    _rightPane = nullptr;
    _fullPage = nullptr;
    HomePageDuties::homeV2MobileKey() = nullptr;
}

void HomePage::relayout()
{
    const HomeLayoutChoice next = HomeLayoutRules::choose(HomeLayoutRules::needTokenRefresh(), windowSize());
    // Dragging the window edge within one layout ends here and keeps the pages with their state.
    if (_built && next == _choice) {
        placeChildren();
        return;
    }
    clearLayout();
    _choice = next;
    _built = true;
    switch (_choice.kind) {
    case HomeLayoutChoice::Kind::TokenRefresh: {
        auto *token = new TokenRefreshCompatWidget(this);
        QPointer<HomePage> self = this;
        connect(token, &TokenRefreshCompatWidget::signOutStarted, this, [self] {
            // Queued, because relayout may drop the very widget that is still sending this signal.
            if (self)
                QMetaObject::invokeMethod(self, &HomePage::relayout, Qt::QueuedConnection);
        });
        _fullPage = token;
        break;
    }
    case HomeLayoutChoice::Kind::Desktop:
    case HomeLayoutChoice::Kind::TabletLandscape:
        _leftSide = new PcLeftSide(_choice.showSearch, this);
        _rightPane = new MainRightContentDelegate(this);
        break;
    case HomeLayoutChoice::Kind::Mobile: {
        QWidget *mobile = buildMobileHome();
        if (mobile)
            mobile->setParent(this);
        _fullPage = mobile;
        HomePageDuties::homeV2MobileKey() = mobile;
        break;
    }
    }
    placeChildren();
    // Children made after the parent is on screen stay hidden until shown, and setParent hides the
    // mobile page as well.
    for (QWidget *w : { static_cast<QWidget *>(_leftSide.data()), static_cast<QWidget *>(_rightPane.data()),
             _fullPage.data() })
        if (w)
            w->show();
    update();
}

void HomePage::placeChildren()
{
    if (_fullPage)
        _fullPage->setGeometry(rect());
    if (_leftSide)
        _leftSide->setGeometry(0, 0, _choice.leftWidth, height());
    if (_rightPane) {
        const int left = _choice.leftWidth + _choice.spacer;
        // With a left side of 240 and a spacer of 1, a width of 1000 gives the pane x 241 and
        // width 759; a width of 200 gives 0 instead of a negative one.
        _rightPane->setGeometry(left, 0, std::max(0, width() - left), height());
    }
}

void HomePage::resizeEvent(QResizeEvent *)
{
    relayout();
}

void HomePage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::Background));
    if (_choice.spacer > 0)
        p.fillRect(QRect(_choice.leftWidth, 0, _choice.spacer, height()), themeColor(ColorRole::Divider));
}

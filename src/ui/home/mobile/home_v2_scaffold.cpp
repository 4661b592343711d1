/*
 * Places a tab's app bar and body by hand, without a layout, because the two may overlap. The
 * constructor takes both widgets as children and resizeEvent gives them their geometry. The free
 * functions supply what goes with that frame: the bar's row of title and actions, the choice of
 * the narrow layout, and an icon path for the current theme.
 */
#include "ui/home/mobile/home_v2_scaffold.h"

#include "responsive/responsive.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QHBoxLayout>
#include <QLabel>

HomeV2Scaffold::HomeV2Scaffold(QWidget *appBar, QWidget *body, bool extendBodyBehindAppBar, QWidget *parent)
    : QWidget(parent)
    , _appBar(appBar)
    , _body(body)
    , _extend(extendBodyBehindAppBar)
{
    if (_body)
        _body->setParent(this);
    if (_appBar) {
        _appBar->setParent(this);
        _appBar->raise();
    }
}

void HomeV2Scaffold::resizeEvent(QResizeEvent *)
{
    // Both pointers are QPointers, so a bar deleted elsewhere reads as null here and the body gets
    // the full height at the next resize.
    const int bar = _appBar ? kAppBarHeight : 0;
    if (_appBar)
        _appBar->setGeometry(0, 0, width(), bar);
    // At height 800 an extended body spans 0 to 800, while a plain one starts at 56 and is 744
    // high.
    if (_body)
        _body->setGeometry(0, _extend ? 0 : bar, width(), height() - (_extend ? 0 : bar));
    if (_appBar)
        _appBar->raise();
}

namespace {
class SubAppBarTitle : public QLabel {
public:
    SubAppBarTitle(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        restyle();
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { restyle(); });
    }

private:
    // Runs once at construction and again on each theme change, since the font and palette hold
    // copies of the theme's values.
    void restyle()
    {
        TextStyle t = currentTheme().text(TextRole::BodyLarge);
        t.size = 17;
        t.weight = 700;
        setFont(t.font());
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, primaryTextColorV2(currentTheme()));
        setPalette(pal);
    }
};
} // namespace

QWidget *subAppBar(
    const QString &title, const QList<QWidget *> &actions, SubAppBarOptions options, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("home_sub_app_bar"));
    bar->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(options.titleSpacing, 0, options.actionsRightInset, 0);
    row->setSpacing(0);
    // With a leading widget no title label is made, so the title text goes unused.
    if (options.leading)
        row->addWidget(options.leading, 0, Qt::AlignVCenter | Qt::AlignLeft);
    else
        row->addWidget(new SubAppBarTitle(title, bar), 0, Qt::AlignVCenter | Qt::AlignLeft);
    row->addStretch(1);
    // The layout makes each action a child of the bar, which then owns it.
    for (QWidget *a : actions)
        row->addWidget(a, 0, Qt::AlignVCenter);
    return bar;
}

bool homeV2UseMobileLayout(QSizeF window)
{
    return Responsive::isMobile(window) || (Responsive::isTablet(window) && !Responsive::isLandscape(window));
}

// The path is picked at the time of the call, so a caller that keeps it has to ask again after a
// theme change.
QString homeV2CardMoreIconAsset()
{
    return currentTheme().isDark() ? QStringLiteral("assets/icons/card_more_dark.svg")
                                   : QStringLiteral("assets/icons/card_more.svg");
}

/*
 * Builds a three-page guide and the processing page that comes after it. Page changes in the guide
 * go through goToPage, which moves the stacked widget and has updateBar bring the buttons in line.
 * The start button on the last page closes the guide's route and pushes the init route with the
 * same final action. The processing page runs the set-up in a coroutine: on failure it shows its
 * buttons, on success it closes its route and hands the navigator to the action. Button and timer
 * callbacks hold a QPointer, because the widget may be gone when they run.
 */
#include "ui/assetrecord/asset_record_setting_page.h"

#include "assetrecord/setup/asset_record_setup.h"
#include "core/async/fire_and_forget.h"
#include "core/l10n/language_provider.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/tipssheet/simple_tips_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

namespace record_setting_detail {
constexpr const char *kStartPicture = "assets/icons/asset_record_guide_start.svg";

// A guide's header picture, 150 high and centred.
class GuideHeaderImageWidget : public QWidget {
public:
    GuideHeaderImageWidget(QString asset, QWidget *parent = nullptr)
        : QWidget(parent)
        , _asset(std::move(asset))
    {
        setObjectName(QStringLiteral("asset_record_guide_picture"));
        setProperty("asset", _asset);
        setFixedHeight(150);
        // Packaged pictures live at ":/" + the path after "assets/".
        const QSvgRenderer svg(QStringLiteral(":/") + _asset.mid(7));
        // The width follows the picture's proportions at the fixed height: a 200 by 100 picture
        // becomes 300 wide. An unreadable file or a height of 0 would make the division
        // meaningless, so the square default stays.
        if (svg.isValid() && svg.defaultSize().height() > 0)
            _width = 150.0 * svg.defaultSize().width() / svg.defaultSize().height();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // In a widget narrower than the picture x turns negative, so both sides are cut off
        // equally.
        const QRectF box((width() - _width) / 2, 0, _width, 150);
        // The picture is requested in device pixels and drawn into a box in logical ones, which
        // keeps it sharp: at a ratio of 2, a 150 wide box asks for 300 by 300.
        const qreal dpr = devicePixelRatioF();
        const QImage img
            = IconPixmapCache::instance().icon(_asset, QSize(qRound(box.width() * dpr), qRound(150 * dpr)));
        // Without an image the area stays blank but keeps its height, so the texts below do not
        // move.
        if (img.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(box, img);
    }

private:
    QString _asset;
    double _width = 150;
};

// Builds one page from (heading, text) pairs. An empty heading adds no heading label and gives its
// text the body colour instead of the hint colour. The page is returned without a parent, so the
// caller must put it into a container; trailing becomes the page's child through the layout.
QWidget *guidePage(const QString &picture, const QString &title,
    const QList<std::pair<QString, QString>> &blocks, QWidget *trailing = nullptr)
{
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(32, 96, 32, 24);
    col->setSpacing(12);
    col->addWidget(new GuideHeaderImageWidget(picture, page));
    col->addSpacing(12);
    auto *t = themedLabel(
        title, textStyleOf(TextRole::HeadlineSmall, 24, 700), textRoleColor(TextRole::BodyLarge));
    t->setWordWrap(true);
    col->addWidget(t);
    col->addSpacing(12);
    for (const auto &[heading, text] : blocks) {
        if (!heading.isEmpty())
            col->addWidget(themedLabel(
                heading, textStyleOf(TextRole::BodyLarge, 15, 700), textRoleColor(TextRole::BodyLarge)));
        auto *l = themedLabel(text, textStyleOf(TextRole::BodyMedium),
            heading.isEmpty() ? textRoleColor(TextRole::BodyMedium) : roleColor(ColorRole::Hint));
        l->setWordWrap(true);
        col->addWidget(l);
    }
    if (trailing) {
        col->addSpacing(12);
        col->addWidget(trailing, 0, Qt::AlignLeft);
    }
    // Takes up the spare height, so that the content stays at the top instead of being spread over
    // the page.
    col->addStretch();
    return page;
}

// "View Sample Report": the definition of a balance sheet in a sheet.
DVTappable *sampleReportLink()
{
    auto *link = new DVTappable;
    link->setSemantics(QStringLiteral("asset_record_sample_report"), S::balance_sheet_demo());
    link->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(link);
    row->setContentsMargins(0, 0, 0, 0);
    auto *text = themedLabel(S::balance_sheet_demo(), textStyleOf(TextRole::BodyMedium, 14, 700),
        roleColor(ColorRole::Secondary), link);
    // Lets presses on the words through to the tappable around them, which holds the handler.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text);
    QPointer<DVTappable> held = link;
    link->setOnTap([held] {
        if (!held)
            return;
        // The page pointer goes in as a parameter, not as a capture: parameters are copied into
        // the coroutine's frame, while captures would vanish with the temporary lambda as soon as
        // the coroutine is first suspended.
        fireAndForget(
            [](QPointer<DVTappable> from) -> QCoro::Task<> {
                if (!from)
                    co_return;
                SheetV2Options options;
                options.routeName = QStringLiteral("balance_sheet_sample");
                std::function<QWidget *()> builder = [] {
                    return new SimpleTipsSheet(
                        S::balance_sheet_title_guide(), S::balance_sheet_wiki_origin());
                };
                auto sheet = showSheetV2(from, builder, options);
                co_await std::move(sheet);
            }(held),
            "balance sheet sample");
    });
    return link;
}

// An app bar without the implied leading button; both pages that use it bring a close button of
// their own.
QWidget *plainBar(QWidget *parent)
{
    DVAppBarOptions bar;
    bar.automaticallyImplyLeading = false;
    return DVAppBar::build(bar, parent);
}
} // namespace record_setting_detail

AssetRecordSettingPage::AssetRecordSettingPage(std::function<void(QWidget *)> onDone, QWidget *parent)
    : QWidget(parent)
    , _onDone(std::move(onDone))
{
    using namespace record_setting_detail;
    setObjectName(QStringLiteral("asset_record_setting_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(plainBar(this));
    // The order of adding gives the pages the indexes 0 to 2. The loop that makes three dots and
    // updateBar's test for index 2 both rely on this, so adding or removing a page means changing
    // them too.
    _pages = new QStackedWidget(this);
    _pages->addWidget(guidePage(QString::fromLatin1(kStartPicture), S::asset_record_welcome(),
        { { QString(), S::asset_record_guide_1() } }));
    _pages->addWidget(guidePage(QStringLiteral("assets/icons/asset_record_guide_balance_sheet.svg"),
        S::balance_sheet_title_guide(),
        { { QString(), S::balance_sheet_wiki() }, { S::balance_sheet_asset(), S::balance_sheet_asset_hint() },
            { S::balance_sheet_liability(), S::balance_sheet_liability_hint() },
            { S::balance_sheet_simplify(), S::balance_sheet_simplify_hint() } },
        sampleReportLink()));
    _pages->addWidget(guidePage(QStringLiteral("assets/icons/asset_record_guide_asset_line.svg"),
        S::asset_line(), { { QString(), S::asset_line_wiki_1() }, { QString(), S::asset_line_wiki_2() } }));
    col->addWidget(_pages, 1);

    QPointer<AssetRecordSettingPage> self = this;
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 16);
    auto *close = DVBtnV2::secondaryTonal(S::common_close(), [self] {
        if (self)
            closeRouteOf(self);
    });
    close->setObjectName(QStringLiteral("asset_record_close"));
    bar->addWidget(close);
    bar->addStretch();
    // Each dot captures its index by value, and its place in _dots equals that index, which
    // updateBar uses to find the dot of the current page.
    for (int i = 0; i < 3; ++i) {
        auto *dot = DVBtnV2::secondaryTonal(QStringLiteral("•"), [self, i] {
            if (self)
                self->goToPage(i);
        });
        dot->setObjectName(QStringLiteral("asset_record_dot_%1").arg(i));
        _dots << dot;
        bar->addWidget(dot);
    }
    bar->addStretch();
    _next = DVBtnV2::primary(S::common_next(), [self] {
        if (self)
            self->next();
    });
    _next->setObjectName(QStringLiteral("asset_record_next"));
    _start = DVBtnV2::primary(S::asset_record_start(), [self] {
        if (!self)
            return;
        // The navigator and the action are copied out before the route closes, since the page and
        // its members may not outlive closeRouteOf. Without a navigator nothing is pushed.
        QPointer<Navigator> nav = Navigator::of(self);
        auto done = self->_onDone;
        closeRouteOf(self);
        if (nav)
            NamedRoutes::push(Routes::kAssetRecordInit,
                { { QStringLiteral("onDone"), QVariant::fromValue(AssetRecordDone(done)) } }, nav);
    });
    _start->setObjectName(QStringLiteral("asset_record_start"));
    bar->addWidget(_next);
    bar->addWidget(_start);
    col->addLayout(bar);
    // Sets the first state: page 0 is current, so Next shows, Start is hidden and dot 0 is
    // disabled.
    updateBar();
}

int AssetRecordSettingPage::pageIndex() const
{
    return _pages->currentIndex();
}

// An index outside the stack is ignored. That also makes next() harmless on the last page: it asks
// for 3 while the count is 3, and nothing changes.
void AssetRecordSettingPage::goToPage(int index)
{
    if (index < 0 || index >= _pages->count())
        return;
    _pages->setCurrentIndex(index);
    updateBar();
}

void AssetRecordSettingPage::next()
{
    goToPage(pageIndex() + 1);
}

// Next and Start take turns in the same place: Next on pages 0 and 1, Start on page 2. The current
// page's dot is the disabled one, which marks it and keeps it from being tapped.
void AssetRecordSettingPage::updateBar()
{
    const int i = pageIndex();
    _next->setVisible(i < 2);
    _start->setVisible(i == 2);
    for (int d = 0; d < _dots.size(); ++d)
        _dots[d]->setEnabled(d != i);
}

AssetRecordInitPage::AssetRecordInitPage(
    std::function<void(QWidget *)> onDone, bool autoStart, QWidget *parent)
    : QWidget(parent)
    , _onDone(std::move(onDone))
    , _setup(new AssetRecordSetup(this))
{
    setObjectName(QStringLiteral("asset_record_init_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(record_setting_detail::plainBar(this));
    col->addSpacing(96);
    col->addWidget(new record_setting_detail::GuideHeaderImageWidget(
        QString::fromLatin1(record_setting_detail::kStartPicture), this));
    col->addSpacing(12);
    _text = themedLabel(S::asset_record_init_processing(), textStyleOf(TextRole::BodyMedium),
        textRoleColor(TextRole::BodyMedium));
    _text->setObjectName(QStringLiteral("asset_record_init_text"));
    _text->setAlignment(Qt::AlignCenter);
    col->addWidget(_text);
    // The container and its layout must exist before buildFailureButtons, which fills that layout.
    // Hiding the container and not the buttons means a rebuild for a new language leaves the
    // visibility as it was.
    _failure = new QWidget(this);
    auto *row = new QHBoxLayout(_failure);
    row->setContentsMargins(32, 12, 32, 12);
    buildFailureButtons();
    _failure->hide();
    col->addWidget(_failure);
    col->addStretch();
    // Built again, it would send the set-up a second time: it takes the new
    // texts itself and keeps its state.
    setFollowsLanguageItself(this);
    // _failed decides which text is translated anew, so a failed page does not fall back to the
    // processing message.
    connect(&LanguageProvider::instance(), &LanguageProvider::changed, this, [this] {
        _text->setText(_failed ? S::common_operation_failed() : S::asset_record_init_processing());
        buildFailureButtons();
    });
    QPointer<AssetRecordInitPage> self = this;
    // The zero timer lets the constructor and its caller finish before the request starts. With
    // autoStart off, the caller has to call startInit itself.
    if (autoStart)
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->startInit();
        });
}

// Empties the row and fills it again, so it serves both the first build and a language change.
// Deleting a layout item leaves its widget alive, hence the two deletes. The cast relies on the
// constructor having given _failure a QHBoxLayout.
void AssetRecordInitPage::buildFailureButtons()
{
    auto *row = static_cast<QHBoxLayout *>(_failure->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QPointer<AssetRecordInitPage> self = this;
    auto *back = DVBtnV2::secondaryTonal(S::common_close(), [self] {
        if (self)
            closeRouteOf(self);
    });
    back->setObjectName(QStringLiteral("asset_record_init_back"));
    auto *retry = DVBtnV2::primary(S::network_error_retry(), [self] {
        if (self)
            self->startInit();
    });
    retry->setObjectName(QStringLiteral("asset_record_init_retry"));
    row->addWidget(back, 1);
    row->addWidget(retry, 1);
}

// Serves the first run and each retry. _running drops calls made while a request is still awaited,
// so two set-ups of this page do not overlap.
void AssetRecordInitPage::startInit()
{
    if (_running)
        return;
    _running = true;
    _failed = false;
    _failure->hide();
    _text->setText(S::asset_record_init_processing());
    fireAndForget(
        [](QPointer<AssetRecordInitPage> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            const auto done = co_await self->_setup->init();
            // The page may have been closed during the wait, so this check has to come before any
            // member is touched.
            if (!self)
                co_return;
            // Cleared before the result is looked at; otherwise Retry would run into the guard in
            // startInit and do nothing.
            self->_running = false;
            if (!done) {
                // Nothing stored: the user may try again or leave.
                self->_failed = true;
                self->_text->setText(S::common_operation_failed());
                self->_failure->show();
                co_return;
            }
            // Navigator and action are taken while the page still exists. The action then runs
            // after the page's route was closed, and receives the navigator instead of the page.
            QPointer<Navigator> nav = Navigator::of(self);
            auto action = self->_onDone;
            closeRouteOf(self);
            if (nav && action)
                action(nav);
        }(this),
        "asset record set-up");
}

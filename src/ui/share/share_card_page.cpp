/*
 * Shows one year's statistics as a picture card that can be restyled, shared or saved. The
 * constructor builds the loading and failure views and starts load(), which turns the page
 * parameters into filters, awaits the loader and then either switches to the failure view or calls
 * showLoaded() to build the card and its bottom bar. From then on the bar's actions work on the
 * shared _config, _theme and _card. Saving and sharing both go through capture(), which renders
 * the card and writes it to disk, and _busy keeps a second export from starting while one is
 * marked as running.
 */
#include "ui/share/share_card_page.h"

#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "core/async/fire_and_forget.h"
#include "core/config/app_paths.h"
#include "core/functions.h"
#include "core/share/share_card_loader.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/import/import_styles.h"
#include "ui/share/yearcard/year_card_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/image/image_file_dialogs.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "utils/open_panel.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// This limit includes the side margins, so the widest card is 400 - 2 * 24 = 352.
constexpr int kCardMaxWidth = 400;
constexpr double kCardRadius = 16;
constexpr int kBarItemHeight = 56;
constexpr int kBarIcon = 22;

// One action of the bottom bar: an icon over its label, white at 80 %.
class ShareBarItem : public DVTappable {
public:
    ShareBarItem(
        const QString &id, const QString &label, QString icon, std::function<void()> onTap, QWidget *parent)
        : DVTappable(parent)
        , _label(label)
        , _icon(std::move(icon))
    {
        setSemantics(id, label);
        setOnTap(std::move(onTap));
        setMinimumHeight(kBarItemHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return { 64, kBarItemHeight }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.8);
        // In a 56 high item the icon covers y 8 to 30, and the label below gets the band from 32
        // to 54.
        const QRectF icon((width() - kBarIcon) / 2.0, 8, kBarIcon, kBarIcon);
        NetworkImageWrapper::paintCached(p, icon, _icon);
        TextStyle s = currentTheme().text(TextRole::BodySmall);
        p.setFont(s.font());
        p.setPen(Qt::white);
        p.drawText(
            QRectF(0, icon.bottom() + 2, width(), height() - icon.bottom() - 4), Qt::AlignCenter, _label);
        if (hasFocus()) {
            // The icon and label are drawn at 80 %; opacity goes back to full so that the keyboard
            // focus ring stands out.
            p.setOpacity(1);
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
        }
    }

private:
    QString _label;
    QString _icon;
};

// The bar's dark surface (black at 87 %).
class ShareBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(0xDD000000));
    }
};

// The card centred at most 400 wide with rounded corners.
class CardFrame : public QWidget {
public:
    CardFrame(YearCardWidget *card, QWidget *parent)
        : QWidget(parent)
        , _card(card)
    {
        // Reparenting hands the card to the frame, which deletes it as a child. No layout manages
        // it, so layoutCard() has to place it.
        card->setParent(this);
    }
    // Places the card by hand from the frame's current width. A frame 375 wide gives a card of 375
    // - 32 = 343; one 1000 wide gives 400 - 48 = 352, starting at x = 324. It runs on each resize
    // and must also be called when the card's content changes its height.
    void layoutCard()
    {
        const int side = width() <= 375 ? 16 : 24;
        const int w = std::min(kCardMaxWidth, width()) - 2 * side;
        const int h = _card->heightForWidth(w);
        _card->setGeometry((width() - w) / 2, side, w, h);
        // The frame sits in a resizable scroll area, so this minimum is what makes a tall card
        // scroll instead of being squeezed.
        setMinimumHeight(h + 2 * side);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, w, h), kCardRadius, kCardRadius);
        // The mask rounds the corners on screen only; the exported picture is painted separately
        // and keeps square corners.
        _card->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    }

protected:
    void resizeEvent(QResizeEvent *) override { layoutCard(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), currentTheme().color(ColorRole::Card));
    }

private:
    YearCardWidget *_card;
};

// Without a title widget the bar has a divider, as in the loading view. The loaded view passes its
// busy spinner as the title and gets none.
QWidget *closeBar(QWidget *parent, QWidget *title = nullptr)
{
    DVAppBarOptions bar;
    bar.closeIcon = QIcon();
    bar.title = QString();
    bar.titleWidget = title;
    bar.centerTitle = true;
    bar.withDivider = title == nullptr;
    return DVAppBar::build(bar, parent);
}
} // namespace

ShareCardPage::ShareCardPage(ShareCardParams params, QWidget *parent)
    : QWidget(parent)
    , _params(std::move(params))
    , _theme(YearCardTheme::getTheme(0))
{
    setObjectName(QStringLiteral("share_card_page"));
    // The order of insertion matters: loading is index 0 and failed is index 1, and load() selects
    // the failure view by that number. Both must exist before load() is started below.
    _stack = new QStackedLayout(this);
    auto *loading = new QWidget(this);
    auto *lc = new QVBoxLayout(loading);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(closeBar(loading));
    lc->addStretch(1);
    lc->addWidget(new ActivityIndicator(12, {}, loading), 0, Qt::AlignCenter);
    lc->addStretch(1);
    _stack->addWidget(loading);
    auto *failed = new QWidget(this);
    failed->setObjectName(QStringLiteral("share_card_failed"));
    auto *fc = new QVBoxLayout(failed);
    fc->addWidget(new ActivityIndicator(12, {}, failed), 0, Qt::AlignCenter);
    _stack->addWidget(failed);
    fireAndForget(load(), "ShareCardPage.load");
}

ShareCardPage::~ShareCardPage() = default;

QCoro::Task<> ShareCardPage::load()
{
    // The page can be closed while the loader is running, so the pointer is checked after the
    // await before any member is touched.
    QPointer self = this;
    ShareCardFilters filters;
    // The date filter is always passed; the others are added only when set. Categories travel in a
    // field of their own, not in this list.
    filters.filters << StatFilterArg(_params.dateFilter);
    if (_params.bookFilter)
        filters.filters << StatFilterArg(static_cast<const BookFilter *>(_params.bookFilter.data()));
    if (_params.memberFilter)
        filters.filters << StatFilterArg(static_cast<const BookMemberFilter *>(_params.memberFilter.data()));
    if (_params.currencyFilter)
        filters.filters << StatFilterArg(*_params.currencyFilter);
    if (_params.tagsFilter)
        filters.filters << StatFilterArg(*_params.tagsFilter);
    filters.categories = _params.categoriesFilter;
    auto loaded
        = co_await ShareCardLoader::load(_params.dateFilter.year, _params.statistics, std::move(filters));
    if (!self)
        co_return;
    if (!loaded) {
        _view = View::Failed;
        _stack->setCurrentIndex(1);
        co_return;
    }
    // _config must be filled before showLoaded(), which dereferences it to create the card.
    _config = loaded.value();
    _view = View::Loaded;
    showLoaded();
}

void ShareCardPage::showLoaded()
{
    _loadedView = new QWidget(this);
    auto *column = new QVBoxLayout(_loadedView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _busySpinner = new ActivityIndicator(9, {}, _loadedView);
    _busySpinner->setObjectName(QStringLiteral("share_card_busy"));
    _busySpinner->hide();
    column->addWidget(closeBar(_loadedView, _busySpinner));
    auto *scroll = new QScrollArea(_loadedView);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the frame follow the viewport's width, which triggers its resizeEvent and so the card's
    // placement.
    scroll->setWidgetResizable(true);
    _card = new YearCardWidget(*_config, _theme);
    scroll->setWidget(new CardFrame(_card, scroll));
    column->addWidget(scroll, 1);
    auto *bar = new ShareBar(_loadedView);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new ShareBarItem(
        QStringLiteral("share_card_data"), S::share_card_data(),
        QStringLiteral("assets/share/ic_share_eye.svg"), [this] { toggleData(); }, bar));
    row->addWidget(new ShareBarItem(
        QStringLiteral("share_card_theme"), S::common_theme(),
        QStringLiteral("assets/share/ic_share_palette.svg"), [this] { toggleStyle(); }, bar));
    row->addWidget(new ShareBarItem(
        QStringLiteral("share_card_share"), S::common_share(),
        QStringLiteral("assets/share/ic_share_share.svg"),
        [this] { fireAndForget(onShare(), "ShareCardPage.share"); }, bar));
    row->addWidget(new ShareBarItem(
        QStringLiteral("share_card_save"), S::common_save(), QStringLiteral("assets/share/ic_share_save.svg"),
        [this] { fireAndForget(onSave(), "ShareCardPage.save"); }, bar));
    column->addWidget(bar);
    _stack->addWidget(_loadedView);
    _stack->setCurrentWidget(_loadedView);
}

// Switches the data mode between 1 and 2 and gives the card a fresh copy of the configuration.
// Without a loaded configuration it does nothing.
void ShareCardPage::toggleData()
{
    if (!_config)
        return;
    _dataMode = _dataMode == 1 ? 2 : 1;
    _config->dataMode = _dataMode;
    _card->setConfig(*_config);
    // The new figures can change the card's height, and the frame places the card without a
    // layout, so it has to be told to measure again.
    if (auto *frame = dynamic_cast<CardFrame *>(_card->parentWidget()))
        frame->layoutCard();
}

// The index is not wrapped here, so getTheme() receives 1, 2, 3 and so on as the user taps. A
// theme changes colours but no sizes, hence no new layout.
void ShareCardPage::toggleStyle()
{
    ++_themeIndex;
    _theme = YearCardTheme::getTheme(_themeIndex);
    if (_card)
        _card->setTheme(_theme);
}

void ShareCardPage::setBusy(bool busy)
{
    _busy = busy;
    if (_busySpinner)
        _busySpinner->setVisible(busy);
}

// Swaps the last extension for .png, so "a.b.jpg" becomes "a.b.png". That agrees with the
// image/png type which onShare() announces.
QString ShareCardPage::sharedFileName()
{
    return QFileInfo(ShareCardLoader::savedFileName()).completeBaseName() + QStringLiteral(".png");
}

// Renders the card and writes it, creating the folder if needed. Returns the absolute path, or
// nothing on failure; a null picture is reported by a toast, file errors only in the log.
std::optional<QString> ShareCardPage::capture(const QString &path)
{
    if (!_card)
        return std::nullopt;
    const QImage image = _card->capture();
    if (image.isNull()) {
        toast(S::share_card_image_failed());
        return std::nullopt;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        qWarning().noquote() << "share card: cannot create" << info.absolutePath();
        return std::nullopt;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed encoding
    // leaves an existing file untouched. The commit must come last and is skipped when opening or
    // encoding fails.
    QSaveFile out(info.absoluteFilePath());
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, ShareCardLoader::formatForPath(path).constData())
        || !out.commit()) {
        qWarning().noquote() << "share card: cannot write" << info.absoluteFilePath();
        return std::nullopt;
    }
    return info.absoluteFilePath();
}

void ShareCardPage::track(const QString &type)
{
    OpenPanel::instance().trackEvent(QStringLiteral("share_year_card"),
        Json { { "type", type.toStdString() }, { "theme", _theme.name.toStdString() } });
}

QCoro::Task<> ShareCardPage::onSave()
{
    if (_busy || !_card)
        co_return;
    QPointer self = this;
    const QString suggested = ShareCardLoader::savedFileName();
    const std::optional<QString> path = co_await ImageFileDialogs::saveFile(this, suggested);
    // Stops when the page went away during the dialog or no path was chosen. Nothing below awaits,
    // so one check is enough.
    if (!self || !path)
        co_return;
    setBusy(true);
    const std::optional<QString> written = capture(*path);
    track(QStringLiteral("save"));
    if (written)
        toast(S::share_card_save_success_pc());
    setBusy(false);
}

// Writes the card into the temporary folder, reads it back as bytes and passes these to the share
// function. _busy stays set across the await, so another tap on share or save returns at once.
QCoro::Task<> ShareCardPage::onShare()
{
    if (_busy || !_card)
        co_return;
    QPointer self = this;
    const QString dir = AppPaths::tempDir();
    if (dir.isEmpty()) {
        toast(S::common_share_failed());
        co_return;
    }
    setBusy(true);
    const std::optional<QString> written = capture(QDir(dir).filePath(sharedFileName()));
    track(QStringLiteral("share"));
    if (written) {
        QFile f(*written);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const QString mime = QStringLiteral("image/png");
        const QString name = sharedFileName();
        const bool shared = co_await ImageFileDialogs::shareFile(bytes, mime, name);
        // After the await the page may be gone, and then even setBusy() must not be called.
        if (!self)
            co_return;
        if (!shared)
            toast(S::common_share_failed());
    }
    setBusy(false);
}

void ShareCardPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::Card));
}

/*
 * Draws the home page's header card: a cover picture or the plain card ground, a large total with
 * its label, a bottom line of figures and a pill that opens the book list. A new list, cover,
 * preview mode or current book goes through rebuild(), which updates the pill, starts the
 * picture's loading and asks for a repaint; the figures themselves are worked out in preview()
 * when needed. Pictures come from the network cache and are decoded asynchronously, and a result
 * counts only while its url is still the wanted one.
 */
#include "ui/home/header/main_header_widget.h"

#include "bean/book.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/image/network_image_cache.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/fitted_text.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/image/image_decode.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
// Width over height: a header 347 wide is 140 high in the older design and 146 in the newer one.
constexpr double kRatio = 347.0 / 140.0;
constexpr double kRatioV2 = 347.0 / 146.0;
constexpr double kPadding = 16;
constexpr double kBandHeight = 36;
// The pill of the newer design; the older one is see-through.
const QColor kEntryFillV2 = QColor::fromRgba(0x4D282C35);

// The current book's pill: its name and a small forward arrow.
class BookEntryPill : public DVTappable {
public:
    BookEntryPill(bool isV2, bool overPicture, QWidget *parent)
        : DVTappable(parent)
        , _isV2(isV2)
        , _overPicture(overPicture)
    {
        setCursor(Qt::PointingHandCursor);
    }

    void setOverPicture(bool on)
    {
        _overPicture = on;
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(textStyle().font());
        // Beyond the name come a gap of 4, the arrow's 11 and 10 of padding on each side, 35 in
        // all. paintEvent() takes off the same amounts, so a change here must be made there too.
        return { fm.horizontalAdvance(MainHeaderRules::bookName()) + 4 + 11 + 20, fm.height() + 10 };
    }

private:
    TextStyle textStyle() const { return currentTheme().text(TextRole::BodySmall); }
    QColor ink() const
    {
        return _overPicture ? QColor(Qt::white) : currentTheme().color(ColorRole::MainText);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (_isV2) {
            QPainterPath path;
            // The radius is capped at half the height, so a low pill gets fully round ends.
            path.addRoundedRect(r, std::min(24.0, r.height() / 2), std::min(24.0, r.height() / 2));
            p.fillPath(path, kEntryFillV2);
        }
        p.setFont(textStyle().font());
        p.setPen(ink());
        const QRectF text = r.adjusted(10, 0, -10 - 11 - 4, 0);
        // The name can be wider than its place, because layoutEntry() limits the pill to half of
        // the header.
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
            elideBeyond(QFontMetrics(p.font()), MainHeaderRules::bookName(), int(text.width())));
        // Rounded forward arrow, 11 wide.
        const double cx = r.right() - 10 - 5.5;
        const double cy = r.center().y();
        QPen pen(ink(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({ QPointF(cx - 2, cy - 4), QPointF(cx + 2, cy), QPointF(cx - 2, cy + 4) }));
    }

    bool _isV2;
    bool _overPicture;
};
} // namespace

MainHeaderWidget::MainHeaderWidget(std::shared_ptr<const HomePageDataList> list, std::optional<QString> cover,
    bool coverOnly, bool isV2, QWidget *parent)
    : QWidget(parent)
    , _list(std::move(list))
    , _cover(std::move(cover))
    , _coverOnly(coverOnly)
    , _isV2(isV2)
{
    setObjectName(QStringLiteral("main_header_widget"));
    // The height follows the width (see resizeEvent), so layouts that place
    // it need no height-for-width support.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A starting height, as no resize event has come yet; resizeEvent() corrects it to the real
    // width.
    setFixedHeight(heightForWidth(347));
    _previewMode = MainHeaderRules::readPreviewMode();
    _longPress.setSingleShot(true);
    _longPress.setInterval(kLongPressMs);
    connect(&_longPress, &QTimer::timeout, this, [this] { switchPreviewMode(); });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    // The cache announces pictures for other users too, so only the url waited for here leads back
    // to loadPicture(), which then looks for the bytes in the cache.
    connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, [this](const QString &url) {
        if (url == _pictureUrl)
            loadPicture();
    });
    initState();
    rebuild();
}

MainHeaderWidget::~MainHeaderWidget()
{
    dispose();
}

EventMap MainHeaderWidget::initEventBus()
{
    return {
        { QStringLiteral("book.submit"),
            [this](const QVariant &payload) {
                // The event concerns this header only if the submitted book is the current one,
                // whose name the pill shows; a payload of another type is ignored.
                if (payload.canConvert<Book>()
                    && payload.value<Book>().bookId == BookManager::instance().getCurrentBookId())
                    rebuild();
            } },
    };
}

void MainHeaderWidget::setList(std::shared_ptr<const HomePageDataList> list, std::optional<StatSet> totals)
{
    _list = std::move(list);
    // Passing no totals also clears the earlier ones, so preview() can't combine a new list with
    // the totals of an old one.
    _totals = std::move(totals);
    rebuild();
}

void MainHeaderWidget::setLoading(bool loading)
{
    if (loading == _loading)
        return;
    _loading = loading;
    // Created on the first load and then kept. A cover-only header shows no figures, so it gets no
    // spinner.
    if (loading && !_spinner && !_coverOnly) {
        _spinner = new ActivityIndicator(9, {}, this);
        _spinner->setObjectName(QStringLiteral("main_header_loading"));
    }
    if (_spinner) {
        _spinner->setVisible(loading);
        layoutEntry();
    }
    // The name is empty during loading, so outdated figures aren't read out; it returns with the
    // figures.
    setAccessibleName(_coverOnly || loading ? QString() : preview().semanticsLabel());
    update();
}

void MainHeaderWidget::setCover(std::optional<QString> cover)
{
    _cover = std::move(cover);
    rebuild();
}

void MainHeaderWidget::switchPreviewMode()
{
    _previewMode = MainHeaderRules::switchPreviewMode(_previewMode);
    rebuild();
}

HeaderPreview MainHeaderWidget::preview() const
{
    // Totals handed over take precedence over those worked out from the list. With no list at all,
    // an empty one for a new month filter stands in, so there is always something to draw.
    if (_list && _totals)
        return MainHeaderRules::preview(_list->dateFilter, *_totals, _previewMode);
    if (_list)
        return MainHeaderRules::preview(*_list, _previewMode);
    return MainHeaderRules::preview(HomePageDataList(DateFilter::newMonthFilter()), _previewMode);
}

QString MainHeaderWidget::shownCover() const
{
    return MainHeaderRules::coverOf(_cover);
}

bool MainHeaderWidget::showsPicture() const
{
    return MainHeaderRules::showsPicture(shownCover());
}

double MainHeaderWidget::aspectRatio() const
{
    if (!_isV2)
        return kRatio;
    const QWidget *w = window();
    const QSizeF windowSize = w ? QSizeF(w->size()) : QSizeF(QWidget::size());
    // A tablet window that is higher than wide gets a flatter card in the newer design: at a width
    // of 800 it is 200 high, where the usual ratio would give 337.
    const bool portrait = windowSize.height() > windowSize.width();
    return Responsive::isTablet(windowSize, width()) && portrait ? 4.0 : kRatioV2;
}

int MainHeaderWidget::heightForWidth(int w) const
{
    return int(std::round(w / aspectRatio()));
}

QSize MainHeaderWidget::sizeHint() const
{
    return { 347, heightForWidth(347) };
}

// Can run any number of times: the pill is created only when missing and deleted only when no
// longer wanted, and loadPicture() returns early when its work is done or under way.
void MainHeaderWidget::rebuild()
{
    const bool signedIn = SessionContext::instance().signedIn();
    const bool wantsEntry = signedIn && !_coverOnly;
    if (wantsEntry && !_bookEntry) {
        _bookEntry = new BookEntryPill(_isV2, showsPicture(), this);
        _bookEntry->setOnTap([this] { NamedRoutes::push(Routes::kBookList, {}, this); });
    } else if (!wantsEntry && _bookEntry) {
        delete _bookEntry;
        // layoutEntry() and paintEvent() test this pointer, so it must be null once the pill is
        // deleted.
        _bookEntry = nullptr;
    }
    if (_bookEntry) {
        const QString name = MainHeaderRules::bookName();
        _bookEntry->setSemantics(QStringLiteral("home_book_entry_button"),
            S::a11y_book_entry_button() + QStringLiteral("，") + name);
        _bookEntry->setAccessibleDescription(name);
        // The cast holds because the pill created above is the only object assigned to this
        // member.
        static_cast<BookEntryPill *>(_bookEntry)->setOverPicture(showsPicture());
        // A child added to a parent that is already visible stays hidden until it is shown.
        _bookEntry->show();
        // The pill's width depends on the book's name, so it is placed again after each rebuild.
        layoutEntry();
    }
    loadPicture();
    setAccessibleName(_coverOnly || _loading ? QString() : preview().semanticsLabel());
    updateGeometry();
    update();
}

void MainHeaderWidget::loadPicture()
{
    const QString cover = shownCover();
    if (!MainHeaderRules::showsPicture(cover)) {
        // With the url cleared, a decode still running for the old cover finds no match and its
        // result is dropped.
        _pictureUrl.clear();
        _picture = {};
        return;
    }
    // The old image goes at once, so the placeholder colour fills the card until the new cover is
    // ready, not the wrong picture.
    if (cover != _pictureUrl)
        _picture = {};
    _pictureUrl = cover;
    // Nothing to do when the picture is there or its decode is running; without this test each
    // rebuild would start the work again.
    if (!_picture.isNull() || _decodingUrl == cover)
        return;
    auto &cache = NetworkImageCache::instance();
    // Cached bytes are decoded straight away. Otherwise the picture is requested, and the cache's
    // ready signal calls this method again.
    if (const auto bytes = cache.cached(cover))
        fireAndForget(decodePicture(cover, *bytes), "MainHeaderWidget.decode");
    else if (NetworkImageCache::isFetchable(cover))
        cache.request(cover);
}

// Both arguments are taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> MainHeaderWidget::decodePicture(QString url, QByteArray bytes)
{
    QPointer<MainHeaderWidget> self = this;
    // Marked before the wait, so that loadPicture() doesn't start a second decode of the same
    // cover.
    _decodingUrl = url;
    // Decoded once, on a worker, at the width the card is drawn at most.
    QImage img = co_await decodeImageBytes(std::move(bytes), 1000);
    if (!self)
        co_return;
    // The mark is cleared only if it is still this decode's own. When cover B starts while A is
    // being decoded, the mark names B, and A's end must leave it there.
    if (_decodingUrl == url)
        _decodingUrl.clear();
    // A cover changed meanwhile keeps its own picture.
    if (url != _pictureUrl)
        co_return;
    _picture = std::move(img);
    update();
}

void MainHeaderWidget::layoutEntry()
{
    if (_spinner) {
        // In the large amount's place, under its label.
        const QSize s = _spinner->sizeHint();
        const int labelHeight = QFontMetrics(currentTheme().font(TextRole::BodySmall)).height();
        _spinner->setGeometry(int(kPadding), int(kPadding) + labelHeight + 8, s.width(), s.height());
    }
    if (!_bookEntry)
        return;
    const QSize hint = _bookEntry->sizeHint();
    // A long book name gets at most half of the header, 173 of 347 pixels, which leaves room for
    // the label on the left.
    const int w = std::min(hint.width(), std::max(0, width() / 2));
    // The pill's right edge lies 10 from the card's edge (16 less 6) and its top at 12 (16 less
    // 4).
    _bookEntry->setGeometry(width() - int(kPadding) - w + 6, int(kPadding) - 4, w, hint.height());
}

void MainHeaderWidget::resizeEvent(QResizeEvent *)
{
    const int h = heightForWidth(width());
    // Setting the height causes another resize event; by then the height matches, so the test ends
    // the recursion.
    if (h != height())
        setFixedHeight(h);
    layoutEntry();
}

void MainHeaderWidget::mousePressEvent(QMouseEvent *e)
{
    // The timer fires while the button is still held and switches the preview mode; a release
    // before that stops it.
    if (e->button() == Qt::LeftButton && !_coverOnly)
        _longPress.start();
}

void MainHeaderWidget::mouseReleaseEvent(QMouseEvent *)
{
    _longPress.stop();
}

void MainHeaderWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    const double radius = _isV2 ? 8 : 12;
    QPainterPath card;
    card.addRoundedRect(r, radius, radius);
    const bool picture = showsPicture();
    if (picture) {
        p.save();
        p.setClipPath(card);
        if (!_picture.isNull()) {
            // Cover fit: fill the card, cut what overflows.
            const QSizeF scaled = QSizeF(_picture.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
            // Centred on the card: a square picture on a card of 347 by 140 is scaled to 347 by
            // 347 and starts at y = -103.5, so equal strips are cut at top and bottom.
            const QRectF target(r.center().x() - scaled.width() / 2, r.center().y() - scaled.height() / 2,
                scaled.width(), scaled.height());
            p.drawImage(target, _picture);
        } else {
            p.fillRect(r, theme.color(ColorRole::Hint));
        }
        // The shade covers picture and placeholder alike and must come before the white text.
        p.fillRect(r, theme.color(ColorRole::HeaderCoverShadeV2));
        p.restore();
    } else {
        CardBgOptions bg;
        bg.cornerSize = 12;
        paintCardBg(p, r, buildCardBg(theme, bg));
    }
    if (_coverOnly)
        return;

    const HeaderPreview items = preview();
    const QColor main = picture ? QColor(Qt::white) : theme.color(ColorRole::MainText);
    const QColor sub = picture ? QColor(Qt::white) : theme.color(ColorRole::SubtitleText);
    // Top row: the large total's label over its amount.
    TextStyle label = theme.text(TextRole::BodySmall);
    p.setFont(label.font());
    p.setPen(sub);
    const QFontMetricsF lm(p.font());
    // The label's space ends 8 before the pill, so a long label is clipped there and doesn't run
    // beneath it.
    const double entryLeft = _bookEntry ? _bookEntry->geometry().left() - 8 : r.right() - kPadding;
    const QRectF labelRect(kPadding, kPadding, entryLeft - kPadding, lm.height());
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, items.top.label);
    if (_loading)
        return; // the spinner stands in for the figures
    TextStyle big = theme.text(TextRole::BodySmall);
    big.size = _isV2 ? 24 : 22;
    big.weight = 700;
    p.setFont(big.font());
    p.setPen(main);
    const QFontMetricsF bm(p.font());
    const QRectF bigRect(kPadding, labelRect.bottom() + 4, r.width() - 2 * kPadding, bm.height());
    p.drawText(bigRect, Qt::AlignLeft | Qt::AlignVCenter,
        bm.elidedText(items.top.amount, Qt::ElideRight, bigRect.width()));

    // Bottom line, on a darker band over a picture.
    const QRectF band(0, r.height() - kBandHeight, r.width(), kBandHeight);
    if (picture) {
        QPainterPath path;
        // The shape reaches one radius above the band and the clip cuts that part off, which
        // leaves a straight top edge and rounded corners only at the bottom, in line with the
        // card's.
        path.addRoundedRect(band.adjusted(0, -radius, 0, 0), radius, radius);
        p.save();
        p.setClipRect(band);
        p.fillPath(path, currentTheme().color(ColorRole::HeaderCoverBandV2));
        p.restore();
    }
    p.setFont(theme.text(TextRole::BodyMedium).font());
    p.setPen(sub);
    const QRectF line = band.adjusted(kPadding, 0, -kPadding, 0);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(p.font()).elidedText(items.bottomLine(), Qt::ElideRight, line.width()));
}

/*
 * Paints the current book's cover, name and arrow by hand and keeps them in step with the session,
 * the theme, the cover cache and the book manager. A changed book or account goes through
 * rebuild(), which also resets the enabled state and the accessible name; an arriving picture goes
 * straight to loadCover(). sizeHint(), paintEvent() and the header's hitButton() rely on the same
 * widths, so a new padding or icon size has to reach both the hint and the painting.
 */
#include "ui/home/pc/book_entry_for_pc.h"

#include "bean/book.h"
#include "book/book_manager.h"
#include "core/home_page/main_header_rules.h"
#include "core/image/image_format.h"
#include "core/image/network_image_cache.h"
#include "core/session/session_context.h"
#include "ui/base/fitted_text.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadding = 8;
constexpr int kGap = 8;
constexpr int kArrow = 16;
} // namespace

BookEntryForPC::BookEntryForPC(QWidget *parent)
    : DVTappable(parent)
{
    setSemantics(QStringLiteral("home_pc_book_entry"));
    setCursor(Qt::PointingHandCursor);
    setOnTap([this] {
        if (SessionContext::instance().signedIn())
            NamedRoutes::push(Routes::kBookList, {}, this);
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    // The signal names whichever URL has arrived. A late reply for the previous book's cover no
    // longer equals _coverUrl and so cannot replace the current one.
    connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, [this](const QString &url) {
        if (url == _coverUrl)
            loadCover();
    });
    connect(&BookManager::instance(), &BookManager::currentBookChanged, this, &BookEntryForPC::rebuild);
    initState();
    rebuild();
}

BookEntryForPC::~BookEntryForPC()
{
    dispose();
}

EventMap BookEntryForPC::initEventBus()
{
    return {
        { QStringLiteral("account.change"), [this](const QVariant &) { rebuild(); } },
        { QStringLiteral("book.submit"),
            [this](const QVariant &payload) {
                // The type is tested first because value<Book>() on another payload would yield a
                // default-constructed Book, whose id means nothing here.
                if (payload.canConvert<Book>()
                    && payload.value<Book>().bookId == BookManager::instance().getCurrentBookId())
                    rebuild();
            } },
    };
}

void BookEntryForPC::rebuild()
{
    const bool signedIn = SessionContext::instance().signedIn();
    setEnabled(signedIn);
    setAccessibleName(signedIn ? MainHeaderRules::bookName() : QString());
    loadCover();
    updateGeometry();
    update();
}

void BookEntryForPC::loadCover()
{
    const Book &book = BookManager::instance().currentBook();
    _coverUrl = book.isPureCover() ? QString() : book.getCover();
    // Cleared before the lookup, so a new book shows the plain square rather than the last book's
    // cover while its own is fetched.
    _cover = {};
    if (_coverUrl.isEmpty())
        return;
    auto &cache = NetworkImageCache::instance();
    if (const auto bytes = cache.cached(_coverUrl)) {
        // Decoded at the size it is drawn at, not the picture's own.
        const int px = int(kCoverSize * devicePixelRatioF());
        // At a pixel ratio of 1.5, px is 42 and a 100 by 50 picture becomes 84 by 42: the shorter
        // side still fills the square. Bytes that do not decode leave _cover null, which paints
        // the plain square.
        const QImage img = ImageFormat::decode(*bytes);
        if (!img.isNull())
            _cover = img.scaled(px, px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        update();
    } else if (NetworkImageCache::isFetchable(_coverUrl)) {
        cache.request(_coverUrl);
    }
}

QSize BookEntryForPC::sizeHint() const
{
    if (!SessionContext::instance().signedIn())
        return { 0, 0 };
    // The name's width plus 72: 8 + 28 + 8 before it, 4 + 16 + 8 after it.
    const QFontMetrics fm(currentTheme().font(TextRole::TitleSmall));
    return { kPadding + kCoverSize + kGap + fm.horizontalAdvance(MainHeaderRules::bookName()) + 4 + kArrow
            + kPadding,
        kCoverSize + 2 * 6 };
}

void BookEntryForPC::paintEvent(QPaintEvent *)
{
    if (!SessionContext::instance().signedIn())
        return;
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The bar may give the title more room than it needs: draw at the hinted width.
    const int w = std::min(width(), sizeHint().width());
    paintCardBg(p, QRectF(0, 0, w, height()), buildCardBg(theme));
    const QRectF cover(kPadding, (height() - kCoverSize) / 2.0, kCoverSize, kCoverSize);
    QPainterPath square;
    square.addRoundedRect(cover, 6, 6);
    if (_cover.isNull()) {
        p.fillPath(square, theme.color(ColorRole::Divider));
    } else {
        p.save();
        p.setClipPath(square);
        // That 84 by 42 image is drawn 56 by 28 around the square's centre, and the clip cuts 14
        // from each side.
        const QSizeF s = QSizeF(_cover.size()).scaled(cover.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(cover.center().x() - s.width() / 2, cover.center().y() - s.height() / 2, s.width(),
                        s.height()),
            _cover);
        p.restore();
    }
    p.setFont(theme.font(TextRole::TitleSmall));
    p.setPen(theme.color(ColorRole::MainText));
    const double textLeft = cover.right() + kGap;
    // The text starts at 44 and leaves 28 at the end, so at the hinted width it gets just what
    // sizeHint() measured; in a tighter bar the name is shortened.
    const QRectF text(textLeft, 0, w - textLeft - kArrow - 4 - kPadding, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
        elideBeyond(QFontMetrics(p.font()), MainHeaderRules::bookName(), int(text.width())));
    // The down arrow.
    const QPointF c(w - kPadding - kArrow / 2.0, height() / 2.0);
    p.setPen(QPen(theme.color(ColorRole::Hint), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF(
        { QPointF(c.x() - 4, c.y() - 2), QPointF(c.x(), c.y() + 2), QPointF(c.x() + 4, c.y() - 2) }));
}

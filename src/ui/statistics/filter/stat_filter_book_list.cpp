/*
 * Lists the user's books as rows with cover, name, tag and check box. start() asks the presenter
 * for books, onGetList() stores what arrives and rebuild() turns it into rows. A tap is handed to
 * the `_onTap` callback and changes nothing here; the marks move when the chosen filter reports a
 * change and the rows are built again. Until a list with books arrives the whole card stays
 * hidden.
 */
#include "ui/statistics/filter/stat_filter_book_list.h"

#include "bean/filter/book_filter.h"
#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dv_checkbox_v2.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace stat_book_rows {
constexpr int kCoverW = 72;
constexpr int kCoverH = 48;
constexpr int kPad = 12;

// A small label: 8 across and 3 down around 11-point text.
double paintTag(
    QPainter &p, QPointF at, const QString &text, const QColor &fg, const QColor &bg, const AppTheme &theme)
{
    QFont f = theme.font(TextRole::BodySmall);
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    const QFontMetricsF fm(f);
    const QRectF box(at, QSizeF(fm.horizontalAdvance(text) + 16, fm.height() + 6));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(box, 4, 4);
    p.setFont(f);
    p.setPen(fg);
    p.drawText(box, Qt::AlignCenter, text);
    // The caller needs the width to place text after the tag.
    return box.width();
}
} // namespace stat_book_rows

StatBookChooseRow::StatBookChooseRow(Book book, bool chosen, QWidget *parent)
    : DVTappable(parent)
    , _book(std::move(book))
    , _chosen(chosen)
{
    setObjectName(QStringLiteral("stat_book_row_%1").arg(_book.bookId));
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setChecked(chosen);
    setAccessibleName(_book.name.value_or(QString()));
    DVCheckBoxV2::Options o;
    o.value = chosen;
    o.size = 18;
    // The box passes its click on to the row and ignores its own new value, so a tap on either
    // takes the same path through the row's tap handler.
    o.onChanged = [this](bool) { click(); };
    o.semanticsIdentifier = QStringLiteral("stat_book_check_%1").arg(_book.bookId);
    _check = new DVCheckBoxV2(o, this);
    // Keeps the keyboard focus on the row, which would otherwise be two stops for one action.
    _check->setFocusPolicy(Qt::NoFocus);
    // 48 for the cover and 12 above and below it make 72.
    setFixedHeight(stat_book_rows::kCoverH + 2 * stat_book_rows::kPad);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize StatBookChooseRow::sizeHint() const
{
    return QSize(360, stat_book_rows::kCoverH + 2 * stat_book_rows::kPad);
}

void StatBookChooseRow::paintEvent(QPaintEvent *)
{
    using namespace stat_book_rows;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    if (isDown() || hasFocus()) {
        QColor ink = theme.color(ColorRole::Hint);
        ink.setAlphaF(0.08);
        p.fillRect(rect(), ink);
    }
    const QRectF cover(kPad, kPad, kCoverW, kCoverH);
    const QString key = _book.getCover();
    // The image is requested in device pixels to stay sharp: at a ratio of 2 the 72 by 48 cover
    // asks for 144 by 96.
    const qreal dpr = devicePixelRatioF();
    QImage img;
    if (!_book.isPureCover() && !key.isEmpty())
        img = IconPixmapCache::instance().icon(key, QSize(qRound(kCoverW * dpr), qRound(kCoverH * dpr)));
    QPainterPath clip;
    clip.addRoundedRect(cover, 6, 6);
    // A null image stands for three cases: a pure cover, an empty key, or a cache that returned no
    // picture. They share the plain outlined placeholder.
    if (!img.isNull()) {
        // Shows through where the picture is transparent.
        QColor under = theme.color(ColorRole::Divider);
        under.setAlphaF(0.2);
        p.fillPath(clip, under);
        // The clip has to end with the picture, or the name and tags drawn later would be cut off
        // by it.
        p.save();
        p.setClipPath(clip);
        p.drawImage(cover, img);
        p.restore();
    } else {
        p.fillPath(clip, theme.color(ColorRole::SubtleBgV2));
        p.setPen(QPen(theme.color(ColorRole::Divider), 0.5));
        p.drawPath(clip);
    }
    // Text runs from the cover to the check box with gaps of 12. In a row 360 wide, left is 12 +
    // 72 + 12 = 96 and right is 360 - 12 - 18 - 12 = 318, which leaves 222 for the name.
    const double left = cover.right() + 12;
    const double right = width() - kPad - 18 - 12;
    QFont nameFont = theme.font(TextRole::BodyMedium);
    nameFont.setPixelSize(14);
    const QFontMetricsF fm(nameFont);
    p.setFont(nameFont);
    p.setPen(theme.color(ColorRole::MainText));
    const double nameTop = kPad + 4;
    p.drawText(QRectF(left, nameTop, right - left, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        fm.elidedText(_book.name.value_or(QString()), Qt::ElideRight, right - left));
    const QPointF tagAt(left, nameTop + fm.height() + 6);
    const int memberCount = _book.membercount;
    // This id is tested first, so such a book gets the default tag even when it has several
    // members. Other books are tagged as shared from two members up; a book with one member has no
    // tag.
    if (_book.bookId == -1) {
        const QColor fg = theme.color(ColorRole::FavourableV2);
        QColor bg = fg;
        bg.setAlphaF(0.08);
        paintTag(p, tagAt, S::book_default_name(), fg, bg, theme);
    } else if (memberCount > 1) {
        QColor bg = theme.color(ColorRole::AccentV2);
        bg.setAlphaF(0.08);
        const double w
            = paintTag(p, tagAt, S::book_label_share(), theme.color(ColorRole::AccentV2), bg, theme);
        QFont small = theme.font(TextRole::BodySmall);
        small.setPixelSize(11);
        p.setFont(small);
        p.setPen(textRoleColor(TextRole::BodySmall)(theme));
        // Starts 8 after the tag and uses the same height of text plus 6, so the count is centred
        // on the tag's line.
        p.drawText(QRectF(tagAt.x() + w + 8, tagAt.y(), right - tagAt.x() - w - 8,
                       QFontMetricsF(small).height() + 6),
            Qt::AlignLeft | Qt::AlignVCenter, QString::number(memberCount) + u' ' + S::book_member_count());
    }
    // The row places the box itself: flush with the right padding and centred in height, worked
    // out from the current size.
    _check->setGeometry(width() - kPad - _check->sizeHint().width(),
        (height() - _check->sizeHint().height()) / 2, _check->sizeHint().width(),
        _check->sizeHint().height());
}

StatFilterBookList::StatFilterBookList(
    BookFilter *chosen, std::function<void(const Book &)> onTap, QWidget *parent)
    : QWidget(parent)
    , _chosen(chosen)
    , _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("stat_filter_book_list"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    _title = themedLabel(S::title_choose_book(), textStyleOf(TextRole::BodyMedium, std::nullopt, 700),
        textRoleColor(TextRole::BodyMedium), this);
    _title->setContentsMargins(12, 0, 12, 0);
    column->addWidget(_title);
    column->addSpacing(12);
    _rows = new QVBoxLayout;
    _rows->setSpacing(0);
    column->addLayout(_rows);
    _presenter = new BookListPresenterImpl(this, this);
    // Queued, because a row's tap can change this filter: the row's handler must return before
    // rebuild() discards the row.
    if (_chosen)
        connect(_chosen, &BookFilter::changed, this, &StatFilterBookList::rebuild, Qt::QueuedConnection);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    // No books are loaded yet, so this first pass just hides the card.
    rebuild();
}

void StatFilterBookList::start()
{
    // The presenter is passed as an argument, not captured: a coroutine keeps its parameters in
    // its own frame, while captures belong to the lambda object, a temporary that is gone when
    // this statement ends.
    fireAndForget(
        [](QPointer<BookListPresenterImpl> presenter) -> QCoro::Task<> {
            if (presenter)
                co_await presenter->refresh(BookVisibility::kAll, false);
        }(_presenter),
        "statistics filter: books");
}

// May be called more than once per load; each list with books replaces the one before. A missing
// or empty list is ignored, so rows already on screen survive it.
void StatFilterBookList::onGetList(std::optional<QList<Book>> list, bool)
{
    if (!list || list->isEmpty())
        return;
    _books = *list;
    rebuild();
}

QList<StatBookChooseRow *> StatFilterBookList::rows() const
{
    return findChildren<StatBookChooseRow *>(Qt::FindDirectChildrenOnly);
}

void StatFilterBookList::rebuild()
{
    for (StatBookChooseRow *row : rows()) {
        _rows->removeWidget(row);
        row->hide();
        row->deleteLater();
        // Takes the row out of rows() at once, though its deletion waits for the event loop.
        row->setParent(nullptr);
    }
    setVisible(!_books.isEmpty());
    for (const Book &b : _books) {
        // Without a filter the rows are still listed, just with none marked.
        auto *row = new StatBookChooseRow(b, _chosen && _chosen->contains(b.bookId), this);
        // The book is copied into the handler, as `_books` can be replaced by a later onGetList().
        row->setOnTap([this, b] {
            if (_onTap)
                _onTap(b);
        });
        _rows->addWidget(row);
    }
}

void StatFilterBookList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBg(p, QRectF(rect()), buildCardBg(currentTheme()));
}

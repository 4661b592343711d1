/*
 * Provides two chooser sheets, one for book covers and one for book types, which report a choice
 * through callbacks. Both read local data first and ask the server when the presenter says the
 * data is due. The cover sheet runs this itself in load and fills a grid whose cells keep their
 * value in a data role; painting and tapping both read that role. The type sheet supplies loading,
 * row painting and tap handling as overrides of its list base class. Pending loads check that the
 * sheet still exists before using it.
 */
#include "ui/book/type/book_cover_type_sheets.h"

#include "bean/book.h"
#include "core/async/fire_and_forget.h"
#include "core/book/book_reads_presenter.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/image/upload_image_tips_sheet.h"
#include "ui/widget/option_row_styles.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Width divided by height, used by the grid to derive a cell's height from its width.
constexpr double kCoverRatio = 2.4785714285714286;
constexpr int kGap = 10;

// Paints a cell by the value in its data role: the upload marker, "-" for no cover, or else an
// image address.
class CoverCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A cover fills its grid cell.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The cast requires the delegate's parent to be a list view, so it must be created with
        // the grid as its parent.
        return static_cast<QListView *>(parent())->gridSize();
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &theme = currentTheme();
        const QString cell = index.data(Qt::UserRole + 1).toString();
        // Half the gap is trimmed on each side, so neighbouring covers end up a full gap of 10
        // apart.
        const QRectF r = QRectF(option.rect).adjusted(kGap / 2.0, kGap / 2.0, -kGap / 2.0, -kGap / 2.0);
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(r, 8, 8);
        TextStyle bold;
        bold.size = 14;
        bold.weight = 700;
        p->setFont(bold.font());
        if (cell == QLatin1String(ChooseBookCoverSheet::kUploadCell)) {
            const QImage bg
                = IconPixmapCache::instance().icon(Book::CUSTOM_COVER_BG(), (r.size() * dpr).toSize());
            p->setClipPath(shape);
            if (!bg.isNull())
                p->drawImage(r, bg);
            // A veil at 60 percent opacity lies between the picture and the label to keep the text
            // readable; it is drawn even when the picture is missing.
            QColor veil = currentTheme().color(ColorRole::MediaShadeV2);
            veil.setAlphaF(0.6f);
            p->fillPath(shape, veil);
            p->setClipping(false);
            p->setPen(theme.color(ColorRole::OnAccentV2));
            p->drawText(r, Qt::AlignCenter, S::upload_image());
        } else if (cell == QStringLiteral("-")) {
            p->fillPath(shape, theme.color(ColorRole::CardBgV2));
            p->setPen(QPen(theme.color(ColorRole::DividerV2), 1));
            p->drawPath(shape);
            p->setPen(theme.color(ColorRole::PrimaryTextV2));
            p->drawText(r, Qt::AlignCenter, S::book_cover_empty());
        } else {
            const QImage img = IconPixmapCache::instance().icon(cell, (r.size() * dpr).toSize());
            // An image that is not available leaves a plain rounded tile, which can still be
            // chosen.
            if (img.isNull()) {
                p->fillPath(shape, theme.color(ColorRole::SubtleBgV2));
            } else {
                p->setClipPath(shape);
                p->drawImage(r, img);
                p->setClipping(false);
            }
        }
        // Drawn last and after the clip is removed, so the picture does not cover the ring and its
        // outer half is not cut off.
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(theme.color(ColorRole::FocusRingV2), 2));
            p->setBrush(Qt::NoBrush);
            p->drawPath(shape);
        }
        p->restore();
    }
};

// A grid of two columns that can be used from the keyboard. It reports the activated row through
// onActivate and leaves its meaning to the sheet.
class CoverGrid : public QListView {
public:
    using QListView::QListView;
    std::function<void(int)> onActivate;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QListView::resizeEvent(e);
        // Two cells share the width, with 2 pixels held back so that both fit in one line. A
        // viewport of 342 gives cells 170 wide and 68 + 10 = 78 high; the added gap is what the
        // delegate trims again. Very narrow views stop at 40.
        const int cell = std::max(40, (viewport()->width() - 2) / 2);
        setGridSize(QSize(cell, int(cell / kCoverRatio) + kGap));
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Return, Enter and Space act on the current cell. Other keys, and these without a current
        // cell or callback, go to the base class, which handles moving around.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            && currentIndex().isValid() && onActivate) {
            onActivate(currentIndex().row());
            return;
        }
        QListView::keyPressEvent(e);
    }
};
} // namespace

ChooseBookCoverSheet::ChooseBookCoverSheet(
    std::function<void(const QString &)> onChoose, std::function<void()> onUpload, QWidget *parent)
    : QWidget(parent)
    , _onChoose(std::move(onChoose))
    , _onUpload(std::move(onUpload))
    , _presenter(new BookReadsPresenter(this))
{
    setObjectName(QStringLiteral("choose_book_cover_sheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 0, 12, 12);
    auto *grid = new CoverGrid(this);
    _grid = grid;
    grid->setObjectName(QStringLiteral("book_cover_grid"));
    grid->setFrameShape(QFrame::NoFrame);
    grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    grid->setViewMode(QListView::IconMode);
    grid->setResizeMode(QListView::Adjust);
    grid->setMovement(QListView::Static);
    grid->setUniformItemSizes(true);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setItemDelegate(new CoverCellDelegate(grid));
    _model = new QStandardItemModel(this);
    grid->setModel(_model);
    QPointer<ChooseBookCoverSheet> self = this;
    // Keys and clicks both end in tapCell, so the two inputs behave alike.
    grid->onActivate = [self](int row) {
        if (self)
            self->tapCell(row);
    };
    connect(grid, &QListView::clicked, this, [self](const QModelIndex &i) {
        if (self)
            self->tapCell(i.row());
    });
    _state = themedLabel(QString(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint), this);
    _state->setAlignment(Qt::AlignCenter);
    // Shown until the first covers arrive or showCovers replaces it with the text for no data.
    _state->setText(QStringLiteral("…"));
    col->addWidget(_state);
    col->addWidget(grid, 1);
    setMinimumHeight(320);
    // Loading starts from the event loop, after the constructor has returned. With `this` as
    // context the timer does not fire once the sheet is deleted.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->load(), "book covers");
    });
}

// Shows the cached covers at once and replaces them when a fetch is due.
QCoro::Task<> ChooseBookCoverSheet::load()
{
    QPointer<ChooseBookCoverSheet> self = this;
    const Result<QStringList> local = co_await _presenter->localCovers();
    if (!self)
        co_return;
    // A failed local read counts as an empty cache, which coversDue then judges.
    const QStringList cached = local ? local.value() : QStringList();
    if (!cached.isEmpty())
        showCovers(cached);
    if (!BookReadsPresenter::coversDue(cached)) {
        co_return;
    }
    const Result<QStringList> fetched = co_await _presenter->fetchCovers();
    if (!self)
        co_return;
    // When the fetch fails the cached covers are shown again; if there are none either, the sheet
    // says that there is no data.
    showCovers(fetched ? fetched.value() : cached);
}

void ChooseBookCoverSheet::showCovers(QStringList covers)
{
    _model->clear();
    // Without covers there is nothing to choose, not even the two tiles.
    _state->setVisible(covers.isEmpty());
    _state->setText(S::common_no_data());
    if (covers.isEmpty())
        return;
    // The upload tile and the empty tile come before the covers, so three covers make five rows.
    QStringList all { QString::fromLatin1(kUploadCell), QStringLiteral("-") };
    for (const QString &c : std::as_const(covers))
        all << Book::coverAddress(c);
    for (const QString &c : all) {
        // The item's text is a readable label that the delegate does not paint. The value used for
        // painting and choosing is the role set below.
        auto *item = new QStandardItem(c == QLatin1String(kUploadCell) ? S::upload_image()
                : c == QStringLiteral("-")                             ? S::book_cover_empty()
                                                                       : S::book_item_cover());
        item->setData(c, Qt::UserRole + 1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        _model->appendRow(item);
    }
    // Clearing the model dropped the current cell; making the first one current gives the keyboard
    // a starting point.
    if (!_grid->currentIndex().isValid())
        _grid->setCurrentIndex(_model->index(0, 0));
}

// Values in row order, so a row number from the grid is also an index into this list.
QStringList ChooseBookCoverSheet::cells() const
{
    QStringList out;
    for (int i = 0; i < _model->rowCount(); ++i)
        out << _model->index(i, 0).data(Qt::UserRole + 1).toString();
    return out;
}

// The upload marker opens the tips instead of being reported as a cover. Any other value goes to
// the callback unchanged, including "-" for no cover. Closing the sheet after a choice is left to
// the callback.
void ChooseBookCoverSheet::tapCell(int index)
{
    const QStringList all = cells();
    if (index < 0 || index >= all.size())
        return;
    if (all[index] == QLatin1String(kUploadCell)) {
        fireAndForget(startUpload(), "book cover upload tips");
        return;
    }
    if (_onChoose)
        _onChoose(all[index]);
}

QCoro::Task<> ChooseBookCoverSheet::startUpload()
{
    QPointer<ChooseBookCoverSheet> self = this;
    // The tips sheet reports a confirmation through a callback, while the wait below ends when it
    // is finished. The shared flag tells the two outcomes apart: without a confirmation the cover
    // sheet stays open and no upload starts.
    auto confirmed = std::make_shared<bool>(false);
    std::function<void()> onConfirm = [confirmed] { *confirmed = true; };
    auto tips = UploadImageTipsSheet::show(this, onConfirm);
    co_await std::move(tips);
    if (!self || !*confirmed)
        co_return;
    // Copied first because closing the route can delete this sheet and its members; the local copy
    // can still be called afterwards.
    const auto upload = _onUpload;
    closeRouteOf(this);
    if (upload)
        upload();
}

namespace {
AbsListSheetOptions typeSheetOptions(QString title)
{
    AbsListSheetOptions o;
    o.title = std::move(title);
    o.isV2 = true;
    o.semanticsIdentifier = QStringLiteral("choose_book_type_sheet");
    return o;
}
} // namespace

ChooseBookTypeSheet::ChooseBookTypeSheet(
    QString title, std::function<void(const BookType &)> onChoose, QWidget *parent)
    : AbsListSheetWidget<BookType>(typeSheetOptions(std::move(title)), std::nullopt, parent)
    , _onChoose(std::move(onChoose))
    , _presenter(new BookReadsPresenter(this))
{
}

// An empty optional stands for a failed read or a sheet that is gone, which differs from a
// successful read of an empty list.
QCoro::Task<std::optional<QList<BookType>>> ChooseBookTypeSheet::loadFromDB()
{
    QPointer<ChooseBookTypeSheet> self = this;
    const Result<QList<BookType>> r = co_await _presenter->localTypes();
    if (!self || !r)
        co_return std::nullopt;
    co_return r.value();
}

QCoro::Task<bool> ChooseBookTypeSheet::needRefresh(std::optional<QList<BookType>> local)
{
    // A local read without a result is judged like an empty list.
    co_return BookReadsPresenter::typesDue(local.value_or(QList<BookType>()));
}

QCoro::Task<std::optional<QList<BookType>>> ChooseBookTypeSheet::loadFromAPI()
{
    QPointer<ChooseBookTypeSheet> self = this;
    const Result<QList<BookType>> r = co_await _presenter->fetchTypes();
    if (!self || !r)
        co_return std::nullopt;
    co_return r.value();
}

int ChooseBookTypeSheet::itemHeight(int, int) const
{
    return 64;
}

// Paints a row as an optional icon with the name above the description. The index must be valid,
// since `at` does not accept one outside the list.
void ChooseBookTypeSheet::paintItem(QPainter &p, const QRect &rect, int index) const
{
    const AppTheme &theme = currentTheme();
    const BookType &t = items().at(index);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    int left = rect.left() + 16;
    if (t.icon && !t.icon->isEmpty()) {
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QImage icon = IconPixmapCache::instance().icon(*t.icon, QSize(int(32 * dpr), int(32 * dpr)));
        if (!icon.isNull())
            p.drawImage(QRectF(left, rect.center().y() - 16, 32, 32), icon);
        // The text moves right by 44 (32 for the icon and 12 of space) even when the icon could
        // not be loaded, so it stays aligned with other rows that name one.
        left += 44;
    }
    const TextStyle &body = theme.text(TextRole::BodyMedium);
    const TextStyle &small = theme.text(TextRole::BodySmall);
    // A row 64 high keeps 44 for text after 10 above and below, which gives the name and the
    // description 22 each.
    const QRect text(left, rect.top() + 10, rect.right() - 16 - left, rect.height() - 20);
    p.setFont(body.font());
    p.setPen(body.color);
    p.drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2),
        Qt::AlignLeft | Qt::AlignVCenter, t.name.value_or(QString()));
    p.setFont(small.font());
    p.setPen(theme.color(ColorRole::SecondaryTextV2));
    p.drawText(QRect(text.left(), text.center().y(), text.width(), text.height() / 2),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(small.font()).elidedText(t.desc.value_or(QString()), Qt::ElideRight, text.width()));
    paintDivider(p, rect, theme);
    p.restore();
}

QString ChooseBookTypeSheet::itemLabel(int index) const
{
    // Unlike `at`, `value` returns a default type for an index outside the list.
    return items().value(index).name.value_or(QString());
}

// Reports the tapped type and leaves the sheet open; the callback decides when to close it. An
// index outside the list is ignored.
void ChooseBookTypeSheet::onItemTapped(int index)
{
    if (index >= 0 && index < items().size() && _onChoose)
        _onChoose(items().at(index));
}

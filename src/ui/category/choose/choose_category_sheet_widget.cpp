#include "ui/category/choose/choose_category_sheet_widget.h"

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/category/choose_category_presenter.h"
#include "core/session/session_context.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "ui/category/choose/category_choose_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double kArrow = 12;

} // namespace

ChooseCategoryBookAction::ChooseCategoryBookAction(QWidget *parent)
    : DVHeaderActionV2(parent)
{
    setSemantics(QStringLiteral("choose_category_book"));
    setCursor(Qt::PointingHandCursor);
}

void ChooseCategoryBookAction::setText(QString text)
{
    _text = std::move(text);
    setSemanticsLabel(_text);
    updateGeometry();
    update();
}

QSize ChooseCategoryBookAction::sizeHint() const
{
    const QFontMetricsF fm(currentTheme().text(TextRole::BodyMedium).font());
    return QSizeF(fm.horizontalAdvance(_text) + 4 + kArrow, 28).toSize();
}

void ChooseCategoryBookAction::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    if (hasFocus())
        p.fillRect(rect(), theme.color(ColorRole::SelectedItemSoftBgV2));
    const QColor accent = theme.color(ColorRole::Secondary);
    const QFont font = theme.text(TextRole::BodyMedium).font();
    p.setFont(font);
    p.setPen(accent);
    const QRectF text(0, 0, width() - kArrow - 4, height());
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(_text, Qt::ElideRight, text.width()));
    const double cx = width() - kArrow / 2;
    const double cy = height() / 2.0;
    QPainterPath chevron;
    chevron.moveTo(cx - 2, cy - 4);
    chevron.lineTo(cx + 2, cy);
    chevron.lineTo(cx - 2, cy + 4);
    p.setPen(QPen(accent, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

ChooseCategorySheetWidget::ChooseCategorySheetWidget(QString title, std::optional<qint64> bookId, int depth,
    int type, OnSelect onSelect, Options options, QWidget *parent)
    : QWidget(parent)
    , _bookId(bookId)
    , _depth(depth)
    , _type(type)
    , _onSelect(std::move(onSelect))
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("choose_category_sheet"));
    _presenter = new ChooseCategoryPresenter(
        [this](QList<Category> rows, bool loading) { onRows(std::move(rows), loading); }, this);

    auto *body = new QWidget();
    body->setMinimumHeight(240);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    _list = new CategoryChooseListView(body);
    _list->setOnSelect([this](const Category &c) {
        if (_onSelect)
            _onSelect(c, _book);
    });
    column->addWidget(_list, 1);
    _empty = new QLabel(S::common_no_data(), body);
    _empty->setObjectName(QStringLiteral("choose_category_empty"));
    _empty->setAlignment(Qt::AlignCenter);
    bindThemePalette(_empty, { { QPalette::WindowText, roleColor(ColorRole::Hint) } });
    _empty->hide();
    column->addWidget(_empty, 1);
    _spinner = new ActivityIndicator(10, {}, body);
    column->addWidget(_spinner, 0, Qt::AlignHCenter);

    DVBottomSheetV2::Options o;
    o.title = std::move(title);
    o.child = body;
    if (_o.withBookEntry) {
        _bookAction = new ChooseCategoryBookAction();
        _bookAction->setOnTap(
            [this] { fireAndForget(_chooseBook(), "ChooseCategorySheetWidget._chooseBook"); });
        o.headerActions << _bookAction;
    }
    auto *sheet = new DVBottomSheetV2(std::move(o), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet);

    if (_o.withBookEntry) {
        const BookManager &books = BookManager::instance();
        if (_bookId && *_bookId == books.getCurrentBookId())
            _book = books.currentBook();
        else if (_bookId.value_or(-1) == -1)
            _book = Book::newDefaultBook();
        updateBookAction();
    }
    // After the first frame: the book lookup and the first load.
    QTimer::singleShot(0, this, [this] {
        if (_o.withBookEntry && !_book && _bookId)
            fireAndForget(_findBook(), "ChooseCategorySheetWidget._findBook");
        fireAndForget(loadData(), "ChooseCategorySheetWidget.loadData");
    });
}

ChooseCategorySheetWidget::~ChooseCategorySheetWidget() = default;

QWidget *ChooseCategorySheetWidget::emptyPlaceHolder() const
{
    return _empty;
}

void ChooseCategorySheetWidget::updateBookAction()
{
    if (_bookAction)
        _bookAction->setText(_book ? _book->name.value_or(QString()) : S::book());
}

QCoro::Task<> ChooseCategorySheetWidget::_findBook()
{
    QPointer self = this;
    const qint64 id = _bookId.value_or(-1);
    std::optional<Book> found = co_await ChooseCategoryPresenter::findBook(id);
    if (!self || !found || _bookId != id)
        co_return;
    _book = std::move(found);
    updateBookAction();
}

QCoro::Task<> ChooseCategorySheetWidget::loadData()
{
    _loading = true;
    _spinner->show();
    co_await _presenter->load(_bookId, _type, _depth, _o.excludeIds, _book);
}

void ChooseCategorySheetWidget::onRows(QList<Category> rows, bool loading)
{
    _loading = loading;
    _spinner->setVisible(loading);
    _list->categoryModel()->setCategories(std::move(rows));
    const bool empty = _list->categoryModel()->rowCount() == 0;
    _empty->setVisible(empty && !loading);
    _list->setVisible(!empty);
}

void ChooseCategorySheetWidget::onBookPicked(const Book &picked)
{
    if (_book && _book->bookId == picked.bookId)
        return;
    _book = picked;
    _bookId = picked.bookId;
    updateBookAction();
    fireAndForget(loadData(), "ChooseCategorySheetWidget.loadData");
}

QCoro::Task<> ChooseCategorySheetWidget::_chooseBook()
{
    QPointer self = this;
    QVariantMap args;
    args.insert(QStringLiteral("currentBookId"), _book ? _book->bookId : qint64(-2));
    // The book chooser closes with the tapped book's id.
    const QVariant id = co_await NamedRoutes::pushForResult(QStringLiteral("ChooseBookSheetV2"), args, this);
    if (!self || !id.isValid())
        co_return;
    const std::optional<Book> picked
        = co_await BookDao().findByUserAndId(id.toLongLong(), SessionContext::instance().loginUserId());
    if (!self || !picked)
        co_return;
    onBookPicked(*picked);
}

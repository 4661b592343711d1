/*
 * Shows the log of image uploads as a filterable list, and one upload in detail. Both pages feed a
 * TwoLineListModel and let TwoLineDelegate paint its rows. On the log page the first display, the
 * refresh button, F5, the pull gesture, clearing and a new filter all end in _load, which reads
 * the log for _filter, replaces _traces and the model rows together and lets refresh choose what
 * is visible. _request numbers the loads so that only the latest one may publish its result.
 * openTrace passes a trace to the detail route by its row number, so rows and _traces must stay in
 * the same order.
 */
#include "ui/settings/labs/image_upload_analysis_page.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/settings/labs/image_upload_log.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/settings/settings_kit.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

// ---- rows ------------------------------------------------------------------

void TwoLineListModel::setRows(QList<Row> rows)
{
    // A full reset, since each load replaces the whole list; indexes that views held before it are
    // no longer valid.
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int TwoLineListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant TwoLineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row &r = _rows[index.row()];
    switch (role) {
    // The joined text serves screen readers and other generic users of the model; the delegate
    // asks for title and subtitle by their own roles.
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.title + QStringLiteral("，") + r.subtitle;
    case TitleRole:
        return r.title;
    case SubtitleRole:
        return r.subtitle;
    case IconRole:
        // The enum travels as an int, and the delegate casts it back.
        return int(r.icon);
    case ChevronRole:
        return r.chevron;
    default:
        return {};
    }
}

TwoLineDelegate::TwoLineDelegate(bool dense, QObject *parent)
    : QStyledItemDelegate(parent)
    , _dense(dense)
{
}

QSize TwoLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Uses the same two fonts as paint, so the height fits what is drawn. With font heights of 20
    // and 16 a dense row is 36 + 12 + 4 = 52 high; otherwise twice the row padding takes the place
    // of the 12.
    const AppTheme &theme = currentTheme();
    const int lines = QFontMetrics(theme.font(TextRole::BodyLarge)).height()
        + QFontMetrics(theme.font(TextRole::BodySmall)).height();
    return { option.rect.width(), lines + (_dense ? 12 : 2 * _style.rowPadding) + 4 };
}

void TwoLineDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = currentTheme();
    // The view uses one painter for its rows, so pen, brush, font and render hint are put back at
    // the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
        p->fillRect(r, theme.color(ColorRole::DividerV2));
    // left and right are the edges of the space still free for text; the icon and the chevron each
    // push their edge inwards. In a row 400 wide starting at 0, right begins at 399 - 16 = 383 and
    // a chevron brings it to 358.
    int left = r.left() + 16;
    const auto icon = TwoLineListModel::Icon(index.data(TwoLineListModel::IconRole).toInt());
    if (icon != TwoLineListModel::Icon::none) {
        const QColor ink = icon == TwoLineListModel::Icon::success ? _style.success : _style.problem;
        const QRectF box(left, r.center().y() - _style.iconSize / 2.0, _style.iconSize, _style.iconSize);
        // The round cap also matters for the problem sign below: it makes the single drawPoint a
        // round dot.
        p->setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(box.adjusted(2, 2, -2, -2));
        const QPointF c = box.center();
        // A tick for success, otherwise an exclamation mark; both are placed by offsets from the
        // centre of the circle.
        if (icon == TwoLineListModel::Icon::success) {
            p->drawPolyline(QPolygonF { c + QPointF(-4.5, 0), c + QPointF(-1.5, 3.5), c + QPointF(5, -3.5) });
        } else {
            p->drawLine(c + QPointF(0, -5), c + QPointF(0, 1.5));
            p->drawPoint(c + QPointF(0, 4.5));
        }
        left += _style.iconSize + 16;
    }
    int right = r.right() - 16;
    if (index.data(TwoLineListModel::ChevronRole).toBool()) {
        paintChevron(*p, QRectF(right - 17, r.center().y() - 8.5, 17, 17),
            ChevronStyle { 17, theme.color(ColorRole::Hint), true });
        right -= 17 + 8;
    }
    const QFont titleFont = theme.font(TextRole::BodyLarge);
    const QFont subFont = theme.font(TextRole::BodySmall);
    const int titleH = QFontMetrics(titleFont).height();
    const int subH = QFontMetrics(subFont).height();
    // Centres the two lines and their gap of 2 as one block. With heights of 20 and 16 the block
    // is 38, so it starts 19 above the centre and the subtitle 22 below that start.
    const int top = r.center().y() - (titleH + subH + 2) / 2;
    // A row narrower than its icon and margins would give a negative width; it is held at 0.
    const int width = std::max(0, right - left);
    p->setFont(titleFont);
    p->setPen(theme.color(ColorRole::MainText));
    p->drawText(QRect(left, top, width, titleH), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(
            index.data(TwoLineListModel::TitleRole).toString(), Qt::ElideRight, width));
    p->setFont(subFont);
    p->setPen(theme.color(ColorRole::Hint));
    p->drawText(QRect(left, top + titleH + 2, width, subH), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subFont).elidedText(
            index.data(TwoLineListModel::SubtitleRole).toString(), Qt::ElideRight, width));
    // QRect::bottom is the last pixel row inside the rectangle, so the hairline stays within this
    // row. It starts at the text margin and runs to the right edge.
    p->fillRect(QRectF(r.left() + 16, r.bottom(), r.width() - 16, 1), theme.color(ColorRole::Divider));
    p->restore();
}

// ---- log page --------------------------------------------------------------

namespace upload_log_detail {
// The outlined drop-down of the status filter: its label in the border,
// the current choice and a down chevron.
class FilterField : public DVTappable {
public:
    explicit FilterField(QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("image_upload_filter"), S::image_upload_filter_status());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Colours are looked up at paint time, so a repaint is enough to follow a theme change.
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }
    void setValue(const QString &value)
    {
        _value = value;
        // The value is drawn by hand and would go unheard, so the accessible name carries both the
        // label and the value.
        setAccessibleName(S::image_upload_filter_status() + QStringLiteral("，") + value);
        update();
    }
    QString value() const { return _value; }
    QSize sizeHint() const override
    {
        return { 240, QFontMetrics(currentTheme().font(TextRole::BodyLarge)).height() + 30 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont labelFont = theme.font(TextRole::BodySmall);
        const int labelH = QFontMetrics(labelFont).height();
        // The top edge lies half a label height down, so the label straddles it: a label 16 high
        // fills 0 to 16 and the border runs at 8. The half pixel on the other sides keeps the thin
        // line within the widget.
        const QRectF frame = QRectF(rect()).adjusted(0.5, labelH / 2.0, -0.5, -0.5);
        p.setPen(QPen(
            hasFocus() ? theme.color(ColorRole::Secondary) : theme.color(ColorRole::OutlinedButtonBorder),
            hasFocus() ? 1.6 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 4, 4);
        const QString label = S::image_upload_filter_status();
        const int labelW = QFontMetrics(labelFont).horizontalAdvance(label) + 8;
        // Must follow the frame: it wipes out a piece of the border for the label. The piece
        // starts at 10 and the text at 14, and the extra 8 in the width leaves 4 pixels free on
        // each side.
        p.fillRect(QRectF(10, 0, labelW, labelH), theme.color(ColorRole::Background));
        p.setFont(labelFont);
        p.setPen(theme.color(ColorRole::Hint));
        p.drawText(QRectF(14, 0, labelW, labelH), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.setFont(theme.font(TextRole::BodyLarge));
        p.setPen(theme.color(ColorRole::MainText));
        // The text box stops 40 before the frame's right edge and the chevron starts at 30, which
        // leaves 10 between them.
        p.drawText(frame.adjusted(14, 0, -40, 0), Qt::AlignLeft | Qt::AlignVCenter, _value);
        paintChevron(p, QRectF(frame.right() - 30, frame.center().y() - 8.5, 17, 17),
            ChevronStyle { 17, theme.color(ColorRole::Hint), false });
        if (isDown())
            p.fillPath(
                [&] {
                    QPainterPath path;
                    path.addRoundedRect(frame, 4, 4);
                    return path;
                }(),
                theme.color(ColorRole::DividerV2));
    }

private:
    QString _value;
};

void styleList(QListView *list)
{
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setMouseTracking(true);
    // Viewport and style sheet both give up their background, so the settings surface behind the
    // list shows through.
    list->viewport()->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("background: transparent"));
}
} // namespace upload_log_detail

ImageUploadAnalysisPage::ImageUploadAnalysisPage(QWidget *parent)
    : QWidget(parent)
{
    namespace d = upload_log_detail;
    setObjectName(QStringLiteral("image_upload_analysis_page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The callbacks below can be called from outside the page's own code, so each tests this
    // pointer before using the page.
    QPointer self = this;
    auto *refreshButton = new DVRefreshAppBarButton(
        [self] {
            if (self)
                fireAndForget(self->_load(), "upload log reload");
        },
        QStringLiteral("image_upload_refresh"), this);
    SimpleBarActionOptions clear;
    clear.title = S::common_clear();
    clear.tooltips = S::common_clear();
    clear.semanticsIdentifier = QStringLiteral("image_upload_clear");
    auto *clearAction = DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                fireAndForget(self->_clear(), "upload log clear");
        },
        clear, this);
    // Created before the body because the app bar needs it as its scroll area; it moves into the
    // body further down.
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("image_upload_list"));
    BuildAppBarOptions bar;
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.actions = { refreshButton, clearAction };
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    outer->addWidget(buildAppBar(S::image_upload_analysis(), bar, this));

    QWidget *body = buildSettingsSurface(this);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 12, 0, 0);
    col->setSpacing(8);
    auto *field = new d::FilterField(body);
    // Kept through a more general pointer type; setFilter casts it back, so nothing but a
    // FilterField may be stored there.
    _filterField = field;
    field->setValue(ImageUploadLog::filterText(_filter));
    field->setOnTap([self] {
        if (self)
            fireAndForget(self->chooseFilter(), "upload log filter");
    });
    auto *fieldBox = new QHBoxLayout();
    fieldBox->setContentsMargins(16, 0, 16, 0);
    fieldBox->addWidget(field);
    col->addLayout(fieldBox);

    _model = new TwoLineListModel(this);
    // setParent hides a widget, so the list stays out of sight until refresh shows it.
    _list->setParent(body);
    _list->setModel(_model);
    _list->setItemDelegate(new TwoLineDelegate(false, _list));
    d::styleList(_list);
    DVRefreshIndicatorOptions pull;
    pull.onRefresh = [self] { return pullReload(self); };
    new DVRefreshIndicator(_list, std::move(pull));
    connect(_list, &QListView::activated, this, [this](const QModelIndex &i) { openTrace(i.row()); });
    // Where the style activates items on a single click, activated has already opened the trace,
    // and opening it here too would push the page twice. Elsewhere this handler is what makes one
    // click enough.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &i) {
        if (!_list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, _list))
            openTrace(i.row());
    });
    col->addWidget(_list, 1);
    _spinner = new ActivityIndicator(12, QColor(), body);
    _spinner->setObjectName(QStringLiteral("image_upload_loading"));
    col->addWidget(_spinner, 1, Qt::AlignCenter);
    _empty = themedLabel(
        S::image_upload_empty(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint), body);
    _empty->setObjectName(QStringLiteral("image_upload_empty"));
    _empty->setAlignment(Qt::AlignCenter);
    col->addWidget(_empty, 1);
    outer->addWidget(body, 1);
    refresh();
    // The constructor does not wait for the log; the page stands with its spinner until the read
    // completes.
    fireAndForget(_load(), "upload log");
}

// Exactly one of the three is visible: the spinner while loading, then the empty label or the
// list, depending on _traces. Call it after changing either value.
void ImageUploadAnalysisPage::refresh()
{
    _spinner->setVisible(_loading);
    _empty->setVisible(!_loading && _traces.empty());
    _list->setVisible(!_loading && !_traces.empty());
}

QCoro::Task<> ImageUploadAnalysisPage::_load()
{
    QPointer self = this;
    // Each load takes the next number. If load 1 is still reading when a new filter starts load 2,
    // load 1 finds 1 != 2 on its return and leaves without touching the rows; the spinner then
    // stays until load 2 is done.
    const quint64 request = ++_request;
    _loading = true;
    refresh();
    auto read = ImageUploadLog::list(_filter);
    Result<std::vector<ImageUploadTrace>> traces = co_await std::move(read);
    // The page may have been destroyed during the wait, so self is tested before the member
    // _request is read.
    if (!self || request != _request)
        co_return;
    // A database that cannot be read shows as an empty log.
    _traces = traces ? std::move(traces).value() : std::vector<ImageUploadTrace> {};
    // One row per trace in the same order, and no suspension between filling _traces and setting
    // the rows, so a row number is a valid index into _traces. A status other than "success" gets
    // the problem icon.
    QList<TwoLineListModel::Row> rows;
    rows.reserve(qsizetype(_traces.size()));
    for (const ImageUploadTrace &t : _traces)
        rows.append({ ImageUploadLog::statusText(t.status) + QStringLiteral(" · ") + t.source,
            ImageUploadLog::subtitle(t),
            t.status == QLatin1String("success") ? TwoLineListModel::Icon::success
                                                 : TwoLineListModel::Icon::problem,
            true });
    _model->setRows(std::move(rows));
    _loading = false;
    refresh();
}

QCoro::Task<> ImageUploadAnalysisPage::pullReload(QPointer<ImageUploadAnalysisPage> page)
{
    // Takes a QPointer by value, so a pull that arrives after the page is gone ends here without
    // calling into it.
    if (!page)
        co_return;
    auto load = page->_load();
    co_await std::move(load);
}

QCoro::Task<> ImageUploadAnalysisPage::_clear()
{
    QPointer self = this;
    auto clear = ImageUploadLog::clear();
    co_await std::move(clear);
    // After the wait the page may be gone. If it is not, the log is read again instead of just
    // emptying the list, so the page shows what is really stored.
    if (!self)
        co_return;
    auto load = _load();
    co_await std::move(load);
}

void ImageUploadAnalysisPage::setFilter(std::optional<QString> filter)
{
    // The filter must be stored before _load starts, because _load reads it from the member. An
    // empty optional is a valid choice too, the one chooseFilter names "all".
    _filter = std::move(filter);
    static_cast<upload_log_detail::FilterField *>(_filterField)
        ->setValue(ImageUploadLog::filterText(_filter));
    fireAndForget(_load(), "upload log filter");
}

QCoro::Task<> ImageUploadAnalysisPage::chooseFilter()
{
    QPointer self = this;
    QList<DVSimpleDialogOption *> options;
    const QList<std::optional<QString>> values = ImageUploadLog::filterValues();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const std::optional<QString> value = values[i];
        // The last argument is true for each option but the final one: with three values, i = 0
        // and 1 give true and 2 gives false.
        auto *option = new DVSimpleDialogOption(
            ImageUploadLog::filterText(value),
            [self, value] {
                if (!self)
                    return;
                // The dialog is closed before the filter changes; setFilter then starts the reload
                // on its own, without being awaited.
                if (Navigator *nav = Navigator::of(self); nav && nav->canPop())
                    nav->pop();
                self->setFilter(value);
            },
            i + 1 < values.size());
        option->setObjectName(
            QStringLiteral("image_upload_filter_%1").arg(value.value_or(QStringLiteral("all"))));
        options << option;
    }
    co_await showSimpleOptionDialog(this, S::image_upload_filter_status(), options);
}

void ImageUploadAnalysisPage::openTrace(int row)
{
    // The row comes from a view index, so it is checked against the current traces; -1 from an
    // invalid index is dropped as well.
    if (row < 0 || row >= int(_traces.size()))
        return;
    // QVariant::fromValue copies the trace, so a later reload or clearing of the log does not
    // change the opened detail page.
    NamedRoutes::push(Routes::kImageUploadTraceDetail,
        { { QStringLiteral("trace"), QVariant::fromValue(_traces[size_t(row)]) } }, this);
}

void ImageUploadAnalysisPage::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        fireAndForget(_load(), "upload log reload");
        return;
    }
    // Keys other than F5 go to the base class, which by default ignores them so that a parent
    // widget can handle them.
    QWidget::keyPressEvent(e);
}

// ---- detail page -----------------------------------------------------------

ImageUploadTraceDetailPage::ImageUploadTraceDetailPage(ImageUploadTrace trace, QWidget *parent)
    : QWidget(parent)
    , _trace(std::move(trace))
{
    namespace d = upload_log_detail;
    setObjectName(QStringLiteral("image_upload_trace_detail_page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPointer self = this;
    SimpleBarActionOptions copy;
    copy.title = S::image_upload_copy_summary();
    copy.tooltips = S::image_upload_copy_summary();
    copy.semanticsIdentifier = QStringLiteral("image_upload_copy");
    // As on the log page, the list has to exist before the app bar that scrolls it, and is moved
    // into the body afterwards.
    auto *list = new QListView(this);
    list->setObjectName(QStringLiteral("image_upload_detail_list"));
    BuildAppBarOptions bar;
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.actions = { DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                self->copySummary();
        },
        copy, this) };
    bar.tapScrollToTop = true;
    bar.scrollArea = list;
    outer->addWidget(buildAppBar(S::image_upload_detail(), bar, this));
    QWidget *body = buildSettingsSurface(this);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    _model = new TwoLineListModel(this);
    QList<TwoLineListModel::Row> rows;
    // The rows are filled once, since the page owns its copy of the trace and does not reload it.
    // They have neither icon nor chevron, so the text gets the full width between the margins.
    for (const auto &[label, value] : ImageUploadLog::detailRows(_trace))
        rows.append({ label, value, TwoLineListModel::Icon::none, false });
    _model->setRows(std::move(rows));
    list->setParent(body);
    list->setModel(_model);
    list->setItemDelegate(new TwoLineDelegate(true, list));
    // These rows lead nowhere, so they cannot be selected and do not keep a highlight after a
    // click.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    d::styleList(list);
    col->addWidget(list, 1);
    outer->addWidget(body, 1);
}

void ImageUploadTraceDetailPage::copySummary()
{
    // The copied text comes from toRedactedSummary and not from the rows on screen, so a change to
    // detailRows does not change it by itself.
    copyToClipboard(_trace.toRedactedSummary(), S::image_upload_copied());
}

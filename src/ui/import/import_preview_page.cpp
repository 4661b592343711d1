/*
 * Shows a parsed import as one scrolling list and sends the user's decision, keep or discard, back
 * to the server. The model flattens the pack into rows of four kinds, and the delegate measures
 * and paints each kind from the same row struct. The page owns the pack and a submit state; the
 * action bar is rebuilt from that state whenever it changes. Keeping goes through beforeConfirm(),
 * confirmResult() and then the success sheet, while discarding goes straight to confirmResult()
 * and closes the page.
 */
#include "ui/import/import_preview_page.h"

#include "core/async/fire_and_forget.h"
#include "core/imports/import_writes.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/billlist/bill_item_row.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/import/import_styles.h"
#include "ui/import/import_success_sheet.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"
#include "ui/widget/simple_option_list_sheet.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

// Rows are built once here and never change afterwards, so the model has no reset or insert
// signals to send. Corners and dividers are settled now as well, because they depend on the
// neighbouring rows, which the delegate does not look at.
ImportPreviewModel::ImportPreviewModel(const ImportPack &pack, QObject *parent)
    : QAbstractListModel(parent)
{
    const QList<ImportHeaderRow> headers = ImportPreviewRules::headerRows(pack);
    for (int i = 0; i < headers.size(); ++i) {
        Row r;
        r.header = headers[i];
        r.kind = headers[i].isGroupTitle ? Kind::GroupTitle : Kind::Header;
        if (r.kind == Kind::Header) {
            // Header rows between two group titles form one card. For a title followed by A, B and
            // C, A gets 8 px top corners and no divider, B is square with a divider, and C gets a
            // divider and 8 px bottom corners. A row alone between titles is both first and last,
            // so all four corners are round.
            const bool first = i == 0 || headers[i - 1].isGroupTitle;
            const bool last = i + 1 == headers.size() || headers[i + 1].isGroupTitle;
            r.radii = buildRoundCorner(false, false, 0);
            if (first)
                r.radii.topLeft = r.radii.topRight = ImportStyles::kCardRadius;
            if (last)
                r.radii.bottomLeft = r.radii.bottomRight = ImportStyles::kCardRadius;
            r.divider = !first;
        }
        _rows << r;
    }
    for (int i = 0; i < pack.billList.size(); ++i) {
        Row r;
        r.kind = Kind::Bill;
        // Only the last bill is given rounded corners; the others get default radii, so the bills
        // read as one block.
        const bool last = i + 1 == pack.billList.size();
        r.bill = buildImportBillItemRow(pack.billList[i],
            last ? std::optional<CornerRadii>(buildRoundCorner(true))
                 : std::optional<CornerRadii>(CornerRadii {}),
            true);
        _rows << r;
    }
    // An empty last row gives the list room to scroll beyond the final bill. It is added even when
    // the pack has no bills.
    Row spacer;
    spacer.kind = Kind::Spacer;
    _rows << spacer;
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row &r = _rows[index.row()];
    switch (role) {
    case KindRole:
        return int(r.kind);
    // Other kinds answer with an invalid QVariant, so a caller can tell that the row holds no
    // bill.
    case BillRowRole:
        return r.kind == Kind::Bill ? QVariant::fromValue(r.bill) : QVariant();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (r.kind == Kind::Bill)
            return r.bill.title + QLatin1Char(' ') + r.bill.moneyText;
        return r.header.title + QLatin1Char(' ') + r.header.trailing;
    default:
        return {};
    }
}

// Bill heights depend on the bill's content and the current theme, the other kinds have fixed
// heights. The cast needs the view to use ImportPreviewModel directly; a proxy model in between
// would break it, here and in paint().
QSize ImportPreviewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *m = static_cast<const ImportPreviewModel *>(index.model());
    const auto &row = m->rowAt(index.row());
    switch (row.kind) {
    case ImportPreviewModel::Kind::GroupTitle:
        return { option.rect.width(), ImportStyles::kGroupTitleHeight };
    case ImportPreviewModel::Kind::Header:
        return { option.rect.width(), ImportStyles::kHeaderRowHeight };
    case ImportPreviewModel::Kind::Bill:
        return { option.rect.width(), billRowHeight(row.bill, billRowStyle(currentTheme())) };
    case ImportPreviewModel::Kind::Spacer:
        return { option.rect.width(), ImportStyles::kBillListBottomSpace };
    }
    return {};
}

void ImportPreviewDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *m = static_cast<const ImportPreviewModel *>(index.model());
    const auto &row = m->rowAt(index.row());
    const AppTheme &theme = currentTheme();
    const QRect r = option.rect;
    // The view hands the same painter to every row, so pen, brush, font and render hint are put
    // back at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const int pad = ImportStyles::kRowPadding;
    if (row.kind == ImportPreviewModel::Kind::Bill) {
        paintBillRow(*p, r, row.bill, billRowStyle(theme));
    } else if (row.kind == ImportPreviewModel::Kind::GroupTitle) {
        const TextStyle caption = theme.text(TextRole::BodySmall);
        p->setFont(caption.font());
        p->setPen(theme.color(ColorRole::SubtitleText));
        const QRect text = r.adjusted(pad / 2, 0, -pad / 2, 0);
        p->drawText(text, Qt::AlignLeft | Qt::AlignBottom, row.header.title);
        p->setPen(theme.color(ColorRole::CaptionText));
        p->drawText(text, Qt::AlignRight | Qt::AlignBottom, row.header.trailing);
    } else if (row.kind == ImportPreviewModel::Kind::Header) {
        p->setPen(Qt::NoPen);
        p->setBrush(theme.color(ColorRole::Card));
        p->drawPath(roundedPath(QRectF(r), row.radii));
        if (row.divider)
            p->fillRect(
                QRectF(r.left() + pad, r.top(), r.width() - pad, 0.5), theme.color(ColorRole::Divider));
        const bool clickable = row.header.names.has_value();
        const TextStyle body = theme.text(TextRole::BodyMedium);
        p->setFont(body.font());
        QRect text = r.adjusted(pad, 0, -pad, 0);
        // The chevron takes its space from the right before the texts are placed. In a row 360
        // wide at left 0, text ends at 343, the 14 px arrow starts at 329 and the trailing text
        // ends at 325.
        if (clickable) {
            const QRectF arrow(text.right() - 14, r.center().y() - 7, 14, 14);
            paintChevron(*p, arrow, ChevronStyle { 14, theme.color(ColorRole::Secondary), true });
            text.setRight(int(arrow.left()) - 4);
        }
        const QFontMetricsF fm(body.font());
        // The cast drops the fraction of the width, and the 2 extra pixels make up for it. An
        // advance of 40.6 gives 42, and the title is elided to end another 16 px before that.
        const int trailingWidth = int(fm.horizontalAdvance(row.header.trailing)) + 2;
        p->setPen(clickable ? theme.color(ColorRole::Secondary) : theme.color(ColorRole::Hint));
        p->drawText(text, Qt::AlignRight | Qt::AlignVCenter, row.header.trailing);
        p->setPen(body.color);
        const QRect title = text.adjusted(0, 0, -trailingWidth - pad, 0);
        p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(row.header.title, Qt::ElideRight, title.width()));
    }
    // The base class paint is not called, so the keyboard focus has to be drawn here. The half
    // pixel inset keeps the 1 px line inside the row.
    if (option.state & QStyle::State_HasFocus && row.kind == ImportPreviewModel::Kind::Header) {
        p->setPen(QPen(theme.color(ColorRole::Secondary), 1));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p->restore();
}

ImportPreviewPage::ImportPreviewPage(std::optional<ImportPack> pack, QWidget *parent)
    : QWidget(parent)
    , _pack(std::move(pack))
{
    setObjectName(QStringLiteral("import_preview_page"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::import_preview_title();
    bar.withDivider = true;
    // Without a pack the page is just the app bar and an error text. _list, _model and _bar stay
    // null in that case.
    if (!_pack) {
        _column->addWidget(DVAppBar::build(bar, this));
        auto *error = new QLabel(QStringLiteral("导入错误"), this);
        error->setObjectName(QStringLiteral("import_preview_error"));
        error->setAlignment(Qt::AlignCenter);
        _column->addWidget(error, 1);
        return;
    }
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("import_preview_list"));
    // The list is created before the app bar because the bar's options refer to it; the order on
    // screen comes from the addWidget() calls.
    bar.scrollArea = _list;
    _column->addWidget(DVAppBar::build(bar, this));
    // A view does not take ownership of its model or delegate, so each is given a parent that
    // deletes it.
    _model = new ImportPreviewModel(*_pack, this);
    _list->setModel(_model);
    _list->setItemDelegate(new ImportPreviewDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setUniformItemSizes(false);
    // Viewport and style sheet are both made transparent so that the background filled in
    // paintEvent() shows between the cards.
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    // Only header rows with names react. The delegate draws its chevron on the same test, so a
    // change to one must be made in the other.
    connect(_list, &QListView::activated, this, [this](const QModelIndex &i) {
        const auto &row = _model->rowAt(i.row());
        if (row.kind == ImportPreviewModel::Kind::Header && row.header.names)
            showNames(row.header);
    });
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &i) {
        const auto &row = _model->rowAt(i.row());
        if (row.kind == ImportPreviewModel::Kind::Header && row.header.names)
            showNames(row.header);
    });
    auto *wrap = new QVBoxLayout();
    wrap->setContentsMargins(ImportStyles::kPagePadding.left(), 0, ImportStyles::kPagePadding.right(), 0);
    wrap->addWidget(_list);
    _column->addLayout(wrap, 1);
    buildActions();
}

// Turns _submitState into the two buttons: 0 shows cancel as loading, 1 shows confirm as loading,
// -1 neither. The flags are read while the bar is being built, so each change of state must be
// followed by another call.
void ImportPreviewPage::buildActions()
{
    if (!_pack)
        return;
    delete _bar;
    FloatingPillActionItemV2::Options cancel;
    cancel.label = S::import_preview_btn_cancel();
    cancel.loading = _submitState == 0;
    cancel.color = currentTheme().color(ColorRole::Hint);
    cancel.semanticsIdentifier = QStringLiteral("import_preview_cancel");
    cancel.onTap = [this] { fireAndForget(confirmResult(false), "ImportPreviewPage.cancel"); };
    FloatingPillActionItemV2::Options confirm;
    confirm.label = S::import_preview_btn_confirm();
    confirm.loading = _submitState == 1;
    confirm.highlighted = true;
    confirm.semanticsIdentifier = QStringLiteral("import_preview_confirm");
    confirm.onTap = [this] { beforeConfirm(); };
    _bar = new FloatingPillActionBarV2(
        { new FloatingPillActionItemV2(cancel), new FloatingPillActionItemV2(confirm) },
        QMargins(16, 8, 16, 24), this);
    _bar->setObjectName(QStringLiteral("import_preview_actions"));
    _column->addWidget(_bar);
}

// The pack is checked on the first press only. If that yields a warning, the press ends with the
// dialog and nothing is sent; since _packChecked is already set, the next press goes on to
// confirmResult(). Without a warning the first press submits at once.
void ImportPreviewPage::beforeConfirm()
{
    if (!_packChecked && _pack) {
        _packChecked = true;
        if (const std::optional<QString> warning = ImportPreviewRules::checkImportPack(*_pack)) {
            DVDialogV2TextOptions o;
            o.confirmText = S::common_confirm();
            auto *dialog = DVDialogV2::text(*warning, S::common_tips(), o);
            fireAndForget(
                [](QPointer<QWidget> from, DVDialogV2 *d) -> QCoro::Task<> {
                    if (from)
                        co_await DVDialogV2::show(from, d, QStringLiteral("import_pack_warning"));
                }(this, dialog),
                "ImportPreviewPage.warning");
            return;
        }
    }
    fireAndForget(confirmResult(true), "ImportPreviewPage.confirm");
}

// Takes a decision only while idle, so a second press, or the other button, does nothing during a
// request. After a success the state is not reset, which keeps the page from sending the same pack
// again.
QCoro::Task<> ImportPreviewPage::confirmResult(bool keep)
{
    if (_submitState != -1 || !_pack)
        co_return;
    QPointer self = this;
    _submitState = keep ? 1 : 0;
    buildActions();
    const Result<ImportResult> result = co_await ImportWrites::confirm(_pack->id, keep);
    // The page may have been destroyed during the wait, and the result is then dropped.
    if (!self)
        co_return;
    if (!result) {
        // Back to idle, so that both buttons work again and the user can retry.
        _submitState = -1;
        buildActions();
        co_return;
    }
    if (keep)
        showSuccess();
    else
        closeRouteOf(this);
}

// The sheet's button closes the sheet first and then runs the callback given here, which closes
// this page if it still exists.
void ImportPreviewPage::showSuccess()
{
    QPointer<ImportPreviewPage> self = this;
    // The page is passed as a parameter, not captured: a coroutine copies its parameters into its
    // own frame, whereas captures live in the lambda object, which is gone after this statement.
    fireAndForget(
        [](QPointer<ImportPreviewPage> page) -> QCoro::Task<> {
            if (!page)
                co_return;
            // Named, not temporaries inside the co_await: GCC 12 destroys those twice.
            std::function<QWidget *()> build = [page] {
                return buildImportSuccessSheet([page] {
                    if (page)
                        closeRouteOf(page);
                });
            };
            SheetV2Options options;
            options.routeName = QStringLiteral("import_success_sheet");
            co_await showSheetV2(page, build, options);
        }(self),
        "ImportPreviewPage.success");
}

void ImportPreviewPage::showNames(const ImportHeaderRow &row)
{
    SimpleOptionListSheetOptions o;
    o.title = row.title;
    o.options = row.names.value_or(QStringList());
    o.semanticsIdentifier = QStringLiteral("import_preview_names");
    auto *sheet = new SimpleOptionListSheet(o);
    OverlayOptions overlay = sheet->overlayOptions(window()->size(), QStringLiteral("import_preview_names"));
    fireAndForget(
        [](QPointer<QWidget> from, SimpleOptionListSheet *s, OverlayOptions ov) -> QCoro::Task<> {
            if (from)
                co_await showOverlay(from, OverlayKind::Sheet, s, ov);
        }(this, sheet, overlay),
        "ImportPreviewPage.names");
}

void ImportPreviewPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::Background));
}

/*
 * Shows the change log as a list that paints its own rows, and decides when it appears next to the
 * configuration notices. The dialog starts on a spinner; its first show event starts a coroutine
 * that fetches the log, turns it into rows, fills the model and switches the stack to the list.
 * The delegate measures and paints through one geometry function, so heights and text positions
 * agree. Clicking an article row passes its address to the link opener. showConfigNotices starts
 * the dialog when it is due and then goes on to the pulled configuration.
 */
#include "ui/widget/notice/upgrade_info_dialog.h"

#include "account/account_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/l10n/language_provider.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "generated/l10n/s.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "utils/package_util.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QColor kContentDot(0xFF2E98FF);
const QColor kArticleDot(0xFF6D24DA);
constexpr double kLogFontSize = 13.8;

QFont logFont()
{
    QFont f = currentTheme().text(TextRole::BodyMedium).font();
    // Pixel sizes are whole numbers, so 13.8 becomes 14 here; the line height of description rows
    // is still worked out from 13.8.
    f.setPixelSize(qRound(kLogFontSize));
    return f;
}

QFont headerFont()
{
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.weight = 700;
    return s.font();
}

// Where a row's text goes inside its full width, and the row's height.
struct RowGeometry {
    QRectF text;
    double height = 0;
};

// Both sizeHint and paint call this, so any change to spacing reaches the two together. Rectangles
// are relative to the row's top left corner. The 1e5 height passed when measuring is just room
// enough for wrapped text to grow downwards without a limit.
RowGeometry geometryOf(const ChangeLogRow &row, double width)
{
    RowGeometry g;
    if (row.kind == ChangeLogRow::Kind::group) {
        const QFontMetricsF fm(headerFont());
        g.text = QRectF(16, 16, width - 32, fm.height());
        // With a header font 20 high this gives 16 + 20 + 8 = 44.
        g.height = 16 + fm.height() + 8;
        return g;
    }
    const QFontMetricsF fm(logFont());
    if (row.kind == ChangeLogRow::Kind::desc) {
        const double top = row.first ? 16 : 6;
        const QRectF b = fm.boundingRect(QRectF(0, 0, width - 32, 1e5), Qt::TextWordWrap, row.text);
        const double lines = qMax(1.0, std::round(b.height() / fm.lineSpacing()));
        g.text = QRectF(16, top, width - 32, lines * kLogFontSize * 1.5);
        g.height = top + g.text.height() + 6;
        return g;
    }
    // Content and article lines: 4 + 16 on the left, the dot, 12, the text.
    const double left = 4 + 16 + 4 + 12;
    const QRectF b = fm.boundingRect(QRectF(0, 0, width - left - 16, 1e5), Qt::TextWordWrap, row.text);
    g.text = QRectF(left, 3, width - left - 16, b.height());
    // A row marked last gets 16 instead of 3 below its text: 32 of text makes 54 rather than 41.
    g.height = 3 + b.height() + (row.last ? 16 : 3) + 3;
    return g;
}

class ChangeLogDelegate : public QStyledItemDelegate {
public:
    ChangeLogDelegate(QListView *view)
        : QStyledItemDelegate(view)
        , _view(view)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The cast holds only while the view uses ChangeLogModel directly; a proxy model in
        // between would make it invalid.
        const auto *model = static_cast<const ChangeLogModel *>(index.model());
        const double w = _view->viewport()->width();
        // Wrapping depends on the viewport's width, so that width is measured here, and the height
        // is rounded up so that no fraction of a line is cut: 74.1 becomes 75.
        return { int(w), int(std::ceil(geometryOf(model->rows()[index.row()], w).height)) };
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const ChangeLogModel *>(index.model());
        const ChangeLogRow &row = model->rows()[index.row()];
        const AppTheme &theme = currentTheme();
        const RowGeometry g = geometryOf(row, option.rect.width());
        const QRectF text = g.text.translated(option.rect.topLeft());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        switch (row.kind) {
        case ChangeLogRow::Kind::group:
            p->setFont(headerFont());
            p->setPen(theme.text(TextRole::BodyMedium).color);
            p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, changeLogGroupTitle(row.group));
            break;
        case ChangeLogRow::Kind::desc: {
            p->setFont(logFont());
            p->setPen(theme.text(TextRole::BodyMedium).color);
            p->drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, row.text);
            break;
        }
        case ChangeLogRow::Kind::content:
        case ChangeLogRow::Kind::article: {
            const bool article = row.kind == ChangeLogRow::Kind::article;
            p->setPen(Qt::NoPen);
            p->setBrush(article ? kArticleDot : kContentDot);
            // The dot starts at 20 (4 + 16) and is 4 wide; with the gap of 12 the text begins at
            // 36, the left edge used in geometryOf.
            p->drawEllipse(QRectF(option.rect.left() + 20, option.rect.top() + 3 + 7, 4, 4));
            QFont f = logFont();
            f.setUnderline(article);
            p->setFont(f);
            p->setPen(article ? theme.color(ColorRole::Secondary) : theme.text(TextRole::BodyMedium).color);
            p->drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, row.text);
            break;
        }
        }
        p->restore();
    }

private:
    QListView *_view;
};

// Takes the address by value because the coroutine can outlive the caller's string while it is
// suspended.
QCoro::Task<> openDetached(QString url)
{
    co_await AppGotoActions::open(std::move(url));
}

} // namespace

QString changeLogGroupTitle(ChangeLogGroup group)
{
    switch (group) {
    case ChangeLogGroup::article:
        return QStringLiteral("📝") + S::change_log_articles();
    case ChangeLogGroup::newlog:
        return QStringLiteral("🎉") + S::change_log_type_add();
    case ChangeLogGroup::improvedlog:
        return QStringLiteral("🌻") + S::change_log_type_optimized();
    case ChangeLogGroup::fixlog:
        return QStringLiteral("🐞") + S::change_log_type_fixed();
    }
    return {};
}

// The reset makes attached views drop their old indexes and sizes, so the new rows are measured
// afresh.
void ChangeLogModel::setRows(QList<ChangeLogRow> rows)
{
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int ChangeLogModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root index has children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ChangeLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const ChangeLogRow &row = _rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.kind == ChangeLogRow::Kind::group ? changeLogGroupTitle(row.group) : row.text;
    return {};
}

// An empty opener is replaced by one that opens the address through the app's own navigation,
// detached from the dialog.
UpgradeInfoDialog::UpgradeInfoDialog(LinkOpener openLink, QWidget *parent)
    : QWidget(parent)
    , _openLink(openLink ? std::move(openLink) : LinkOpener([](const QString &url) {
        fireAndForget(openDetached(url), "GotoHandler.openGoto");
    }))
    , _model(new ChangeLogModel(this))
{
    setObjectName(QStringLiteral("upgrade_info_dialog"));
    auto *content = new QWidget();
    _stack = new QStackedLayout(content);
    auto *spinnerBox = new QWidget();
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(new ActivityIndicator(10), 0, Qt::AlignCenter);
    // The order of adding matters: the spinner becomes page 0, shown first, and the list page 1,
    // which _loadVersionLog selects by number.
    _stack->addWidget(spinnerBox);
    _list = new QListView();
    _list->setObjectName(QStringLiteral("change_log_list"));
    _list->setModel(_model);
    // The view does not take ownership of a delegate; the view passed as its parent is what
    // deletes it.
    _list->setItemDelegate(new ChangeLogDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setWordWrap(true);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The bottom safe-area row: this desktop has no inset to keep clear.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &i) {
        // value() yields a default row instead of failing when the index is out of range.
        const ChangeLogRow &row = _model->rows().value(i.row());
        if (row.kind == ChangeLogRow::Kind::article && _openLink)
            _openLink(PackageUtils::beautyWebUrl(row.url));
    });
    _stack->addWidget(_list);
    // Only a first estimate, as the dialog is not yet inside its final window; showEvent sets it
    // again.
    content->setFixedHeight(listHeight());

    DVBottomSheetV2::Options o;
    o.title = S::change_log_title();
    o.child = content;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DVBottomSheetV2(std::move(o)));
}

// Without a parent, window() returns the dialog itself, whose height says nothing about the room
// available. The active window is used then, and 700 if there is none, which gives 315.
int UpgradeInfoDialog::listHeight() const
{
    const QWidget *w = window() != this ? window() : nullptr;
    const QWidget *active = QApplication::activeWindow();
    const int screen = w ? w->height() : (active ? active->height() : 700);
    return int(screen * 0.45);
}

void UpgradeInfoDialog::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (QWidget *content = _stack->parentWidget())
        content->setFixedHeight(listHeight());
    // The height is refreshed on every show, but the log is fetched only on the first.
    if (_started)
        return;
    _started = true;
    fireAndForget(_loadVersionLog(), "UpgradeInfoDialog._loadVersionLog");
}

QCoro::Task<> UpgradeInfoDialog::_loadVersionLog()
{
    // The dialog can be closed and deleted during the fetch, so no member may be touched after the
    // await until this pointer has been checked.
    QPointer self = this;
    // The language picked in the app wins; with none picked, the platform's is used.
    const AppLocale locale = LanguageProvider::instance().value().value_or(AppLocale::platform());
    auto log = co_await ChangelogService::getVersionLog(changeLogLocaleTag(locale));
    if (!self)
        co_return;
    _model->setRows(buildChangeLogRows(log));
    _loading = false;
    _stack->setCurrentIndex(1);
}

QCoro::Task<> UpgradeInfoDialog::show(QWidget *context, LinkOpener openLink)
{
    SheetV2Options o;
    o.isOverHalf = true;
    o.routeName = QStringLiteral("upgrade_info_dialog");
    std::function<QWidget *()> builder = [openLink] { return new UpgradeInfoDialog(openLink); };
    co_await showSheetV2(context, std::move(builder), std::move(o));
}

// The turn is taken before the configuration is looked at, so the change log can appear even when
// the pull brought nothing.
QCoro::Task<> showConfigNotices(QWidget *context, std::optional<ConfigKitData> config, LinkOpener openLink)
{
    QPointer<QWidget> ctx = context;
    const bool logShown = takeUpgradeLogTurn(
        DeviceInfoCompat::instance().packageInfo.buildNumber, AccountManager::instance().isSignedIn());
    // Not awaited, so the configuration step runs without waiting for the sheet to close; logShown
    // tells it that the change log has come up. The opener is copied here because it is moved from
    // further down.
    if (logShown)
        fireAndForget(UpgradeInfoDialog::show(context, openLink), "UpgradeInfoDialog");
    // The guarded pointer catches a page destroyed in the meantime.
    if (!config || !ctx)
        co_return;
    co_await showConfigKitData(ctx, std::move(*config), std::move(openLink), logShown);
}

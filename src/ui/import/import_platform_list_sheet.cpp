/*
 * Lists the sources an import file can come from, fetched from the server, and reports the tapped
 * one through a callback. The base class drives the loading and calls the overrides here: there is
 * no local copy, so loadFromDB() yields nothing, needRefresh() says yes and loadFromAPI() supplies
 * the items. The empty placeholder holds two widgets, a hint and a failure notice, and
 * loadFromAPI() settles which of them shows once the request ends.
 */
#include "ui/import/import_platform_list_sheet.h"

#include "core/async/fire_and_forget.h"
#include "core/imports/import_presenter.h"
#include "ui/base/ui_base.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/import/import_styles.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/option_row_styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// The base class takes its options in the constructor's initialiser list, before any body can run,
// so this helper puts them together.
AbsListSheetOptions sheetOptions(const QString &title)
{
    AbsListSheetOptions o;
    o.title = title;
    o.shrinkWrap = true;
    o.isV2 = true;
    o.semanticsIdentifier = QStringLiteral("import_platform_sheet");
    return o;
}
} // namespace

ImportPlatformListSheet::ImportPlatformListSheet(
    QString title, std::function<void(const ImportPlatform &)> onSelect, QWidget *parent)
    : AbsListSheetWidget<ImportPlatform>(sheetOptions(title), std::nullopt, parent)
    , _onSelect(std::move(onSelect))
    , _presenter(new ImportPresenter(this))
{
}

ImportPlatformListSheet::~ImportPlatformListSheet() = default;

QCoro::Task<std::optional<QList<ImportPlatform>>> ImportPlatformListSheet::loadFromDB()
{
    co_return std::nullopt;
}

QCoro::Task<bool> ImportPlatformListSheet::needRefresh(std::optional<QList<ImportPlatform>>)
{
    co_return true;
}

// A failure comes back as an empty list, not as nullopt, and the notice carries the reason.
// _failed stays null until buildEmptyPlaceHolder() has run, so a load that ends earlier only
// returns its list.
QCoro::Task<std::optional<QList<ImportPlatform>>> ImportPlatformListSheet::loadFromAPI()
{
    // The sheet may be closed while the request runs, so after the wait its members are touched
    // only if it still exists.
    QPointer<ImportPlatformListSheet> self = this;
    auto call = ServerUnreachableNotice::post([&] { return _presenter->platforms(); });
    const Result<QList<ImportPlatform>> list = co_await std::move(call);
    // A failed request says why in place of the empty hint, with a retry.
    if (self && _failed) {
        _failed->showAfterLoad(list);
        _emptyHint->setVisible(_failed->isHidden());
    }
    co_return list ? list.value() : QList<ImportPlatform>();
}

QWidget *ImportPlatformListSheet::buildEmptyPlaceHolder()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("import_platform_empty"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    _emptyHint = AbsListSheetWidget<ImportPlatform>::buildEmptyPlaceHolder();
    column->addWidget(_emptyHint);
    _failed = new ServerUnreachableNotice(box, ServerUnreachableNotice::Kind::Read);
    QPointer<ImportPlatformListSheet> self = this;
    _failed->setRetry([self] {
        if (!self)
            return;
        // Puts the hint back first, since the failed load hid it; the new load then chooses again.
        self->_emptyHint->show();
        fireAndForget(self->loadData(), "import platforms");
    });
    column->addWidget(_failed);
    column->addStretch(1);
    return box;
}

void ImportPlatformListSheet::paintItem(QPainter &p, const QRect &rect, int index) const
{
    const ImportPlatform &platform = items().at(index);
    const AppTheme &theme = currentTheme();
    p.setRenderHint(QPainter::Antialiasing);
    if (index > 0)
        p.fillRect(QRectF(rect.left() + ImportStyles::kPlatformDividerIndent, rect.top(),
                       rect.width() - ImportStyles::kPlatformDividerIndent, 0.5),
            theme.color(ColorRole::Divider));
    const int icon = ImportStyles::kPlatformIcon;
    // A row 56 high at top 0 has its centre at 27, so the 24 px icon starts at 15. Without an icon
    // the space stays empty and the names still line up.
    const QRectF box(rect.left() + OptionRowStyles::kSidePadding, rect.center().y() - icon / 2.0, icon, icon);
    if (platform.icon && !platform.icon->isEmpty())
        NetworkImageWrapper::paintCached(p, box, *platform.icon);
    const TextStyle text = theme.text(TextRole::BodyMedium);
    p.setFont(text.font());
    p.setPen(text.color);
    const QRect textRect(int(box.right()) + ImportStyles::kTipGap + 4, rect.top(),
        rect.right() - int(box.right()) - ImportStyles::kTipGap - OptionRowStyles::kSidePadding,
        rect.height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(text.font())
            .elidedText(platform.name.value_or(QString()), Qt::ElideRight, textRect.width()));
}

QString ImportPlatformListSheet::itemLabel(int index) const
{
    return items().at(index).name.value_or(QString());
}

void ImportPlatformListSheet::onItemTapped(int index)
{
    // An index outside the list or an empty callback makes the tap do nothing.
    if (_onSelect && index >= 0 && index < items().size())
        _onSelect(items().at(index));
}

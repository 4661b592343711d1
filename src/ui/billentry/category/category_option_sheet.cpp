/*
 * Offers the actions for one category in a bottom sheet and opens the page for the chosen one.
 * show() lists the options that fit the category, builds a row for each and waits for the sheet to
 * close. A tapped row closes the route with its option as an int, which show() turns back into an
 * Option and passes to open(). Dismissing the sheet without a result opens nothing.
 */
#include "ui/billentry/category/category_option_sheet.h"

#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/listtile/dv_listtile.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace categoryoption {

// The 20 × 20 icon of a row, tinted like the body text; a drawn mark where
// the asset is missing.
class OptionIcon : public QWidget {
public:
    OptionIcon(CategoryOptionSheet::Option option, QWidget *parent)
        : QWidget(parent)
        , _option(option)
    {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tint = currentTheme().color(ColorRole::MainText);
        const QString path = _option == CategoryOptionSheet::Manage
            ? QStringLiteral("assets/nav/nav_settings.svg")
            : _option == CategoryOptionSheet::ViewStatistics ? QStringLiteral("assets/nav/ic_analyse.svg")
                                                             : QStringLiteral("assets/nav/add.svg");
        // The icon is requested in physical pixels and drawn into the logical rect, so it stays
        // sharp: at a ratio of 2 it is 40 × 40 pixels for a 20 × 20 widget. A null image paints
        // nothing.
        const QImage icon = IconPixmapCache::instance().icon(path, size() * devicePixelRatioF(), tint);
        if (!icon.isNull())
            p.drawImage(rect(), icon);
    }

private:
    CategoryOptionSheet::Option _option;
};

QString titleOf(CategoryOptionSheet::Option option)
{
    switch (option) {
    case CategoryOptionSheet::Manage:
        return S::category_option_manage();
    case CategoryOptionSheet::ViewStatistics:
        return S::category_option_stat();
    case CategoryOptionSheet::AddSubcategory:
        return S::category_option_add_sub();
    }
    return {};
}

} // namespace categoryoption

QList<CategoryOptionSheet::Option> CategoryOptionSheet::optionsFor(const Category &category)
{
    QList<Option> options { Manage, ViewStatistics };
    // A missing level counts as 1 and a missing parent as -1, so a category with neither is a
    // root. Both conditions must hold: level 1 with a parentId of 5 gets no subcategory option.
    const bool root = category.level.value_or(1) == 1 && category.parentId.value_or(-1) == -1;
    if (root)
        options << AddSubcategory;
    return options;
}

QString CategoryOptionSheet::identifierOf(Option option)
{
    switch (option) {
    case Manage:
        return QStringLiteral("category_option_manage");
    case ViewStatistics:
        return QStringLiteral("category_option_stat");
    case AddSubcategory:
        return QStringLiteral("category_option_add_sub");
    }
    return {};
}

// The category is taken by value so that the coroutine has its own copy while it is suspended; a
// reference could outlive the caller's object.
QCoro::Task<> CategoryOptionSheet::show(QWidget *context, Category category)
{
    // The context widget may be destroyed while the sheet is open, and the QPointer makes that
    // visible after the co_await.
    QPointer<QWidget> held = context;
    const QList<Option> options = optionsFor(category);
    SheetV2Options sheetOptions;
    sheetOptions.routeName = QStringLiteral("CategoryOptionSheet");
    // Built before the co_await (GCC 12 mis-handles a lambda temporary inside one).
    std::function<QWidget *()> builder = [options]() -> QWidget * {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const Option option : options) {
            DVListTileOptions o;
            // Created without a parent and handed over to the tile through its options.
            o.leading = new categoryoption::OptionIcon(option, nullptr);
            o.semanticsIdentifier = identifierOf(option);
            auto *row = new DVListTile(categoryoption::titleOf(option), nullptr, o, column);
            row->setFocusPolicy(Qt::StrongFocus);
            QPointer<DVListTile> rowHeld = row;
            // Closed after the tap has returned: the route deletes the row.
            row->setOnTap([rowHeld, option] {
                // The row is also the timer's context object, so the call is dropped if the row is
                // deleted before the event loop gets to it.
                QTimer::singleShot(0, rowHeld.data(), [rowHeld, option] {
                    // The result must be an int, because show() waits for it with
                    // showSheetV2As<int>.
                    if (rowHeld)
                        closeRouteOf(rowHeld, int(option));
                });
            });
            layout->addWidget(row);
        }
        DVBottomSheetV2::Options frame;
        frame.title = S::common_option();
        frame.child = column;
        auto *sheet = new DVBottomSheetV2(frame);
        sheet->setObjectName(QStringLiteral("category_option_sheet"));
        return sheet;
    };
    const auto chosen = co_await showSheetV2As<int>(context, builder, sheetOptions);
    // The sheet has closed first.
    if (!held || !chosen)
        co_return;
    open(held, category, Option(*chosen));
}

void CategoryOptionSheet::open(QWidget *context, const Category &category, Option option)
{
    switch (option) {
    case Manage:
        NamedRoutes::push(Routes::kCategoryManage,
            { { QStringLiteral("bookId"), category.bookId }, { QStringLiteral("tab"), 0 } }, context);
        break;
    case ViewStatistics:
        NamedRoutes::push(
            Routes::kSingleStat, { { QStringLiteral("category"), QVariant::fromValue(category) } }, context);
        break;
    case AddSubcategory:
        // The new category's form receives the parent together with the parent's book and type, so
        // it need not look them up.
        NamedRoutes::push(Routes::kCategorySubmit,
            { { QStringLiteral("bookId"), category.bookId }, { QStringLiteral("type"), category.type },
                { QStringLiteral("parent"), QVariant::fromValue(category) } },
            context);
        break;
    }
}

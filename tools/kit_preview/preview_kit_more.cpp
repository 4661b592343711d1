// Pictures of the floating pill bar, the category filter tree, the colour
// row and icon tiles, notices, page guides and the change-log sheet.
#include "notice_options.h"
#include "preview_registry.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/categoryfilter/category_filter_list.h"
#include "ui/widget/iconpicker/color_picker_widget.h"
#include "ui/widget/iconpicker/icon_widget.h"
#include "ui/widget/notice/dv_page_guide_widget.h"
#include "ui/widget/notice/notice_widget.h"
#include "ui/widget/notice/upgrade_info_dialog.h"
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Every bar is pinned to the same 360 by 96 box, so the layouts for one, two and three actions can
// be compared directly.
QWidget *pillBars()
{
    // The defaults leave an item idle and without a colour of its own, so a call names only what
    // sets it apart: "Add" passes loading, "Finish" passes a colour.
    auto item
        = [](const char *label, bool highlighted, bool loading = false, std::optional<QColor> color = {}) {
              FloatingPillActionItemV2::Options o;
              o.label = QString::fromUtf8(label);
              o.highlighted = highlighted;
              o.loading = loading;
              o.color = color;
              return new FloatingPillActionItemV2(o);
          };
    // setFixedSize returns nothing, so this hands the same pointer back and the call can sit
    // inside the board's braces.
    auto sized = [](FloatingPillActionBarV2 *b) {
        b->setFixedSize(360, 96);
        return b;
    };
    return previewBoard(
        {
            { "two actions",
                sized(new FloatingPillActionBarV2({ item("Add account", true), item("Add group", false) })) },
            { "three actions, one loading",
                sized(new FloatingPillActionBarV2({ item("Repay", true), item("Add", false, true),
                    item("Finish", false, false, QColor(0xFFEB595E)) })) },
            { "one action", sized(new FloatingPillActionBarV2({ item("Transfer", true) })) },
        },
        1);
}

// Names are UTF-8 literals and must go through fromUtf8 for the Chinese text to come out right.
Category category(qint64 id, const char *name, QList<Category> subs = {})
{
    Category c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    // subList is assigned only when there are children, so a leaf such as category 4 keeps what
    // Category starts with instead of an empty list.
    if (!subs.isEmpty())
        c.subList = subs;
    return c;
}

QWidget *categoryTree()
{
    // Against the groups added below, these ids cover one of the three children of category 1, the
    // childless category 4 and both children of category 5. Category 8 is not among them, which
    // gives the rows different starting states.
    auto *model = new CategoryFilterTreeModel({ 2, 4, 6, 7 });
    CategoryFilterGroupsBuilder b;
    b.add({ category(1, "餐饮", { category(2, "早餐"), category(3, "午餐"), category(9, "夜宵") }),
        category(4, "交通"), category(5, "购物", { category(6, "衣服"), category(7, "数码") }),
        category(8, "工资") });
    model->setGroups(b.groups());
    // Groups are addressed by position, not by category id: 0 is category 1 and 2 is category 5.
    // The groups have to be set first, or there is nothing to toggle.
    model->toggleExpanded(0);
    model->toggleParent(2);
    auto *list = new CategoryFilterListView(model);
    // The model was created without a parent because the list did not exist yet. Parenting it now
    // ties its lifetime to the list.
    model->setParent(list);
    list->setFixedSize(360, 420);
    return previewBoard({ { "mixed, open; plain; checked; unchecked", list } }, 1);
}

QWidget *colorsAndTiles()
{
    // The chosen-colour callbacks do nothing, since a still picture only needs the starting
    // colour.
    auto *preset = new ColorPickerWidget(QColor(0xFFDC0083), [](const QColor &) {});
    preset->setFixedWidth(360);
    auto *custom = new ColorPickerWidget(QColor(0xFF123456), [](const QColor &) {});
    custom->setFixedWidth(360);
    auto *tiles = new QWidget();
    auto *row = new QHBoxLayout(tiles);
    row->addWidget(new IconWidget(QStringLiteral("🐷"), QColor(0xFF00A497)));
    row->addWidget(new IconWidget(QString(), QColor(0xFF2E98FF)));
    row->addWidget(new IconWidget(QStringLiteral("✈️"), std::nullopt));
    row->addWidget(new IconWidget(QStringLiteral("🎁"), QColor(0xFFDB2323), false, 10));
    // The stretch takes the spare width, so the tiles stay together at the left.
    row->addStretch();
    return previewBoard(
        {
            { "colour row, preset 8 chosen", preset },
            { "colour row, custom colour", custom },
            { "icon tiles: emoji, empty, no colour, preview", tiles },
        },
        1);
}

QWidget *notices()
{
    auto *column = new QWidget();
    auto *l = new QVBoxLayout(column);
    l->setSpacing(10);
    // Only this notice is given a callback, which is what sets the tappable sample apart from the
    // two below.
    l->addWidget(new NoticeWidget(notice(NoticeType::info, "Budgets copy on the 1st",
        QString("Next month's budget is copied from this one."), [] {})));
    l->addWidget(new NoticeWidget(notice(NoticeType::success, "Copied")));
    l->addWidget(new NoticeWidget(
        notice(NoticeType::warning, "Over budget", QString("Food has used 120% of its budget."))));
    column->setFixedWidth(360);
    // The actions carry a text and no handler, which is enough to show them in a picture.
    ActionItem learn;
    learn.text = QStringLiteral("Learn more");
    ActionItem start;
    start.text = QStringLiteral("Set up");
    auto *guide = new DVPageGuideWidget(guideOf("How budgets work",
        { "Set a monthly total or one per category.",
            "Unused budget does not carry over to the next month." },
        QString("preview_guide"), { learn, start }));
    guide->setFixedWidth(360);
    // The shorter call leaves out the id and the actions, so this guide has nothing but its one
    // tip.
    auto *single = new DVPageGuideWidget(guideOf("One tip", { "A single tip has no dot." }));
    single->setFixedWidth(360);
    return previewBoard({ { "notices: info (tappable), success, warning", column },
                            { "page guide with actions", guide }, { "page guide, one tip", single } },
        1);
}

QWidget *changeLog()
{
    auto *dialog = new UpgradeInfoDialog([](const QString &) {});
    dialog->setFixedWidth(380);
    return previewBoard({ { "change-log sheet", dialog } }, 1);
}

// Registration happens while static objects are constructed, before a QApplication can exist. That
// is why the entries hold functions and not widgets: nothing may be built until a shot is drawn.
// The empty braces give a default QSize, which Qt counts as invalid, not as zero by zero.
PreviewRegistrar reg({
    { "pill_action_bar", pillBars, {} },
    { "categories_filter_tree", categoryTree, {} },
    { "icon_colour_picker", colorsAndTiles, {} },
    { "notices_guides", notices, {} },
    { "change_log_sheet", changeLog, {} },
});
} // namespace

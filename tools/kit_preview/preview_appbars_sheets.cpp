// Pictures of the app bars, the list sheets and the tips sheets.
#include "preview_registry.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"
#include "ui/widget/sheet/sheet_option_colored_item_widget.h"
#include "ui/widget/sheet/sheet_title_widget.h"
#include "ui/widget/simple_option_list_sheet.h"
#include "ui/widget/tipssheet/index_tips_list_sheet.h"
#include "ui/widget/tipssheet/simple_tips_sheet.h"
#include "ui/widget/tipssheet/tile_tips_list_sheet.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Draws the app bars, the list sheets and the tips sheets as three captioned boards for the
// preview. Each builder fills option structs, creates the widgets from them and hands these to
// previewBoard(); the registrar at the end adds the builders to the preview. All samples share
// this width, and SheetSurface and sized() work out the height that goes with it. EndlessSheet and
// CardSheet exist to hold a list sheet in one state, loading or filled.
constexpr int kSampleWidth = 380;

// The panel a first-generation sheet sits on.
class SheetSurface : public QWidget {
public:
    // A positive height is used as it is and includes the 6 pixels of top margin, so 230 leaves
    // 224 for the content. Otherwise the content is measured at the sample width and 6 is added:
    // 200 becomes 206. If heightForWidth() gives nothing positive, the size hint takes its place.
    // The layout makes the content a child of this widget, which then owns it.
    explicit SheetSurface(QWidget *content, int height = 0)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 6, 0, 0);
        l->addWidget(content);
        setFixedSize(kSampleWidth,
            height > 0                                      ? height
                : content->heightForWidth(kSampleWidth) > 0 ? content->heightForWidth(kSampleWidth) + 6
                                                            : content->sizeHint().height() + 6);
    }

protected:
    // The colour is looked up on each paint, so the panel follows a theme switch. What lies
    // outside the rounded path is left unpainted and shows the page behind.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path = roundedPath(QRectF(rect()), CornerRadii { 12, 12, 0, 0 });
        p.fillPath(path, currentTheme().color(ColorRole::BottomSheet));
    }
};

// With height 0 the widget keeps the height of its size hint; only the width is forced.
QWidget *sized(QWidget *w, int height = 0)
{
    w->setFixedSize(kSampleWidth, height > 0 ? height : w->sizeHint().height());
    return w;
}

// A navigator with a root and a pushed page, so the bar on top can be left.
QWidget *pushedBar(DVAppBarOptions o)
{
    auto *nav = new Navigator();
    nav->setFixedSize(kSampleWidth, 56);
    nav->pushPage(new QWidget(), "/");
    auto *page = new QWidget();
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new DVAppBar(std::move(o)));
    nav->pushPage(page, "page");
    return nav;
}

QIcon plusIcon()
{
    QPixmap pm(48, 48);
    // A new pixmap has undefined content, so it has to be cleared before the strokes are drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    // Both strokes run from 10 to 38 and cross at 24, the middle of the 48-pixel square.
    p.drawLine(24, 10, 24, 38);
    p.drawLine(10, 24, 38, 24);
    return QIcon(pm);
}

QWidget *appBars()
{
    DVAppBarOptions root;
    root.title = "预算";
    DVAppBarOptions pushed;
    pushed.title = "账户详情";
    pushed.actions = { DVAppBar::buildSimpleBarAction([] {},
                           [] {
                               // Built in a lambda that is called at once, so each action can set
                               // just the fields it needs within the list.
                               SimpleBarActionOptions a;
                               a.icon = plusIcon();
                               a.tooltips = "添加";
                               return a;
                           }()),
        DVAppBar::buildSimpleBarAction([] {},
            [] {
                SimpleBarActionOptions a;
                a.title = "保存";
                a.highLight = true;
                return a;
            }()) };
    DVAppBarOptions close;
    close.title = "选择分类";
    close.closeIcon = QIcon();
    close.centerTitle = true;
    DVAppBarOptions bottom;
    bottom.title = "统计";
    // An empty strip, 36 pixels high, is enough to show where the bottom view goes.
    auto *tabs = new QWidget();
    tabs->setFixedHeight(36);
    bottom.bottom = tabs;
    DVAppBarOptions noDivider;
    noDivider.title = "A rather long title that has to give way to the actions at the end";
    noDivider.withDivider = false;
    noDivider.actions = { DVAppBar::buildSimpleBarAction([] {},
        [] {
            SimpleBarActionOptions a;
            a.title = "Edit";
            return a;
        }()) };
    return previewBoard({
        { "root page: no back button, 20 before the title", sized(new DVAppBar(root)) },
        { "pushed page: back, icon and highlighted text actions", pushedBar(pushed) },
        { "close icon, centred title", sized(new DVAppBar(close)) },
        { "bottom view replaces the divider", sized(new DVAppBar(bottom)) },
        { "no divider, long title", sized(new DVAppBar(noDivider)) },
        { "bottom line alone", sized(buildAppBarBottomLine(), 4) },
    });
}

// A sheet whose load never ends: the spinner over the empty hint.
class EndlessSheet : public AbsListSheetWidget<QString> {
public:
    // No initial rows are passed, so the sheet depends on its load, which never finishes.
    explicit EndlessSheet(AbsListSheetOptions o)
        : AbsListSheetWidget<QString>(std::move(o), std::nullopt)
    {
    }

protected:
    QCoro::Task<std::optional<QList<QString>>> loadFromDB() override
    {
        // Execution stops here for good; the co_return below is not reached.
        co_await _never;
        co_return std::nullopt;
    }
    QCoro::Task<bool> needRefresh(std::optional<QList<QString>>) override { co_return false; }
    QCoro::Task<std::optional<QList<QString>>> loadFromAPI() override { co_return std::nullopt; }
    // No row ever arrives, so there is nothing to paint.
    void paintItem(QPainter &, const QRect &, int) const override { }

private:
    // An awaitable that cannot complete. await_ready() returns false, so the coroutine suspends,
    // and await_suspend() drops the handle, the only means of resuming it. Since it returns void,
    // control goes back to the caller and the interface keeps running.
    struct Never {
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<>) const { }
        void await_resume() const { }
    } _never;
};

// A second-generation sheet with given rows.
class CardSheet : public AbsListSheetWidget<QString> {
public:
    // The rows go to the base class as initial data, so the loaders below have nothing to deliver
    // and ask for no refresh.
    CardSheet(AbsListSheetOptions o, QList<QString> rows)
        : AbsListSheetWidget<QString>(std::move(o), rows)
    {
    }

protected:
    QCoro::Task<std::optional<QList<QString>>> loadFromDB() override { co_return std::nullopt; }
    QCoro::Task<bool> needRefresh(std::optional<QList<QString>>) override { co_return false; }
    QCoro::Task<std::optional<QList<QString>>> loadFromAPI() override { co_return std::nullopt; }
    void paintItem(QPainter &p, const QRect &r, int index) const override
    {
        const TextStyle &s = currentTheme().text(TextRole::BodyMedium);
        p.setFont(s.font());
        p.setPen(s.color);
        // value() returns an empty string for an index out of range, where at() would assert. The
        // text is inset by 16 on both sides, 32 in all.
        p.drawText(r.adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, items().value(index));
        // The first row has no divider, so three rows get two.
        if (index > 0)
            paintDivider(p, r.adjusted(16, 0, -16, 0), currentTheme(), false);
    }
};

QWidget *listSheets()
{
    SimpleOptionListSheetOptions simple;
    simple.title = "排序方式";
    simple.options = { "按时间", "按金额", "按分类" };
    // Two subtitles for three options: the last option shows the case without one.
    simple.subTitles = QList<QString> { "最新的在前", "最大的在前" };
    // Counted from 0, so this is the second option, the "2" of the caption.
    simple.selectedIndex = 1;
    AbsListSheetOptions loading;
    loading.title = "选择账户";
    loading.subTitle = "正在读取";
    AbsListSheetOptions v2;
    v2.title = "账单";
    v2.isV2 = true;
    ActionItem add;
    add.text = "添加";
    add.icon = plusIcon();
    add.highlighted = true;
    ActionItem manage;
    manage.text = "管理";
    ActionItem iconOnly;
    iconOnly.icon = plusIcon();
    SheetOptionColoredItemOptions first;
    first.title = "导入账单";
    first.subTitle = "从表格文件导入";
    first.color = QColor(0xFF2E98FF);
    first.icon = plusIcon();
    first.showArrow = true;
    // Starts as a copy, so title, icon and arrow stay the same and only the fields set below
    // differ between the two samples.
    SheetOptionColoredItemOptions second = first;
    second.isV2 = true;
    second.isLast = true;
    second.subTitle = QString();
    second.color = QColor(0xFF25B87A);
    return previewBoard({
        { "simple option list, subtitles, check on 2", new SheetSurface(new SimpleOptionListSheet(simple)) },
        { "loading: spinner over the empty hint", new SheetSurface(new EndlessSheet(loading), 230) },
        { "second-generation card",
            new SheetSurface(new CardSheet(v2, { "午餐 32.50", "打车 12.00", "工资 8800.00" }), 240) },
        { "title row actions: text+icon, text, icon",
            new SheetSurface(new SheetTitleWidget("标签", std::nullopt, { add, manage, iconOnly }), 62) },
        { "coloured option: first generation, arrow",
            new SheetSurface(new SheetOptionColoredItemWidget(first)) },
        { "coloured option: second generation, last, empty subtitle",
            new SheetSurface(new SheetOptionColoredItemWidget(second)) },
    });
}

QWidget *tipsSheets()
{
    BaseTipsListSheetOptions index;
    index.title = "报销说明";
    index.cancelText = "稍后再说";
    index.confirmText = "去设置";
    BaseTipsListSheetOptions tiles;
    tiles.title = "成员权限";
    // Only the title is set, which leaves both button texts at their defaults for the sample
    // without buttons.
    BaseTipsListSheetOptions bare;
    bare.title = "No buttons";
    auto *simple
        = new SimpleTipsSheet("账单标记", "标记可以帮你区分需要特别关注的账单。\n在账单列表中长按即可设置。");
    // This sheet stands on the board without a SheetSurface, so it is measured here in the same
    // way but without the 6 pixels of margin.
    simple->setFixedSize(kSampleWidth,
        simple->heightForWidth(kSampleWidth) > 0 ? simple->heightForWidth(kSampleWidth)
                                                 : simple->sizeHint().height());
    return previewBoard({
        { "numbered tips, cancel above confirm",
            new SheetSurface(new IndexTipsListSheet(index,
                { "报销中的账单不计入支出统计。", "报销完成后，报销款会计入所选账户。",
                    "A longer English tip that wraps onto a second line to show the row growing." })) },
        { "tile tips (pictures load from the network)",
            new SheetSurface(new TileTipsListSheet(tiles,
                { { "所有者", "可以管理账本和成员", "assets/icons/checkbox_v2_checked.svg" },
                    { "成员", "可以记账和查看", "assets/icons/checkbox_v2_unchecked.svg" } })) },
        { "no buttons: header, tips, bottom inset",
            new SheetSurface(new IndexTipsListSheet(bare, { "Only tip" })) },
        { "simple tips sheet (second generation)", simple },
    });
}

// Constructed before main() runs, when there is no QApplication and no widget may be created. It
// therefore takes the builder functions and not finished widgets; main() calls them later.
PreviewRegistrar reg({
    { "app_bars", appBars, {} },
    { "list_sheets", listSheets, {} },
    { "tips_sheets", tipsSheets, {} },
});
} // namespace

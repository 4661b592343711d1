/*
 * Lays out an ordering page from top to bottom: app bar, tip, list. Save and the busy mark both
 * sit in the bar's actions, and the page switches between them through showState().
 */
#include "ui/common/sort/sort_page_scaffold.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QVBoxLayout>

SortPageScaffold::SortPageScaffold(QWidget *page, SortDragList *list, SortPageScaffoldOptions o)
{
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = o.title;
    bar.tapScrollToTop = true;
    bar.scrollArea = list;
    if (o.withoutClose)
        bar.closeIcon = QIcon();
    SimpleBarActionOptions save;
    save.title = S::common_save();
    save.highLight = o.saveHighlight;
    save.semanticsIdentifier = o.saveId;
    _save = DVAppBar::buildSimpleBarAction(std::move(o.onSave), save);
    // A caller's own busy mark is used if given, and gets the same object name as the spinner
    // would.
    _busy = o.busy ? o.busy : new ActivityIndicator(8);
    _busy->setObjectName(o.busyId);
    bar.actions << _save << _busy;
    col->addWidget(DVAppBar::build(bar, page));
    QWidget *tip = o.tip;
    if (!tip) {
        auto *label = themedLabel(
            S::category_sort_by_drag(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), page);
        label->setContentsMargins(16, 8, 16, 8);
        tip = label;
    }
    col->addWidget(tip);
    col->addWidget(list, 1);
}

void SortPageScaffold::showState(bool changed, bool saving) const
{
    // The two are never visible together: a running save hides Save even when changed is true, and
    // with neither flag set both are hidden.
    _save->setVisible(changed && !saving);
    _busy->setVisible(saving);
}

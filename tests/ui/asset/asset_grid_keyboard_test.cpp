/*
 * Drives the asset chooser grid and the asset type groups with synthetic key and mouse events and
 * checks which item they report. The grid tests build their items with gridAccount and pass them
 * in through a GridProbe, whose callbacks store the answer as one number. A widget is sized from
 * its own height for the width of 420, shown and given focus before the keys go in, and a final
 * Return, Enter or Space does the picking. The type group test sends its keys to whichever widget
 * holds focus at that moment, because walking over an edge moves focus to the neighbouring group.
 */
#include "ui/asset/submit/asset_grid_widget.h"
#include "ui/asset/submit/asset_type_group_widget.h"
#include "utils/device_utils.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

ChooseAssetItem gridAccount(qint64 id, int type)
{
    Asset a(QStringLiteral("u"));
    a.assetId = id;
    a.type = type;
    a.name = QStringLiteral("A%1").arg(id);
    return ChooseAssetItem::of(a);
}

// What a grid answered: an account id, -1 for "No Account", 0 for the add
// button, nothing yet: -2.
struct GridProbe {
    // Account ids used with the probe must be positive, or they would be mistaken for one of the
    // three special answers.
    qint64 answer = -2;
    AssetGridWidget::Options options(QList<ChooseAssetItem> items, qint64 chosen = -1)
    {
        AssetGridWidget::Options o;
        o.chooserItems = std::move(items);
        o.chosenAssetId = chosen;
        // Both callbacks capture this, so the probe has to stay in place and outlive the grid that
        // holds the options.
        o.onChooseAsset = [this](std::optional<Asset> a) { answer = a ? a->assetId : -1; };
        o.onAddAsset = [this] { answer = 0; };
        return o;
    }
};

// The keys go to the given widget whatever has focus. An empty list sends nothing and leaves the
// starting tile marked.
void pressKeys(QWidget *w, const QList<Qt::Key> &keys)
{
    for (Qt::Key k : keys)
        QTest::keyClick(w, k);
}

TEST(AssetGridKeyboardTest, ArrowsWalkTheTilesAndEnterPicksTheMarkedOne)
{
    // "No Account"; five type-1 accounts in two rows of four (420 px); one
    // type-2 account. The chosen account 3 is where the keyboard starts.
    const QList<ChooseAssetItem> items { ChooseAssetItem::none(), gridAccount(1, 1), gridAccount(2, 1),
        gridAccount(3, 1), gridAccount(4, 1), gridAccount(5, 1), gridAccount(7, 2) };
    // The tiles stand as No Account, then 1 2 3 4 over 5, then 7. Down from 3 lands on 5, the one
    // tile of that row, and Up from there gives 1, not 3: the column comes from the tile now
    // marked, not from where the walk began.
    struct Case {
        const char *name;
        QList<Qt::Key> keys;
        qint64 picked;
    } cases[] = {
        { "starts on the chosen tile", {}, 3 },
        { "right", { Qt::Key_Right }, 4 },
        { "right stops at the last cell", { Qt::Key_End, Qt::Key_Right }, 7 },
        { "left runs on into the previous section", { Qt::Key_Left, Qt::Key_Left, Qt::Key_Left }, -1 },
        { "left stops at the first cell", { Qt::Key_Home, Qt::Key_Left }, -1 },
        { "down takes the nearest tile of the next row", { Qt::Key_Down }, 5 },
        { "down crosses into the next section", { Qt::Key_Down, Qt::Key_Down }, 7 },
        { "down at the bottom stays", { Qt::Key_End, Qt::Key_Down }, 7 },
        { "up reaches No Account", { Qt::Key_Up }, -1 },
        { "up from the second row keeps the column", { Qt::Key_Down, Qt::Key_Up }, 1 },
    };
    for (const Case &c : cases) {
        // Declared before the host, so the host and its grid are destroyed first and no callback
        // can write to a dead probe.
        GridProbe probe;
        QWidget host;
        auto *grid = new AssetGridWidget(probe.options(items, 3), &host);
        grid->setGeometry(0, 0, 420, grid->heightForWidth(420));
        host.resize(420, grid->height());
        host.show();
        // Qt gives a widget real focus only inside the active window, so this comes before
        // setFocus.
        QApplication::setActiveWindow(&host);
        grid->setFocus(Qt::TabFocusReason);
        pressKeys(grid, c.keys);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(probe.answer, c.picked) << c.name;
    }
}

TEST(AssetGridKeyboardTest, TheKeyboardFollowsTheMouseSkipsErrorsAndReachesTheAddButton)
{
    GridProbe probe;
    // An item whose grid part is default-constructed makes the "Error" section. It still takes
    // section index 0, which is why the accounts are addressed as section 1 below.
    ChooseAssetItem broken;
    broken.grid = ChooseAssetItemGrid();
    AssetGridWidget grid(probe.options({ broken, gridAccount(1, 1), gridAccount(2, 1) }));
    grid.resize(420, grid.heightForWidth(420));
    grid.show();
    // Nothing stands on the "Error" section.
    EXPECT_EQ(grid.cells().size(), 2);
    // A press marks its tile; Space then picks the tile next to it.
    QTest::mousePress(&grid, Qt::LeftButton, {}, grid.tileRect(1, 0).center());
    // The release lands 400 px below the tile, so it does not count as a click, yet the press has
    // already marked account 1. Right then moves the mark to account 2, which Space picks.
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, grid.tileRect(1, 0).center() + QPoint(0, 400));
    EXPECT_EQ(probe.answer, -2) << "a press that slid off its tile picks nothing";
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(probe.answer, 2);

    // With nothing but the placeholder there is no account to mark, so Enter triggers the add
    // button and the answer is 0.
    GridProbe empty;
    AssetGridWidget none(empty.options({ ChooseAssetItem::placeholder() }));
    none.resize(420, none.heightForWidth(420));
    none.show();
    none.setFocus();
    QTest::keyClick(&none, Qt::Key_Enter);
    EXPECT_EQ(empty.answer, 0);
}

TEST(AssetGridKeyboardTest, TypeGroupsWalkTheirCellsAndHandOnAtTheirEdges)
{
    // The number of columns depends on the language, so the expected names are computed from it
    // instead of being written out.
    const int columns = AssetTypeGroupWidget::columnCount(DeviceUtils::languageIsChinese());
    const auto groupOf = [](const QString &title, int count) {
        AssetTypeGroup g;
        g.title = title;
        QList<AssetType> types;
        for (int i = 0; i < count; ++i) {
            AssetType t;
            t.type = 1;
            t.name = QStringLiteral("%1%2").arg(title).arg(i);
            types << t;
        }
        g.types = types;
        return g;
    };
    // With four columns, for example, group A has six cells: A0 to A3 over A4 and A5. Three Rights
    // reach A3, and Down finds no cell beneath it and takes A5, which is columns + 1. Two Downs
    // from A0 pass A4 and enter B0, and Up returns to A4, the cell where A was left.
    struct Case {
        const char *name;
        QList<Qt::Key> keys;
        QString picked;
    } cases[] = {
        { "starts on the first cell", {}, QStringLiteral("A0") },
        { "right", { Qt::Key_Right }, QStringLiteral("A1") },
        { "down one row", { Qt::Key_Right, Qt::Key_Down }, QStringLiteral("A%1").arg(1 + columns) },
        { "down past a short row keeps to the last cell",
            { Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down },
            QStringLiteral("A%1").arg(columns + 1) },
        { "down from the last row goes to the next group", { Qt::Key_Down, Qt::Key_Down },
            QStringLiteral("B0") },
        { "up from the first row goes back to where it left", { Qt::Key_Down, Qt::Key_Down, Qt::Key_Up },
            QStringLiteral("A%1").arg(columns) },
    };
    for (const Case &c : cases) {
        QString picked;
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        const auto pick = [&picked](const AssetType &t) { picked = t.name.value_or(QString()); };
        // Two cells more than one row gives A a short second row, which the cases about short rows
        // and group edges depend on.
        auto *a = new AssetTypeGroupWidget(groupOf(QStringLiteral("A"), columns + 2), pick, QColor(), &host);
        auto *b = new AssetTypeGroupWidget(groupOf(QStringLiteral("B"), 2), pick, QColor(), &host);
        column->addWidget(a);
        column->addWidget(b);
        host.resize(400, 500);
        host.show();
        QApplication::setActiveWindow(&host);
        a->setFocus(Qt::TabFocusReason);
        for (Qt::Key k : c.keys)
            QTest::keyClick(QApplication::focusWidget(), k);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(picked, c.picked) << c.name;
    }
}

} // namespace

#include "../base/picture_checks.h"
#include "core/asset/asset_icons.h"
#include "core/chooser/asset_type_list_loader.h"
#include "core/chooser/bank_list_loader.h"
#include "core/chooser/choose_asset_list.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/asset/submit/asset_grid_widget.h"
#include "ui/asset/submit/asset_type_group_widget.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/chooser/choose_asset_sheet_v2.h"
#include "ui/chooser/choose_asset_type_sheet_v2.h"
#include "ui/chooser/choose_bank_sheet_v2.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/chooser/chooser_row_painter.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/nav_host.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/sheet/sheet_title_widget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class ChoosersTest : public NavHost<PresenterFixture> {
protected:
    ChoosersTest()
    {
        hostSize = QSize(420, 800);
        appRoutes = false;
    }

    template<typename Sheet> Sheet *open(Sheet *sheet)
    {
        Route *r = pushOverlay(home, OverlayKind::Sheet, sheet);
        r->setProgress(1);
        settle(sheet);
        return sheet;
    }
    template<typename Sheet> static void settle(Sheet *sheet)
    {
        pumpEvents(5);
        pumpUntil([&] { return !sheet->loading(); }, 3000);
        EXPECT_FALSE(sheet->loading());
    }
    template<typename Sheet> Sheet *topSheet()
    {
        pumpEvents(5);
        return nav->top() ? dynamic_cast<Sheet *>(nav->top()->content()) : nullptr;
    }

    void putAccount(
        qint64 id, const char *name, int type = Asset::typeCommon, std::optional<QString> group = {})
    {
        Asset a(uid);
        a.assetId = id;
        a.name = QString::fromUtf8(name);
        a.type = type;
        a.groupId = group;
        a.icon = QString();
        a.createtime = 1700000000 + id;
        awaitTask(AssetDao().insertOrReplace(a));
    }
    void putType(const char *name, std::optional<int> stype = std::nullopt)
    {
        Json type = nullptr;
        if (stype)
            type = Json { { "type", 1 }, { "stype", *stype }, { "name", name } }.dump();
        putRow(QStringLiteral("asset_type"), Json { { "name", name }, { "type", type } });
    }
    void putBank(const char *name, const char *type = "", const char *name2 = nullptr)
    {
        putRow(QStringLiteral("bank"),
            Json { { "name", name }, { "icon", "" }, { "c", "" }, { "name2", name2 ? Json(name2) : Json() },
                { "name3", nullptr }, { "type2", type } });
    }
    void putBook(qint64 id, const char *name)
    {
        putRow(QStringLiteral("user_book2"),
            Json { { "bookid", id }, { "userid", toStd(uid) }, { "name", name }, { "visible", 1 },
                { "membercount", 1 }, { "config", "null" }, { "sort", int(id) } });
    }
    // Every later insert into the table fails, as a full disk would.
    void breakWrites(const char *table)
    {
        const QString sql = QStringLiteral(
            "CREATE TRIGGER no_write_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                .arg(QString::fromLatin1(table));
        awaitTask(DBProvider::db().run<void>([sql](SqlConnection &c) { c.execute(sql); }));
    }

    static void clickRow(ListSheetView *list, int row, QPoint offset = {})
    {
        QCoreApplication::processEvents();
        const QRect r = list->visualRect(list->listModel()->index(row));
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, offset.isNull() ? r.center() : r.topLeft() + offset);
    }
    static void keyPick(ListSheetView *list, int row)
    {
        list->setFocus();
        list->setCurrentIndex(list->listModel()->index(0));
        for (int i = 0; i < row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
};

QList<qint64> accountIds(const ChooseAssetSheetV2 &s)
{
    QList<qint64> out;
    for (const ChooseAssetItem &i : s.items())
        out << (i.isNone ? -1 : i.asset ? i.asset->assetId : -2);
    return out;
}

TEST_F(ChoosersTest, AccountChooserPicksOneAccountOrNoAccountByClickAndKey)
{
    putAccount(1, "现金");
    putAccount(2, "银行卡");
    // An account naming a group that is not known stays listed.
    putAccount(3, "零钱", Asset::typeInvest, QStringLiteral("gone"));
    recordExpire(ChooseAssetLoader::refreshKey());
    KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeList);
    QList<qint64> picked;
    ChooseAssetSheetOptions o;
    o.canChooseNull = true;
    o.onSelect = [&](const std::optional<Asset> &a) { picked << (a ? a->assetId : -1); };
    auto *sheet = open(new ChooseAssetSheetV2(o));
    EXPECT_TRUE(server.requestsTo("/asset/list").isEmpty());
    EXPECT_EQ(accountIds(*sheet), (QList<qint64> { -1, 1, 2, 3 }));

    clickRow(sheet->listView(), 2);
    keyPick(sheet->listView(), 1);
    clickRow(sheet->listView(), 0);
    EXPECT_EQ(picked, (QList<qint64> { 2, 1, -1 }));
    // The sheet never closes itself.
    EXPECT_EQ(topSheet<ChooseAssetSheetV2>(), sheet);
}

// In list mode each row shows its account's picture as the tiles do: the
// icon the account names, else its kind's.
TEST_F(ChoosersTest, TheAccountListShowsEachAccountsPicture)
{
    struct Row {
        qint64 id;
        int type;
        int stype;
        QString icon;
    };
    const Row rows[] = {
        { 1, Asset::typeCommon, 11, QStringLiteral("asset_cash") },
        { 2, Asset::typeCommon, 12, QString() },
        { 3, Asset::typeInvest, 41, QStringLiteral("asset_invest") },
    };
    for (const Row &r : rows) {
        Asset a(uid);
        a.assetId = r.id;
        a.name = QStringLiteral("Account %1").arg(r.id);
        a.type = r.type;
        a.stype = r.stype;
        a.icon = r.icon;
        a.createtime = 1700000000 + r.id;
        awaitTask(AssetDao().insertOrReplace(a));
    }
    recordExpire(ChooseAssetLoader::refreshKey());
    KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeList);
    ChooseAssetSheetOptions o;
    o.canChooseNull = true;
    auto *sheet = open(new ChooseAssetSheetV2(o));
    ListSheetView *list = sheet->listView();
    ASSERT_EQ(accountIds(*sheet), (QList<qint64> { -1, 1, 2, 3 }));
    const QImage drawn = list->viewport()->grab().toImage();
    for (int i = 0; i < sheet->items().size(); ++i) {
        const ChooseAssetItem &item = sheet->items()[i];
        const QString path = item.isNone
            ? QStringLiteral("assets/icons/ic_asset_none.svg")
            : AssetIcons::pathOf(item.asset->icon, item.asset->type, item.asset->stype);
        const QRect r = list->visualRect(list->listModel()->index(i));
        const QPoint icon(r.left() + kChooserRowPadding, r.center().y() - kChooserRowIcon / 2);
        EXPECT_EQ(picture_checks::differenceFromPicture(drawn, icon, kChooserRowIcon, path), QString()) << i;
    }
}

TEST_F(ChoosersTest, AccountChooserInMultipleChoiceTogglesAccounts)
{
    putAccount(1, "现金");
    putAccount(2, "银行卡");
    recordExpire(ChooseAssetLoader::refreshKey());
    QList<QList<qint64>> reports;
    ChooseAssetSheetOptions o;
    o.onMultipleSelected = [&](const QList<Asset> &set) {
        QList<qint64> ids;
        for (const Asset &a : set)
            ids << a.assetId;
        reports << ids;
    };
    auto *sheet = open(new ChooseAssetSheetV2(o));
    // Multiple choice never asks for a display mode.
    EXPECT_FALSE(sheet->showChooseMode());
    clickRow(sheet->listView(), 0);
    keyPick(sheet->listView(), 1);
    clickRow(sheet->listView(), 0);
    EXPECT_EQ(reports, (QList<QList<qint64>> { { 1 }, { 1, 2 }, { 2 } }));
}

TEST_F(ChoosersTest, AccountChooserAsksForTheDisplayModeOnceAndShowsAGrid)
{
    putAccount(1, "现金");
    putAccount(2, "银行卡", Asset::typeCredit);
    recordExpire(ChooseAssetLoader::refreshKey());
    QList<qint64> picked;
    ChooseAssetSheetOptions o;
    o.onSelect = [&](const std::optional<Asset> &a) { picked << (a ? a->assetId : -1); };
    auto *sheet = open(new ChooseAssetSheetV2(o));
    ASSERT_TRUE(sheet->showChooseMode());
    EXPECT_TRUE(sheet->modePrompt()->isVisible());
    EXPECT_FALSE(sheet->listView()->isVisible());
    auto *grid = sheet->findChild<QWidget *>(QStringLiteral("choose_asset_mode_grid_button"));
    ASSERT_NE(grid, nullptr);
    // The prompt stands inside the sheet under its title, its two choices
    // one under the other.
    auto *list = sheet->findChild<QWidget *>(QStringLiteral("choose_asset_mode_list_button"));
    ASSERT_NE(list, nullptr);
    const QRect sheetRect = sheet->rect();
    const auto inSheet = [&](QWidget *w) { return QRect(w->mapTo(sheet, QPoint()), w->size()); };
    EXPECT_TRUE(sheetRect.contains(inSheet(grid))) << "grid choice inside the sheet";
    EXPECT_TRUE(sheetRect.contains(inSheet(list))) << "list choice inside the sheet";
    EXPECT_LE(inSheet(grid).bottom(), inSheet(list).top()) << "the choices do not overlap";
    EXPECT_GE(inSheet(grid).top(), inSheet(sheet->titleView()).bottom()) << "under the title";
    EXPECT_GT(sheet->height(), 2 * grid->height());
    QTest::mouseClick(grid, Qt::LeftButton);
    EXPECT_EQ(KV::getUserInt(ChooseAssetSheetV2::modeKey()), ChooseAssetSheetV2::kModeGrid);
    EXPECT_FALSE(sheet->modePrompt()->isVisible());
    // The kit's grid shows one section per type; a tile is picked where it is clicked.
    AssetGridWidget *tiles = sheet->gridWidget();
    ASSERT_NE(tiles, nullptr);
    EXPECT_TRUE(tiles->isVisible());
    EXPECT_FALSE(sheet->listView()->isVisible());
    ASSERT_EQ(tiles->shownSections().size(), 2);
    QTest::mouseClick(tiles, Qt::LeftButton, {}, tiles->tileRect(1, 0).center());
    EXPECT_EQ(picked, QList<qint64> { 1 });

    auto *later = open(new ChooseAssetSheetV2(o));
    EXPECT_FALSE(later->showChooseMode());
    EXPECT_EQ(later->showMode(), ChooseAssetSheetV2::kModeGrid);
}

// The account sheets as their pages open them, across a wide window and a
// narrow one: the sheet and its title inside the window, the display-mode
// prompt's choices apart, list rows apart, and a section of one tile no
// taller than that tile and its divider.
// The mode chosen on the first-time prompt, by a click or by keys, takes
// the keys at once: on the chosen account, else on the first row or tile.
TEST_F(ChoosersTest, TheModeChosenOnThePromptTakesTheKeys)
{
    putAccount(1, "现金");
    putAccount(2, "钱包");
    putAccount(3, "银行卡");
    recordExpire(ChooseAssetLoader::refreshKey());
    struct Case {
        const char *button;
        bool byKeys;
        qint64 chosen;
        int row; // the list's current row; -1 in the grid
    } cases[] = {
        { "choose_asset_mode_list_button", false, 2, 1 },
        { "choose_asset_mode_list_button", true, -1, 0 },
        { "choose_asset_mode_grid_button", true, 3, -1 },
        { "choose_asset_mode_grid_button", false, -1, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.button << (c.byKeys ? " by keys" : " by click") << " " << c.chosen);
        KV::removeUser(ChooseAssetSheetV2::modeKey());
        QList<qint64> picked;
        ChooseAssetSheetOptions o;
        o.choosedAssetId = c.chosen;
        o.onSelect = [&](const std::optional<Asset> &a) { picked << (a ? a->assetId : -1); };
        QPointer<ChooseAssetSheetV2> sheet = open(new ChooseAssetSheetV2(o));
        ASSERT_TRUE(sheet && sheet->showChooseMode());
        QApplication::setActiveWindow(host.get());
        auto *button = sheet->findChild<QWidget *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        if (c.byKeys) {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        pumpEvents(5);
        ASSERT_TRUE(sheet);
        ASSERT_FALSE(sheet->showChooseMode());
        QWidget *focused = QApplication::focusWidget();
        if (c.row >= 0) {
            ListSheetView *list = sheet->listView();
            EXPECT_EQ(focused, list);
            EXPECT_EQ(list->currentIndex().row(), c.row);
            EXPECT_EQ(list->showsFocusRing(), c.byKeys) << "the ring after keys only";
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            AssetGridWidget *tiles = sheet->gridWidget();
            ASSERT_NE(tiles, nullptr);
            EXPECT_EQ(focused, tiles);
            QTest::keyClick(tiles, Qt::Key_Return);
        }
        // Enter picks where the keys stand: the chosen account or the first.
        EXPECT_EQ(picked, QList<qint64> { c.chosen > 0 ? c.chosen : 1 });
        // A pick may close the sheet itself.
        pumpEvents(5);
        if (sheet && nav->top() && nav->top()->content() == sheet)
            nav->pop();
        EXPECT_TRUE(pumpUntil([&] { return !sheet; }, 3000));
    }
}

TEST_F(ChoosersTest, AccountSheetsKeepTitleRowsAndTilesInPlaceWideAndNarrow)
{
    putAccount(1, "现金");
    putAccount(2, "招商信用卡", Asset::typeCredit);
    putAccount(3, "工商信用卡", Asset::typeCredit);
    putAccount(4, "支付宝", Asset::typeRecharge);
    recordExpire(ChooseAssetLoader::refreshKey());
    const auto inSheet
        = [](QWidget *sheet, QWidget *w) { return QRect(w->mapTo(sheet, QPoint()), w->size()); };
    struct Size {
        QSize size;
        const char *name;
    };
    for (const Size &size : { Size { QSize(1400, 800), "wide" }, Size { QSize(500, 900), "narrow" } }) {
        SCOPED_TRACE(size.name);
        host->resize(size.size);
        nav->setGeometry(QRect(QPoint(0, 0), size.size));
        const auto shotAs = [&](const char *what) {
            if (const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR"); !dir.isEmpty())
                host->grab().save(
                    QStringLiteral("%1/%2_%3.png").arg(dir, QLatin1String(what), QLatin1String(size.name)));
        };
        const auto placed = [&](ChooseAssetSheetV2 *sheet) {
            const QRect window(QPoint(), size.size);
            EXPECT_TRUE(window.contains(QRect(sheet->mapTo(host.get(), QPoint()), sheet->size())));
            EXPECT_TRUE(sheet->rect().contains(inSheet(sheet, sheet->titleView())))
                << "title inside the sheet";
        };

        // The display mode, asked once.
        KV::removeUser(ChooseAssetSheetV2::modeKey());
        ChooseAssetSheetOptions first;
        first.onSelect = [](const std::optional<Asset> &) {};
        auto *prompt = open(new ChooseAssetSheetV2(first));
        ASSERT_TRUE(prompt->showChooseMode());
        placed(prompt);
        auto *grid = prompt->findChild<QWidget *>(QStringLiteral("choose_asset_mode_grid_button"));
        auto *list = prompt->findChild<QWidget *>(QStringLiteral("choose_asset_mode_list_button"));
        ASSERT_TRUE(grid && list);
        EXPECT_LE(inSheet(prompt, grid).bottom(), inSheet(prompt, list).top());
        EXPECT_GE(inSheet(prompt, grid).top(), inSheet(prompt, prompt->titleView()).bottom());
        EXPECT_TRUE(prompt->rect().contains(inSheet(prompt, list)));
        shotAs("asset_mode_prompt");
        nav->maybePop();
        pumpEvents(5);

        // In list mode, the credit-card chooser of the instalment editor.
        KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeList);
        ChooseAssetSheetOptions credit = first;
        credit.title = S::choose_asset_for_credit();
        credit.assetType = Asset::typeCredit;
        auto *credits = open(new ChooseAssetSheetV2(credit));
        placed(credits);
        ListSheetView *rows = credits->listView();
        ASSERT_EQ(rows->listModel()->rowCount(), 2);
        const QRect row0 = rows->visualRect(rows->listModel()->index(0));
        const QRect row1 = rows->visualRect(rows->listModel()->index(1));
        EXPECT_GT(row0.height(), 0);
        EXPECT_LE(row0.bottom(), row1.top()) << "rows apart";
        EXPECT_TRUE(credits->rect().contains(inSheet(credits, rows))) << "the list inside the sheet";
        shotAs("credit_account_list");
        nav->maybePop();
        pumpEvents(5);

        // In grid mode, the debit account of the repeat-task editor: one
        // section per type, each of one or two tiles.
        KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeGrid);
        ChooseAssetSheetOptions debit = first;
        debit.title = S::repeattask_from_account();
        debit.canChooseNull = true;
        auto *debits = open(new ChooseAssetSheetV2(debit));
        placed(debits);
        AssetGridWidget *tiles = debits->gridWidget();
        ASSERT_TRUE(tiles);
        const auto &sections = tiles->shownSections();
        ASSERT_GE(sections.size(), 3);
        for (int i = 1; i < sections.size(); ++i) {
            const QRect above = tiles->tileRect(i - 1, int(sections[i - 1].assets.size()) - 1);
            const QRect below = tiles->tileRect(i, 0);
            EXPECT_GT(below.top(), above.bottom()) << "section " << i;
            EXPECT_LT(below.top() - above.bottom(), above.height()) << "section " << i << " stands apart";
        }
        EXPECT_GE(inSheet(debits, tiles).top(), inSheet(debits, debits->titleView()).bottom());
        shotAs("debit_account_grid");
        nav->maybePop();
        pumpEvents(5);
    }
}

TEST_F(ChoosersTest, AccountGridPicksByKeysAndItsEmptySectionAddsAnAccount)
{
    // Two groups' worth of ungrouped accounts: cards first, then cash.
    putAccount(1, "现金");
    putAccount(2, "银行卡", Asset::typeCredit);
    putAccount(3, "钱包");
    recordExpire(ChooseAssetLoader::refreshKey());
    KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeGrid);
    QList<qint64> picked;
    ChooseAssetSheetOptions o;
    o.canChooseNull = true;
    o.choosedAssetId = 1;
    o.onSelect = [&](const std::optional<Asset> &a) { picked << (a ? a->assetId : -1); };
    auto *sheet = open(new ChooseAssetSheetV2(o));
    AssetGridWidget *tiles = sheet->gridWidget();
    ASSERT_NE(tiles, nullptr);
    ASSERT_EQ(tiles->shownSections().size(), 3) << "No Account, the card, the two cash accounts";
    QApplication::setActiveWindow(host.get());
    tiles->setFocus(Qt::TabFocusReason);
    // From the chosen account: Enter, then right, then up to "No Account".
    QTest::keyClick(tiles, Qt::Key_Return);
    QTest::keyClick(tiles, Qt::Key_Right);
    QTest::keyClick(tiles, Qt::Key_Return);
    QTest::keyClick(tiles, Qt::Key_Home);
    QTest::keyClick(tiles, Qt::Key_Return);
    EXPECT_EQ(picked, (QList<qint64> { 1, 3, -1 }));
    EXPECT_EQ(topSheet<ChooseAssetSheetV2>(), sheet);
    nav->pop();
    pumpEvents(5);

    // A user without accounts gets only the add section; it opens the type chooser.
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DELETE FROM user_asset")); }));
    auto *empty = open(new ChooseAssetSheetV2(o));
    AssetGridWidget *add = empty->gridWidget();
    ASSERT_NE(add, nullptr);
    ASSERT_EQ(add->shownSections().size(), 1);
    EXPECT_EQ(add->shownSections()[0].kind, AssetGridSection::Kind::empty);
    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_NE(topSheet<ChooseAssetTypeSheetV2>(), nullptr);
    EXPECT_EQ(picked.size(), 3) << "adding chose nothing";
}

// Tab from the sheet's first control reaches the tiles, with no stop that
// shows nothing, and the arrows and Enter then pick an account.
TEST_F(ChoosersTest, TabReachesTheAccountTilesWithoutAnInvisibleStop)
{
    putAccount(1, "现金");
    putAccount(2, "钱包");
    recordExpire(ChooseAssetLoader::refreshKey());
    KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeGrid);
    QList<qint64> picked;
    ChooseAssetSheetOptions o;
    o.canChooseNull = true;
    o.onSelect = [&](const std::optional<Asset> &a) { picked << (a ? a->assetId : -1); };
    auto *sheet = open(new ChooseAssetSheetV2(o));
    AssetGridWidget *tiles = sheet->gridWidget();
    ASSERT_NE(tiles, nullptr);
    QApplication::setActiveWindow(host.get());
    sheet->setFocus(Qt::TabFocusReason);
    QStringList stops;
    bool reached = false;
    for (int i = 0; i < 12 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Tab);
        // A person's keys come with the event loop running between them: cards
        // a late load put in the column are shown by a queued call.
        pumpEvents(1);
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        stops << f->objectName();
        reached = f == tiles;
        if (!reached && sheet->isAncestorOf(f)) {
            EXPECT_NE(qobject_cast<QAbstractScrollArea *>(f), f)
                << "a stop without a ring: " << stops.join(' ').toStdString();
            EXPECT_TRUE(f->isVisible()) << f->objectName().toStdString();
        }
    }
    ASSERT_TRUE(reached) << stops.join(' ').toStdString();
    // From "No Account", Down reaches the first account and Enter picks it.
    QTest::keyClick(tiles, Qt::Key_Home);
    QTest::keyClick(tiles, Qt::Key_Down);
    QTest::keyClick(tiles, Qt::Key_Return);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_GT(picked[0], 0);
}

// The same for the account type sheet: Tab goes from the sheet's close button
// to the instalment entry and on into the first type group, and the
// scrolling column that holds them is no stop of its own.
TEST_F(ChoosersTest, TabReachesTheAccountTypesWithoutAnInvisibleStop)
{
    putType("账户");
    putType("现金", 1);
    recordExpire(AssetTypeListLoader::refreshKey());
    auto *types = open(new ChooseAssetTypeSheetV2({}, true));
    ASSERT_FALSE(types->groupWidgets().isEmpty());
    QApplication::setActiveWindow(host.get());
    types->setFocus(Qt::TabFocusReason);
    QStringList stops;
    bool entry = false;
    bool reached = false;
    for (int i = 0; i < 12 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : types, Qt::Key_Tab);
        // A person's keys come with the event loop running between them: cards
        // a late load put in the column are shown by a queued call.
        pumpEvents(1);
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        stops << f->metaObject()->className() + QStringLiteral(":") + f->objectName();
        entry = entry || f == types->installmentEntry();
        reached = f == types->groupWidgets().front();
        if (!reached && types->isAncestorOf(f)) {
            EXPECT_NE(qobject_cast<QAbstractScrollArea *>(f), f)
                << "a stop without a ring: " << stops.join(' ').toStdString();
        }
    }
    EXPECT_TRUE(reached) << stops.join(' ').toStdString();
    EXPECT_TRUE(entry) << stops.join(' ').toStdString();
}

TEST_F(ChoosersTest, AShortAccountListAsksTheServer)
{
    putAccount(1, "现金");
    recordExpire(ChooseAssetLoader::refreshKey());
    peer->putItem(uid, "assets",
        Json { { "id", 7 }, { "name", "银行卡" }, { "icon", "" }, { "type", 1 }, { "status", 0 },
            { "userid", toStd(uid) }, { "money", 0.0 }, { "incount", 1 } });
    ChooseAssetSheetOptions o;
    o.onMultipleSelected = [](const QList<Asset> &) {};
    auto *sheet = open(new ChooseAssetSheetV2(o));
    EXPECT_EQ(server.requestsTo("/asset/list").size(), 1);
    EXPECT_EQ(accountIds(*sheet), QList<qint64> { 7 });
}

TEST_F(ChoosersTest, ATypeWithABankOpensTheBankChooserAndAPickClosesBoth)
{
    putType("账户");
    putType("现金", 1);
    putType("数字钱包", 46);
    recordExpire(AssetTypeListLoader::refreshKey());
    putBank("招商银行");
    putBank("支付宝", "coin", "Alipay");
    recordExpire(BankListLoader::refreshKey());
    QList<QString> picks;
    ChooseAssetTypeSheetV2::show(home, [&](const AssetType &t, const std::optional<Bank> &b) {
        picks << t.name.value_or(QString()) + QStringLiteral("/") + (b ? b->name : QStringLiteral("-"));
    });
    auto *types = topSheet<ChooseAssetTypeSheetV2>();
    ASSERT_NE(types, nullptr);
    nav->top()->setProgress(1);
    settle(types);
    ASSERT_EQ(types->items().size(), 2);
    EXPECT_EQ(types->titleText(), S::title_choose_asset_type());

    // Each title is one of the kit's type-group cards.
    ASSERT_EQ(types->groupWidgets().size(), 1);
    AssetTypeGroupWidget *group = types->groupWidgets()[0];
    EXPECT_TRUE(group->isVisible());
    QTest::mouseClick(group, Qt::LeftButton, {}, group->cellRect(1).center());
    auto *banks = topSheet<ChooseBankSheetV2>();
    ASSERT_NE(banks, nullptr);
    nav->top()->setProgress(1);
    settle(banks);
    // Only the coin issuers, then the feedback link.
    ASSERT_EQ(banks->items().size(), 2);
    EXPECT_EQ(banks->items()[0].name, QStringLiteral("支付宝"));
    EXPECT_TRUE(banks->items()[1].name.isEmpty());
    keyPick(banks->listView(), 0);
    pumpEvents(5);
    EXPECT_EQ(picks, QList<QString> { QStringLiteral("数字钱包/支付宝") });
    EXPECT_EQ(nav->depth(), 1);

    // A type without a bank is picked at once.
    ChooseAssetTypeSheetV2::show(home, [&](const AssetType &t, const std::optional<Bank> &b) {
        picks << t.name.value_or(QString()) + QStringLiteral("/") + (b ? b->name : QStringLiteral("-"));
    });
    types = topSheet<ChooseAssetTypeSheetV2>();
    nav->top()->setProgress(1);
    settle(types);
    // By keys this time: the group's first cell.
    QApplication::setActiveWindow(host.get());
    types->groupWidgets()[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(types->groupWidgets()[0], Qt::Key_Return);
    pumpEvents(5);
    EXPECT_EQ(picks.last(), QStringLiteral("现金/-"));
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(ChoosersTest, AFailedTableWriteKeepsTheOldTypesAndBanksAndTheirRefreshTimes)
{
    putType("账户");
    putType("现金", 1);
    putBank("招商银行");
    // Both are stale: the server is asked and answers, but nothing can be written.
    breakWrites("asset_type");
    breakWrites("bank");
    auto *types = open(new ChooseAssetTypeSheetV2({}, false));
    EXPECT_EQ(server.requestsTo("/asset/typelist").size(), 1);
    ASSERT_EQ(types->items().size(), 2);
    EXPECT_EQ(types->items()[1]->title, QStringLiteral("账户"));
    EXPECT_EQ(rowsOf(QStringLiteral("asset_type")).size(), 2u);
    EXPECT_TRUE(isExpired(AssetTypeListLoader::refreshKey(), AssetTypeListLoader::kRefreshLimitMs));

    auto *banks = open(new ChooseBankSheetV2(QString(), {}));
    EXPECT_EQ(server.requestsTo("/asset/banklist").size(), 1);
    ASSERT_EQ(banks->items().size(), 2);
    EXPECT_EQ(banks->items()[0].name, QStringLiteral("招商银行"));
    EXPECT_TRUE(isExpired(BankListLoader::refreshKey(), BankListLoader::kRefreshLimitMs));
}

// Offline with nothing stored, the type sheet says why it is empty and
// offers to ask again; a retry that reaches the server takes the message away.
TEST_F(ChoosersTest, AnEmptyTypeSheetOfflineSaysWhyAndRetries)
{
    peer->failNext("/asset/typelist", ApiFault::Http404);
    auto *types = open(new ChooseAssetTypeSheetV2({}, false));
    pumpEvents(5);
    EXPECT_EQ(types->items().size(), 1) << "only the leading entry";
    QWidget *error = types->errorView();
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    auto *message = error->findChild<QLabel *>(QStringLiteral("asset_type_sheet_error_message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), S::network_error_connection());
    auto *retry = error->findChild<QWidget *>(QStringLiteral("asset_type_sheet_retry_button"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    pumpUntil([&] { return server.requestsTo("/asset/typelist").size() >= 2; }, 3000);
    settle(types);
    pumpEvents(5);
    EXPECT_EQ(server.requestsTo("/asset/typelist").size(), 2);
    EXPECT_FALSE(error->isVisible());
}

TEST_F(ChoosersTest, BankSearchCoversEveryTypeAndDropsAStaleResult)
{
    putBank("招商银行");
    putBank("工商银行", "", "ICBC");
    putBank("支付宝", "coin");
    recordExpire(BankListLoader::refreshKey());
    auto *banks = open(new ChooseBankSheetV2(QString(), {}));
    ASSERT_EQ(banks->items().size(), 3);

    banks->searchBox()->setText(QStringLiteral("支付"));
    awaitTask(banks->search(QStringLiteral("支付")));
    ASSERT_EQ(banks->items().size(), 2);
    EXPECT_EQ(banks->items()[0].name, QStringLiteral("支付宝"));

    // The box changed while the search ran: its result is dropped.
    auto late = banks->search(QStringLiteral("银行"));
    // Changed without the debounced search of its own, so only the stale one runs.
    banks->searchBox()->blockSignals(true);
    banks->searchBox()->setText(QStringLiteral("招商"));
    banks->searchBox()->blockSignals(false);
    awaitTask(std::move(late));
    EXPECT_EQ(banks->items()[0].name, QStringLiteral("支付宝"));

    // Typing settles into one search after the pause.
    banks->searchBox()->clear();
    QTest::keyClicks(banks->searchBox(), QStringLiteral("IC"));
    pumpUntil([&] { return banks->items().value(0).name == QStringLiteral("工商银行"); }, 3000);
    ASSERT_EQ(banks->items().size(), 2);
    EXPECT_EQ(banks->items()[0].name, QStringLiteral("工商银行"));

    for (int i = 0; i < 2; ++i) {
        banks->searchBox()->clear();
        awaitTask(banks->search(QString()));
    }
    EXPECT_EQ(banks->items().size(), 3);
    EXPECT_EQ(std::count_if(banks->items().begin(), banks->items().end(),
                  [](const Bank &b) { return b.name.isEmpty(); }),
        1);
}

// The bank chooser takes the keys as it opens: typing searches, Down goes
// on to the banks, Enter picks one; Esc and its close button close it
// with nothing picked.
TEST_F(ChoosersTest, TheBankChooserOpensOnItsSearchAndClosesByKeyOrButton)
{
    putBank("招商银行");
    putBank("工商银行");
    recordExpire(BankListLoader::refreshKey());
    QApplication::setActiveWindow(host.get());
    QStringList picks;
    const auto openBanks = [&]() -> ChooseBankSheetV2 * {
        ChooseBankSheetV2::show(
            home, [&](const Bank &b) { picks << b.name; }, QString());
        auto *banks = topSheet<ChooseBankSheetV2>();
        if (!banks)
            return nullptr;
        nav->top()->setProgress(1);
        settle(banks);
        pumpUntil([&] { return QApplication::focusWidget() == banks->searchBox(); }, 3000);
        return banks;
    };

    ChooseBankSheetV2 *banks = openBanks();
    ASSERT_NE(banks, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), banks->searchBox());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), banks->listView());
    EXPECT_EQ(banks->listView()->currentIndex().row(), 0);
    QTest::keyClick(banks->listView(), Qt::Key_Down);
    QTest::keyClick(banks->listView(), Qt::Key_Return);
    pumpUntil([&] { return nav->depth() == 1; }, 3000);
    EXPECT_EQ(picks, QStringList({ QStringLiteral("工商银行") }));

    for (const bool byButton : { false, true }) {
        SCOPED_TRACE(byButton);
        banks = openBanks();
        ASSERT_NE(banks, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), banks->searchBox());
        if (byButton) {
            auto *close = banks->findChild<QWidget *>(QStringLiteral("choose_bank_close_button"));
            ASSERT_NE(close, nullptr);
            EXPECT_TRUE(banks->titleView()->geometry().contains(close->mapTo(banks, close->rect().center())));
            tap(close);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        pumpUntil([&] { return nav->depth() == 1; }, 3000);
        EXPECT_EQ(nav->depth(), 1);
    }
    EXPECT_EQ(picks.size(), 1);
}

TEST_F(ChoosersTest, BookChooserPicksBooksByClickAndKeyAndCountsThemFromFive)
{
    for (qint64 id = 1; id <= 5; ++id)
        putBook(id, QStringLiteral("账本%1").arg(id).toUtf8().constData());
    recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kVisible));
    recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kHidden));
    QList<qint64> taps;
    ChooseBookSheetOptions o;
    o.title = QStringLiteral("Ledgers");
    o.currentBookId = 1;
    o.onSelect = [&](const Book &b) { taps << b.bookId; };
    auto *single = open(new ChooseBookSheetV2(o));
    // The default book is offered first, before the five rows.
    ASSERT_EQ(single->items().size(), 6);
    EXPECT_EQ(single->items().front().bookId, -1);
    EXPECT_EQ(single->titleText(), QStringLiteral("Ledgers (6)"));
    EXPECT_EQ(single->selectedIds(), QSet<qint64> { 1 });
    clickRow(single->listView(), 3);
    EXPECT_EQ(single->selectedIds(), QSet<qint64> { 3 });
    keyPick(single->listView(), 3);
    EXPECT_TRUE(single->selectedIds().isEmpty());
    EXPECT_EQ(taps, (QList<qint64> { 3, 3 }));

    o.singleChoice = false;
    o.currentBookId = -2;
    auto *multi = open(new ChooseBookSheetV2(o));
    clickRow(multi->listView(), 1);
    keyPick(multi->listView(), 2);
    EXPECT_EQ(multi->selectedIds(), (QSet<qint64> { 1, 2 }));
    EXPECT_EQ(multi->selectAll().size(), 6);
    EXPECT_TRUE(multi->selectAll().isEmpty());
}

TEST_F(ChoosersTest, PickOneClosesTheSheetWithTheTappedBook)
{
    putBook(1, "日常");
    putBook(2, "旅行");
    recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kVisible));
    auto pick = ChooseBookSheetV2::pickOne(home, 1);
    auto *sheet = topSheet<ChooseBookSheetV2>();
    ASSERT_NE(sheet, nullptr);
    nav->top()->setProgress(1);
    settle(sheet);
    // Row 0 is the default book; the two rows follow it.
    clickRow(sheet->listView(), 2);
    const std::optional<Book> book = awaitTask(std::move(pick));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->bookId, 2);
    EXPECT_EQ(nav->depth(), 1);
}

} // namespace

namespace {
TEST_F(ChoosersTest, TheAppsNamedBookChooserClosesWithTheTappedBook)
{
    putBook(1, "日常");
    putBook(2, "旅行");
    recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kVisible));
    registerAppRoutes();
    QVariantMap args;
    args.insert(QStringLiteral("currentBookId"), qint64(1));
    auto result = NamedRoutes::pushForResult(Routes::kChooseBookSheetV2, args, home);
    auto *sheet = topSheet<ChooseBookSheetV2>();
    ASSERT_NE(sheet, nullptr);
    nav->top()->setProgress(1);
    settle(sheet);
    EXPECT_EQ(sheet->selectedIds(), QSet<qint64> { 1 });
    // Row 0 is the default book; the two rows follow it.
    keyPick(sheet->listView(), 2);
    EXPECT_EQ(awaitTask(std::move(result)).toLongLong(), 2);
    EXPECT_EQ(nav->depth(), 1);
}
TEST_F(ChoosersTest, AUserWithoutAccountsCreatesOneOfTheChosenTypeAndBank)
{
    registerAppRoutes();
    putType("账户");
    putType("数字钱包", 46);
    recordExpire(AssetTypeListLoader::refreshKey());
    putBank("支付宝", "coin", "Alipay");
    recordExpire(BankListLoader::refreshKey());
    recordExpire(ChooseAssetLoader::refreshKey());
    KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeList);
    // The placeholder row, the title's Add and the grid's empty section all
    // lead to the same form; the placeholder stands for them here.
    ChooseAssetSheetOptions o;
    o.onSelect = [](const std::optional<Asset> &) {};
    auto *sheet = open(new ChooseAssetSheetV2(o));
    ASSERT_EQ(sheet->items().size(), 1);
    ASSERT_TRUE(sheet->items()[0].isPlaceholder);
    keyPick(sheet->listView(), 0);
    auto *types = topSheet<ChooseAssetTypeSheetV2>();
    ASSERT_NE(types, nullptr);
    nav->top()->setProgress(1);
    settle(types);
    ASSERT_EQ(types->groupWidgets().size(), 1);
    AssetTypeGroupWidget *group = types->groupWidgets()[0];
    QTest::mouseClick(group, Qt::LeftButton, {}, group->cellRect(0).center());
    auto *banks = topSheet<ChooseBankSheetV2>();
    ASSERT_NE(banks, nullptr);
    nav->top()->setProgress(1);
    settle(banks);
    keyPick(banks->listView(), 0);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kSubmitAssetCommonWidget; }));
    auto *form = nav->top()->findChild<SubmitAssetCommonWidget *>();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isEdit());
    EXPECT_EQ(form->selectedType().stype, 46);
    ASSERT_TRUE(form->bank().has_value());
    EXPECT_EQ(form->bank()->name, QStringLiteral("支付宝"));
}

} // namespace

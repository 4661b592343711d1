#include "ui/asset/submit/submit_asset_common_widget.h"

#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/asset/debtloan/submit_loan_page.h"
#include "ui/asset/submit/credit_day_sheets.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/dv_option_item.h"
#include "ui/widget/dv_process_button.h"
#include "utils/money/dv_money_formatter.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The forms in a narrow window (pushed as pages) over a fresh database and
// the API stand-in.
class AssetFormTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        DVMoneyFormatter::initFromNative();
        host = std::make_unique<QWidget>();
        host->resize(420, 800);
        nav = new Navigator(host.get());
        nav->setGeometry(0, 0, 420, 800);
        base = new QWidget;
        nav->pushPage(base, QStringLiteral("base"));
        host->show();
        pumpEvents(3);
    }
    void TearDown() override
    {
        host.reset();
        pumpEvents(3);
        PresenterFixture::TearDown();
    }

    template<typename T> T *top() const
    {
        for (T *w : nav->findChildren<T *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    template<typename T> T *find(QWidget *in, const char *name) const
    {
        return in->findChild<T *>(QString::fromLatin1(name));
    }
    void tap(QWidget *w)
    {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        pumpEvents(5);
    }
    void type(QWidget *in, const char *field, const QString &text)
    {
        auto *edit = find<QLineEdit>(in, field);
        ASSERT_TRUE(edit) << field;
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    void tapDay(AssetDayGrid *grid, int day)
    {
        ASSERT_TRUE(grid);
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dayRect(day).center());
        pumpEvents(5);
    }
    // Waits until the form has left the navigator.
    template<typename T> bool waitClosed(const QPointer<T> &form)
    {
        for (int i = 0; i < 300 && form; ++i)
            pumpEvents(10);
        return !form;
    }
    std::vector<Asset> stored() { return awaitTask(AssetDao().listAllAssets(uid, -1, std::nullopt, true)); }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QWidget *base = nullptr;
};

AssetType typeOf(int type, int stype, const char *name)
{
    AssetType t;
    t.type = type;
    t.stype = stype;
    t.name = QString::fromUtf8(name);
    t.icon = QStringLiteral("ic_x");
    t.c = QStringLiteral("#123456");
    return t;
}

TEST_F(AssetFormTest, CreatesACashAccountByKeysAndClicks)
{
    SubmitAssetCommonWidget::show(base, typeOf(1, 11, "Cash"), std::nullopt, std::nullopt);
    pumpEvents(5);
    QPointer<SubmitAssetCommonWidget> form = top<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->titleText(), S::asset_submit_create() + QStringLiteral("-Cash"));
    // Saving without a name is refused and keeps the form.
    tap(find<ProcessButton>(form, "asset_save_button"));
    EXPECT_TRUE(form);
    type(form, "asset_name_input", QStringLiteral("Wallet"));
    type(form, "asset_money_input", QStringLiteral("12.5"));
    tap(find<ProcessButton>(form, "asset_save_button"));
    ASSERT_TRUE(waitClosed(form));
    const auto all = stored();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, QStringLiteral("Wallet"));
    EXPECT_DOUBLE_EQ(all[0].money, 12.5);
    EXPECT_EQ(all[0].incount, 1);
    EXPECT_EQ(all[0].type, 1);
    EXPECT_EQ(all[0].stype, 11);
    EXPECT_EQ(all[0].icon, std::optional<QString>(QStringLiteral("ic_x")));
    EXPECT_FALSE(all[0].creditInfo);
}

TEST_F(AssetFormTest, CreatesACreditCardWithStatementAndRepaymentDays)
{
    SubmitAssetCommonWidget::show(base, typeOf(2, 23, "Card"), std::nullopt, std::nullopt);
    pumpEvents(5);
    QPointer<SubmitAssetCommonWidget> form = top<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    type(form, "asset_name_input", QStringLiteral("Visa"));
    type(form, "asset_money_input", QStringLiteral("-300"));

    tap(find<OptionItem>(form, "asset_state_date_row"));
    tapDay(top<ChooseDateSheet>() ? top<ChooseDateSheet>()->grid() : nullptr, 5);
    EXPECT_EQ(form->stateDate(), 5);

    tap(find<OptionItem>(form, "asset_pay_date_row"));
    SetCreditPayDateSheet *pay = top<SetCreditPayDateSheet>();
    ASSERT_TRUE(pay);
    tap(find<QWidget>(pay, "pay_date_mode_days"));
    EXPECT_EQ(pay->payMode(), 1);
    tapDay(pay->grid(), 20);
    EXPECT_EQ(form->payDate(), std::optional<QString>(QStringLiteral("20d")));
    EXPECT_FALSE(top<SetCreditPayDateSheet>()) << "a tapped number closes the sheet";

    tap(find<OptionItem>(form, "asset_state_in_row"));
    tap(find<ProcessButton>(form, "asset_save_button"));
    ASSERT_TRUE(waitClosed(form));
    const auto all = stored();
    ASSERT_EQ(all.size(), 1u);
    ASSERT_TRUE(all[0].creditInfo);
    EXPECT_EQ(all[0].creditInfo->statedate, 5);
    EXPECT_EQ(all[0].creditInfo->paydate, std::optional<QString>(QStringLiteral("20d")));
    EXPECT_EQ(all[0].creditInfo->statein, 1);
    EXPECT_EQ(all[0].creditInfo->limit, std::optional<double>(-1));
    EXPECT_DOUBLE_EQ(all[0].money, -300);
}

TEST(SetCreditPayDateSheetTest, OpensOnItsValueAndSwitchingClearsTheMark)
{
    struct Case {
        std::optional<QString> value;
        int mode, marked;
    } cases[] = { { QStringLiteral("5d"), 1, 5 }, { QStringLiteral("12"), 0, 12 }, { std::nullopt, 0, 0 },
        { QStringLiteral("x"), 0, 0 } };
    for (const Case &c : cases) {
        SetCreditPayDateSheet sheet(c.value, {});
        EXPECT_EQ(sheet.payMode(), c.mode) << c.value.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(sheet.selectedNumber(), c.marked);
        sheet.setPayMode(1 - c.mode);
        EXPECT_EQ(sheet.selectedNumber(), -1);
    }
}

TEST_F(AssetFormTest, OpensALoanByKeysAndClicks)
{
    auto *page = new SubmitLoanPage(Asset::stypeLoan, std::nullopt);
    nav->pushPage(page, QStringLiteral("SubmitLoanPage"));
    pumpEvents(5);
    QPointer<QWidget> held = page;
    EXPECT_EQ(page->titleText(), S::title_add_loan());
    type(page, "debt_name_input", QStringLiteral("Ann"));
    type(page, "debt_money_input", QStringLiteral("250.5"));
    tap(find<ProcessButton>(page, "debt_save_button"));
    ASSERT_TRUE(waitClosed(held));
    const auto all = stored();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type, Asset::typeDebtLoan);
    EXPECT_EQ(all[0].stype, Asset::stypeLoan);
    EXPECT_DOUBLE_EQ(all[0].money, 250.5);
    ASSERT_TRUE(all[0].loanInfo);
    EXPECT_DOUBLE_EQ(all[0].loanInfo->money.value_or(0), 250.5);
    EXPECT_TRUE(all[0].loanInfo->startdate);
}

TEST_F(AssetFormTest, AFailedSaveKeepsTheCallersRecordAndTheForm)
{
    Asset cash(uid);
    cash.assetId = 5;
    cash.name = QStringLiteral("Cash");
    cash.money = 20;
    cash.currency = QStringLiteral("USD");
    cash.icon = QString();
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(cash)));
    peer->failNext("/asset/submit", ApiFault::EmptyMessage);
    SubmitAssetCommonWidget::show(base, std::nullopt, std::nullopt, cash);
    pumpEvents(20);
    QPointer<SubmitAssetCommonWidget> form = top<SubmitAssetCommonWidget>();
    ASSERT_TRUE(form);
    type(form, "asset_name_input", QStringLiteral(" Two"));
    tap(find<ProcessButton>(form, "asset_save_button"));
    for (int i = 0; i < 100 && form && form->isSaving(); ++i)
        pumpEvents(10);
    ASSERT_TRUE(form) << "the form stays open";
    EXPECT_FALSE(form->isSaving());
    EXPECT_EQ(form->editAsset()->name, QStringLiteral("Cash"));
    EXPECT_FALSE(toasts.isEmpty()) << "the failure is told";
    EXPECT_EQ(stored().front().name, QStringLiteral("Cash"));
    // Trying again with the server back saves; multi-currency is off, so the
    // account keeps its currency.
    tap(find<ProcessButton>(form, "asset_save_button"));
    ASSERT_TRUE(waitClosed(form));
    EXPECT_EQ(stored().front().name, QStringLiteral("Cash Two"));
    EXPECT_EQ(stored().front().currency, std::optional<QString>(QStringLiteral("USD")));
}

} // namespace

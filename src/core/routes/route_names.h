/*
 * Defines the route names once, as rows of the DOVANE_ROUTE_NAMES macro, and expands those rows
 * wherever they are needed. Here each row becomes a RouteName constant in Routes; in
 * route_names.cpp the same rows become the Entry table behind all() and find(). A new route
 * therefore takes one new row, and the constants and the table cannot drift apart. RouteName
 * itself holds only a pointer to literal text, so it is cheap to copy. Text that arrives at run
 * time goes through find(), which hands back a listed name or none.
 */
#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>
#include <span>

// A route's name. The constants below are the only names the app opens or
// defines: the navigation calls take a RouteName, not a text, so a misspelt
// or removed route does not compile. The constructor runs at compile time
// only; nothing builds a name out of a text at run time.
class RouteName {
public:
    // Gives the empty name and, unlike the constructor below, may also run at run time, so a
    // RouteName can be declared before it has a value. No row of the list has an empty text, so a
    // default name equals none of the constants and find() does not return it; isEmpty() tells it
    // apart.
    constexpr RouteName() = default;
    // Being consteval, it accepts only a constant expression: a literal works, while the
    // characters of a QString or a local buffer do not compile. That is also why storing the bare
    // pointer is enough, as the text lives as long as the program. Being explicit, it keeps a
    // plain literal from turning into a route: `RouteName r = "SearchPage"` is refused, `RouteName
    // r { "SearchPage" }` is accepted. Do not pass a null pointer, since isEmpty() reads the first
    // character.
    consteval explicit RouteName(const char *text)
        : _text(text)
    {
    }

    // Hands out the literal itself, NUL-terminated and never to be freed. Two equal names may have
    // different pointers, so compare RouteName objects with == and not the results of this call.
    constexpr const char *text() const { return _text; }
    // Wraps the literal without copying or allocating, which makes it the form to use in
    // comparisons. The names are plain ASCII, so one byte is one character and reading them as
    // Latin-1 loses nothing; a name with characters outside Latin-1 would come out wrong here and
    // in toString().
    QLatin1String view() const { return QLatin1String(_text); }
    // Makes a new QString that owns its characters, so each call allocates. It decodes the text
    // the same way as view(), so the result always compares equal to the name it came from.
    QString toString() const { return QString::fromLatin1(_text); }
    // Left implicit so that a name can be passed wherever a QString is expected. The conversion
    // goes one way only: a QString does not become a RouteName, which keeps calls that take a
    // route closed to free text. Each implicit use costs the copy toString() makes.
    operator QString() const { return toString(); }
    // Looks only at the first character, so it needs no length. It relies on the pointer not being
    // null, which the default of the field below ensures for a name made without a text.
    bool isEmpty() const { return !*_text; }

    // Compares characters, not addresses, because the language does not promise that equal
    // literals share one address. The match is exact and case-sensitive. Two default names are
    // equal.
    friend bool operator==(RouteName a, RouteName b) { return a.view() == b.view(); }
    // Takes the QString as it is, so a mixed comparison picks this overload instead of converting
    // the name to a temporary QString first. The reversed order, text == name, works as well,
    // since C++20 also tries the operands swapped. find() depends on this exact match:
    // "searchpage" does not equal "SearchPage".
    friend bool operator==(RouteName a, const QString &b) { return b == a.view(); }

private:
    // Not owned: it points at a literal, and copies of a RouteName share it. The default is an
    // empty string rather than null, so the accessors above can read it without a check.
    const char *_text = "";
};

// Every route: the constant and the name the navigator and the route
// observers see. Kept in order of the constant.
#define DOVANE_ROUTE_NAMES(X)                                                                                \
    X(kAccountInfo, "AccountInfoPage")                                                                       \
    X(kAppendDebt, "AppendDebtPage")                                                                         \
    X(kAssetDeleteConfirmDialog, "AssetDeleteConfirmDialog")                                                 \
    X(kAssetDetail, "AssetDetailPage")                                                                       \
    X(kAssetEdit, "AssetEditPage")                                                                           \
    X(kAssetGroup, "AssetGroupPage")                                                                         \
    X(kAssetGroupSort, "AssetGroupSortPage")                                                                 \
    X(kAssetLine, "AssetLinePage")                                                                           \
    X(kAssetList, "AssetListPage")                                                                           \
    X(kAssetManageSettingV2, "AssetManageSettingPageV2")                                                     \
    X(kAssetRecordInit, "AssetRecordInitPage")                                                               \
    X(kAssetRecordSetting, "AssetRecordSettingPage")                                                         \
    X(kAssetSort, "AssetSortPage")                                                                           \
    X(kAssetTrend, "AssetTrendPage")                                                                         \
    X(kAutoBillLog, "AutoBillLogPage")                                                                       \
    X(kAutoBillLogDetail, "AutoBillLogDetailPage")                                                           \
    X(kAutoRecordSettings, "AutoRecordSettingsPage")                                                         \
    X(kBalanceSheetDetail, "BalanceSheetDetailPage")                                                         \
    X(kBaoxiaoPackDetail, "BaoxiaoPackDetailPage")                                                           \
    X(kBatchModify, "batch_modify_page")                                                                     \
    X(kBillBatchDelete, "BillBatchDeletePage")                                                               \
    X(kBillImageGallery, "BillImageGalleryPage")                                                             \
    X(kBillImagePreview, "BillImagePreviewPage")                                                             \
    X(kBillKeyboardManageSettingV2, "BillKeyboardManageSettingPageV2")                                       \
    X(kBillListByImportPack, "BillListByImportPack")                                                         \
    X(kBillManageSettingV2, "BillManageSettingPageV2")                                                       \
    X(kBillPreviewSheet, "BillPreviewSheet")                                                                 \
    X(kBillPreviewSheetV2, "BillPreviewSheetV2")                                                             \
    X(kBillShowSetting, "BillShowSettingPage")                                                               \
    X(kBillStat, "BillStatPage")                                                                             \
    X(kBookDetail, "BookDetailPage")                                                                         \
    X(kBookInviteCodeSheet, "BookInviteCodeSheet")                                                           \
    X(kBookList, "BookListPage")                                                                             \
    X(kBookMigrate, "BookMigratePage")                                                                       \
    X(kBookSort, "BookSortPage")                                                                             \
    X(kBookSubmit, "BookSubmitPage")                                                                         \
    X(kBudgetManage, "BudgetManagePage")                                                                     \
    X(kBxManage, "BxManagePage")                                                                             \
    X(kCalendarHub, "CalendarHubPage")                                                                       \
    X(kCardManage, "CardManage")                                                                             \
    X(kCardSort, "CardSortPage")                                                                             \
    X(kCardSubmit, "CardSubmitPage")                                                                         \
    X(kCateSort, "CateSortPage")                                                                             \
    X(kCategoryDeleteCheck, "CategoryDeleteCheckPage")                                                       \
    X(kCategoryManage, "CategoryManagePage")                                                                 \
    X(kCategorySubmit, "CategorySubmitPage")                                                                 \
    X(kChooseAssetTypeSheetV2, "ChooseAssetTypeSheetV2")                                                     \
    X(kChooseBookSheetV2, "ChooseBookSheetV2")                                                               \
    X(kClearBook, "ClearBookPage")                                                                           \
    X(kCrossPlatform, "CrossPlatformPage")                                                                   \
    X(kCurrencyManage, "CurrencyManagePage")                                                                 \
    X(kCurrencySetDetailSheet, "CurrencySetDetailSheet")                                                     \
    X(kDebtAssetDetail, "DebtAssetDetailPage")                                                               \
    X(kDebtLoanHome, "DebtLoanHomePage")                                                                     \
    X(kDeleteAccountByAuth, "DeleteAccountByAuth")                                                           \
    X(kDeleteAccountByPwd, "DeleteAccountByPwd")                                                             \
    X(kDeleteAccountStep1, "DeleteAccoutnStep1")                                                             \
    X(kDeleteBook, "DeleteBookPage")                                                                         \
    X(kExport, "ExportPage")                                                                                 \
    X(kFeedbackDetail, "FeedbackDetailPage")                                                                 \
    X(kFeedbackEntry, "FeedbackEntryPage")                                                                   \
    X(kFeedbackList, "FeedbackListPage")                                                                     \
    X(kFeedbackSubmit, "FeedbackSubmitPage")                                                                 \
    X(kGracePeriodList, "GracePeriodListPage")                                                               \
    X(kGuideHome, "GuideHomePage")                                                                           \
    X(kHideAssetList, "HideAssetListPage")                                                                   \
    X(kHomeAssetSubV2, "HomeAssetSubPageV2")                                                                 \
    X(kHomeMineSubV2, "HomeMineSubPageV2")                                                                   \
    X(kHomePageForMobileV2, "HomePageForMobileV2")                                                           \
    X(kHomeStatSubV2, "HomeStatSubPageV2")                                                                   \
    X(kImageCrop, "ImageCropPage")                                                                           \
    X(kImagePreview, "image_preview_page")                                                                   \
    X(kImageUploadAnalysis, "ImageUploadAnalysisPage")                                                       \
    X(kImageUploadTraceDetail, "ImageUploadTraceDetailPage")                                                 \
    X(kImport, "ImportPage")                                                                                 \
    X(kImportList, "ImportList")                                                                             \
    X(kImportPlatformListSheet, "ImportPlatformListSheet")                                                   \
    X(kImportPreview, "ImportPreviewPage")                                                                   \
    X(kInstallmentDetail, "InstallmentDetailPage")                                                           \
    X(kInstallmentPrePayPreview, "InstallmentPrePayPreviewPage")                                             \
    X(kInstallmentPrePaySubmit, "InstallmentPrePaySubmitPage")                                               \
    X(kInstallmentSubmit, "InstallmentSubmitPage")                                                           \
    X(kJoinBook, "JoinBookPage")                                                                             \
    X(kLabs, "LabsPage")                                                                                     \
    X(kLoginRecordManage, "LoginRecordManagePage")                                                           \
    X(kLoginV2, "LoginPageV2")                                                                               \
    X(kMultiCurrencySettingV2, "MultiCurrencySettingPageV2")                                                 \
    X(kPayDebt, "PayDebtPage")                                                                               \
    X(kQuickFunctionManageSettingV2, "QuickFunctionManageSettingPageV2")                                     \
    X(kRefundSubmit, "RefundSubmitPage")                                                                     \
    X(kRegisterInfo, "RegisterInfoPage")                                                                     \
    X(kRegisterVerifyV2, "RegisterVerifyPageV2")                                                             \
    X(kRepeatTaskDetail, "RepeatTaskDetailPage")                                                             \
    X(kRepeatTaskSubmit, "RepeatTaskSubmitPage")                                                             \
    X(kRepeatTaskTab, "RepeatTaskTabPage")                                                                   \
    X(kSavingPlanDeposit, "SavingPlanDepositPage")                                                           \
    X(kSavingPlanDetail, "SavingPlanDetailPage")                                                             \
    X(kSavingPlanHome, "SavingPlanHomePage")                                                                 \
    X(kSavingPlanSort, "SavingPlanSortPage")                                                                 \
    X(kSearch, "SearchPage")                                                                                 \
    X(kSecurityProtectOptionSheet, "SecurityProtectOptionSheet")                                             \
    X(kSetPwd, "SetPwdPage")                                                                                 \
    X(kSettings, "SettingsPage")                                                                             \
    X(kShareCard, "ShareCardPage")                                                                           \
    X(kShortcutsAiSetting, "ShortcutsAiSettingPage")                                                         \
    X(kSingleStat, "SingleStatPage")                                                                         \
    X(kStatFilterForMobile, "StatFilterPageForMobile")                                                       \
    X(kSubCateStatListSheetV2, "SubCateStatListSheetV2")                                                     \
    X(kSubmitAssetCommonWidget, "SubmitAssetCommonWidget")                                                   \
    X(kSubmitBill, "SubmitBillPage")                                                                         \
    X(kSubmitLoan, "SubmitLoanPage")                                                                         \
    X(kSubmitSavingPlanCustom, "SubmitSavingPlanCustomPage")                                                 \
    X(kSubmitSavingPlanFixedAmount, "SubmitSavingPlanFixedAmountPage")                                       \
    X(kSubmitSavingPlanIncreasing, "SubmitSavingPlanIncreasingPage")                                         \
    X(kTagGroupSort, "TagGroupSortPage")                                                                     \
    X(kTagManage, "TagManagePage")                                                                           \
    X(kTagSort, "TagSortPage")                                                                               \
    X(kUnSyncBillList, "UnSyncBillListPage")                                                                 \
    X(kUpgradeInfoDialog, "UpgradeInfoDialog")                                                               \
    X(kUserLog, "UserLogPage")                                                                               \
    X(kWebView, "WebViewPage")                                                                               \
    X(kWelcomeV2, "WelcomePageV2")                                                                           \
    X(kWindowsWebView, "WindowsWebViewPage")

namespace Routes {
// Turns one row into one constant: X(kSearch, "SearchPage") becomes `inline constexpr RouteName
// kSearch { "SearchPage" };`. The braces initialise directly, as the explicit constructor
// requires, and `inline` makes it one object across all sources that include this header. The
// semicolon belongs to the macro because the rows of the list have no separator between them.
#define DOVANE_ROUTE_CONSTANT(id, text) inline constexpr RouteName id { text };
// Two rows with the same constant fail to compile here as a redefinition, but two rows with the
// same text would pass, and find() would then return the first. Neither part can be derived from
// the other: kBatchModify is "batch_modify_page" and kCardManage is "CardManage". Renaming a
// constant touches only the sources that use it, while changing a text also changes what find()
// accepts and what navigator and observers see.
DOVANE_ROUTE_NAMES(DOVANE_ROUTE_CONSTANT)
#undef DOVANE_ROUTE_CONSTANT

struct Entry {
    // Filled in route_names.cpp by turning the row's first argument into a string, so for kSearch
    // it reads "kSearch", without the Routes:: prefix. Renaming a constant changes this text with
    // it. find() does not look at it, so the identifier is not accepted as a route's name.
    const char *constant; // the identifier, as the sources spell it
    // A copy of the constant's value, so it compares equal to the constant; find() tests this
    // field and returns it. The table fills an Entry by position, identifier first and name
    // second, so the order of these two fields has to match the initialiser in route_names.cpp.
    RouteName name;
};
// Every constant above.
std::span<const Entry> all();
// The route of a name given from outside (the command line), or none.
std::optional<RouteName> find(const QString &text);
} // namespace Routes

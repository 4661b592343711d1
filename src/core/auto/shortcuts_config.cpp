/*
 * Gathers the user's automation options and shapes them, with user and current book, into the JSON
 * for the native side. loadCustomConfigs reads the stored options, ShortcutsAutoConfigs::init adds
 * the ids and assemble builds the object. The change hooks run through pushParts into
 * updateAllConfig, which pushes nothing and reports no error, so they answer true, while
 * onBookSwitched and the readiness checks answer false. debugInfoText stands apart and lists
 * accounts and categories from the database.
 */
#include "core/auto/shortcuts_config.h"

#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/category_dao.h"

// These texts name the stored settings. Changing one, even to correct the spelling in
// kNotificationPermissionKey, cuts the program off from the values already saved under it.
const QString CustomConfig::kFlagCountKey = QStringLiteral("auto_shortcut_flag_count");
const QString CustomConfig::kFlagBudgetKey = QStringLiteral("auto_shortcut_flag_budget");
const QString CustomConfig::kGotoAddKey = QStringLiteral("auto_shortcut_goto_add");
const QString CustomConfig::kNotifyKey = QStringLiteral("auto_shortcut_enable_notification");
const QString CustomConfig::kBillImageKey = QStringLiteral("auto_shortcut_enable_bill_image2");
const QString CustomConfig::kAiKey = QStringLiteral("auto_shortcut_enable_ai");
const QString CustomConfig::kRemarkKey = QStringLiteral("auto_shortcut_enable_remarkv3");
const QString CustomConfig::kAssetMatchingKey = QStringLiteral("auto_shortcut_enable_asset_matching");
const QString CustomConfig::kNotificationPermissionKey = QStringLiteral("system_notificaion_permission");
const QString CustomConfig::kShortcutAddedKey = QStringLiteral("auto_shortcut_added");

Json CustomConfig::toJson() const
{
    Json j = Json::object();
    j["userId"] = toStd(userId);
    if (enableTags == 1)
        j["enableTags"] = 1;
    if (billFlagCount == 1)
        j["billFlagCount"] = 1;
    if (billFlagBudget == 1)
        j["billFlagBudget"] = 1;
    if (gotoAddPage == 1)
        j["gotoAddPage"] = 1;
    // Written in both states, unlike its neighbours, and with whatever number is stored.
    j["enableNotify"] = enableNotify;
    if (enableBillImage == 1)
        j["enableBillImage"] = 1;
    if (enableAiMatching == 1)
        j["enableAiMatching"] = 1;
    // From here the rule turns round: the keys above appear only for 1, these two only for 0. A
    // missing key therefore stands for off above and for on here.
    if (enableRemark == 0)
        j["enableRemark"] = 0;
    if (enableAssetMatching == 0)
        j["enableAssetMatching"] = 0;
    return j;
}

// Takes user and book as they are at this moment; a later switch does not change an existing
// object. The options carry a user id of their own, set when they were loaded, so load and init
// belong close together.
ShortcutsAutoConfigs ShortcutsAutoConfigs::init(CustomConfig config)
{
    ShortcutsAutoConfigs c;
    c.userId = SessionContext::instance().loginUserId();
    c.bookId = BookManager::instance().getCurrentBookId();
    c.customConfig = std::move(config);
    return c;
}

// The four list keys stay in the object with null instead of being left out.
Json ShortcutsAutoConfigs::assemble() const
{
    return Json { { "userId", toStd(userId) }, { "bookId", bookId }, { "category", nullptr },
        { "asset", nullptr }, { "book", nullptr }, { "tag", nullptr },
        { "customConfig", customConfig.toJson() } };
}

QCoro::Task<Json> ShortcutsAutoConfigs::assembleConfigs() const
{
    co_return assemble();
}

CustomConfig ShortcutsConfig::loadCustomConfigs()
{
    // The default is given twice: once to the store, and once for the case that the store still
    // answers with none.
    auto intOr = [](const QString &key, int def) { return int(KV::getUserInt(key, def).value_or(def)); };
    CustomConfig c;
    c.userId = SessionContext::instance().loginUserId();
    // The tag switch comes from UserApiConfigs and has no key of its own among those above. The
    // defaults below repeat the initial values in CustomConfig, so the two places have to change
    // together.
    c.enableTags = UserApiConfigs::isTagEnabled() ? 1 : 0;
    c.billFlagCount = intOr(CustomConfig::kFlagCountKey, 0);
    c.billFlagBudget = intOr(CustomConfig::kFlagBudgetKey, 0);
    c.gotoAddPage = intOr(CustomConfig::kGotoAddKey, 0);
    c.enableNotify = intOr(CustomConfig::kNotifyKey, 1);
    c.enableBillImage = intOr(CustomConfig::kBillImageKey, 1);
    c.enableAiMatching = intOr(CustomConfig::kAiKey, 0);
    c.enableRemark = intOr(CustomConfig::kRemarkKey, 1);
    c.enableAssetMatching = intOr(CustomConfig::kAssetMatchingKey, 1);
    return c;
}

QCoro::Task<std::optional<QString>> ShortcutsConfig::updateAllConfig(
    bool category, bool asset, bool book, bool tag, bool firstSetup)
{
    // The lists are not handed to the native side on this desktop.
    Q_UNUSED(category);
    Q_UNUSED(asset);
    Q_UNUSED(book);
    Q_UNUSED(tag);
    Q_UNUSED(firstSetup);
    co_return std::nullopt;
}

namespace {
// Turns "error or none" into a success flag. As updateAllConfig gives none, the hooks below answer
// true although nothing has been sent.
QCoro::Task<bool> pushParts(bool category, bool asset, bool book, bool tag)
{
    auto update = ShortcutsConfig::updateAllConfig(category, asset, book, tag);
    const std::optional<QString> error = co_await std::move(update);
    co_return !error.has_value();
}
} // namespace

QCoro::Task<bool> ShortcutsConfig::onAccountChanged()
{
    return pushParts(true, true, true, true);
}

QCoro::Task<bool> ShortcutsConfig::onAssetChanged()
{
    return pushParts(false, true, false, false);
}

QCoro::Task<bool> ShortcutsConfig::onBookChanged()
{
    return pushParts(true, false, true, false);
}

QCoro::Task<bool> ShortcutsConfig::onCategoryChanged()
{
    return pushParts(true, false, false, false);
}

QCoro::Task<bool> ShortcutsConfig::onTagChanged()
{
    return pushParts(false, false, false, true);
}

// Answers false without going through pushParts, so a caller must not read it as a failed push.
QCoro::Task<bool> ShortcutsConfig::onBookSwitched()
{
    co_return false;
}

QCoro::Task<QString> ShortcutsConfig::debugInfoText()
{
    // Read once before the first wait, so both lists belong to the same user even if the session
    // changes meanwhile. The current book is read only after the accounts have arrived.
    const QString userId = SessionContext::instance().loginUserId();
    AssetDao listAssetsDao;
    auto listAssets = listAssetsDao.listAllAssets(userId, 0);
    const std::vector<Asset> assets = co_await std::move(listAssets);
    Json assetList = Json::array();
    for (const Asset &a : assets) {
        if (a.type == Asset::typeDebtLoan)
            continue;
        assetList.push_back(Json { { "name", toStd(a.name) }, { "id", a.assetId } });
    }
    CategoryDao listCategoriesDao;
    auto listCategories
        = listCategoriesDao.getListByType(userId, BookManager::instance().getCurrentBookId(), std::nullopt);
    const std::vector<Category> categories = co_await std::move(listCategories);
    // Unset values are written as null, so main and sub-categories share one shape.
    auto entry = [](const Category &c) {
        return Json { { "name", c.name ? Json(toStd(*c.name)) : Json() },
            { "id", c.id ? Json(*c.id) : Json() }, { "type", c.type },
            { "level", c.level ? Json(*c.level) : Json() } };
    };
    Json categoryList = Json::array();
    for (const Category &c : categories) {
        Json e = entry(c);
        // Goes one level down: the sub-categories of a sub-category are not listed. The key is
        // missing when there are none.
        if (c.subList && !c.subList->isEmpty()) {
            Json subs = Json::array();
            for (const Category &s : *c.subList)
                subs.push_back(entry(s));
            e["subList"] = subs;
        }
        categoryList.push_back(e);
    }
    co_return dumpJsonText(Json { { "category", categoryList }, { "asset", assetList } });
}

QCoro::Task<bool> AutoRecordHelper::isReady()
{
    co_return false;
}

QCoro::Task<> AutoRecordHelper::gotoRecordSettingsPage()
{
    co_return;
}

QCoro::Task<bool> HarmonyAutoHelper::autoIsSupport()
{
    co_return false;
}

QCoro::Task<bool> HarmonyAutoHelper::isReady()
{
    co_return false;
}

/*
 * Gives the screens one shared set of switches, each read from its store on first use and
 * announcing later changes through a signal. A Watch raises the switch's watcher count while it
 * lives, and the first one on an auto-disposed switch makes the next value() read the store again.
 * set() changes the shared value and reload() takes it from the store. Except for the asset amount
 * switch, which writes itself back, storing a changed value is up to the caller.
 */
#include "core/home_page/home_switch_providers.h"

#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"

#include <memory>

namespace {
using Kind = SwitchProvider::Kind;

const QString kMinimalBottomNavigation = QStringLiteral("home_minimal_bottom_navigation");
const QString kAssetAmountVisible = QStringLiteral("asset_amount_visible");

// A pointer instead of a plain static object, so that resetForTest can destroy the set and the
// next instance() builds a new one.
std::unique_ptr<HomeSwitchProviders> &holder()
{
    static std::unique_ptr<HomeSwitchProviders> h;
    return h;
}
} // namespace

SwitchProvider::SwitchProvider(Kind kind, std::function<bool()> read, QObject *parent)
    : QObject(parent)
    , _kind(kind)
    , _read(std::move(read))
{
}

bool SwitchProvider::value()
{
    if (!_loaded) {
        _value = _read();
        _loaded = true;
    }
    return _value;
}

void SwitchProvider::set(bool v)
{
    // Goes through value() so that a switch not read yet is compared with its stored state: if
    // true is stored, set(true) notifies nobody.
    const bool old = value();
    if (old == v)
        return;
    // The value is replaced first and written back next, so a receiver of the signal finds both
    // the switch and its store up to date.
    _value = v;
    if (_onSet)
        _onSet(v);
    emit changed(v);
}

void SwitchProvider::reload()
{
    // Before the first read _value is just the initial false; without this check a stored true
    // would be announced as a change.
    const bool had = _loaded;
    const bool old = _value;
    _value = _read();
    _loaded = true;
    if (had && old != _value)
        emit changed(_value);
}

// Only the step from 0 to 1 watchers drops the loaded value; a second watcher keeps it. The switch
// must outlive its Watch, which holds a plain pointer.
SwitchProvider::Watch::Watch(SwitchProvider *p)
    : _p(p)
{
    // Watched anew after nothing watched it: the stored value counts again.
    if (_p->_watchers++ == 0 && _p->_kind == Kind::AutoDisposed)
        _p->_loaded = false;
}

SwitchProvider::Watch::~Watch()
{
    // The value stays loaded here; it is dropped when the next first watcher arrives.
    --_p->_watchers;
}

// The switches are both members and QObject children. As members they are destroyed before the
// base class and leave its child list, so they are not deleted twice.
HomeSwitchProviders::HomeSwitchProviders()
    : minimalBottomNavigationProvider(
        Kind::Kept, [] { return KV::getUserBool(kMinimalBottomNavigation, true); }, this)
    , assetAmountVisibleProvider(
          Kind::Kept, [] { return KV::getSysBool(kAssetAmountVisible, true); }, this)
    , assetSwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isAssetOpen(); }, this)
    , balanceSheetSwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isAssetRecordOpened(); }, this)
    , billTagSwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isTagEnabled(); }, this)
    , billRemarkFirstSwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isBillRemarkFirstOpen(); }, this)
    , billFullCategorySwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isBillFullCategoryOpen(); }, this)
    , billShowIconSwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isBillShowIconOpen(); }, this)
    , baoxiaoSwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isBaoXiaoOpen(); }, this)
    , billFlagSwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isBillFlagOpen(); }, this)
    , couponSwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isCouponOpen(); }, this)
    , billImageSwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isBillImageOpen(); }, this)
    , billTimeSwitchProvider(
          Kind::AutoDisposed, [] { return UserApiConfigs::isBillTimeOpen(); }, this)
{
    assetAmountVisibleProvider.setOnSet([](bool v) { KV::saveSysBool(kAssetAmountVisible, v); });
    // Each user has their own navigation choice.
    connect(&SessionContext::instance(), &SessionContext::accountChanged, this,
        [this] { minimalBottomNavigationProvider.reload(); });
}

HomeSwitchProviders &HomeSwitchProviders::instance()
{
    auto &h = holder();
    if (!h)
        h.reset(new HomeSwitchProviders());
    return *h;
}

void HomeSwitchProviders::resetForTest()
{
    // References and watches taken from the old set must be gone by now, as its switches are
    // destroyed with it.
    holder().reset();
}

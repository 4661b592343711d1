#pragma once

#include <QObject>

#include <functional>
#include <memory>

// One shared switch that many screens watch at once. A kept switch reads its
// stored value once and lives for the process; an auto-disposed one reads it
// again when it is watched anew after nothing watched it, so a value stored
// meanwhile is seen.
class SwitchProvider : public QObject {
    Q_OBJECT
public:
    enum class Kind { Kept, AutoDisposed };

    SwitchProvider(Kind kind, std::function<bool()> read, QObject *parent = nullptr);

    bool value();
    // Notifies only a change; `onSet` (the write-back of a switch that stores
    // itself) runs for every change.
    void set(bool value);
    // Reads the stored value again (the kept switches that follow the user).
    void reload();
    void setOnSet(std::function<void(bool)> onSet) { _onSet = std::move(onSet); }

    // Held by a watcher for as long as it watches.
    class Watch {
    public:
        explicit Watch(SwitchProvider *p);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        SwitchProvider *_p;
    };
    std::unique_ptr<Watch> watch() { return std::make_unique<Watch>(this); }
    int watchers() const { return _watchers; }

signals:
    void changed(bool value);

private:
    Kind _kind;
    std::function<bool()> _read;
    std::function<void(bool)> _onSet;
    bool _value = false;
    bool _loaded = false;
    int _watchers = 0;
};

// The per-user display and feature switches of the home page, shared by the
// bill entry page, the bill rows and the settings pages. A page that changes
// a switch stores it and sets the provider in the same step.
class HomeSwitchProviders : public QObject {
    Q_OBJECT
public:
    static HomeSwitchProviders &instance();
    // Tests: fresh providers that read the stores again.
    static void resetForTest();

    SwitchProvider minimalBottomNavigationProvider;
    SwitchProvider assetAmountVisibleProvider;
    SwitchProvider assetSwitchProvider;
    SwitchProvider balanceSheetSwitchProvider;
    SwitchProvider billTagSwitchProvider;
    SwitchProvider billRemarkFirstSwitchProvider;
    SwitchProvider billFullCategorySwitchProvider;
    SwitchProvider billShowIconSwitchProvider;
    SwitchProvider baoxiaoSwitchProvider;
    SwitchProvider billFlagSwitchProvider;
    SwitchProvider couponSwitchProvider;
    SwitchProvider billImageSwitchProvider;
    SwitchProvider billTimeSwitchProvider;

private:
    HomeSwitchProviders();
};

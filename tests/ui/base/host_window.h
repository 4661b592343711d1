#pragma once

#include "support/await.h"
#include "ui/theme/theme_state.h"

#include <QWidget>

#include <memory>

// `Base`'s fixture behind a plain shown window of `hostSize` (a fixture sets
// it in its constructor), on the light theme.
template<typename Base> class HostWindow : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        host = std::make_unique<QWidget>();
        host->resize(hostSize);
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        pumpEvents(5);
        Base::TearDown();
    }

    QSize hostSize { 420, 640 };
    std::unique_ptr<QWidget> host;
};

#pragma once

#include "ui/base/base_state.h"

#include <QString>

// What every left navigation column does: a press sets the navigation key,
// the account events rebuild it, and a book switch goes back to the bills
// page of the new book.
class BaseLeftSideState : public BaseState {
public:
    using BaseState::BaseState;

    void onTabIndex(const QString &key);

protected:
    EventMap initEventBus() override;
    // The header and the items follow the account anew.
    virtual void rebuildColumn() = 0;
};

#pragma once

#include "core/auto/xcallback_handler.h"

// What a link does in the running app: pages by route name, other "dvgoto"
// links through the app's link opener.
class AppXCallbackContext : public XCallbackContext {
public:
    void openAddBill(
        Bill bill, std::optional<QStringList> images, std::function<void(const Bill &)> onSaved) override;
    void openAutoRecordSettings() override;
    QCoro::Task<bool> openGoto(QString link) override;
};

#pragma once

#include "core/settings/labs/cross_platform_items.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// On which devices the account can be used, each with its download or
// change-log page; for a signed-in user also the signed-in devices.
class CrossPlatformPage : public QWidget {
    Q_OBJECT
public:
    explicit CrossPlatformPage(QWidget *parent = nullptr);

    // A platform row's tap: a web address opens in the browser, any other
    // link is shown for three seconds.
    static QCoro::Task<> _buildPlatform(CrossPlatformItem item);
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void fill(QVBoxLayout *column);

    QScrollArea *_scroll = nullptr;
    bool _phone = false;
};

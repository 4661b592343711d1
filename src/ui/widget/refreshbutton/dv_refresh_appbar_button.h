#pragma once

#include "ui/widget/refreshbutton/dv_refresh_button_base.h"

// The refresh button of app bars: the face in the on-primary colour, the
// tooltip and spoken name "Refresh".
class DVRefreshAppBarButton : public DVRefreshButtonBase {
    Q_OBJECT
public:
    explicit DVRefreshAppBarButton(
        std::function<void()> onClick, const QString &semanticsIdentifier = {}, QWidget *parent = nullptr);

protected:
    QColor contentColor() const override;
};

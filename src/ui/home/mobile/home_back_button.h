#pragma once

#include "ui/base/dv_tappable.h"

// The left chevron that closes a tab page pushed as a page of its own.
class HomeBackButton : public DVTappable {
    Q_OBJECT
public:
    explicit HomeBackButton(const QString &identifier, QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 40, 40 }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
};

#pragma once

#include "ui/base/dv_tappable.h"

// A rounded chip of the entry page's option row: one elided line; checked
// chips (an open panel) are bold with a border in the secondary colour.
class AddBillActionChip : public DVTappable {
    Q_OBJECT
public:
    AddBillActionChip(const QString &identifier, const QString &tooltip, std::function<void()> onTap,
        QWidget *parent = nullptr);

    void setLabel(const QString &label, const QString &spokenLabel = {});
    void setActive(bool active);
    bool active() const { return _active; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _active = false;
};

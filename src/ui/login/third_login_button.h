#pragma once

#include "ui/base/dv_tappable.h"

#include <QTimer>

// One outside-account button of the sign-in page: a 42 × 42 icon, or a
// small spinner while its sign-in runs (then it takes no taps).
class ThirdLoginButton : public DVTappable {
    Q_OBJECT
public:
    ThirdLoginButton(
        int kind, const QString &platformName, const QString &iconAsset, QWidget *parent = nullptr);

    int kind() const { return _kind; }
    void setLoading(bool loading);
    bool loading() const { return _loading; }
    QSize sizeHint() const override { return { 42, 42 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int _kind;
    QString _name;
    QString _icon;
    bool _loading = false;
    int _phase = 0;
    QTimer _spin;
};

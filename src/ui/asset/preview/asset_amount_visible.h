#pragma once

#include <QObject>

// Whether the account lists show amounts; shared by every account list and
// flipped by the eye icons.
class AssetAmountVisible : public QObject {
    Q_OBJECT
public:
    static AssetAmountVisible &instance();

    bool visible() const { return _visible; }
    void setVisible(bool visible);
    void toggle() { setVisible(!_visible); }

signals:
    void changed(bool visible);

private:
    AssetAmountVisible() = default;
    bool _visible = true;
};

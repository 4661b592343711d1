#pragma once

#include "core/bill/calculate_panel_state.h"

#include <QFont>
#include <QWidget>

#include <memory>

class DVTappable;

// The amount keypad: sixteen keys in four rows, each forwarding to the
// keypad state, which decides what a key does. Physical keys reach it
// through `handleKey` (the page passes on what it does not take itself).
class CalculatePanel : public QWidget {
    Q_OBJECT
public:
    CalculatePanel(CalculatePanelState::Callbacks callbacks, bool recordMoreEnabled, double initValue,
        QWidget *parent = nullptr);
    ~CalculatePanel() override;

    CalculatePanelState &state() { return *_state; }
    // The page replaces the text when it switches between amount, fee and coupon.
    void setText(const QString &text);
    QString text() const { return _state->text(); }
    // Space around the keys; the page lines its chips up with it.
    static int getButtonMargin() { return 8; }

    // A physical key press: true when the keypad took it.
    bool handleKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);
    DVTappable *key(int index) const;

    // The semantics identifier of a key.
    static QString identifierOf(int index);
    static QString labelOf(int index);
    static QString spokenLabelOf(int index);
    // The font a key's label is drawn in: the key's size, made smaller until
    // a long label (a translated "record another") fits the key's width.
    static QFont keyFont(const QFont &base, int index, const QString &label, int keyWidth);

signals:
    void textChanged(const QString &text);

private:
    std::unique_ptr<CalculatePanelState> _state;
    QList<DVTappable *> _keys;
};

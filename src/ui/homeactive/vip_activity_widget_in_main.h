#pragma once

#include <QWidget>

class HomeActiveWidgetBase;

// The home lists' slot for the activity card: nothing while loading or
// without a valid activity, else the card in a rounded box.
class VipActivityWidgetInMain : public QWidget {
    Q_OBJECT
public:
    // Its kind among the narrow home's head cards.
    static constexpr int kHeadKind = 25;

    explicit VipActivityWidgetInMain(bool isV2 = false, QWidget *parent = nullptr);

    HomeActiveWidgetBase *card() const { return _card; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();

    bool _isV2;
    HomeActiveWidgetBase *_card = nullptr;
};

#pragma once

#include "bean/home_activity.h"
#include "ui/base/dv_tappable.h"

#include <QWidget>

// One activity card; both layouts share the dismissal.
class HomeActiveWidgetBase : public QWidget {
    Q_OBJECT
public:
    explicit HomeActiveWidgetBase(HomeActivity activity, QWidget *parent = nullptr);
    const HomeActivity &activity() const { return _activity; }
    // Records the dismissal; the card goes once the activity loads again.
    void onClose();
    // Opens the link, then dismisses.
    virtual void startGoto();

protected:
    HomeActivity _activity;
};

// The general card: the title, a pill with the link text and a cross.
class HomeActiveWidgetCommon : public HomeActiveWidgetBase {
    Q_OBJECT
public:
    explicit HomeActiveWidgetCommon(HomeActivity activity, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The rating card: a close button, the starred title, the description and
// a full-width button.
class HomeActiveWidgetScore : public HomeActiveWidgetBase {
    Q_OBJECT
public:
    explicit HomeActiveWidgetScore(HomeActivity activity, QWidget *parent = nullptr);
    void startGoto() override;
    void closeEntry();
};

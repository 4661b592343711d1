#pragma once

#include "core/home_page/home_layout_rules.h"
#include "ui/base/base_state.h"

#include <QPointer>
#include <QWidget>

class HomePageDuties;
class MainRightContentDelegate;
class PcLeftSide;

// The root page of the application. On every change of the window's size
// or of the account it chooses what the window shows: the notice that asks
// to sign in again, the side-navigation layout of desktop-wide or
// tablet-wide landscape windows, or the narrow home. A change of layout
// drops the pages of the layout before.
class HomePage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;

    const HomeLayoutChoice &layoutChoice() const { return _choice; }
    PcLeftSide *leftSide() const;
    MainRightContentDelegate *rightPane() const;
    // The token refresh screen or the narrow home, when one is shown.
    QWidget *fullPage() const { return _fullPage; }
    HomePageDuties *duties() const { return _duties; }

    // Chooses the layout again for the present window and account.
    void relayout();

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void clearLayout();
    void placeChildren();
    QSizeF windowSize() const;

    HomeLayoutChoice _choice;
    bool _built = false;
    QPointer<PcLeftSide> _leftSide;
    QPointer<MainRightContentDelegate> _rightPane;
    QPointer<QWidget> _fullPage;
    HomePageDuties *_duties;
};

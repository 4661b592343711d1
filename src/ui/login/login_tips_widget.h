#pragma once

#include <QWidget>

class DVTappable;

// The card that invites a signed-out user to sign in: the benefits of an
// account, "Log in now" and "Try it out".
class LoginTipsWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoginTipsWidget(int kind = 1, QWidget *parent = nullptr);

    // The card itself, narrowed on wide windows and set in the middle.
    QWidget *card() const { return _card; }
    QSize minimumSizeHint() const override;

    // "Try it out" was chosen on this machine since the last sign-in: the
    // wide home then shows the local book rather than this card, or the
    // bills tried out could not be seen.
    static bool triedOut();
    static void forgetTriedOut();
    // Notes the choice and tells every home in the window to read it again.
    static void markTriedOut();

private:
    void buildCard(bool small);

    QWidget *_card = nullptr;
};

// The one-line invitation row of the home bill lists; a tap opens the
// sign-in page. `isV2` takes the design kit's card background.
DVTappable *buildLoginTips(QWidget *context, bool isV2 = false);

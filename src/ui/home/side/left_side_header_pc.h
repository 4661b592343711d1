#pragma once

#include "bean/user.h"
#include "ui/base/dv_tappable.h"

#include <optional>

// The head of the left column: without a user record an empty avatar and
// "Log in now", which opens the sign-in page; with one, the avatar, the name
// and how many days the user has used the app, which open the account
// information page.
class LeftSideHeaderPC : public DVTappable {
    Q_OBJECT
public:
    explicit LeftSideHeaderPC(std::optional<User> user, QWidget *parent = nullptr);

    const std::optional<User> &user() const { return _user; }
    QString nameText() const;
    QString daysText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<User> _user;
    QString _days;
};

#pragma once

#include <QWidget>

class DVButtonV2;

// Shown instead of the whole home while the held account has no usable
// token: it asks the user to sign out and in again.
class TokenRefreshCompatWidget : public QWidget {
    Q_OBJECT
public:
    explicit TokenRefreshCompatWidget(QWidget *parent = nullptr);
    DVButtonV2 *logonButton() const { return _logon; }

signals:
    // The held token is gone; the sign-in page is being opened.
    void signOutStarted();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DVButtonV2 *_logon;
};

#pragma once

#include <QWidget>

// The welcome shown once on the narrow home while nobody is signed in:
// benefits of an account, "Try it out" (the add-bill page) and "Log in now"
// (the sign-in page, in place of this one).
class WelcomePageV2 : public QWidget {
    Q_OBJECT
public:
    explicit WelcomePageV2(QWidget *parent = nullptr);

    // The background picture for the colour scheme.
    static QString backgroundAsset(bool dark);

    void tryItOut();
    void logInNow();

protected:
    void paintEvent(QPaintEvent *) override;
};

// The benefit rows of the welcome page and the sign-in card: an icon, the
// title and the hint under it.
struct LoginBenefit {
    QString icon;
    QString title;
    QString hint;
};
// `welcomeOrder`: the welcome page's pairing of icons to rows.
QList<LoginBenefit> loginBenefits(bool welcomeOrder);
QWidget *buildBenefitRow(const LoginBenefit &benefit, int iconSize, QWidget *parent);

#pragma once

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

// The frame the narrow home's tabs share: a transparent app bar over a body
// that may run up behind it.
class HomeV2Scaffold : public QWidget {
    Q_OBJECT
public:
    // The height the app bar covers (a desktop window has no safe area).
    static constexpr int kAppBarHeight = 56;

    HomeV2Scaffold(QWidget *appBar, QWidget *body, bool extendBodyBehindAppBar, QWidget *parent = nullptr);

    QWidget *appBar() const { return _appBar; }
    QWidget *body() const { return _body; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QPointer<QWidget> _appBar;
    QPointer<QWidget> _body;
    bool _extend;
};

struct SubAppBarOptions {
    QWidget *leading = nullptr; // shown in the title slot in place of the title
    int titleSpacing = 20;
    int actionsRightInset = 4;
};

// The tabs' app bar: transparent, the title (or `leading`) at the left,
// bold 17 in the primary text colour, then the actions and a gap of 4.
QWidget *subAppBar(const QString &title, const QList<QWidget *> &actions, SubAppBarOptions options = {},
    QWidget *parent = nullptr);

// The inset at the end of a tab's list that keeps its last row above the
// floating tab bar and add button.
inline int homeV2BottomContentInset()
{
    return 88;
}
// Whether a tab lays itself out for a narrow window: a phone-sized one, or a
// tablet-sized one held upright.
bool homeV2UseMobileLayout(QSizeF window);
// The "more" icon of home cards for the theme on screen.
QString homeV2CardMoreIconAsset();

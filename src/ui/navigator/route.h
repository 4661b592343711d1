#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Navigator;

enum class RouteKind { Page, Sheet, Dialog, Loading };

// What a route was popped with: none when it closed without a value (tap on
// the scrim, Esc, removal, the navigator going away).
struct RouteResultState {
    bool done = false;
    QVariant value;
    // Everyone who awaits the result: the pusher and anyone else holding the
    // route (a helper that shows a dialog and waits for it on its own).
    std::vector<std::coroutine_handle<>> waiters;
};

// Awaitable result of a pushed route. It always resumes, on the next turn of
// the event loop after the route closed, never inside the pop itself.
class RouteResult {
public:
    explicit RouteResult(std::shared_ptr<RouteResultState> s)
        : _s(std::move(s))
    {
    }
    bool await_ready() const noexcept { return _s->done; }
    void await_suspend(std::coroutine_handle<> h) { _s->waiters.push_back(h); }
    QVariant await_resume() const { return _s->value; }

private:
    std::shared_ptr<RouteResultState> _s;
};

// One entry of the navigator's stack. A page fills the navigator; a sheet,
// dialog or loading overlay is a scrim with a panel holding the content.
class Route : public QWidget {
    Q_OBJECT
public:
    Route(RouteKind kind, QString name, QWidget *content);
    ~Route() override;

    RouteKind kind() const { return _kind; }
    QString name() const { return _name; }
    QWidget *content() const { return _content; }
    bool isOverlay() const { return _kind != RouteKind::Page; }

    // Tap on the scrim and Esc close the overlay (default true for sheets
    // and dialogs, false for loading overlays; pages ignore it).
    void setBarrierDismissible(bool v) { _barrierDismissible = v; }
    bool barrierDismissible() const { return _barrierDismissible; }
    // Asked before a user-initiated pop (Esc, scrim, window close); false keeps
    // the route.
    void setWillPop(std::function<bool()> f) { _willPop = std::move(f); }
    bool willPop() const { return !_willPop || _willPop(); }

    // Panel look of overlays; a transparent colour leaves painting to the content.
    void setPanelColor(QColor c)
    {
        _panelColor = c;
        update();
    }
    // A theme role read at paint time, used when no colour is set.
    void setPanelRole(ColorRole role)
    {
        _panelRole = role;
        update();
    }
    void setPanelRadius(double r)
    {
        _panelRadius = r;
        update();
    }
    void setScrimColor(QColor c)
    {
        _scrimColor = c;
        update();
    }
    // Sheet heights as fractions of the navigator's height: the panel keeps
    // its content's preferred height within [min, max].
    void setSheetHeightRange(double minFraction, double maxFraction);
    // Screen-reader label of the scrim.
    void setScrimLabel(const QString &label) { _scrimLabel = label; }
    QString scrimLabel() const { return _scrimLabel; }

    // Geometry of the content panel inside the route for the current size.
    QRect panelRect() const;
    // 0 closed .. 1 fully shown; drives the scrim and the panel position.
    double progress() const { return _progress; }
    void setProgress(double p);

    Navigator *navigator() const { return _navigator; }
    RouteResult result() const { return RouteResult(_result); }
    bool isClosed() const { return _result->done; }

    // How this route is built again from the route table (its builder with
    // the same arguments), so an open page can take a new language. None:
    // the content stays as it is.
    void setRebuilder(std::function<Route *()> rebuild) { _rebuilder = std::move(rebuild); }
    bool canRebuild() const { return bool(_rebuilder); }
    // Builds the content again and swaps it in; the route keeps its place in
    // the stack and its result, and takes the fresh route's willPop. False
    // when nothing was built.
    bool rebuildContent();

signals:
    void closed(const QVariant &result);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    friend class Navigator;
    void complete(const QVariant &value);
    void layoutContent();
    // How much of the dimming overlays above have taken over, 0..1.
    double dimTakenAbove() const;

    RouteKind _kind;
    QString _name;
    QPointer<QWidget> _content;
    QPointer<Navigator> _navigator;
    // What had the keyboard focus in this route when another covered it:
    // it takes the focus back when this route is on top again.
    QPointer<QWidget> _focusWhenCovered;
    bool _barrierDismissible;
    std::function<bool()> _willPop;
    QColor _panelColor;
    std::optional<ColorRole> _panelRole;
    double _panelRadius;
    QColor _scrimColor;
    QString _scrimLabel;
    double _sheetMin = 0;
    double _sheetMax = 9.0 / 16.0;
    double _progress = 1;
    std::shared_ptr<RouteResultState> _result;
    std::function<Route *()> _rebuilder;
};

// A page that puts its own texts in a new language, keeping its state, says
// so: the navigator then leaves it as it is rather than building it again.
void setFollowsLanguageItself(QWidget *page);
bool followsLanguageItself(const QWidget *page);
// Whether a field of `page` holds text the user may have typed (an editable
// field that is not empty, or one edited since it was filled): such a page
// is not built again, so the typing is not lost.
bool holdsUserInput(const QWidget *page);

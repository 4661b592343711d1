#include "ui/navigator/route.h"

#include "ui/base/scroll_keys.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/sheet_drag.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

Route::Route(RouteKind kind, QString name, QWidget *content)
    : _kind(kind)
    , _name(std::move(name))
    , _content(content)
    , _barrierDismissible(kind == RouteKind::Sheet || kind == RouteKind::Dialog)
    , _panelRadius(kind == RouteKind::Sheet ? 12
              : kind == RouteKind::Page     ? 0
                                            : 8)
    , _result(std::make_shared<RouteResultState>())
{
    if (!_name.isEmpty())
        setObjectName(_name);
    setFocusPolicy(Qt::StrongFocus);
    if (_content) {
        _content->setParent(this);
        _content->show();
        // Focus given to the route goes into its content, so the content's
        // own keys (Esc closing a drop-down) come before the route's.
        setFocusProxy(_content);
    }
    if (_kind == RouteKind::Sheet)
        new SheetDrag(this);
}

Route::~Route()
{
    complete(QVariant());
}

void Route::complete(const QVariant &value)
{
    if (_result->done)
        return;
    _result->done = true;
    _result->value = value;
    emit closed(value);
    // Resume on the next turn so the awaiting code never runs inside a pop.
    for (std::coroutine_handle<> h : std::exchange(_result->waiters, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
}

bool Route::rebuildContent()
{
    if (!_rebuilder)
        return false;
    Route *fresh = _rebuilder();
    QWidget *next = fresh ? fresh->_content.data() : nullptr;
    if (!next) {
        delete fresh;
        return false;
    }
    fresh->_content = nullptr;
    fresh->setFocusProxy(nullptr);
    next->setParent(this);
    _willPop = std::move(fresh->_willPop);
    _barrierDismissible = fresh->_barrierDismissible;
    // The scrim's spoken label is a text of the new language too.
    _scrimLabel = fresh->_scrimLabel;
    // Nobody waits on the fresh route's own result.
    delete fresh;
    QWidget *old = _content;
    const QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = old && focused && (focused == old || old->isAncestorOf(focused));
    _content = next;
    setFocusProxy(next);
    layoutContent();
    next->show();
    if (old) {
        old->hide();
        old->deleteLater();
    }
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    update();
    return true;
}

void Route::setSheetHeightRange(double minFraction, double maxFraction)
{
    _sheetMin = minFraction;
    _sheetMax = maxFraction;
    layoutContent();
}

void Route::setProgress(double p)
{
    _progress = std::clamp(p, 0.0, 1.0);
    layoutContent();
    update();
}

QRect Route::panelRect() const
{
    const int w = width();
    const int h = height();
    const QSize hint = _content
        ? _content->sizeHint().expandedTo(_content->minimumSizeHint()).expandedTo(_content->minimumSize())
        : QSize(0, 0);
    switch (_kind) {
    case RouteKind::Page: {
        const int dx = qRound((1 - _progress) * w * 0.25);
        return { dx, 0, w, h };
    }
    case RouteKind::Sheet: {
        int ph = hint.height();
        if (_content && _content->hasHeightForWidth())
            ph = _content->heightForWidth(w);
        ph = std::clamp(ph, qRound(_sheetMin * h), std::max(qRound(_sheetMin * h), qRound(_sheetMax * h)));
        const int y = h - qRound(ph * _progress);
        return { 0, y, w, ph };
    }
    case RouteKind::Dialog:
    case RouteKind::Loading: {
        const int pw = std::min(hint.width(), std::max(0, w - 80));
        const int ph = std::min(hint.height(), std::max(0, h - 48));
        const int dy = qRound((1 - _progress) * 24);
        return { (w - pw) / 2, (h - ph) / 2 + dy, pw, ph };
    }
    }
    return rect();
}

void Route::layoutContent()
{
    if (_content)
        _content->setGeometry(panelRect());
}

void Route::resizeEvent(QResizeEvent *)
{
    layoutContent();
}

bool Route::event(QEvent *e)
{
    // The content's size hint changed (rows or a message came after the
    // opening): the panel follows it.
    if (e->type() == QEvent::LayoutRequest)
        layoutContent();
    return QWidget::event(e);
}

void Route::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &theme = currentTheme();
    if (_kind == RouteKind::Page) {
        p.fillRect(panelRect(), theme.color(ColorRole::Canvas));
        return;
    }
    QColor scrim = _scrimColor.isValid() ? _scrimColor : theme.color(ColorRole::Scrim);
    scrim.setAlphaF(scrim.alphaF() * _progress * (1 - dimTakenAbove()));
    p.fillRect(rect(), scrim);

    QColor panel = _panelColor;
    if (!panel.isValid())
        panel = theme.color(_panelRole.value_or(
            _kind == RouteKind::Sheet ? ColorRole::BottomSheet : ColorRole::DialogBackground));
    if (panel.alpha() == 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = panelRect();
    QPainterPath path;
    if (_kind == RouteKind::Sheet) {
        // Only the two top corners are rounded.
        path.addRoundedRect(r.adjusted(0, 0, 0, _panelRadius), _panelRadius, _panelRadius);
        path = path.intersected([&r] {
            QPainterPath clip;
            clip.addRect(r);
            return clip;
        }());
    } else {
        path.addRoundedRect(r, _panelRadius, _panelRadius);
    }
    p.fillPath(path, panel);
}

double Route::dimTakenAbove() const
{
    // One dim layer at a time: an overlay above takes the dimming over as it
    // comes in and hands it back as it goes, so stacked sheets never darken
    // the page further. The routes above are the navigator's children raised
    // over this one, which still holds those sliding away after their pop.
    const QWidget *nav = parentWidget();
    if (!_navigator || nav != _navigator)
        return 0;
    const QObjectList &siblings = nav->children();
    double above = 0;
    for (qsizetype i = siblings.indexOf(const_cast<Route *>(this)) + 1; i > 0 && i < siblings.size(); ++i) {
        const auto *r = qobject_cast<const Route *>(siblings[i]);
        if (r && r->isOverlay() && r->isVisible()
            && !(r->_scrimColor.isValid() && r->_scrimColor.alpha() == 0))
            above = std::max(above, r->progress());
    }
    return above;
}

void Route::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    if (!isOverlay() || panelRect().contains(e->position().toPoint()))
        return;
    if (_barrierDismissible && _navigator && _navigator->top() == this)
        _navigator->maybePop();
}

void Route::keyPressEvent(QKeyEvent *e)
{
    // Esc is the close intent: the top page or a dismissible sheet or dialog
    // closes, as its back button or scrim would, after its willPop.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && _navigator
        && _navigator->top() == this && (isOverlay() ? _barrierDismissible : _navigator->canPop())) {
        _navigator->maybePop();
        e->accept();
        return;
    }
    // Page keys nothing focused took scroll the page's list.
    if (ScrollKeys::scroll(ScrollKeys::target(this, QApplication::focusWidget()), e)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

namespace {
const char kFollowsLanguage[] = "_dovane_follows_language";
}

void setFollowsLanguageItself(QWidget *page)
{
    if (page)
        page->setProperty(kFollowsLanguage, true);
}

bool followsLanguageItself(const QWidget *page)
{
    return page && page->property(kFollowsLanguage).toBool();
}

bool holdsUserInput(const QWidget *page)
{
    if (!page)
        return false;
    // A formatter that rewrites the text clears the modified flag, so a
    // field with any text counts too: keeping old texts costs less than
    // losing what was typed.
    for (const QLineEdit *e : page->findChildren<QLineEdit *>())
        if (!e->isReadOnly() && (e->isModified() || !e->text().isEmpty()))
            return true;
    for (const QTextEdit *e : page->findChildren<QTextEdit *>())
        if (!e->isReadOnly() && (e->document()->isModified() || !e->document()->isEmpty()))
            return true;
    for (const QPlainTextEdit *e : page->findChildren<QPlainTextEdit *>())
        if (!e->isReadOnly() && (e->document()->isModified() || !e->document()->isEmpty()))
            return true;
    return false;
}

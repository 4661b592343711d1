#pragma once

#include "ui/theme/app_theme.h"
#include "ui/v2/components/input_v2.h"

#include <QLineEdit>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DVTappable;
class QHBoxLayout;

struct SearchWidgetInListOptions {
    QString hint;
    // None: the theme's medium body style at weight 400.
    std::optional<TextStyle> textStyle;
    // None: 12 on every side.
    std::optional<QMargins> margin;
    // Holds the text; owned by the caller.
    QPointer<TextEditingController> controller;
    std::function<void(const QString &)> onChanged;
    // True: every change is reported after it settles; false: only a
    // submitted text is.
    bool searchAsYouType = true;
    // An extra view after the field (a filter button); the box takes it.
    QWidget *trailing = nullptr;
    QString fieldIdentifier;
    QString clearIdentifier;
};

// The rounded search box on top of searchable lists: a glyph, the field, an
// optional trailing view and, while there is text, a clear control. A change
// is reported only when the text stayed the same for 200 ms; clearing
// reports "" at once.
class SearchWidgetInList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 200;
    // How the settling wait is scheduled; tests replace it to run the waits
    // themselves instead of sleeping.
    using Scheduler = std::function<void(QObject *context, int ms, std::function<void()> run)>;
    static void setScheduler(Scheduler scheduler);

    explicit SearchWidgetInList(SearchWidgetInListOptions options, QWidget *parent = nullptr);

    std::optional<QString> currentText() const { return _current; }
    QLineEdit *field() const { return _field; }
    DVTappable *clearButton() const { return _clear; }
    void clear();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void onValueChanged(const QString &text);
    void rebuild();

    SearchWidgetInListOptions _o;
    QMargins _margin;
    std::optional<QString> _current;
    QLineEdit *_field = nullptr;
    QWidget *_trailingBox = nullptr;
    DVTappable *_clear = nullptr;
};

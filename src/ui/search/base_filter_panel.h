#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// The base of the drop-down filter panels: the content on a card whose
// bottom corners are rounded, sliding down from under its owner's filter
// entries and fading in as it comes. A closed panel stays in its owner (its
// working values survive) but takes no taps and is hidden from screen readers.
class BaseFilterPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 250;

    struct Options {
        QString semanticsIdentifier;
        bool transparentBackground = false;
        // Without a slide the panel shows and hides with its open flag alone.
        bool slide = true;
    };

    explicit BaseFilterPanel(Options options, QWidget *parent = nullptr);

    bool isOpen() const { return _open; }
    void setOpen(bool open);
    // Where the open panel's top edge sits in its parent.
    void setTop(int top);
    // How far the panel is slid in: 0 closed, 1 open.
    double slideProgress() const { return _progress; }
    // The fade that goes with the slide: 0 closed, 1 open.
    double opacity() const;

protected:
    // The panel's content; subclasses call it once from their constructor.
    void setContent(QWidget *content);
    QWidget *content() const { return _content; }
    void paintEvent(QPaintEvent *) override;

private:
    void place();
    void applyProgress(double t);

    Options _o;
    QWidget *_content = nullptr;
    QPointer<QVariantAnimation> _anim;
    QGraphicsOpacityEffect *_fade = nullptr;
    bool _open = false;
    double _progress = 0;
    int _top = 0;
};

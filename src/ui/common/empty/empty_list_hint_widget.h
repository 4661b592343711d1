#pragma once

#include <QWidget>

#include <optional>

class NetworkImageWrapper;
class QLabel;

struct EmptyListHintOptions {
    std::optional<QString> title;
    std::optional<QString> hint;
    bool showIcon = true;
    // Width (second-generation form) or height (first form) of the picture.
    std::optional<double> iconSize;
    bool isV2 = false;
    // The dark picture whatever the theme.
    bool forceDark = false;
    // Not empty: the whole placeholder is one node with this spoken label.
    QString semanticsLabel;
};

// The placeholder of an empty list: a picture, a bold title and a grey
// hint; "No data" when neither text is given.
class EmptyListHintWidget : public QWidget {
    Q_OBJECT
public:
    explicit EmptyListHintWidget(EmptyListHintOptions options = {}, QWidget *parent = nullptr);

    static QString pictureFor(bool isV2, bool dark);
    QString picture() const;
    QString hintText() const;
    QLabel *hintLabel() const { return _hint; }
    QLabel *titleLabel() const { return _title; }
    NetworkImageWrapper *image() const { return _image; }

private:
    void applyTheme();

    EmptyListHintOptions _o;
    NetworkImageWrapper *_image = nullptr;
    QLabel *_title = nullptr;
    QLabel *_hint = nullptr;
};

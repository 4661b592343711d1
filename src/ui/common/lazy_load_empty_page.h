#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

// What a page shows until its content can be built: only its app bar, with
// the same title as the finished page, or nothing without a title.
class LazyLoadEmptyPage : public QWidget {
    Q_OBJECT
public:
    explicit LazyLoadEmptyPage(std::optional<QString> title = std::nullopt, bool centerTitle = true,
        std::optional<QColor> backgroundColor = std::nullopt, QWidget *leading = nullptr,
        QWidget *parent = nullptr);

    // None without a title.
    QWidget *appBar() const { return _appBar; }

private:
    QWidget *_appBar = nullptr;
};

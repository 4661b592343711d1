#pragma once

#include <QWidget>

// The empty spacer at the end of a page: the system's bottom inset, and at
// least 24 (the desktop has no inset, so 24).
class SafeAreaEmpty : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimum = 24;

    explicit SafeAreaEmpty(int systemBottomInset = 0, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedHeight(std::max(kMinimum, systemBottomInset));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
};

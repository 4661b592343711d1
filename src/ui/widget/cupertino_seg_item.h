#pragma once

#include <QWidget>

#include <optional>

// The label of one segment of the iOS-style segmented control: side padding
// 8 and size 12 when compact, 12 and the inherited size otherwise.
class CupertinoSegItem : public QWidget {
    Q_OBJECT
public:
    explicit CupertinoSegItem(const QString &text, bool compact = false, const QString &semanticsLabel = {},
        QWidget *parent = nullptr);

    int sidePadding() const { return _compact ? 8 : 12; }
    QFont labelFont() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    bool _compact;
};

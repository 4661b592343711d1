#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>

// An input chip of the entry page: one elided line; a tap runs the action.
class AddBillActionChip : public QAbstractButton {
    Q_OBJECT
public:
    AddBillActionChip(bool visible, QString label, std::optional<QString> spokenLabel, QString tooltip,
        std::function<void()> action, int margin = 0, std::optional<QString> identifier = {},
        QWidget *parent = nullptr);

    void setLabel(const QString &label, std::optional<QString> spokenLabel = {});
    QString label() const { return text(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _margin;
    std::function<void()> _action;
};

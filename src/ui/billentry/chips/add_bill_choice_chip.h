#pragma once

#include <QAbstractButton>

#include <functional>

// A choice chip of the entry page: selected, it takes the theme's secondary colour.
class AddBillChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    AddBillChoiceChip(bool visible, QString label, QString tooltip, bool selected,
        std::function<void(bool)> onChanged, int margin = 0, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateA11y();
    int _margin;
    std::function<void(bool)> _onChanged;
};

#pragma once

#include <QWidget>

// A rounded card in the theme's card colour, read at paint time.
class ImportCard : public QWidget {
public:
    explicit ImportCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// One tip of the import sheets: a 32 × 32 picture from the resource host
// beside a title and, when given, a smaller message under it.
QWidget *buildImportTipRow(
    const QString &imageName, const QString &title, const QString &message, QWidget *parent = nullptr);

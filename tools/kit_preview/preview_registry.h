// Each preview file registers its pictures here, so pieces of the kit can be
// added in their own files without touching main.cpp.
#pragma once

#include <QSize>

#include <functional>
#include <vector>

class QWidget;

struct PreviewShot {
    const char *name;
    std::function<QWidget *()> build;
    QSize size;
};

std::vector<PreviewShot> &previewShots();

struct PreviewRegistrar {
    explicit PreviewRegistrar(std::vector<PreviewShot> shots)
    {
        for (auto &s : shots)
            previewShots().push_back(std::move(s));
    }
};

// A board of captioned samples in a grid, as every preview lays them out.
#include <QList>
#include <QPair>
#include <QString>
QWidget *previewBoard(const QList<QPair<QString, QWidget *>> &items, int columns = 2);

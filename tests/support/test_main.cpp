#include "support/test_main.h"

#include <QDebug>

std::unique_ptr<QTemporaryDir> makeScratchDataDir()
{
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        qFatal("cannot create a scratch data directory");
    qputenv("DOVANE_DATA_DIR", dir->path().toUtf8());
    return dir;
}

#pragma once

#include <QCoro/QCoroTask>

// The store's rating dialog of HarmonyOS, reached only by that platform's
// rating flow: the native call "showCommentDialog".
class AppGalleryKit {
public:
    static QCoro::Task<> showCommentDialog();
};

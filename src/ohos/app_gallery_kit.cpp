/*
 * Forwards the request over the native method channel and drops the result.
 */
#include "ohos/app_gallery_kit.h"

#include "core/methodchannel/native_method_channel.h"

QCoro::Task<> AppGalleryKit::showCommentDialog()
{
    co_await NativeMethodChannel::invokeMethod(QStringLiteral("showCommentDialog"));
}

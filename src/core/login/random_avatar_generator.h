#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Avatar addresses: a random one from the fixed collection on the resource
// host, or the public address of an uploaded picture.
class RandomAvatarGenerator {
public:
    static constexpr int kCount = 748;

    static QString getRandomImageKey();
    static QString randomImageKey(int number);
    static QString assembleUploadUserAvatar(const QString &key);

    // Uploads a cropped picture as the user's avatar: an upload token, a new
    // storage key, the upload, then the picture put into the image cache
    // under its new address, so it shows without a download. None when any
    // step failed (the server's message was shown by the request layer).
    // A book cover goes the same way and gets the address of a cover.
    static QCoro::Task<std::optional<QString>> uploadAvatar(QString croppedFile, bool asBookCover = false);
};

#pragma once

#include <QString>

#include <functional>
#include <memory>

// A response of the WeChat kit to an authorisation request.
struct WeChatAuthResponse {
    int errorCode = 0; // 0: success
    QString code;
    QString state;
};

// The WeChat kit as the pages use it. The desktop build has none: the
// implementation chosen at start-up says that WeChat is not installed, so
// the QR page is used instead.
class WeChatKit {
public:
    using ResponseHandler = std::function<void(const WeChatAuthResponse &)>;
    virtual ~WeChatKit() = default;
    virtual bool registerApp(const QString &appId, const QString &universalLink) = 0;
    // Throws when the kit cannot answer.
    virtual bool isInstalled() = 0;
    virtual bool sendAuth(const QString &scope, const QString &state, bool nonAutomatic) = 0;
    // One handler at a time; an empty one ends the subscription.
    virtual void setResponseHandler(ResponseHandler handler) = 0;
};

// The QQ kit: only the sign-in request is used.
class QQKit {
public:
    virtual ~QQKit() = default;
    // Throws when the request cannot be made.
    virtual void login(const QString &scope) = 0;
};

// The kits in use, chosen at start-up; tests put their own.
namespace SocialKits {
WeChatKit &wechat();
QQKit &qq();
void setWeChat(std::shared_ptr<WeChatKit> kit);
void setQQ(std::shared_ptr<QQKit> kit);
// Back to the desktop kits, which report that nothing is installed.
void resetForTest();
} // namespace SocialKits

#include "core/platform/social/social_kits.h"

#include <QDebug>

#include <stdexcept>

namespace social_kits_detail {
// This desktop has neither kit.
class DesktopWeChatKit : public WeChatKit {
public:
    bool registerApp(const QString &, const QString &) override { return false; }
    bool isInstalled() override { return false; }
    bool sendAuth(const QString &, const QString &, bool) override
    {
        qInfo("WeChat is not available on this desktop");
        return false;
    }
    // The handler is dropped, as no authorisation request is ever sent that could bring a
    // response.
    void setResponseHandler(ResponseHandler) override { }
};

class DesktopQQKit : public QQKit {
public:
    // login returns nothing, so throwing is how callers learn that the request was not made.
    void login(const QString &) override { throw std::runtime_error("QQ is not available on this desktop"); }
};

std::shared_ptr<WeChatKit> &wechatSlot()
{
    static std::shared_ptr<WeChatKit> kit = std::make_shared<DesktopWeChatKit>();
    return kit;
}

std::shared_ptr<QQKit> &qqSlot()
{
    static std::shared_ptr<QQKit> kit = std::make_shared<DesktopQQKit>();
    return kit;
}
} // namespace social_kits_detail

namespace SocialKits {
WeChatKit &wechat()
{
    // The slot owns the kit: a reference kept across setWeChat or resetForTest may dangle, and a
    // null kit must not be set because it is dereferenced here.
    return *social_kits_detail::wechatSlot();
}

QQKit &qq()
{
    return *social_kits_detail::qqSlot();
}

void setWeChat(std::shared_ptr<WeChatKit> kit)
{
    social_kits_detail::wechatSlot() = std::move(kit);
}

void setQQ(std::shared_ptr<QQKit> kit)
{
    social_kits_detail::qqSlot() = std::move(kit);
}

void resetForTest()
{
    social_kits_detail::wechatSlot() = std::make_shared<social_kits_detail::DesktopWeChatKit>();
    social_kits_detail::qqSlot() = std::make_shared<social_kits_detail::DesktopQQKit>();
}
} // namespace SocialKits

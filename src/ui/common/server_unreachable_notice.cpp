/*
 * Shows one message inside a page about a server that could not be used, with a button that
 * depends on the kind: change the location, try again, or none. Callers pass a host or nothing; a
 * certificate refused for that host is looked up first and its wording replaces the unreachable
 * one. The label and the accessible name are set together before the widget is shown. A change of
 * server location hides it again.
 */
#include "ui/common/server_unreachable_notice.h"

#include "core/async/fire_and_forget.h"
#include "core/login/location_state.h"
#include "core/network/server_trust.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/login/location_widget.h"
#include "ui/login/login_page_parts.h"
#include "ui/theme/theme_palette.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

ServerUnreachableNotice::ServerUnreachableNotice(QWidget *parent, Kind kind)
    : QWidget(parent)
    , _kind(kind)
{
    setObjectName(kind == Kind::SignIn ? QStringLiteral("login_server_unreachable")
            : kind == Kind::Read       ? QStringLiteral("server_load_notice")
                                       : QStringLiteral("server_needed_notice"));
    setAutoFillBackground(true);
    bindThemePalette(this, { { QPalette::Window, roleColor(ColorRole::SubtleBgV2) } });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    _text
        = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::PrimaryTextV2), this);
    _text->setObjectName(objectName() + QStringLiteral("_text"));
    _text->setWordWrap(true);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(_text);
    QPointer<ServerUnreachableNotice> self = this;
    if (kind == Kind::SignIn)
        layout->addWidget(
            LoginPageParts::textButton(S::login_server_change(), QStringLiteral("login_server_change"), true,
                [self] {
                    if (self)
                        fireAndForget(LocationWidget::showLocationSheet(self), "server location");
                }),
            0, Qt::AlignLeft);
    if (kind == Kind::Read)
        layout->addWidget(
            LoginPageParts::textButton(S::common_retry(), QStringLiteral("server_load_retry"), true,
                [self] {
                    if (!self)
                        return;
                    // Hidden before the retry runs: a retry that fails at once shows the notice
                    // again, and hiding afterwards would take that new message away.
                    self->hide();
                    if (self->_retry)
                        self->_retry();
                }),
            0, Qt::AlignLeft);
    // Another location is another address: the message was about the old one.
    connect(&LocationState::instance(), &LocationState::changed, this, [this] { showFor(std::nullopt); });
    // An explicit hide keeps the notice from appearing along with its parent when the page is
    // shown.
    hide();
}

namespace {
// A server whose certificate this computer refused did answer: that is what
// the person has to settle, not an address nobody answers at.
std::optional<QString> refusedCertificateText(const QString &host)
{
    // Only the Changed and Unknown standings have a text of their own. No refusal, or another
    // standing, gives none, and the callers then fall back to the unreachable message.
    const std::optional<ServerTrust::Verdict> v = ServerTrust::lastRefused(QUrl(host));
    if (v && v->standing == ServerTrust::Standing::Changed)
        return S::server_trust_changed_short();
    if (v && v->standing == ServerTrust::Standing::Unknown)
        return S::server_trust_untrusted_short();
    return std::nullopt;
}
} // namespace

void ServerUnreachableNotice::showFor(const std::optional<QString> &host)
{
    // No host means there is nothing to say about an address, so an older message goes away too.
    if (!host) {
        hide();
        return;
    }
    _text->setText(refusedCertificateText(*host).value_or(
        _kind == Kind::SignIn ? S::login_server_unreachable(*host) : S::server_needed_unreachable(*host)));
    setAccessibleName(_text->text());
    show();
}

void ServerUnreachableNotice::showLoadFailed(const std::optional<QString> &host)
{
    // Unlike in showFor(), no host does not hide the notice: the load has still failed, so the
    // general network message is shown.
    showLoadFailedWith(host ? refusedCertificateText(*host).value_or(S::server_needed_unreachable(*host))
                            : S::network_error_retry());
}

void ServerUnreachableNotice::showLoadFailedWith(const QString &message)
{
    _text->setText(message);
    setAccessibleName(message);
    show();
}

QString ServerUnreachableNotice::text() const
{
    // Visibility is asked relative to the parent, so the text can be read even while the page
    // itself is not on screen; a hidden notice gives an empty string.
    return isVisibleTo(parentWidget()) ? _text->text() : QString();
}

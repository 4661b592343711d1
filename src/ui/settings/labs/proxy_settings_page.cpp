#include "ui/settings/labs/proxy_settings_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/server_host_config.h"
#include "core/functions.h"
#include "core/settings/labs/proxy_test.h"
#include "generated/l10n/s.h"
#include "ui/base/textformatter/domain_ip_textinput_formatter.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/button/dv_button_common.h"
#include "ui/widget/listtile/dv_listtile.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace proxy_page_detail {
// Digits only: any other character leaves the field as it was.
TextEditValue digitsOnly(const TextEditValue &oldValue, const TextEditValue &newValue)
{
    for (const QChar c : newValue.text)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return oldValue;
    return newValue;
}

// The protocol row's bottom line while the proxy is on.
class UnderlinedRow : public QWidget {
public:
    using QWidget::QWidget;
    bool underline = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underline)
            return;
        QPainter p(this);
        p.fillRect(QRectF(0, height() - 1, width(), 1), currentTheme().color(ColorRole::InputUnderline));
    }
};

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    return themedLabel(text, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), parent);
}
} // namespace proxy_page_detail

ProxySettingsPage::ProxySettingsPage(QWidget *parent)
    : QWidget(parent)
{
    namespace d = proxy_page_detail;
    setObjectName(QStringLiteral("proxy_settings_page"));
    setMinimumWidth(kMinWidth);
    const ProxySettings::FormStart start = ProxySettings::parseStored(ServerHostConfig::getServerProxy());
    _origin = start.origin;
    _protocol = start.on ? start.origin : QString();
    _hostText = new TextEditingController(start.host, this);
    _portText = new TextEditingController(start.port, this);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    auto *protocolRow = new d::UnderlinedRow(this);
    auto *protocolLine = new QVBoxLayout(protocolRow);
    protocolLine->setContentsMargins(0, 0, 0, 1);
    auto *trailing = new QWidget(protocolRow);
    auto *trailingLine = new QHBoxLayout(trailing);
    trailingLine->setContentsMargins(0, 0, 0, 0);
    trailingLine->setSpacing(6);
    _protocolValue
        = themedLabel(QString(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint), trailing);
    _protocolValue->setObjectName(QStringLiteral("proxy_protocol_value"));
    trailingLine->addWidget(_protocolValue);
    trailingLine->addWidget(new ArrowIndicatorRightWidget(std::nullopt, std::nullopt, true, trailing));
    DVListTileOptions tile;
    tile.semanticsIdentifier = QStringLiteral("proxy_protocol_row");
    tile.color = ColorRole::DialogFrameBg;
    tile.onTap = [this] { _switchProtocol(); };
    auto *protocol = new DVListTile(S::proxy_protocol(), trailing, tile, protocolRow);
    protocol->setObjectName(QStringLiteral("proxy_protocol_row"));
    protocolLine->addWidget(protocol);
    _protocolRow = protocolRow;
    col->addWidget(protocolRow);

    const auto field = [this](const QString &label, DVInputV2Options o, const QString &id, QLabel **error) {
        auto *box = new QWidget(this);
        auto *line = new QVBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(proxy_page_detail::fieldLabel(label, box));
        auto *input = new DVInputV2(std::move(o), box);
        input->setObjectName(id);
        input->lineEdit()->setObjectName(id + QStringLiteral("_edit"));
        input->lineEdit()->setAccessibleName(label);
        line->addWidget(input);
        *error = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Error), box);
        (*error)->setObjectName(id + QStringLiteral("_error"));
        (*error)->hide();
        line->addWidget(*error);
        return std::pair { box, input };
    };
    DVInputV2Options host;
    host.controller = _hostText;
    host.placeholder = S::proxy_address_hint();
    host.onSubmitted = [this](const QString &) { _port->lineEdit()->setFocus(Qt::TabFocusReason); };
    std::tie(_hostBox, _host)
        = field(S::proxy_address(), host, QStringLiteral("proxy_host_field"), &_hostError);
    col->addWidget(_hostBox);
    DVInputV2Options port;
    port.controller = _portText;
    port.keyboardType = KeyboardType::number;
    port.maxLength = 5;
    port.inputFormatters = { d::digitsOnly };
    port.onSubmitted = [](const QString &) {};
    std::tie(_portBox, _port) = field(S::proxy_port(), port, QStringLiteral("proxy_port_field"), &_portError);
    col->addWidget(_portBox);
    col->addSpacing(8);

    _testRow = new QWidget(this);
    auto *testLine = new QHBoxLayout(_testRow);
    testLine->setContentsMargins(0, 0, 0, 0);
    testLine->setSpacing(12);
    DVButtonCommonOptions test;
    test.semanticsIdentifier = QStringLiteral("proxy_test_button");
    test.onPressed = [this] { fireAndForget(_startTest(), "proxy test"); };
    auto *testButton = new DVButtonCommon(S::proxy_test(), test, _testRow);
    testLine->addWidget(testButton);
    _spinner = new ActivityIndicator(8, QColor(), _testRow);
    _spinner->setObjectName(QStringLiteral("proxy_test_spinner"));
    testLine->addWidget(_spinner);
    _testText = new QLabel(_testRow);
    _testText->setObjectName(QStringLiteral("proxy_test_result"));
    _testText->setFont(currentTheme().font(TextRole::BodyMedium));
    testLine->addWidget(_testText, 1);
    col->addWidget(_testRow);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    DVButtonCommonOptions cancel;
    cancel.semanticsIdentifier = QStringLiteral("proxy_cancel_button");
    cancel.color = ColorRole::SubtleBgV2;
    cancel.textColor = ColorRole::MainText;
    cancel.onPressed = [this] { closeRouteOf(this); };
    buttons->addWidget(new DVButtonCommon(S::common_cancel(), cancel, this), 1);
    DVButtonCommonOptions saveButton;
    saveButton.semanticsIdentifier = QStringLiteral("proxy_save_button");
    saveButton.onPressed = [this] { save(); };
    buttons->addWidget(new DVButtonCommon(S::common_save(), saveButton, this), 1);
    col->addLayout(buttons);
    // The dialog is sized once when it opens: hidden rows keep their room,
    // so turning the proxy on never squeezes the form.
    for (QWidget *w : { _hostBox, _portBox, _testRow }) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    refresh();
}

void ProxySettingsPage::refresh()
{
    const bool on = _hasValue();
    _protocolValue->setText(on ? S::proxy_protocol_http() : S::proxy_none());
    static_cast<proxy_page_detail::UnderlinedRow *>(_protocolRow)->underline = on;
    _protocolRow->update();
    _hostBox->setVisible(on);
    _portBox->setVisible(on);
    _testRow->setVisible(on);
    _spinner->setVisible(_testing);
    _testText->setVisible(!_testing);
    if (_testResult == 1) {
        _testText->setText(S::proxy_test_ok());
        bindThemePalette(_testText, { { QPalette::WindowText, roleColor(ColorRole::Secondary) } });
    } else if (_testResult == -1) {
        _testText->setText(S::proxy_test_failed());
        bindThemePalette(_testText, { { QPalette::WindowText, roleColor(ColorRole::Error) } });
    } else {
        _testText->clear();
    }
}

void ProxySettingsPage::_switchProtocol()
{
    _protocol = _protocol.isEmpty() ? QStringLiteral("HTTP") : QString();
    refresh();
}

std::optional<QString> ProxySettingsPage::validateHost()
{
    const QString text = _hostText->text();
    if (text.trimmed().isEmpty()) {
        _host->lineEdit()->setFocus(Qt::OtherFocusReason);
        return S::proxy_domain_empty();
    }
    // Checked as typed: a blank before an address is refused.
    if (!DomainIPTextInputFormatter().checkValue(text)) {
        _host->lineEdit()->setFocus(Qt::OtherFocusReason);
        return S::proxy_domain_wrong();
    }
    return std::nullopt;
}

std::optional<QString> ProxySettingsPage::validatePort()
{
    if (_portText->text().trimmed().isEmpty()) {
        _port->lineEdit()->setFocus(Qt::OtherFocusReason);
        return S::proxy_port_empty();
    }
    return std::nullopt;
}

bool ProxySettingsPage::save()
{
    if (_hasValue()) {
        const std::optional<QString> host = validateHost();
        const std::optional<QString> port = validatePort();
        _hostError->setText(host.value_or(QString()));
        _hostError->setVisible(host.has_value());
        _portError->setText(port.value_or(QString()));
        _portError->setVisible(port.has_value());
        if (host || port)
            return false;
    }
    _save();
    return true;
}

void ProxySettingsPage::_save()
{
    const std::optional<QString> value
        = ProxySettings::valueToSave(_hasValue(), _hostText->text(), _portText->text());
    ProxySettings::save(value);
    switch (ProxySettings::saveToast(value, _origin)) {
    case ProxySettings::SaveToast::saved:
        toast(S::proxy_save_success());
        break;
    case ProxySettings::SaveToast::cancelled:
        toast(S::proxy_cancel_success());
        break;
    case ProxySettings::SaveToast::none:
        break;
    }
    closeRouteOf(this);
}

QCoro::Task<> ProxySettingsPage::_startTest()
{
    if (_testing)
        co_return;
    QPointer self = this;
    _testing = true;
    refresh();
    const QString proxy = _hostText->text().trimmed() + QLatin1Char(':') + _portText->text().trimmed();
    auto test = ProxySettings::test(proxy);
    const int result = co_await std::move(test);
    if (!self)
        co_return;
    _testResult = result;
    _testing = false;
    refresh();
}

#pragma once

#include "services/openpanel/api_client.h"
#include "services/openpanel/open_panel_options.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

namespace openpanel {

// Client of an analytics endpoint that speaks the OpenPanel track protocol.
// Events are not batched: each accepted event is posted at once.
class OpenPanel {
public:
    explicit OpenPanel(OpenPanelOptions options);
    // Ends the events still being sent (see ~ApiClient) while the rest of
    // the panel, which their coroutines return through, is still whole.
    virtual ~OpenPanel();

    // Resolves to true when the event was sent; false when skipped or failed.
    QCoro::Task<bool> track(QString name, std::optional<Json> properties = std::nullopt);
    QCoro::Task<bool> identify(Json profile);
    void flush();

    const std::optional<QString> &profileId() const { return _profileId; }
    const Json &globalProperties() const { return _globalProperties; }
    ApiClient &api() { return *_api; }

    static QString buildUserAgent(const OpenPanelOptions &options);

protected:
    QCoro::Task<bool> processAndSend(Json event);
    QCoro::Task<bool> send(Json event);
    QCoro::Task<bool> sendInternal(Json event);
    void log(const QString &line) const;

    OpenPanelOptions _options;
    std::vector<Json> _queue;
    std::unique_ptr<ApiClient> _api;
    std::optional<QString> _profileId;
    Json _globalProperties;
    bool _ready = false;
};

// The application's one analytics client: identification and screen views.
class AppPanel : public OpenPanel {
public:
    explicit AppPanel(OpenPanelOptions options)
        : OpenPanel(std::move(options))
    {
    }

    // The same path twice in a row is sent once.
    void screenView(const QString &path);
    const QString &lastPath() const { return _lastPath; }

private:
    QString _lastPath;
};

} // namespace openpanel

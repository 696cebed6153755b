// The main host service, bound to the page as "virelant.App": downloads,
// saving the files the page exports, file checks, the folder chooser, HTTP
// without CORS limits and the server event stream. Its operations are thin
// wrappers over host/services.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "host/dtos/download_file.h"
#include "host/dtos/http_request.h"
#include "webshell/context.h"
#include "webshell/service.h"
#include "webshell/shell.h"

namespace virelant {

class App final : public webshell::Service {
public:
    App();

    [[nodiscard]] std::string serviceName() const override { return "virelant.App"; }
    [[nodiscard]] std::map<std::string, webshell::Operation> operations() override;

    // Life cycle, called by the shell.
    void startup(const webshell::Context& appContext, webshell::Shell& shell) override;
    void shutdown() override;
    // The same steps, with the ".env" file to load given explicitly.
    void ServiceStartup(const webshell::Context& appContext, webshell::Shell* shell,
                        const std::string& envFile = ".env");
    void ServiceShutdown();

    // Bound operations.
    webshell::Result<dtos::DownloadFileResult> DownloadFile(const dtos::DownloadFileRequest& request);
    webshell::Result<dtos::DownloadFileResult> SaveExport(const dtos::SaveExportRequest& request);
    bool FileExists(const std::string& path);
    webshell::Result<std::string> SelectDirectory(const std::string& title);
    webshell::Result<dtos::HttpResponseData> HttpRequest(const dtos::HttpRequestConfig& config);
    void SseHandler(const std::string& accessToken, const std::string& baseUrl);
    std::string Greet(const std::string& name);

private:
    // Field order mirrors the start-up order: the context first, then the
    // stream's lock and its cancel function.
    webshell::Context ctx;
    std::mutex sseMu;
    std::function<void()> sseCancel;  // guarded by sseMu
    webshell::Shell* shell_ = nullptr;
};

}  // namespace virelant

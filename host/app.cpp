/*
 * Hands the page a table of named operations, nearly all of which forward to free functions in
 * host/services, adding the state those need: the context, the shell pointer, and the mutex and
 * cancel function of the event stream. Start-up replaces the background context and the null
 * shell, so operations that use either should run after it. Starting and stopping the stream share
 * one mutex and cancel function, which is how shutdown reaches a session that the page began.
 */
#include "host/app.h"

#include "host/services/dotenv.h"
#include "host/services/files/download.h"
#include "host/services/files/file_exists.h"
#include "host/services/files/save_export.h"
#include "host/services/http/http_request.h"
#include "host/services/sse/sse_session.h"

namespace virelant {

App::App() : ctx(webshell::Context::background()) {}

// Each entry is bound to this object, so the table must not be used after the App is gone. The
// keys are the names callers look up, and changing one breaks them even if the method keeps its
// name.
std::map<std::string, webshell::Operation> App::operations() {
    return {
        {"DownloadFile", webshell::bind(this, &App::DownloadFile)},
        {"SaveExport", webshell::bind(this, &App::SaveExport)},
        {"FileExists", webshell::bind(this, &App::FileExists)},
        {"SelectDirectory", webshell::bind(this, &App::SelectDirectory)},
        {"HttpRequest", webshell::bind(this, &App::HttpRequest)},
        {"SseHandler", webshell::bind(this, &App::SseHandler)},
        {"Greet", webshell::bind(this, &App::Greet)},
    };
}

void App::startup(const webshell::Context& appContext, webshell::Shell& shell) {
    ServiceStartup(appContext, &shell);
}

void App::shutdown() {
    ServiceShutdown();
}

void App::ServiceStartup(const webshell::Context& appContext, webshell::Shell* shell,
                         const std::string& envFile) {
    ctx = appContext;
    // Only the address is kept: the shell must outlive the folder chooser calls and the stream
    // callback that use it.
    shell_ = shell;
    services::loadDotenv(envFile);
}

void App::ServiceShutdown() {
    services::StopSseSession(sseMu, sseCancel);
}

webshell::Result<dtos::DownloadFileResult> App::DownloadFile(const dtos::DownloadFileRequest& request) {
    return services::DownloadFile(ctx, request.URL, request.Directory, request.FileName);
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): bound as a member operation
webshell::Result<dtos::DownloadFileResult> App::SaveExport(const dtos::SaveExportRequest& request) {
    return services::SaveExport(request.Directory, request.FileName, request.Data);
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): bound as a member operation
bool App::FileExists(const std::string& path) {
    return services::FileExists(path);
}

// Three outcomes: a chosen folder, an empty string as a success when the user cancels, and an
// error for anything else, including a call before start-up. Callers must test for the empty
// string before using the path.
webshell::Result<std::string> App::SelectDirectory(const std::string& title) {
    if (shell_ == nullptr) {
        return webshell::Error("webshell: the folder chooser is not available");
    }
    auto chosen = shell_->chooseFolder(title);
    if (chosen.ok()) {
        return chosen;
    }
    // The chooser reports a cancelled dialog as an error; for the page that
    // is simply no folder.
    if (is(chosen.error(), webshell::kChooserCancelled)) {
        return std::string();
    }
    return chosen;
}

webshell::Result<dtos::HttpResponseData> App::HttpRequest(const dtos::HttpRequestConfig& config) {
    return services::HttpRequest(ctx, config.Method, config.URL, config.Headers, config.Body);
}

void App::SseHandler(const std::string& accessToken, const std::string& baseUrl) {
    // The callback captures a copy of the pointer instead of this, so it never touches the App's
    // members. The copy is fixed here: a stream started while the shell is null drops its events,
    // even if a shell is set later.
    webshell::Shell* shell = shell_;
    services::StartSseSession(ctx, sseMu, sseCancel, accessToken, baseUrl,
                              [shell](const std::string& name, const std::string& data) {
                                  // Posting to the page never blocks, as the stream requires.
                                  if (shell != nullptr) {
                                      shell->emit(name, data);
                                  }
                              });
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): bound as a member operation
std::string App::Greet(const std::string& name) {
    return "Hello " + name + ", It's show time!";
}

}  // namespace virelant

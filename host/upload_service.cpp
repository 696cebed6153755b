/*
 * Lets the page upload files it knows only by id. chooseFile passes the chosen path to remember,
 * which stores it in chosen_ and returns an id; uploadFile turns that id back into the path and
 * blocks while services::uploadFile sends the file. Meanwhile uploading_ holds the upload's
 * context, through which cancelUpload reaches it from another thread. Both maps and the id counter
 * are guarded by mu_, but ctx_ and shell_ are not, so start must have run before the page calls an
 * operation.
 */
#include "host/upload_service.h"

#include <filesystem>
#include <utility>

#include <spdlog/spdlog.h>

#include "host/services/http/http_url.h"
#include "host/services/upload/file_upload.h"

namespace virelant {
namespace {

using webshell::Error;

// The chosen files remembered at once; the oldest is forgotten first. A user
// picks one workbook at a time, so a few are plenty.
constexpr std::size_t kRememberedFiles = 16;

}  // namespace

UploadService::UploadService() : ctx_(webshell::Context::background()) {}

std::map<std::string, webshell::Operation> UploadService::operations() {
    return {
        {"ChooseFile", webshell::bind(this, &UploadService::chooseFile)},
        {"UploadFile", webshell::bind(this, &UploadService::uploadFile)},
        {"CancelUpload", webshell::bind(this, &UploadService::cancelUpload)},
    };
}

void UploadService::startup(const webshell::Context& appContext, webshell::Shell& shell) {
    start(appContext, &shell);
}

void UploadService::start(const webshell::Context& appContext, webshell::Shell* shell) {
    ctx_ = appContext;
    shell_ = shell;
}

webshell::Result<dtos::ChosenFile> UploadService::chooseFile(const std::string& title,
                                                             const std::vector<std::string>& patterns) {
    // True until start has run, and afterwards if it was given no shell, as in tests without a
    // window.
    if (shell_ == nullptr) {
        return Error("upload: the file chooser is not available");
    }
    auto chosen = shell_->chooseFile(title, patterns);
    if (!chosen.ok()) {
        // Closing the chooser is not a failure: the page gets an empty id.
        if (is(chosen.error(), webshell::kChooserCancelled)) {
            return dtos::ChosenFile{};
        }
        return Error::wrap("upload: " + chosen.error().message(), chosen.error());
    }
    return remember(chosen.value());
}

webshell::Result<dtos::ChosenFile> UploadService::remember(const std::string& path) {
    std::error_code ec;
    // The size is only for the page to show; the upload measures the file again when it opens it.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        return Error("upload: cannot read " + webshell::quote(path) + ": " + ec.message());
    }
    std::lock_guard lock(mu_);
    // Numbered under the lock, so no two choices share an id; choosing the same path twice gives
    // two ids.
    const std::string id = "file-" + std::to_string(nextId_++);
    if (chosen_.size() >= kRememberedFiles) {
        chosen_.erase(chosen_.begin());  // ids grow, so the first is the oldest
    }
    chosen_[id] = path;
    return dtos::ChosenFile{id, std::filesystem::path(path).filename().string(),
                            static_cast<std::int64_t>(size)};
}

webshell::Result<dtos::UploadFileResult> UploadService::uploadFile(const dtos::UploadFileRequest& request) {
    std::string path;
    // A child context per upload: cancelling it leaves other uploads alone, while the end of the
    // application's context ends them all.
    const webshell::Context upload = ctx_.withCancel();
    {
        std::lock_guard lock(mu_);
        const auto it = chosen_.find(request.Id);
        if (it == chosen_.end()) {
            return Error("upload: unknown file " + webshell::quote(request.Id));
        }
        // Lookup and registration share one lock, so of two calls with the same id only one gets
        // through. Once that upload is over, the id can be sent again.
        if (!uploading_.try_emplace(request.Id, upload).second) {
            return Error("upload: " + webshell::quote(request.Id) + " is already being sent");
        }
        // Copied so that the transfer runs without the lock and goes on even if remember drops the
        // entry meanwhile.
        path = it->second;
    }
    webshell::Shell* shell = shell_;
    const std::string id = request.Id;
    std::int64_t nextReport = 0;
    const auto progress = [&](std::int64_t sent, std::int64_t total) {
        if (shell == nullptr || (sent < nextReport && sent < total)) {
            return;
        }
        // With a total of 5000 the step is 50, so after a report at 120 the next is due at 170.
        // Below 100 bytes the division gives 0, and the minimum of 1 applies. The test above lets
        // the last byte through regardless of the step.
        nextReport = sent + std::max<std::int64_t>(1, total / kProgressSteps);
        shell->emit("upload:progress", webshell::Json{{"id", id}, {"sent", sent}, {"total", total}});
    };
    // A presigned URL carries its signature in the query, so the full address must not reach the
    // log.
    spdlog::debug("upload: PUT {} to {}", id, services::urlForLog(request.URL));
    auto answer = services::uploadFile(upload, path, request.URL, request.Headers, progress);
    {
        // Done before the answer is looked at, so a failed or cancelled upload also frees its id
        // for another try.
        std::lock_guard lock(mu_);
        uploading_.erase(id);
    }
    if (!answer.ok()) {
        return answer.error();
    }
    return dtos::UploadFileResult{answer.value().status, std::move(answer.value().body)};
}

void UploadService::cancelUpload(const std::string& id) {
    std::lock_guard lock(mu_);
    const auto it = uploading_.find(id);
    if (it != uploading_.end()) {
        // Only signals the upload; its entry stays until uploadFile returns from the transfer and
        // removes it.
        it->second.cancel();
    }
}

}  // namespace virelant

// Uploads of files the user chose in the native chooser, bound to the page as
// "virelant.UploadService". The page never learns a path: it gets an id per
// chosen file, and the host sends only files it handed out that way, so a page
// cannot make the host read any other file.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/dtos/upload_file.h"
#include "webshell/context.h"
#include "webshell/service.h"
#include "webshell/shell.h"

namespace virelant {

// Progress events ("upload:progress", {id, sent, total}) go out at most this
// often per upload, plus one when the last byte is sent.
inline constexpr std::int64_t kProgressSteps = 100;

class UploadService final : public webshell::Service {
public:
    UploadService();

    [[nodiscard]] std::string serviceName() const override { return "virelant.UploadService"; }
    [[nodiscard]] std::map<std::string, webshell::Operation> operations() override;
    void startup(const webshell::Context& appContext, webshell::Shell& shell) override;
    // The same, for tests that run without a window.
    void start(const webshell::Context& appContext, webshell::Shell* shell);

    // Bound operations, under the names the page calls them by (ChooseFile,
    // UploadFile, CancelUpload).
    // Shows the chooser of one file matching `patterns` ("*.xlsx"); an empty
    // id when the user cancelled.
    webshell::Result<dtos::ChosenFile> chooseFile(const std::string& title,
                                                  const std::vector<std::string>& patterns);
    // PUTs the chosen file to the request's URL; "upload: unknown file" for
    // an id this service did not hand out.
    webshell::Result<dtos::UploadFileResult> uploadFile(const dtos::UploadFileRequest& request);
    // Ends the upload of `id` under way, if any (it fails as cancelled).
    void cancelUpload(const std::string& id);

    // The id the page gets for `path`, as after a choice of it (the chooser
    // and tests).
    webshell::Result<dtos::ChosenFile> remember(const std::string& path);

private:
    webshell::Context ctx_;
    webshell::Shell* shell_ = nullptr;
    // The chosen files and the uploads under way; held only to look up or
    // change the maps, never during an upload.
    std::mutex mu_;
    std::map<std::string, std::string> chosen_;           // id -> path
    std::map<std::string, webshell::Context> uploading_;  // id -> the upload's context
    std::uint64_t nextId_ = 1;
};

}  // namespace virelant

// The records of a download asked for by the page.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace virelant::dtos {

struct DownloadFileRequest {
    std::string URL;        // address fetched with GET
    std::string Directory;  // folder to save into
    std::string FileName;   // wished name, cleaned before use
};

struct DownloadFileResult {
    std::string Path;        // the file actually written
    std::int64_t Bytes = 0;  // bytes written
};

// A file the page produced, saved into a folder; answered with a
// DownloadFileResult.
struct SaveExportRequest {
    std::string Directory;  // folder the user chose
    std::string FileName;   // wished name, reduced to a safe file name
    std::string Data;       // the file's bytes in standard base64
};

void to_json(nlohmann::json& j, const DownloadFileRequest& r);
void from_json(const nlohmann::json& j, DownloadFileRequest& r);
void to_json(nlohmann::json& j, const DownloadFileResult& r);
void from_json(const nlohmann::json& j, DownloadFileResult& r);
void to_json(nlohmann::json& j, const SaveExportRequest& r);
void from_json(const nlohmann::json& j, SaveExportRequest& r);

}  // namespace virelant::dtos

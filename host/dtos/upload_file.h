// The records of an upload the host sends from a file the user chose.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace virelant::dtos {

// A file chosen in the native chooser, as the page sees it: its id stands for
// the path, which stays in the host.
struct ChosenFile {
    std::string Id;  // empty: the chooser was cancelled
    std::string Name;
    std::int64_t Size = 0;
};

struct UploadFileRequest {
    std::string Id;                              // a ChosenFile's id
    std::string URL;                             // where the file is PUT
    std::map<std::string, std::string> Headers;  // sent as they are
};

struct UploadFileResult {
    int Status = 0;
    std::string Body;
};

void to_json(nlohmann::json& j, const ChosenFile& f);
void from_json(const nlohmann::json& j, ChosenFile& f);
void to_json(nlohmann::json& j, const UploadFileRequest& r);
void from_json(const nlohmann::json& j, UploadFileRequest& r);
void to_json(nlohmann::json& j, const UploadFileResult& r);
void from_json(const nlohmann::json& j, UploadFileResult& r);

}  // namespace virelant::dtos

/*
 * Pins the JSON form of the records exchanged with the page, whose keys differ in case from the
 * C++ fields. Requests are parsed from text and checked field by field, while results are
 * converted to json and compared as values, so the order of the keys does not matter.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/dtos/download_file.h"
#include "host/dtos/http_request.h"

namespace virelant::dtos {
namespace {

using nlohmann::json;

TEST(Dtos, DownloadRecordsUseThePageKeys) {
    const auto request = json::parse(R"({"url":"http://h/f","directory":"/tmp","fileName":"a.xlsx"})")
                             .get<DownloadFileRequest>();
    EXPECT_EQ(request.URL, "http://h/f");
    EXPECT_EQ(request.Directory, "/tmp");
    EXPECT_EQ(request.FileName, "a.xlsx");

    // A missing key and a null both give an empty string. A plain conversion of null to a string
    // would throw in nlohmann::json.
    const auto partial = json::parse(R"({"url":"http://h/f","fileName":null})").get<DownloadFileRequest>();
    EXPECT_EQ(partial.Directory, "");
    EXPECT_EQ(partial.FileName, "");

    // Sizes above 4 GiB must survive the trip.
    const json result = DownloadFileResult{"/tmp/a.xlsx", 5'000'000'000};
    // Cut to 32 bits, 5,000,000,000 would become 705,032,704.
    EXPECT_EQ(result, json::parse(R"({"path":"/tmp/a.xlsx","bytes":5000000000})"));
}

TEST(Dtos, SaveExportRequestUsesThePageKeys) {
    const auto request =
        json::parse(R"({"directory":"/tmp","fileName":"a.png","data":"YQ=="})").get<SaveExportRequest>();
    EXPECT_EQ(request.Directory, "/tmp");
    EXPECT_EQ(request.FileName, "a.png");
    EXPECT_EQ(request.Data, "YQ==");
    // The record converts both ways, and Data stays base64 text throughout.
    EXPECT_EQ(json(request), json::parse(R"({"directory":"/tmp","fileName":"a.png","data":"YQ=="})"));
}

TEST(Dtos, HttpRecordsUseThePageKeys) {
    const auto config =
        json::parse(R"({"method":"POST","url":"http://h/x","headers":{"X-A":"1"},"body":"{}"})")
            .get<HttpRequestConfig>();
    EXPECT_EQ(config.Method, "POST");
    EXPECT_EQ(config.URL, "http://h/x");
    EXPECT_EQ(config.Headers.at("X-A"), "1");
    EXPECT_EQ(config.Body, "{}");

    // Only the URL is needed; the other fields stay empty.
    const auto bare = json::parse(R"({"url":"http://h/x"})").get<HttpRequestConfig>();
    EXPECT_TRUE(bare.Method.empty());
    EXPECT_TRUE(bare.Headers.empty());

    const json response = HttpResponseData{404, {{"Content-Type", "text/plain"}}, "no"};
    EXPECT_EQ(response, json::parse(R"({"status":404,"headers":{"Content-Type":"text/plain"},"body":"no"})"));
}

}  // namespace
}  // namespace virelant::dtos

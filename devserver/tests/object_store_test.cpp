// The object store's files: with no data folder the objects live in a temporary folder
// of the store's own, gone with it; objects read in pieces give back the bytes that were
// put; and a produced template is downloaded through its presigned link byte for byte
// as the file the store keeps.
#include "devserver/storage/object_store.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "test_server.h"
#include "tests/support/test_support.h"

namespace devserver::testing {
namespace {

using virelant::testing::eventually;
using virelant::testing::TempDir;

// Bytes that differ from piece to piece, so a piece read twice or skipped shows.
std::string numbered_bytes(std::size_t size) {
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The factor 131 alone repeats every 256 bytes, since 256 * 131 is a multiple of 256. The
        // i / 251 term breaks that period: byte 0 is 0, byte 256 is 1 and byte 65536 is 261 % 256
        // = 5, so pieces of 64 KiB differ from their neighbours too.
        bytes.push_back(static_cast<char>((i * 131 + i / 251) % 256));
    }
    return bytes;
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty string, so a comparison with the expected bytes
    // fails instead of throwing.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads an object from start to end with repeated calls that append to one string. It relies on a
// successful read adding at least one byte; otherwise the offset would stand still.
std::string read_in_pieces(ObjectReader& reader, std::size_t piece) {
    std::string out;
    std::uint64_t offset = 0;
    while (offset < reader.size()) {
        const auto before = out.size();
        if (!reader.read(offset, piece, out)) {
            // A failed read leaves the text short, and the caller's comparison reports it.
            break;
        }
        // Advances by what was really added, not by the piece asked for, because the last piece
        // may be shorter.
        offset += out.size() - before;
    }
    return out;
}

TEST(ObjectStore, WithoutAFolderObjectsAreFilesOfATemporaryFolderGoneWithTheStore) {
    const auto bytes = numbered_bytes(300 * 1024 + 17);
    // Declared outside the block so the path can still be checked once the store is destroyed.
    std::filesystem::path folder;
    {
        ObjectStore store("secret", "");
        folder = store.folder();
        ASSERT_TRUE(std::filesystem::is_directory(folder));
        ASSERT_TRUE(store.put("template-a.xlsx", bytes));
        EXPECT_EQ(file_bytes(folder / "template-a.xlsx"), bytes);
        EXPECT_EQ(store.get("template-a.xlsx"), bytes);
        // Two stores never share a folder.
        const ObjectStore other("secret", "");
        EXPECT_NE(other.folder(), folder);
        // The same secret and object name give nothing here: what one store holds isn't visible in
        // another.
        EXPECT_FALSE(other.get("template-a.xlsx"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(ObjectStore, ReadsInPiecesGiveThePutBytesAndAnOpenObjectOutlivesItsReplacement) {
    const TempDir data;
    ObjectStore store("secret", (data.path() / "objects").string());
    const auto first = numbered_bytes(200 * 1024 + 5);
    ASSERT_TRUE(store.put("template-b.xlsx", first));

    // The object has 204805 bytes. Pieces of 1000 leave a last one of 805, pieces of 64 KiB leave
    // one of 8197, and the third size asks for more than the whole object at once.
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{64 * 1024}, first.size() + 10}) {
        auto reader = store.open("template-b.xlsx");
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->size(), first.size());
        EXPECT_EQ(read_in_pieces(*reader, piece), first) << "pieces of " << piece;
        std::string past_end;
        // An offset equal to the size is already past the last byte: the read reports false and
        // leaves the output string untouched.
        EXPECT_FALSE(reader->read(first.size(), 10, past_end));
        EXPECT_TRUE(past_end.empty());
    }

    auto opened = store.open("template-b.xlsx");
    ASSERT_TRUE(opened);
    ASSERT_TRUE(store.put("template-b.xlsx", "replaced"));
    // The reader was opened before the second put, so it goes on giving the old bytes while a get
    // by name already returns the new ones.
    EXPECT_EQ(read_in_pieces(*opened, 4096), first);
    EXPECT_EQ(store.get("template-b.xlsx"), "replaced");

    EXPECT_FALSE(store.open("template-none.xlsx"));
    // This path leads back to a file that does exist, so the refusal must come from the form of
    // the name and not from a missing file.
    EXPECT_FALSE(store.open("../objects/template-b.xlsx"));
}

// A schema whose template spans many pieces of the download.
nlohmann::json wide_definition() {
    nlohmann::json tables = nlohmann::json::array();
    // Thirty tables of thirty columns each: the id plus 29 more, with decimal for even numbers and
    // string for odd ones.
    for (int t = 0; t < 30; ++t) {
        nlohmann::json columns = {{{"name", "id"}, {"type", "integer"}}};
        for (int c = 1; c < 30; ++c) {
            columns.push_back(
                {{"name", "columna_" + std::to_string(c)}, {"type", c % 2 == 0 ? "decimal" : "string"}});
        }
        tables.push_back({{"name", "tabla_" + std::to_string(t)}, {"columns", columns}});
    }
    return {{"tables", tables}, {"relations", nlohmann::json::array()}};
}

TEST(TemplateFiles, ATemplateIsAFileOfTheDataFolderDownloadedByteForByte) {
    const TempDir data;
    auto options = test_options();
    options.job_delay = std::chrono::milliseconds(5);
    options.in_memory = false;
    options.data_dir = data.str();
    TestServer server(options);
    auto http = server.client();
    const auto luis = server.token_for("@luis");
    const auto made = send(http, "POST", "/dataloader/schemas", luis,
                           {{"name", "Ancho"}, {"definition", wide_definition()}});
    ASSERT_EQ(made.status, 201) << made.body.dump();
    const auto requested =
        send(http, "POST", "/dataloader/schemas/" + made.body["id"].get<std::string>() + "/template", luis);
    ASSERT_EQ(requested.status, 200) << requested.body.dump();
    const std::string id = requested.body["templateId"];
    nlohmann::json status;
    // The template is produced by a job, so its status is polled. The lambda writes to the outer
    // variable, which keeps the last answer for the fileKey and downloadUrl read below.
    ASSERT_TRUE(eventually([&] {
        status = send(http, "GET", "/dataloader/templates/" + id, luis).body;
        return status.value("status", "") == "COMPLETED";
    }));

    const auto file = data.path() / "objects" / status["fileKey"].get<std::string>();
    const auto kept = file_bytes(file);
    ASSERT_GT(kept.size(), 3u * 64 * 1024) << "the template should span several pieces of the download";
    const auto url = status["downloadUrl"].get<std::string>();
    // The link is absolute while the client takes a path, so the base address is cut from its
    // front. No token is passed with this request.
    const auto download = http.Get(url.substr(server.base_url().size()).c_str());
    ASSERT_TRUE(download);
    ASSERT_EQ(download->status, 200);
    EXPECT_EQ(download->get_header_value("Content-Length"), std::to_string(kept.size()));
    EXPECT_EQ(download->get_header_value("Content-Type"),
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    EXPECT_EQ(download->body, kept);

    // The link stays the credential.
    auto altered = url;
    // Swapping to '1' when the last character is '0', and to '0' otherwise, makes sure the link
    // really changes.
    altered.back() = altered.back() == '0' ? '1' : '0';
    EXPECT_EQ(http.Get(altered.substr(server.base_url().size()).c_str())->status, 403);
}

}  // namespace
}  // namespace devserver::testing

// A data folder that runs out of space while a job stores its rows: the job fails with
// a clear message and none of its rows, the space they took is usable again (sign-in
// still writes its session) and, once there is room, the same file loads whole.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include "ingestion_client.h"
#include "test_server.h"
#include "tests/support/test_support.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// A small tmpfs mounted over a fresh folder for the length of the test.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& size) : path_(dir_.str()) {
        const std::string options = "size=" + size;
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) {
            reason_ = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    const std::string& path() const { return path_; }

    // Writes a filler file until the disk is full, then gives `spare` bytes back.
    void fill_leaving(std::uintmax_t spare) const {
        const auto filler = std::filesystem::path(path_) / "filler";
        {
            std::ofstream out(filler, std::ios::binary);
            const std::string chunk(4096, 'x');
            while (out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
            }
        }
        const auto size = std::filesystem::file_size(filler);
        std::filesystem::resize_file(filler, size > spare ? size - spare : 0);
    }
    std::uintmax_t free_bytes() const {
        struct statvfs stats {};
        return ::statvfs(path_.c_str(), &stats) == 0 ? std::uintmax_t{stats.f_bavail} * stats.f_frsize : 0;
    }
    void free_filler() const { std::filesystem::remove(std::filesystem::path(path_) / "filler"); }

private:
    virelant::testing::TempDir dir_;
    std::string path_;
    bool mounted_ = false;
    std::string reason_;
};

// A sheet whose rows take far more room in the database than its compressed file.
SheetSpec many_rows(const std::string& name, int count) {
    SheetSpec sheet{name, {{"Fecha", "Cliente", "Detalle", "Total"}}};
    for (int i = 0; i < count; ++i) {
        sheet.rows.push_back({"2024-01-05", "Cliente " + std::to_string(i % 50),
                              "Pedido de reposición del almacén central número " + std::to_string(i), i});
    }
    return sheet;
}

std::optional<json> entity_named(TestServer& server, const std::string& name) {
    const auto datasets = server.control("GET", "/datasets?userName=@luis&limit=0");
    for (const auto& entity : datasets["entities"]) {
        if (entity["name"] == name) {
            return entity;
        }
    }
    return std::nullopt;
}

TEST(FullDisk, AJobThatDoesNotFitFailsCleanlyAndLeavesSignInWorking) {
    const SmallDisk disk("16m");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs for the data folder (" << disk.reason()
                     << "); this test needs root or CAP_SYS_ADMIN";
    }
    auto options = test_options();
    options.in_memory = false;
    options.data_dir = disk.path();
    options.job_delay = std::chrono::milliseconds(5);
    TestServer server(options);
    IngestionClient client(server);
    const auto luis = server.token_for("@luis");

    constexpr int kRows = 20000;
    const auto big = make_xlsx({many_rows("Pedidos", kRows)});
    // Room for the file itself and the job's small records, not for its rows.
    disk.fill_leaving(big.size() + 256 * 1024);

    const auto failed = client.upload(luis, "pedidos.xlsx", big);
    EXPECT_EQ(failed["status"], "FAILED") << failed.dump();
    EXPECT_EQ(failed.value("message", ""),
              "[507] storage: No hay espacio en disco para guardar los datos; libera espacio y vuelve a "
              "cargar el archivo.")
        << failed.dump();
    EXPECT_FALSE(entity_named(server, "Pedidos")) << "rows of the failed job are visible";

    // The disk is still full: the session below fits only in the pages the rolled-back
    // rows gave back to the database.
    EXPECT_LT(disk.free_bytes(), 64U * 1024U);
    auto http = server.client();
    const auto signed_in = http.Post(
        "/auth/login", json{{"userName", "@luis"}, {"password", "virelant-demo"}}.dump(), "application/json");
    ASSERT_TRUE(signed_in);
    EXPECT_EQ(signed_in->status, 200) << signed_in->body;
    const auto session = body_of(signed_in);
    ASSERT_TRUE(session.is_object()) << signed_in->body;
    EXPECT_FALSE(session.value("/sessionData/accessToken"_json_pointer, "").empty()) << signed_in->body;

    disk.free_filler();
    const auto loaded = client.upload(luis, "pedidos-otra-vez.xlsx", big);
    EXPECT_EQ(loaded["status"], "COMPLETED") << loaded.dump();
    const auto entity = entity_named(server, "Pedidos");
    ASSERT_TRUE(entity);
    EXPECT_EQ((*entity)["rowCount"], kRows) << entity->dump();
}

}  // namespace
}  // namespace devserver::testing

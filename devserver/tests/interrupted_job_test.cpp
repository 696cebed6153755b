// A stand-in stopped after a job's rows were loaded but before its outcome was recorded
// finishes the job at the next start from what it loaded: never a duplicate of itself.
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "devserver/storage/store.h"
#include "ingestion_client.h"
#include "test_server.h"
#include "tests/support/test_support.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// Completes an upload on a disk-backed server, destroys that server, edits the job's row straight
// in its SQLite file so it looks unfinished, then starts a second server over the same directory
// and checks how the job ends. The inner scopes set the order: the first server is gone before the
// store is opened, and the store is closed before the second server starts. Both passes share one
// data directory, so the second begins with the first one's table already present.
TEST(InterruptedJob, AJobStoppedBetweenItsRowsAndItsOutcomeCompletesAfterARestart) {
    const virelant::testing::TempDir data;
    auto options = test_options();
    options.in_memory = false;
    options.data_dir = data.str();
    options.job_delay = std::chrono::milliseconds(5);
    const SheetSpec ventas = {
        "Ventas", {{"Fecha", "Cliente", "Total"}, {"2024-01-05", "Norte", 20}, {"2024-01-09", "Sur", 7.5}}};

    for (const char* left_as : {"PROCESSING", "PENDING"}) {
        SCOPED_TRACE(left_as);
        std::string upload_id;
        std::string job_id;
        // The status goes into both the file name and the sheet name, so the second pass does not
        // upload a copy of the first pass's workbook.
        const std::string file = std::string(left_as) + ".xlsx";
        {
            TestServer server(options);
            IngestionClient client(server);
            const auto done = client.upload(server.token_for("@luis"), file,
                                            make_xlsx({{std::string("Ventas ") + left_as, ventas.rows}}));
            ASSERT_EQ(done["status"], "COMPLETED") << done.dump();
            upload_id = done["uploadId"];
            job_id = done["jobId"];
        }
        {
            // What a stop between the two writes leaves: the rows in, the job not ended.
            auto store = Store::open((std::filesystem::path(data.str()) / "devserver.sqlite3").string());
            ASSERT_TRUE(store) << store.error();
            auto lock = (*store)->lock();
            // Clearing the message as well means the text checked after the restart cannot be left
            // over from the first run.
            auto reopen = (*store)->prepare(
                "UPDATE ingestion_jobs SET status = ?, message = NULL, finished_ms = NULL WHERE id = ?");
            reopen.bind(1, std::string(left_as)).bind(2, job_id);
            ASSERT_TRUE(reopen.run());
        }
        TestServer again(options);
        IngestionClient client(again);
        const auto luis = again.token_for("@luis");
        const auto settled = client.settled(luis, upload_id);
        EXPECT_EQ(settled["status"], "COMPLETED") << settled.dump();
        EXPECT_EQ(settled.value("message", ""),
                  std::string("Se cargaron 2 filas en la tabla Ventas ") + left_as + ".");
        const auto entities = again.control("GET", "/datasets?userName=@luis&limit=0")["entities"];
        // The sheet has three rows, one of them the header, so 2 is a single load; loading again
        // on restart would give 4.
        for (const auto& entity : entities) {
            if (entity["name"] == std::string("Ventas ") + left_as) {
                EXPECT_EQ(entity["rowCount"], 2) << entity.dump();
            }
        }
    }
}

}  // namespace
}  // namespace devserver::testing

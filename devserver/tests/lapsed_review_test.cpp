// A review that lapsed without a decision loaded nothing: a copy of its file is taken
// again, whether or not anyone saw the lapse, and the read that finds the lapse says so.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ingestion_client.h"
#include "test_server.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

TEST(LapsedReview, ACopyIsTakenAgainOnceTheReviewLapsedSeenOrNotAndTheReadThatFindsTheLapseSaysSo) {
    auto options = test_options();
    options.job_delay = std::chrono::milliseconds(5);
    TestServer server(options);
    IngestionClient client(server);
    const auto luis = server.token_for("@luis");
    const SheetSpec ventas = {
        "Ventas", {{"Fecha", "Cliente", "Cantidad", "Precio", "Total"}, {"2024-01-05", "Norte", 2, 10, 20}}};
    ASSERT_EQ(client.upload(luis, "ventas.xlsx", make_xlsx({ventas}))["status"], "COMPLETED");
    constexpr int kLifetimeSeconds = 2;
    ASSERT_EQ(
        server.control("POST", "/ingestion/review-lifetime", {{"seconds", kLifetimeSeconds}})["seconds"],
        kLifetimeSeconds);

    for (const bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "the lapse seen before the copy" : "the lapse unseen");
        // Lacking Cliente and Total: it waits for a review.
        const auto file = make_xlsx({{"Ventas",
                                      {{"Fecha", "Nombre cliente", "Cantidad", "Precio"},
                                       {seen ? "2024-02-01" : "2024-03-01", "Este", 4, 5}}}});
        const std::string name = seen ? "febrero.xlsx" : "marzo.xlsx";
        const auto waiting = client.upload(luis, name, file);
        ASSERT_EQ(waiting["status"], "NEEDS_REVIEW") << waiting.dump();
        const auto started = std::chrono::steady_clock::now();

        // While the review runs, a copy would load the same rows twice.
        const auto early = client.upload(luis, "copia-" + name, file);
        EXPECT_EQ(early["status"], "FAILED");
        EXPECT_NE(early.value("message", "").find("[409] duplicate:"), std::string::npos) << early.dump();
        ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(kLifetimeSeconds));

        std::this_thread::sleep_until(started + std::chrono::seconds(kLifetimeSeconds) +
                                      std::chrono::milliseconds(300));
        const std::string lapsed =
            "[410] review_expired: La revisión de " + name + " venció sin una decisión.";
        if (seen) {
            const auto status = client.status(luis, waiting["uploadId"]);
            EXPECT_EQ(status["status"], "FAILED");
            EXPECT_EQ(status.value("message", ""), lapsed);
        }
        const auto again = client.upload(luis, "otra-" + name, file);
        EXPECT_EQ(again["status"], "NEEDS_REVIEW") << again.dump();
        if (!seen) {
            const auto status = client.status(luis, waiting["uploadId"]);
            EXPECT_EQ(status["status"], "FAILED");
            EXPECT_EQ(status.value("message", ""), lapsed);
        }
    }
}

}  // namespace
}  // namespace devserver::testing

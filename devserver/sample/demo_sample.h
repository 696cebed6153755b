#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "devserver/auth/accounts.h"
#include "devserver/common/job_scheduler.h"
#include "devserver/datasets/datasets.h"
#include "devserver/ingestion/ingestion.h"
#include "devserver/sample/sample_sales.h"
#include "devserver/storage/store.h"

namespace devserver {

// The sample workbook's name in the data folder.
inline constexpr const char* kSampleFileName = "muestra-ventas.xlsx";

// Gives the demo tenant its sample sales once, when it first meets them: the workbook
// is written and then handed to ingestion exactly as an upload of @ana would be (a
// presigned PUT into the object store, then the ingestion job), so the data lands in
// the same entities, fingerprints and link suggestions as an upload's. The work runs
// on a thread of its own: the stand-in answers at once, and the sample appears a few
// job steps later.
class DemoSample {
public:
    DemoSample(Store& store, Accounts& accounts, Datasets& datasets, Ingestion& ingestion);
    ~DemoSample();
    DemoSample(const DemoSample&) = delete;
    DemoSample& operator=(const DemoSample&) = delete;

    // `folder`: where the workbook is kept for the user to open (empty: nowhere, it is
    // written to a scratch file). A tenant that had its sample already only gets the
    // file back if it was deleted; one that holds data of its own (a data folder from
    // before the sample existed) gets none. Answers the workbook's path when one is kept.
    std::optional<std::filesystem::path> start(const std::string& tenant_id,
                                               const std::filesystem::path& folder, YearMonth today_month);
    // Nothing is handed to ingestion after this.
    void shut_down();

private:
    void load(const std::string& tenant_id, const std::filesystem::path& path, YearMonth month);
    Status upload(const std::string& tenant_id, const std::string& bytes);

    Store& store_;
    Accounts& accounts_;
    Datasets& datasets_;
    Ingestion& ingestion_;
    JobScheduler scheduler_;
};

// "2026-12" and back; none for any other text.
std::string month_text(YearMonth month);
std::optional<YearMonth> parse_month(const std::string& text);

}  // namespace devserver

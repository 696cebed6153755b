#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "devserver/storage/store.h"

namespace devserver {

// A tenant's upload limits, with the service's defaults.
struct IngestionLimits {
    std::int64_t max_file_bytes = 25LL * 1024 * 1024;  // 0 or less: no size limit
    std::int64_t max_rows_per_sheet = 100000;
    std::int64_t max_total_rows = 200000;
    std::int64_t max_sheets = 20;

    nlohmann::json to_json() const;
    // Takes the fields present in `body` (same keys as to_json) and keeps the others;
    // false when one of them is not an integer.
    bool merge(const nlohmann::json& body);
};

// Kept per tenant in the settings table; tenants without their own use the defaults.
IngestionLimits limits_of(Store& store, const std::string& tenant_id);
bool save_limits(Store& store, const std::string& tenant_id, const IngestionLimits& limits);
bool reset_limits(Store& store, const std::string& tenant_id);

// "30.5 MB", "25 MB": the size texts of the interface, so messages read the same.
std::string size_text(std::int64_t bytes);

}  // namespace devserver

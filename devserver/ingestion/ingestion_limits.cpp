/*
 * Reads, changes and stores a tenant's upload limits as one JSON text in the settings table, and
 * formats byte counts for messages. The text written from to_json is read back through merge on
 * top of fresh defaults, so both must use the same key names. A tenant without a stored row gets
 * the defaults.
 */
#include "devserver/ingestion/ingestion_limits.h"

#include <cmath>
#include <cstdio>

namespace devserver {

namespace {

std::string setting_key(const std::string& tenant_id) {
    return "ingestion_limits:" + tenant_id;
}

}  // namespace

nlohmann::json IngestionLimits::to_json() const {
    return {{"maxFileBytes", max_file_bytes},
            {"maxRowsPerSheet", max_rows_per_sheet},
            {"maxTotalRows", max_total_rows},
            {"maxSheets", max_sheets}};
}

bool IngestionLimits::merge(const nlohmann::json& body) {
    if (!body.is_object()) {
        return false;
    }
    // Fields go into a copy first, so one bad field leaves this object untouched: with
    // {"maxFileBytes": 1000, "maxSheets": "many"} the 1000 is dropped too.
    IngestionLimits merged = *this;
    const std::pair<const char*, std::int64_t*> targets[] = {{"maxFileBytes", &merged.max_file_bytes},
                                                             {"maxRowsPerSheet", &merged.max_rows_per_sheet},
                                                             {"maxTotalRows", &merged.max_total_rows},
                                                             {"maxSheets", &merged.max_sheets}};
    for (const auto& [name, target] : targets) {
        if (!body.contains(name)) {
            continue;
        }
        if (!body[name].is_number_integer()) {
            return false;
        }
        *target = body[name].get<std::int64_t>();
    }
    *this = merged;
    return true;
}

IngestionLimits limits_of(Store& store, const std::string& tenant_id) {
    IngestionLimits limits;
    auto lock = store.lock();
    if (const auto text = store.setting(setting_key(tenant_id))) {
        // Parsing without exceptions turns broken text into a discarded value, which merge
        // refuses, so the defaults stay.
        limits.merge(nlohmann::json::parse(*text, nullptr, false));
    }
    return limits;
}

bool save_limits(Store& store, const std::string& tenant_id, const IngestionLimits& limits) {
    auto lock = store.lock();
    // Writes the four fields together, so a later change of the defaults does not reach this
    // tenant until reset_limits removes the row.
    return store.set_setting(setting_key(tenant_id), limits.to_json().dump());
}

bool reset_limits(Store& store, const std::string& tenant_id) {
    auto lock = store.lock();
    auto stmt = store.prepare("DELETE FROM settings WHERE key = ?");
    stmt.bind(1, setting_key(tenant_id));
    return stmt.run();
}

std::string size_text(std::int64_t bytes) {
    const double megabytes = static_cast<double>(bytes) / 1048576.0;
    // Rounding first sends halves away from zero: 31719424 bytes are 30.25 MB and give 30.3, where
    // "%.1f" alone would print 30.2.
    const double rounded = std::round(megabytes * 10.0) / 10.0;
    char text[48];
    std::snprintf(text, sizeof text, "%.1f", rounded);
    std::string out = text;
    if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) {
        out.resize(out.size() - 2);
    }
    return out + " MB";
}

}  // namespace devserver

#include "devserver/datasets/fingerprint.h"

#include <algorithm>
#include <vector>

#include "devserver/common/crypto.h"

namespace devserver {

std::string content_fingerprint(const Table& table) {
    std::vector<std::string> keys;
    keys.reserve(table.fields.size());
    for (const auto& field : table.fields) {
        keys.push_back(field_key(field));
    }
    // Each row as an object keyed by field (the JSON object keeps its keys sorted), hashed
    // on its own; the sorted row hashes make the order of the rows irrelevant.
    std::vector<std::string> rows;
    rows.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        nlohmann::json values = nlohmann::json::object();
        for (std::size_t c = 0; c < keys.size() && c < row.size(); ++c) {
            if (!row[c].is_null()) {
                values[keys[c]] = row[c];
            }
        }
        rows.push_back(crypto::sha256(values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    }
    std::sort(rows.begin(), rows.end());
    std::sort(keys.begin(), keys.end());

    std::string content = nlohmann::json(keys).dump();
    content.reserve(content.size() + rows.size() * 32);
    for (const auto& row : rows) {
        content += row;
    }
    return crypto::hex(crypto::sha256(content));
}

}  // namespace devserver

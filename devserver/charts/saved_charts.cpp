/*
 * Keeps the chart results that a tenant's users save, in one SQL table. A request body is checked
 * by read_save_request, and save then derives a title and the chart types from it before inserting
 * the row. Those derived values are stored, so the history can be listed without loading the
 * charts; opening one record reads them as well. Reads and deletes filter by tenant, and database
 * work runs under the store's lock.
 */
#include "devserver/charts/saved_charts.h"

#include <cstddef>
#include <stdexcept>

#include "devserver/common/crypto.h"
#include "devserver/common/text.h"
#include "devserver/common/time_text.h"

namespace devserver {

namespace {

// charts and chart_types hold JSON text. The index matches the query in list, which filters by
// tenant and orders by creation time.
constexpr const char* kCreateTable = R"sql(
CREATE TABLE IF NOT EXISTS saved_charts (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  title TEXT NOT NULL,
  reply TEXT NOT NULL,
  charts TEXT NOT NULL,
  chart_types TEXT NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS saved_charts_by_tenant ON saved_charts(tenant_id, created_ms);
)sql";

constexpr const char* kDefaultTitle = "Gráficos guardados";
// Long enough for a history card's heading, short enough for one line of it.
constexpr std::size_t kTitleLength = 60;
// Deeper than any chart the studio draws; keeps the walk bounded whatever is sent.
constexpr int kSpecDepth = 16;

// Finds the first mark in a spec, looking at the view itself and then depth first into the views
// it contains. For {"layer": [{"mark": "line"}, {"mark": "point"}]} the answer is "line". Depths 0
// to 16 are examined; anything deeper counts as having no mark.
std::optional<std::string> mark_of(const nlohmann::json& spec, int depth) {
    if (!spec.is_object() || depth > kSpecDepth) {
        return std::nullopt;
    }
    if (const auto mark = spec.find("mark"); mark != spec.end()) {
        // A mark is either a name, "bar", or an object with a type, {"type": "bar"}. An empty or
        // untyped one does not end the search: the nested views are tried next.
        if (mark->is_string() && !mark->get_ref<const std::string&>().empty()) {
            return mark->get<std::string>();
        }
        if (mark->is_object()) {
            const auto type = mark->find("type");
            if (type != mark->end() && type->is_string() && !type->get_ref<const std::string&>().empty()) {
                return type->get<std::string>();
            }
        }
    }
    for (const char* key : {"layer", "concat", "hconcat", "vconcat"}) {
        const auto views = spec.find(key);
        if (views == spec.end() || !views->is_array()) {
            continue;
        }
        for (const auto& view : *views) {
            if (auto found = mark_of(view, depth + 1)) {
                return found;
            }
        }
    }
    // Facet and repeat wrap the view they draw in `spec`.
    if (const auto inner = spec.find("spec"); inner != spec.end()) {
        return mark_of(*inner, depth + 1);
    }
    return std::nullopt;
}

// The reply's first sentence: up to the first line break, or the first ".", "!" or "?"
// that ends a word (a decimal point does not). A final "." is dropped; "?" and "!" stay.
std::string first_sentence(const std::string& reply) {
    const auto text = std::string(text::trim(reply));
    std::size_t end = text.find('\n');
    if (end == std::string::npos) {
        end = text.size();
    }
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        // The end of the line counts as the end of a word. In "Sube 3.5 %. Baja luego." the point
        // at index 6 is followed by "5" and passed over; the one at index 10 is followed by a
        // space, which gives "Sube 3.5 %".
        const bool last = i + 1 == end;
        if ((c == '.' || c == '!' || c == '?') && (last || text[i + 1] == ' ')) {
            end = c == '.' ? i : i + 1;
            break;
        }
    }
    return std::string(text::trim(text.substr(0, end)));
}

// At most kTitleLength characters: cut at the last word that fits, with "…".
std::string shortened(const std::string& text) {
    if (text::length(text) <= kTitleLength) {
        return text;
    }
    // Takes 59 characters, which leaves one for the ellipsis within the limit of 60.
    auto head = std::string(text::prefix(text, kTitleLength - 1));
    // Without a space the single long word is cut where it stands. A space at position 0 is
    // ignored, since cutting there would leave nothing but the ellipsis.
    if (const auto space = head.rfind(' '); space != std::string::npos && space > 0) {
        head.resize(space);
    }
    return std::string(text::trim(head)) + "…";
}

// Gives one type per chart, in order, so the size of the result is also the number of charts. A
// chart without a spec still gets an entry, the default "bar".
std::vector<std::string> types_of(const nlohmann::json& charts) {
    std::vector<std::string> types;
    for (const auto& chart : charts) {
        types.push_back(chart_type_of(chart.contains("spec") ? chart["spec"] : nlohmann::json()));
    }
    return types;
}

// Accepts a field that is absent, null or text. The index goes into the error's field path, for
// example "charts[2].title".
std::optional<ApiError> optional_text_field(const nlohmann::json& item, const char* key, std::size_t index) {
    const auto value = item.find(key);
    if (value == item.end() || value->is_null() || value->is_string()) {
        return std::nullopt;
    }
    return ApiError::bad_request(std::string("El campo ") + key + " de un gráfico debe ser un texto",
                                 "charts[" + std::to_string(index) + "]." + key);
}

// Reads columns by position, in the order of kSummaryColumns. The charts are not among them, so
// record.charts keeps its initial value unless the caller fills it, as find does.
SavedChartRecord read_summary(const Statement& row) {
    SavedChartRecord record;
    record.id = row.text(0);
    record.tenant_id = row.text(1);
    record.user_id = row.text(2);
    record.title = row.text(3);
    record.reply = row.text(4);
    const auto types = row.json(5);
    if (types.is_array()) {
        for (const auto& type : types) {
            // An entry that is not text becomes "bar" instead of being skipped, so that the count
            // taken from this list still matches the charts.
            record.chart_types.push_back(type.is_string() ? type.get<std::string>() : "bar");
        }
    }
    record.chart_count = static_cast<std::int64_t>(record.chart_types.size());
    record.created_ms = row.integer(6);
    return record;
}

// The order is tied to the positions 0 to 6 in read_summary, and find appends charts as column 7.
// A new column here means changing both.
constexpr const char* kSummaryColumns = "id, tenant_id, user_id, title, reply, chart_types, created_ms";

}  // namespace

// A mark found anywhere in the spec decides. Without one, a theta encoding at the top level means
// a pie-like "arc", and everything else, including a spec that is not an object, is "bar".
std::string chart_type_of(const nlohmann::json& spec) {
    if (auto mark = mark_of(spec, 0)) {
        return *mark;
    }
    if (spec.is_object()) {
        const auto encoding = spec.find("encoding");
        if (encoding != spec.end() && encoding->is_object() && encoding->contains("theta")) {
            return "arc";
        }
    }
    return "bar";
}

// Takes the first chart title that is not blank, then the first sentence of the reply, then the
// default, so the result is not empty. Titles that are not text are passed over.
std::string saved_chart_title(const std::string& reply, const nlohmann::json& charts) {
    if (charts.is_array()) {
        for (const auto& chart : charts) {
            const auto title = chart.is_object() ? chart.find("title") : chart.end();
            if (title != chart.end() && title->is_string()) {
                if (auto text = std::string(text::trim(title->get<std::string>())); !text.empty()) {
                    return shortened(text);
                }
            }
        }
    }
    if (auto sentence = first_sentence(reply); !sentence.empty()) {
        return shortened(sentence);
    }
    return kDefaultTitle;
}

// Checks the whole body before anything is stored and reports the first problem, with the path of
// the field. The reply may be absent or null and stays empty then. charts has to be a list, though
// an empty one is accepted.
Result<SaveRequest, ApiError> read_save_request(const nlohmann::json& body) {
    if (!body.is_object()) {
        return ApiError::bad_request("Envía la respuesta y los gráficos a guardar");
    }
    SaveRequest request;
    if (const auto reply = body.find("reply"); reply != body.end() && !reply->is_null()) {
        if (!reply->is_string()) {
            return ApiError::bad_request("La respuesta debe ser un texto", "reply");
        }
        request.reply = reply->get<std::string>();
    }
    const auto charts = body.find("charts");
    if (charts == body.end() || !charts->is_array()) {
        return ApiError::bad_request("Los gráficos deben ser una lista", "charts");
    }
    for (std::size_t i = 0; i < charts->size(); ++i) {
        const auto& item = (*charts)[i];
        const auto field = "charts[" + std::to_string(i) + "]";
        if (!item.is_object()) {
            return ApiError::bad_request("Cada gráfico debe ser un objeto", field);
        }
        const auto spec = item.find("spec");
        if (spec == item.end() || !spec->is_object()) {
            return ApiError::bad_request("Cada gráfico necesita su especificación como objeto",
                                         field + ".spec");
        }
        for (const char* key : {"title", "explanation"}) {
            if (auto error = optional_text_field(item, key, i)) {
                return *error;
            }
        }
    }
    // Copied as it was sent once all items have passed, so keys that are not checked here are
    // stored too.
    request.charts = *charts;
    return request;
}

// The history entry: it has the types and their count in place of the charts, so it works on
// records read by list, which do not load them.
nlohmann::json SavedChartRecord::summary_json() const {
    return {{"id", id},
            {"title", title},
            {"reply", reply},
            {"chartTypes", chart_types},
            {"chartCount", chart_count},
            {"createdAt", iso_from_ms(created_ms)}};
}

// Needs record.charts to be filled, which is true of records from find and save but not of those
// from list.
nlohmann::json SavedChartRecord::detail_json() const {
    return {{"id", id},
            {"title", title},
            {"reply", reply},
            {"charts", charts},
            {"createdAt", iso_from_ms(created_ms)}};
}

// Throws when the table cannot be created, so no SavedCharts object exists without it.
SavedCharts::SavedCharts(Store& store) : store_(store) {
    auto lock = store_.lock();
    if (!store_.exec(kCreateTable)) {
        throw std::runtime_error("cannot create the saved charts table: " + store_.last_error());
    }
}

SavedChartRecord SavedCharts::save(const AuthUser& user, SaveRequest request) {
    SavedChartRecord record;
    record.id = crypto::uuid4();
    record.tenant_id = user.tenant_id;
    record.user_id = user.id;
    // The title and the types are derived before the moves below, which empty request.reply and
    // request.charts.
    record.title = saved_chart_title(request.reply, request.charts);
    record.reply = std::move(request.reply);
    record.chart_types = types_of(request.charts);
    record.chart_count = static_cast<std::int64_t>(record.chart_types.size());
    record.charts = std::move(request.charts);
    record.created_ms = now_ms();
    // Taken after the record is complete, so other users of the store do not wait while titles and
    // types are worked out.
    auto lock = store_.lock();
    auto insert = store_.prepare(
        "INSERT INTO saved_charts (id, tenant_id, user_id, title, reply, charts, chart_types, created_ms) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, record.id).bind(2, record.tenant_id).bind(3, record.user_id).bind(4, record.title);
    insert.bind(5, record.reply)
        .bind(6, record.charts.dump())
        .bind(7, nlohmann::json(record.chart_types).dump());
    insert.bind(8, record.created_ms);
    if (!insert.run()) {
        throw std::runtime_error("cannot store a saved chart: " + store_.last_error());
    }
    return record;
}

std::vector<SavedChartRecord> SavedCharts::list(const std::string& tenant_id) {
    auto lock = store_.lock();
    // rowid breaks ties between saves of the same millisecond: the later one first.
    auto query =
        store_.prepare(std::string("SELECT ") + kSummaryColumns +
                       " FROM saved_charts WHERE tenant_id = ? ORDER BY created_ms DESC, rowid DESC");
    query.bind(1, tenant_id);
    return query.all(read_summary);
}

// The tenant is in the condition along with the id, so a foreign id gives nullopt just like an
// unknown one.
std::optional<SavedChartRecord> SavedCharts::find(const std::string& tenant_id, const std::string& id) {
    auto lock = store_.lock();
    auto query = store_.prepare(std::string("SELECT ") + kSummaryColumns +
                                ", charts FROM saved_charts WHERE tenant_id = ? AND id = ?");
    query.bind(1, tenant_id).bind(2, id);
    return query.first([](const Statement& row) {
        auto record = read_summary(row);
        record.charts = row.json(7);
        // Stored charts that do not read back as a list become an empty one, so detail_json sends
        // an array.
        if (!record.charts.is_array()) {
            record.charts = nlohmann::json::array();
        }
        return record;
    });
}

bool SavedCharts::remove(const std::string& tenant_id, const std::string& id) {
    auto lock = store_.lock();
    auto erase = store_.prepare("DELETE FROM saved_charts WHERE tenant_id = ? AND id = ?");
    erase.bind(1, tenant_id).bind(2, id);
    // True when a row was really deleted; an unknown or foreign id runs without error but changes
    // nothing. The lock is still held here, so the count read by changes() belongs to this
    // statement.
    return erase.run() && store_.changes() > 0;
}

}  // namespace devserver

/*
 * Stores dashboards made from templates, and each user's choice of a main one, in two SQL tables.
 * A row keeps only the template's slug, so the widgets are looked up in the catalog whenever an
 * instance is turned into JSON. The constructor creates the tables, and each method that touches
 * the store takes its lock first. Queries are bound to the tenant, and the listing and the main
 * dashboard to the user as well.
 */
#include "devserver/dashboards/dashboard_instances.h"

#include <stdexcept>

#include "devserver/common/crypto.h"
#include "devserver/common/time_text.h"
#include "devserver/dashboards/dashboard_catalog.h"

namespace devserver::dashboards {

namespace {

// Can run on every start, as existing tables are left as they are; for the same reason a column
// added here does not reach a table that already exists. The key of dashboard_preferences allows
// one main dashboard per user and tenant. No foreign key ties it to the instances, so remove() has
// to clean up itself. The text primary key leaves SQLite's hidden rowid in place, which list_own()
// sorts by.
constexpr const char* kCreateTables = R"sql(
CREATE TABLE IF NOT EXISTS dashboard_instances (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  name TEXT NOT NULL,
  template_slug TEXT NOT NULL,
  matched_entity TEXT,
  created_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS dashboard_instances_by_user ON dashboard_instances(tenant_id, user_id, created_ms);
CREATE TABLE IF NOT EXISTS dashboard_preferences (
  tenant_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  instance_id TEXT NOT NULL,
  PRIMARY KEY (tenant_id, user_id)
);
)sql";

// The order is a contract with read_instance(), which reads by position. A new column belongs in
// both.
constexpr const char* kColumns = "id, tenant_id, user_id, name, template_slug, matched_entity, created_ms";

// Columns count from 0 here, whereas bound parameters count from 1.
DashboardInstance read_instance(const Statement& row) {
    DashboardInstance instance;
    instance.id = row.text(0);
    instance.tenant_id = row.text(1);
    instance.user_id = row.text(2);
    instance.name = row.text(3);
    instance.template_slug = row.text(4);
    // The one column that may be NULL: no entity was matched.
    instance.matched_entity = row.optional_text(5);
    instance.created_ms = row.integer(6);
    return instance;
}

}  // namespace

nlohmann::json DashboardInstance::to_json() const {
    // Null when the catalog no longer has the slug; the dashboard is then still listed, with an
    // empty widgets array.
    const auto* dashboard = find_template(template_slug);
    nlohmann::json out = {
        {"id", id},
        {"name", name},
        {"templateSlug", template_slug},
        {"widgets", dashboard != nullptr ? dashboard->outline_json() : nlohmann::json::array()},
        {"createdAt", iso_from_ms(created_ms)}};
    // Without a match the key is left out, not sent as null.
    if (matched_entity) {
        out["matchedEntity"] = *matched_entity;
    }
    return out;
}

DashboardInstances::DashboardInstances(Store& store) : store_(store) {
    auto lock = store_.lock();
    // Without its tables no method could work, so construction fails with the store's own message.
    if (!store_.exec(kCreateTables)) {
        throw std::runtime_error("cannot create the dashboard tables: " + store_.last_error());
    }
}

// Takes the tenant and the owner from the user. The template slug and the name are stored as
// given, so the caller has to check them beforehand, including the length limit.
DashboardInstance DashboardInstances::create(const AuthUser& user, const std::string& template_slug,
                                             const std::string& name,
                                             const std::optional<std::string>& matched_entity) {
    DashboardInstance instance;
    instance.id = crypto::uuid4();
    instance.tenant_id = user.tenant_id;
    instance.user_id = user.id;
    instance.name = name;
    instance.template_slug = template_slug;
    instance.matched_entity = matched_entity;
    instance.created_ms = now_ms();
    auto lock = store_.lock();
    auto insert = store_.prepare(
        "INSERT INTO dashboard_instances (id, tenant_id, user_id, name, template_slug, matched_entity, "
        "created_ms) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, instance.id).bind(2, instance.tenant_id).bind(3, instance.user_id).bind(4, instance.name);
    insert.bind(5, instance.template_slug).bind(6, instance.matched_entity).bind(7, instance.created_ms);
    // Throwing here means that a returned instance has been written.
    if (!insert.run()) {
        throw std::runtime_error("cannot store a dashboard: " + store_.last_error());
    }
    return instance;
}

std::vector<DashboardInstance> DashboardInstances::list_own(const AuthUser& user) {
    auto lock = store_.lock();
    // rowid breaks ties between dashboards made in the same millisecond: the later first.
    auto query = store_.prepare(std::string("SELECT ") + kColumns +
                                " FROM dashboard_instances WHERE tenant_id = ? AND user_id = ? "
                                "ORDER BY created_ms DESC, rowid DESC");
    query.bind(1, user.tenant_id).bind(2, user.id);
    return query.all(read_instance);
}

// Asks for the tenant but not for the owner, so users of one tenant can open each other's
// dashboards. An id of another tenant gives no result, just like an unknown one.
std::optional<DashboardInstance> DashboardInstances::find(const std::string& tenant_id,
                                                          const std::string& id) {
    auto lock = store_.lock();
    auto query = store_.prepare(std::string("SELECT ") + kColumns +
                                " FROM dashboard_instances WHERE tenant_id = ? AND id = ?");
    query.bind(1, tenant_id).bind(2, id);
    return query.first(read_instance);
}

// An empty `entity` clears the earlier match, and an unknown id changes no row.
void DashboardInstances::set_matched_entity(const std::string& tenant_id, const std::string& id,
                                            const std::optional<std::string>& entity) {
    auto lock = store_.lock();
    auto update =
        store_.prepare("UPDATE dashboard_instances SET matched_entity = ? WHERE tenant_id = ? AND id = ?");
    update.bind(1, entity).bind(2, tenant_id).bind(3, id);
    update.run();
}

bool DashboardInstances::remove(const std::string& tenant_id, const std::string& id) {
    auto lock = store_.lock();
    auto erase = store_.prepare("DELETE FROM dashboard_instances WHERE tenant_id = ? AND id = ?");
    erase.bind(1, tenant_id).bind(2, id);
    // The count is read before the next statement runs, so the result speaks of the dashboard and
    // not of the preferences.
    const bool removed = erase.run() && store_.changes() > 0;
    // Matches by dashboard and not by user, because several users may have chosen the same one.
    auto forget = store_.prepare("DELETE FROM dashboard_preferences WHERE tenant_id = ? AND instance_id = ?");
    forget.bind(1, tenant_id).bind(2, id);
    forget.run();
    return removed;
}

// The join drops a choice whose dashboard is gone or belongs to another tenant, so the result is
// then empty, as for a user who never chose.
std::optional<std::string> DashboardInstances::default_instance(const AuthUser& user) {
    auto lock = store_.lock();
    auto query = store_.prepare(
        "SELECT p.instance_id FROM dashboard_preferences p JOIN dashboard_instances i "
        "ON i.id = p.instance_id AND i.tenant_id = p.tenant_id WHERE p.tenant_id = ? AND p.user_id = ?");
    query.bind(1, user.tenant_id).bind(2, user.id);
    return query.first([](const Statement& row) { return row.text(0); });
}

// Does not look the id up; default_instance() does that when it reads.
void DashboardInstances::set_default_instance(const AuthUser& user, const std::string& instance_id) {
    auto lock = store_.lock();
    // A user who picks A and later B ends with one row holding B, since the conflict on tenant and
    // user turns the insert into an update.
    auto upsert = store_.prepare(
        "INSERT INTO dashboard_preferences (tenant_id, user_id, instance_id) VALUES (?, ?, ?) "
        "ON CONFLICT (tenant_id, user_id) DO UPDATE SET instance_id = excluded.instance_id");
    upsert.bind(1, user.tenant_id).bind(2, user.id).bind(3, instance_id);
    if (!upsert.run()) {
        throw std::runtime_error("cannot store the main dashboard: " + store_.last_error());
    }
}

}  // namespace devserver::dashboards

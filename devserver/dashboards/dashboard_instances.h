#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/http/routes.h"
#include "devserver/storage/store.h"

namespace devserver::dashboards {

// Names longer than this are refused: a dashboard's name is a heading.
constexpr std::size_t kMaxNameLength = 120;

struct DashboardInstance {
    std::string id;
    std::string tenant_id;
    std::string user_id;  // who made it
    std::string name;
    std::string template_slug;
    std::optional<std::string> matched_entity;  // as of the last render (or the creation)
    std::int64_t created_ms = 0;

    // {id, name, templateSlug, widgets, createdAt, matchedEntity?}; `widgets` are the
    // template's outlines, so lists show how many widgets the dashboard draws.
    nlohmann::json to_json() const;
};

// The tenant's dashboards and each user's main one, kept in the store.
class DashboardInstances {
public:
    explicit DashboardInstances(Store& store);

    DashboardInstance create(const AuthUser& user, const std::string& template_slug, const std::string& name,
                             const std::optional<std::string>& matched_entity);
    // The user's own, newest first.
    std::vector<DashboardInstance> list_own(const AuthUser& user);
    std::optional<DashboardInstance> find(const std::string& tenant_id, const std::string& id);
    void set_matched_entity(const std::string& tenant_id, const std::string& id,
                            const std::optional<std::string>& entity);
    // Also forgets it as anybody's main dashboard.
    bool remove(const std::string& tenant_id, const std::string& id);

    std::optional<std::string> default_instance(const AuthUser& user);
    void set_default_instance(const AuthUser& user, const std::string& instance_id);

private:
    Store& store_;
};

}  // namespace devserver::dashboards

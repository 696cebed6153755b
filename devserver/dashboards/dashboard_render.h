#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "devserver/dashboards/dashboard_catalog.h"
#include "devserver/datasets/datasets.h"

namespace devserver::dashboards {

// A month as one number, so the month before is one less: year * 12 + (month - 1).
int month_index(int year, unsigned month);
// The month the clock is in (UTC): the first month whose data may still grow.
int current_month();

struct RenderedDashboard {
    nlohmann::json widgets = nlohmann::json::array();
    std::optional<std::string> matched_entity;  // none when no entity fills any role
};

// Draws a template over the tenant's data as it is now: the entity that fits it best is
// matched again, its needed fields are read once, and each widget is computed from
// them. Widgets whose roles the entity cannot fill keep a null value or spec.
// Months from `open_month` on are not complete: trends compare the two months before.
RenderedDashboard render_dashboard(const DashboardTemplate& dashboard, Datasets& datasets,
                                   const std::string& tenant_id, int open_month = current_month());

}  // namespace devserver::dashboards

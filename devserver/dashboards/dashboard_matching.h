#pragma once

#include <string>
#include <vector>

#include "devserver/analysis/field_roles.h"
#include "devserver/dashboards/dashboard_catalog.h"

namespace devserver::dashboards {

// The field filling each role of a template in one entity (none where nothing fits).
using RoleFields = std::vector<const analysis::FieldProfile*>;
struct RoleFill {
    RoleFields fields;
    // One per role: the unit price a money role's quantity is multiplied by, when the
    // entity has no amount of its own (none otherwise).
    RoleFields factors;
};
RoleFill fill_roles(const DashboardTemplate& dashboard, const analysis::EntityProfile& entity);

enum class Readiness { kReady, kPartial, kUnavailable };
std::string readiness_name(Readiness readiness);

// How well the tenant's data fits a template: the entity filling the most roles (ties
// go to the one with most rows) and what it lacks.
struct Match {
    Readiness readiness = Readiness::kUnavailable;
    const analysis::EntityProfile* entity = nullptr;  // none when no role is filled
    RoleFields fields;                                // one per role
    RoleFields factors;                               // one per role, as RoleFill's
    std::vector<std::string> missing;                 // Spanish, one per empty role
};
// `entities` as profile_entities() answers them: the largest first.
Match match_template(const DashboardTemplate& dashboard,
                     const std::vector<analysis::EntityProfile>& entities);

}  // namespace devserver::dashboards

// Which fields of an entity fill a template's roles, and how ready the tenant's data is
// for each template.
#include "devserver/dashboards/dashboard_matching.h"

#include <algorithm>

#include "devserver/analysis/spanish_text.h"

namespace devserver::dashboards {

namespace {

using analysis::EntityProfile;
using analysis::FieldProfile;
using analysis::FieldRole;

const std::vector<const char*> kPreferredCategories{"producto", "categoria", "tipo",     "linea", "marca",
                                                    "region",   "zona",      "segmento", "canal"};

bool name_has(const FieldProfile& field, const std::vector<const char*>& hints) {
    return std::any_of(field.name_words.begin(), field.name_words.end(), [&](const std::string& word) {
        return std::any_of(hints.begin(), hints.end(),
                           [&](const char* hint) { return analysis::same_word(word, hint); });
    });
}

bool fits(const Role& role, const FieldProfile& field) {
    if (!role.hints.empty() && !name_has(field, role.hints)) {
        return false;
    }
    switch (role.kind) {
        case RoleKind::kMeasure:
            return field.role == FieldRole::kMeasure;
        case RoleKind::kDate:
            return field.role == FieldRole::kDate;
        case RoleKind::kCategory:
            // A named category (products, regions) may have too many values to count as
            // a dimension; the chart then keeps the largest ones.
            return field.role == FieldRole::kDimension ||
                   (!role.hints.empty() && field.role == FieldRole::kOther);
        case RoleKind::kKey:
            return field.role != FieldRole::kDate;
    }
    return false;
}

const FieldProfile* fill(const Role& role, const EntityProfile& entity) {
    if (role.kind == RoleKind::kMeasure) {
        // The table's headline amount before counts and prices.
        for (const auto* field : entity.measures_headline_first()) {
            if (fits(role, *field)) {
                return field;
            }
        }
        return nullptr;
    }
    if (role.kind == RoleKind::kCategory && role.hints.empty()) {
        // What a business groups by before any other grouping: products, kinds, regions.
        for (const auto& field : entity.fields) {
            if (fits(role, field) && name_has(field, kPreferredCategories)) {
                return &field;
            }
        }
    }
    for (const auto& field : entity.fields) {
        if (fits(role, field)) {
            return &field;
        }
    }
    return nullptr;
}

}  // namespace

RoleFields fill_roles(const DashboardTemplate& dashboard, const EntityProfile& entity) {
    RoleFields fields;
    for (const auto& role : dashboard.roles) {
        fields.push_back(fill(role, entity));
    }
    return fields;
}

std::string readiness_name(Readiness readiness) {
    switch (readiness) {
        case Readiness::kReady:
            return "READY";
        case Readiness::kPartial:
            return "PARTIAL";
        case Readiness::kUnavailable:
            return "UNAVAILABLE";
    }
    return "UNAVAILABLE";
}

Match match_template(const DashboardTemplate& dashboard, const std::vector<EntityProfile>& entities) {
    Match best;
    best.fields.assign(dashboard.roles.size(), nullptr);
    std::size_t best_filled = 0;
    for (const auto& entity : entities) {
        auto fields = fill_roles(dashboard, entity);
        const auto filled = static_cast<std::size_t>(
            std::count_if(fields.begin(), fields.end(), [](const FieldProfile* f) { return f != nullptr; }));
        // Strictly more: among equals the first, which holds the most rows.
        if (filled > best_filled) {
            best_filled = filled;
            best.entity = &entity;
            best.fields = std::move(fields);
        }
    }
    for (std::size_t i = 0; i < dashboard.roles.size(); ++i) {
        if (best.fields[i] == nullptr) {
            best.missing.emplace_back(dashboard.roles[i].missing);
        }
    }
    if (best_filled == 0) {
        best.readiness = Readiness::kUnavailable;
    } else {
        best.readiness = best.missing.empty() ? Readiness::kReady : Readiness::kPartial;
    }
    return best;
}

}  // namespace devserver::dashboards

// Which fields of an entity fill a template's roles, and how ready the tenant's data is
// for each template.
#include "devserver/dashboards/dashboard_matching.h"

#include <algorithm>

#include "devserver/analysis/spanish_text.h"
#include "devserver/dashboards/field_fit.h"

namespace devserver::dashboards {

namespace {

using analysis::EntityProfile;
using analysis::FieldProfile;
using analysis::FieldRole;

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
        case RoleKind::kMoney:
            return money_rank(field).has_value();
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

// The best of the fields that fit a role, `rank` ordering them (lower first; among
// equals the first of the entity).
template <typename Rank>
const FieldProfile* best(const Role& role, const EntityProfile& entity, Rank rank) {
    const FieldProfile* out = nullptr;
    for (const auto& field : entity.fields) {
        if (fits(role, field) && (out == nullptr || rank(field) < rank(*out))) {
            out = &field;
        }
    }
    return out;
}

struct Filled {
    const FieldProfile* field = nullptr;
    const FieldProfile* factor = nullptr;
};

Filled fill(const Role& role, const EntityProfile& entity) {
    switch (role.kind) {
        case RoleKind::kMoney: {
            if (const auto* money =
                    best(role, entity, [](const FieldProfile& f) { return *money_rank(f); })) {
                return {money};
            }
            // No amount of its own: what was sold is the units times their price.
            const FieldProfile* quantity = nullptr;
            const FieldProfile* price = nullptr;
            for (const auto& field : entity.fields) {
                if (field.role != FieldRole::kMeasure) {
                    continue;
                }
                if (quantity == nullptr && says_quantity(field) && !says_unit_price(field)) {
                    quantity = &field;
                } else if (price == nullptr && says_unit_price(field) && !says_quantity(field)) {
                    price = &field;
                }
            }
            return quantity != nullptr && price != nullptr ? Filled{quantity, price} : Filled{};
        }
        case RoleKind::kMeasure:
            // The table's headline amount before counts and prices.
            for (const auto* field : entity.measures_headline_first()) {
                if (fits(role, *field)) {
                    return {field};
                }
            }
            return {};
        case RoleKind::kCategory:
            if (role.hints.empty()) {
                // Kinds before products, places and other groupings: "Categoría" before "Región".
                return {best(role, entity, [](const FieldProfile& f) { return category_rank(f); })};
            }
            // A product's name before its code: the chart's labels are read.
            return {best(role, entity, [](const FieldProfile& f) { return says_code(f) ? 1 : 0; })};
        case RoleKind::kDate:
        case RoleKind::kKey:
            break;
    }
    return {best(role, entity, [](const FieldProfile&) { return 0; })};
}

}  // namespace

RoleFill fill_roles(const DashboardTemplate& dashboard, const EntityProfile& entity) {
    RoleFill out;
    for (const auto& role : dashboard.roles) {
        const auto filled = fill(role, entity);
        out.fields.push_back(filled.field);
        out.factors.push_back(filled.factor);
    }
    return out;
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
    best.factors.assign(dashboard.roles.size(), nullptr);
    std::size_t best_filled = 0;
    for (const auto& entity : entities) {
        auto filled_roles = fill_roles(dashboard, entity);
        const auto& fields = filled_roles.fields;
        const auto filled = static_cast<std::size_t>(
            std::count_if(fields.begin(), fields.end(), [](const FieldProfile* f) { return f != nullptr; }));
        // Strictly more: among equals the first, which holds the most rows.
        if (filled > best_filled) {
            best_filled = filled;
            best.entity = &entity;
            best.fields = std::move(filled_roles.fields);
            best.factors = std::move(filled_roles.factors);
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

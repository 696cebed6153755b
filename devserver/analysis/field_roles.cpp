/*
 * Turns stored rows into field profiles that say whether a column can be summed, grouped by or
 * used as a time axis. profile_entities drives the work: it samples rows of an entity, hands the
 * sample to profile_field field by field, and sorts the results by size. The order of tests in
 * profile_field decides the role, the date test coming before those for codes, numbers and
 * categories. complete_values is a separate, later step that needs those roles and replaces the
 * sampled value lists. The EntityProfile lookups return pointers into its own fields vector, so
 * they last only while that vector is left unchanged.
 */
#include "devserver/analysis/field_roles.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "devserver/analysis/date_values.h"
#include "devserver/analysis/spanish_text.h"
#include "devserver/workbooks/workbook.h"

namespace devserver::analysis {

namespace {

// Enough rows to tell dates, codes and categories apart without reading a large entity.
constexpr std::size_t kSampleRows = 400;
// Free text is not a category: long values, or nearly one value per row.
constexpr std::size_t kLongText = 60;
// Up to 12 distinct values make a category whatever the number of rows; from 13 to 60 they must
// also repeat, two rows per value on average. So 20 values need 40 filled rows: 20 * 2 <= 40
// passes, while 39 rows fail.
constexpr std::size_t kFewValues = 12;
constexpr std::size_t kMostValues = 60;
// Values a request may name of one category, read from every row.
constexpr std::size_t kMostNamedValues = 500;

bool name_says_code(const std::vector<std::string>& name_words) {
    return std::any_of(name_words.begin(), name_words.end(), [](const std::string& word) {
        return is_one_of(word, {"id", "codigo", "code", "cod", "sku", "dni", "ruc", "nit", "cuit", "rut",
                                "telefono", "phone", "email", "correo", "uuid", "zip", "cp", "nro", "folio"});
    });
}

// Counts what kinds of value the sample holds, then settles the role from the counts. Nulls and
// absent keys are left out of present, so a sparse column is judged on its filled rows alone. The
// numeric, boolean and integers flags are set before the role, which is why a date or a code can
// still carry them.
FieldProfile profile_field(const DatasetField& field, const std::vector<nlohmann::json>& sample) {
    FieldProfile profile;
    profile.name = field.name;
    profile.name_words = words(field.name);
    std::size_t present = 0;
    std::size_t numbers = 0;
    std::size_t iso_dates = 0;
    std::size_t serial_dates = 0;
    std::size_t long_texts = 0;
    std::size_t booleans = 0;
    std::size_t whole_numbers = 0;
    std::set<std::string> distinct;
    std::set<std::string> texts;
    for (const auto& row : sample) {
        const auto value = row.find(field.name);
        if (value == row.end() || value->is_null()) {
            continue;
        }
        ++present;
        if (value->is_boolean()) {
            ++booleans;
        }
        if (value->is_number()) {
            ++numbers;
            const double number = value->get<double>();
            // 6.0 counts as whole, so a column stored as floating point can still qualify as
            // integers.
            if (std::floor(number) == number) {
                ++whole_numbers;
            }
            if (day_of(*value, true)) {
                ++serial_dates;
            }
        } else if (value->is_string()) {
            if (day_of(*value, false)) {
                ++iso_dates;
            }
            if (value->get_ref<const std::string&>().size() > kLongText) {
                ++long_texts;
            }
        }
        // Collecting stops once 61 distinct values are held, enough to know that the limit of 60
        // is passed. The JSON dump keeps the number 6 and the text "6" apart, while their labels
        // may coincide in texts.
        if (distinct.size() <= kMostValues) {
            distinct.insert(value->dump());
            texts.insert(category_text(*value));
        }
    }
    // An empty column stays kOther. Without this return, the comparisons 0 == 0 below would mark
    // it numeric, boolean and whole at once.
    if (present == 0) {
        return profile;
    }
    profile.numeric = numbers == present;
    profile.boolean = booleans == present;
    profile.integers = profile.numeric && whole_numbers == present;
    profile.distinct = distinct.size();
    if (distinct.size() <= kMostValues) {
        profile.values.assign(texts.begin(), texts.end());
    }
    const bool says_date = name_says_date(field.name);
    // Dates: mostly ISO text, or serial days in a field named like a date; a field loaded
    // before and after dates were read as text holds both.
    if (iso_dates + (says_date ? serial_dates : 0) >= present * 9 / 10 && (iso_dates > 0 || says_date)) {
        // Ten filled rows need nine dates, since 10 * 9 / 10 is 9. Returning here keeps serial
        // days, which are numbers too, from becoming a measure that gets added up.
        profile.role = FieldRole::kDate;
        profile.serial_days = serial_dates > 0;
        return profile;
    }
    // Tested before the numeric case, so that an identifier made of digits is not summed; its role
    // stays kOther.
    if (name_says_code(profile.name_words)) {
        return profile;
    }
    if (profile.numeric) {
        profile.role = FieldRole::kMeasure;
        return profile;
    }
    const bool few =
        distinct.size() <= kFewValues || (distinct.size() <= kMostValues && distinct.size() * 2 <= present);
    // Long texts in half of the filled rows or more rule out a category, even when few values
    // repeat. An all-boolean field has at most two values and passes, so it becomes a dimension.
    if (few && long_texts * 2 < present) {
        profile.role = FieldRole::kDimension;
    } else if (long_texts * 2 < present && booleans == 0 && distinct.size() * 10 < present * 9) {
        // Not one value per row, as names and codes have.
        profile.many_values = true;
    }
    return profile;
}

}  // namespace

// These labels are what profiles and filters store. The request reader writes "Sí" and "No" itself
// and the reply text compares with "Sí", so a change here has to be made there too.
std::string category_text(const nlohmann::json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? "Sí" : "No";
    }
    return value_text(value);
}

bool FieldProfile::groupable() const {
    return role == FieldRole::kDimension || boolean ||
           (integers && role == FieldRole::kMeasure && distinct > 1 && distinct <= kFewValues);
}

const FieldProfile* EntityProfile::field(const std::string& name) const {
    for (const auto& f : fields) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

const FieldProfile* EntityProfile::first(FieldRole role) const {
    for (const auto& f : fields) {
        if (f.role == role) {
            return &f;
        }
    }
    return nullptr;
}

std::vector<const FieldProfile*> EntityProfile::with_role(FieldRole role) const {
    std::vector<const FieldProfile*> out;
    for (const auto& f : fields) {
        if (f.role == role) {
            out.push_back(&f);
        }
    }
    return out;
}

void complete_values(Datasets& datasets, EntityProfile& profile) {
    std::vector<std::string> fields;
    for (const auto& field : profile.fields) {
        if (field.role == FieldRole::kDimension && !field.boolean && !field.numeric) {
            fields.push_back(field.name);
        }
    }
    if (fields.empty()) {
        return;
    }
    // seen[i] belongs to fields[i], and the columns are asked for in that same order, so position
    // links a cell to its set. A set that reaches 500 labels takes no more.
    std::vector<std::set<std::string>> seen(fields.size());
    for (const auto& row : datasets.columns(profile.entity, fields)) {
        for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i) {
            if (!row[i].is_null() && seen[i].size() < kMostNamedValues) {
                seen[i].insert(category_text(row[i]));
            }
        }
    }
    // Overwrites the labels taken from the sample, now in the set's sorted order; distinct keeps
    // its sampled count.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        for (auto& field : profile.fields) {
            if (field.name == fields[i]) {
                field.values.assign(seen[i].begin(), seen[i].end());
            }
        }
    }
}

std::vector<EntityProfile> profile_entities(Datasets& datasets, const std::string& tenant_id) {
    std::vector<EntityProfile> profiles;
    for (auto& entity : datasets.entities(tenant_id)) {
        if (entity.row_count <= 0) {
            continue;
        }
        const auto sample = datasets.rows(entity, kSampleRows);
        EntityProfile profile;
        profile.name_words = words(entity.name);
        for (const auto& field : entity.fields) {
            profile.fields.push_back(profile_field(field, sample));
        }
        // Moved last, because the name, the fields and the sampling above are read from entity.
        profile.entity = std::move(entity);
        profiles.push_back(std::move(profile));
    }
    std::stable_sort(profiles.begin(), profiles.end(), [](const EntityProfile& a, const EntityProfile& b) {
        return a.entity.row_count > b.entity.row_count;
    });
    return profiles;
}

bool is_headline_measure(const FieldProfile& field) {
    return field.role == FieldRole::kMeasure &&
           std::any_of(field.name_words.begin(), field.name_words.end(), [](const std::string& word) {
               return is_one_of(word, {"total", "importe", "monto", "venta", "valor", "ingreso",
                                       "facturacion", "amount", "revenue", "subtotal"});
           });
}

std::vector<const FieldProfile*> EntityProfile::measures_headline_first() const {
    auto measures = with_role(FieldRole::kMeasure);
    // Stable, so field order survives in both halves: Precio, Total, Peso become Total, Precio,
    // Peso.
    std::stable_partition(measures.begin(), measures.end(),
                          [](const FieldProfile* field) { return is_headline_measure(*field); });
    return measures;
}

}  // namespace devserver::analysis

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devserver/datasets/datasets.h"

namespace devserver::analysis {

// What a field can do in a chart, judged from its name, its kind and a sample of rows.
enum class FieldRole {
    kMeasure,    // numbers to add up or average
    kDate,       // ISO dates or serial days
    kDimension,  // few distinct texts: something to group by
    kOther,      // identifiers, codes, free text, empty columns
};

struct FieldProfile {
    std::string name;
    std::vector<std::string> name_words;  // folded
    FieldRole role = FieldRole::kOther;
    bool numeric = false;  // every value present is a number
    // A date field of numbers or mixed values: numbers in it are serial days.
    bool serial_days = false;
    bool boolean = false;   // every value present is true or false
    bool integers = false;  // numeric, and every value a whole number
    // Distinct values in the sample (counted up to a few dozen), and the texts of them
    // when they are few enough to be named in a request: "Lima", "Café", "6", "Sí".
    std::size_t distinct = 0;
    std::vector<std::string> values;
    // Text of many values ("Cliente"): not a category to group by unasked, but one a
    // request may name ("top 10 clientes"); codes and free text are not.
    bool many_values = false;

    // Whether a request may group by it: categories, booleans and numbers with few
    // distinct whole values ("cilindros": 4, 6 and 8).
    bool groupable() const;
};

struct EntityProfile {
    DatasetEntity entity;
    std::vector<std::string> name_words;  // folded
    std::vector<FieldProfile> fields;

    const FieldProfile* field(const std::string& name) const;
    const FieldProfile* first(FieldRole role) const;
    std::vector<const FieldProfile*> with_role(FieldRole role) const;
    // The measures, the one a request means when it names none (a total, an amount...) first.
    std::vector<const FieldProfile*> measures_headline_first() const;
};

// A value as a category label: "Sí"/"No" for booleans, numbers and texts as written.
std::string category_text(const nlohmann::json& value);

// Whether the field's name says it is what the table adds up: "Total", "Importe", "Ventas"...
bool is_headline_measure(const FieldProfile& field);

// The values of the entity's categories read from every row, not only from the sample
// the roles were judged on, so a request naming a rare one finds it.
void complete_values(Datasets& datasets, EntityProfile& profile);

// Profiles of the tenant's entities that hold rows, the one with most rows first.
std::vector<EntityProfile> profile_entities(Datasets& datasets, const std::string& tenant_id);

}  // namespace devserver::analysis

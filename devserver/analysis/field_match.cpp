/*
 * Finds which fields, category values and entity a request names, given its words. At each word
 * position the helpers propose every reading that fits, with a length in words and a strength from
 * 1 to 3. mentions_of then keeps the best readings that do not overlap and returns them in reading
 * order, and coverage turns them into one score. Mentions hold pointers to the entity's fields, so
 * the profile must outlive them.
 */
#include "devserver/analysis/field_match.h"

#include <algorithm>

#include "devserver/analysis/business_words.h"
#include "devserver/analysis/spanish_text.h"

namespace devserver::analysis {

namespace {

// The empty test is needed because std::all_of is true for an empty range.
bool all_digits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The words of a name that say something: "Fecha de pago" is "fecha", "pago".
Words significant(const Words& name) {
    Words out;
    for (const auto& word : name) {
        if (!is_one_of(word, {"de", "del", "la", "el", "los", "las", "y", "en", "por"})) {
            out.push_back(word);
        }
    }
    return out;
}

bool matches_at(const Words& tokens, std::size_t position, const Words& name, bool by_synonym) {
    // An empty name would otherwise match everywhere, for instance when significant() has dropped
    // all its words. The length test keeps the indexes below inside tokens.
    if (name.empty() || position + name.size() > tokens.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto& token = tokens[position + i];
        if (!(by_synonym ? synonyms(token, name[i]) : same_word(token, name[i]))) {
            return false;
        }
    }
    return true;
}

// "Ventas 2024 03" and "Ventas (muestra)" are named by "ventas": a sheet's date suffix or
// a note in parentheses is not said aloud.
std::size_t entity_named_at(const Words& tokens, std::size_t position, const Words& name) {
    if (matches_at(tokens, position, name, false)) {
        return name.size();
    }
    if (name.size() > 1 && matches_at(tokens, position, Words{name[0]}, false)) {
        return 1;
    }
    return 0;
}

// Tries the strictest reading first and adds at most one mention per field and position: the full
// name (3), its significant words or their synonyms (2), one word of it (1). For "Fecha de pago",
// "fecha pago" has strength 2 and "pago" alone 1.
void field_mentions(const Words& tokens, std::size_t p, const FieldProfile& field,
                    std::vector<Mention>& out) {
    if (matches_at(tokens, p, field.name_words, false)) {
        out.push_back({Mention::Kind::kField, &field, {}, p, field.name_words.size(), 3});
        return;
    }
    const auto words = significant(field.name_words);
    if (matches_at(tokens, p, words, true)) {
        out.push_back({Mention::Kind::kField, &field, {}, p, words.size(), 2});
        return;
    }
    if (words.size() > 1 && words.size() <= 3) {
        for (const auto& word : words) {
            // Digits in a name do not identify the field by themselves; a "2024" in the request is
            // more likely a year.
            if (!all_digits(word) && synonyms(tokens[p], word)) {
                out.push_back({Mention::Kind::kField, &field, {}, p, 1, 1});
                return;
            }
        }
    }
}

// Values of categories ("Lima", "Café con leche"), never numbers or yes/no: those read
// as counts, years and words of the request.
void value_mentions(const Words& tokens, std::size_t p, const FieldProfile& field,
                    std::vector<Mention>& out) {
    if (field.role != FieldRole::kDimension || field.boolean || field.numeric) {
        return;
    }
    for (const auto& value : field.values) {
        const auto value_words = words(value);
        // A value made up of filler words and numbers alone would match ordinary parts of a
        // request, so it is skipped.
        if (value_words.empty() ||
            std::all_of(value_words.begin(), value_words.end(),
                        [](const std::string& w) { return filler_word(w) || all_digits(w); })) {
            continue;
        }
        if (matches_at(tokens, p, value_words, false)) {
            out.push_back({Mention::Kind::kValue, &field, value, p, value_words.size(), 3});
        }
    }
}

}  // namespace

std::vector<Mention> mentions_of(const Words& tokens, const EntityProfile& entity) {
    std::vector<Mention> found;
    for (std::size_t p = 0; p < tokens.size(); ++p) {
        for (const auto& field : entity.fields) {
            field_mentions(tokens, p, field, found);
            value_mentions(tokens, p, field, found);
        }
        if (const auto length = entity_named_at(tokens, p, entity.name_words); length > 0) {
            found.push_back({Mention::Kind::kEntity, nullptr, {}, p, length, 3});
        }
    }
    // Longer readings go first, so "fecha de pago" beats a field "Fecha" on the same words. The
    // stable sort leaves full ties in the order found: by position, then by field.
    std::stable_sort(found.begin(), found.end(), [](const Mention& a, const Mention& b) {
        if (a.length != b.length) {
            return a.length > b.length;
        }
        if (a.strength != b.strength) {
            return a.strength > b.strength;
        }
        // On the same word a field is the more precise reading, then a value, then the
        // entity ("ventas" of a table named Ventas with a field Ventas).
        return static_cast<int>(a.kind) < static_cast<int>(b.kind);
    });
    // Greedy choice: a mention is kept only if none of its words has been claimed by a better one.
    std::vector<bool> taken(tokens.size(), false);
    std::vector<Mention> kept;
    for (const auto& mention : found) {
        bool free = true;
        for (std::size_t i = mention.position; i < mention.position + mention.length; ++i) {
            free = free && !taken[i];
        }
        if (!free) {
            continue;
        }
        for (std::size_t i = mention.position; i < mention.position + mention.length; ++i) {
            taken[i] = true;
        }
        kept.push_back(mention);
    }
    // Kept mentions do not overlap and have at least one word each, so positions are distinct and
    // the sort needs no tie rule.
    std::sort(kept.begin(), kept.end(),
              [](const Mention& a, const Mention& b) { return a.position < b.position; });
    return kept;
}

std::size_t coverage(const std::vector<Mention>& mentions) {
    std::size_t cover = 0;
    for (const auto& mention : mentions) {
        // Words count by how surely they matched: an exact two-word name gives 2 * 3 = 6, a single
        // partial word 1, together 7.
        cover += mention.length * static_cast<std::size_t>(mention.strength);
    }
    return cover;
}

}  // namespace devserver::analysis

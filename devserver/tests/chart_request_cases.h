#pragma once

// Four small tables of different shapes and the Spanish requests the chart reader must
// answer over them, each with what its chart must hold worked out here from the rows
// (never by the reader's aggregation). Shared by the reader's test and by the tool that
// hands the specifications to the Vega-Lite schema check of the browser suite.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/workbooks/workbook.h"

namespace devserver::testing {

using FixtureRow = std::map<std::string, nlohmann::json>;

struct Fixture {
    const char* tenant;
    Table table;
    std::vector<FixtureRow> rows;  // the same rows, by field name
};

// Sales with dates and regions; chicks' weights by feed (English column names); cars
// with cylinders 4, 6 and 8; orders with yes/no fields and two dates.
const std::vector<Fixture>& chart_fixtures();

using Key = std::function<std::string(const FixtureRow&)>;
using Keep = std::function<bool(const FixtureRow&)>;
using Groups = std::vector<std::pair<std::string, double>>;

enum class Agg { kSum, kMean, kCount, kMin, kMax };
enum class Grain { kNone, kDay, kWeek, kMonth, kQuarter, kYear };

// A reference computation over a fixture's rows: keep, group (and colour), aggregate,
// order, limit, as plain loops.
struct Reference {
    Agg agg = Agg::kSum;
    std::string measure;         // empty: counting rows
    Key key;                     // none: one figure
    Grain grain = Grain::kNone;  // the key is a period of this grain: in order, gaps as zero
    Key series;
    std::vector<std::string> series_order;  // compared periods: each in every group, zero when empty
    Keep keep;
    bool low_first = false;
    std::size_t limit = 0;
    bool share = false;
    bool others = false;  // a pie: beyond 8 groups the smaller ones sum up as "Otros"
    std::function<std::string(const std::string&)> rename;  // how the chart names a key
    bool key_order = false;                                 // in the order of the keys, not of the values

    Reference by(Key k, Grain g = Grain::kNone) const;
    Reference colour(Key k) const;
    Reference where(Keep k) const;
    Reference top(std::size_t n) const;
    Reference bottom(std::size_t n) const;
    Reference ascending() const;
    Reference as_share() const;
    Reference pie() const;
    Reference compared(Key k, std::vector<std::string> order) const;
    Reference in_key_order() const;
    Reference renamed(std::function<std::string(const std::string&)> how) const;

    // "group" or "group|series" and the value drawn, in drawing order.
    Groups compute(const std::vector<FixtureRow>& rows) const;
};

Reference sum(const std::string& measure);
Reference mean(const std::string& measure);
Reference maximum(const std::string& measure);
Reference minimum(const std::string& measure);
Reference count();

enum class Outcome {
    kChart,    // one chart holding the reference's groups
    kFigure,   // one number
    kScatter,  // one point per row; the reply's correlation over every row
    kRefused,  // no chart, and the reply says why
};

struct RequestCase {
    std::size_t fixture;
    const char* request;
    Outcome outcome;
    Reference reference;
    const char* lead = "";  // the reply's first line, when it is checked word for word
    const char* says = "";  // words the reply must hold (a note, a refusal's reason)
    const char* mark = "";  // the mark drawn, when it matters
};

const std::vector<RequestCase>& chart_request_cases();

}  // namespace devserver::testing

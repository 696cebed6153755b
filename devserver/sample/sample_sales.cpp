/*
 * Generates a sales history for the whole months before a given month and writes it as a workbook
 * with sales, customers and products sheets. generate_sample_sales() draws everything from one
 * random stream with a fixed seed, building stores, products and customers first because each sale
 * refers to them by index. Amounts stay in whole cents and dates in days since 1970 until the
 * sheet writers convert them. write_sample_workbook() fills a partial file and renames it only
 * after a successful close. An added, removed or moved random draw changes everything drawn after
 * it.
 */
#include "devserver/sample/sample_sales.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>
#include <span>
#include <string_view>
#include <system_error>

#include <xlsxwriter.h>

#include "devserver/workbooks/excel_dates.h"

namespace devserver {

namespace {

// splitmix64: tiny, fast and fully specified, so the sample is the same on every
// platform (the standard distributions are not: their algorithms are the library's).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // The state moves by a fixed step and the result is mixed from a copy, so the mixing never
    // feeds back into the state. The unsigned arithmetic is meant to wrap modulo 2^64.
    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11U) * 0x1.0p-53; }
    // Uniform in [0, n).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

    // An index drawn with the given cumulative weights (the last is the total).
    std::size_t pick(std::span<const double> cumulative) {
        const double target = unit() * cumulative.back();
        // upper_bound finds the first sum greater than the target. With sums 16, 29, 38 a target
        // of 15.9 gives index 0 and exactly 16 gives index 1, so an entry of zero weight is not
        // chosen ahead of the next one. The sums must not be empty.
        const auto found = std::upper_bound(cumulative.begin(), cumulative.end(), target);
        // Keeps the index in range should rounding bring the target up to the total, where
        // upper_bound returns the end.
        return std::min(static_cast<std::size_t>(found - cumulative.begin()), cumulative.size() - 1);
    }

private:
    std::uint64_t state_;
};

// Fixed, so that the same month gives the same sample again; a deleted workbook can then be
// rewritten to match the data already loaded.
constexpr std::uint64_t kSeed = 0x5649524C414E54ULL;

// Running totals in the form pick() expects: weights 16, 13, 9 become 16, 29, 38.
std::vector<double> cumulative_of(std::span<const double> weights) {
    std::vector<double> sums(weights.size());
    std::partial_sum(weights.begin(), weights.end(), sums.begin());
    return sums;
}

// A few items carry most of the weight, as with real best sellers and best customers.
std::vector<double> pareto_weights(std::size_t count, double exponent) {
    std::vector<double> weights(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The weight depends only on the position. With exponent 0.9 the first three are 1, about
        // 0.54 and about 0.37; a larger exponent favours the front more.
        weights[i] = 1.0 / std::pow(static_cast<double>(i + 1), exponent);
    }
    return weights;
}

// The weight steers two things: how often a store is drawn for a sale, and how many customers its
// region gets. Stores belong together when their region texts are equal, so the spelling must
// match exactly.
struct StoreSeed {
    const char* name;
    const char* city;
    const char* region;
    double weight;
};

// Lima sells most; the mountain towns and the stores abroad less.
constexpr std::array kStores{
    StoreSeed{"Tienda Miraflores", "Lima", "Lima", 16},
    StoreSeed{"Tienda San Isidro", "Lima", "Lima", 13},
    StoreSeed{"Tienda Callao", "Callao", "Lima", 9},
    StoreSeed{"Tienda Yanahuara", "Arequipa", "Arequipa", 8},
    StoreSeed{"Tienda Cayma", "Arequipa", "Arequipa", 5},
    StoreSeed{"Tienda San Blas", "Cusco", "Cusco", 8},
    StoreSeed{"Tienda Urubamba", "Urubamba", "Cusco", 3},
    StoreSeed{"Tienda Trujillo Centro", "Trujillo", "La Libertad", 6},
    StoreSeed{"Tienda Piura", "Piura", "Piura", 5},
    StoreSeed{"Tienda Juliaca", "Juliaca", "Puno", 4},
    StoreSeed{"Tienda Sopocachi", "La Paz", "La Paz", 6},
    StoreSeed{"Tienda El Alto", "El Alto", "La Paz", 3},
    StoreSeed{"Tienda Cala Cala", "Cochabamba", "Cochabamba", 5},
    StoreSeed{"Tienda La Carolina", "Quito", "Quito", 6},
    StoreSeed{"Tienda Cumbayá", "Cumbayá", "Quito", 3},
};

// Selects a row of season_factor(); a product has exactly one season.
enum class Season { kAllYear, kChristmas, kWinter, kSummer };

// The position in the list matters as well as the fields: it sets both the popularity and the
// product code.
struct ProductSeed {
    const char* name;
    const char* category;
    double price;  // soles
    Season season;
};

// In order of popularity: the first few make most of the lines.
constexpr std::array kProducts{
    ProductSeed{"Café de Chanchamayo 500 g", "Café y cacao", 32.90, Season::kAllYear},
    ProductSeed{"Quinua blanca 1 kg", "Granos andinos", 14.50, Season::kAllYear},
    ProductSeed{"Chocolate cusqueño 70 % 100 g", "Café y cacao", 12.90, Season::kAllYear},
    ProductSeed{"Chicha morada 1 L", "Bebidas", 7.50, Season::kSummer},
    ProductSeed{"Chompa de alpaca", "Textiles de alpaca", 189.00, Season::kWinter},
    ProductSeed{"Maca en polvo 250 g", "Granos andinos", 24.90, Season::kAllYear},
    ProductSeed{"Panetón artesanal 900 g", "Panadería", 39.90, Season::kChristmas},
    ProductSeed{"Cancha serrana 200 g", "Snacks", 5.90, Season::kAllYear},
    ProductSeed{"Mate de coca x 25", "Infusiones", 6.50, Season::kWinter},
    ProductSeed{"Chullo de alpaca", "Textiles de alpaca", 59.00, Season::kWinter},
    ProductSeed{"Chifles de plátano 150 g", "Snacks", 6.90, Season::kAllYear},
    ProductSeed{"Pisco quebranta 750 ml", "Bebidas", 64.90, Season::kChristmas},
    ProductSeed{"Kiwicha pop 250 g", "Granos andinos", 9.90, Season::kAllYear},
    ProductSeed{"Té de muña x 25", "Infusiones", 7.20, Season::kWinter},
    ProductSeed{"Bufanda de baby alpaca", "Textiles de alpaca", 129.00, Season::kWinter},
    ProductSeed{"Ají amarillo en pasta 200 g", "Abarrotes", 8.40, Season::kAllYear},
    ProductSeed{"Papas nativas fritas 120 g", "Snacks", 8.90, Season::kAllYear},
    ProductSeed{"Cacao en grano tostado 250 g", "Café y cacao", 21.50, Season::kAllYear},
    ProductSeed{"Harina de cañihua 500 g", "Granos andinos", 16.80, Season::kAllYear},
    ProductSeed{"Guantes de alpaca", "Textiles de alpaca", 49.00, Season::kWinter},
    ProductSeed{"Miel de abeja de Oxapampa 500 g", "Abarrotes", 27.50, Season::kAllYear},
    ProductSeed{"Manta andina tejida", "Textiles de alpaca", 245.00, Season::kWinter},
    ProductSeed{"Jabón de muña", "Cuidado personal", 11.90, Season::kAllYear},
    ProductSeed{"Café de Villa Rica en grano 1 kg", "Café y cacao", 68.00, Season::kAllYear},
    ProductSeed{"Chocotejas x 12", "Panadería", 36.00, Season::kChristmas},
    ProductSeed{"Crema de sábila 200 ml", "Cuidado personal", 19.90, Season::kSummer},
    ProductSeed{"Aceite de sacha inchi 250 ml", "Abarrotes", 29.90, Season::kAllYear},
    ProductSeed{"Cerámica de Chulucanas", "Artesanía", 85.00, Season::kChristmas},
    ProductSeed{"Mermelada de aguaymanto 300 g", "Abarrotes", 13.50, Season::kAllYear},
    ProductSeed{"Retablo ayacuchano", "Artesanía", 140.00, Season::kChristmas},
    ProductSeed{"Agua de coco 1 L", "Bebidas", 9.90, Season::kSummer},
    ProductSeed{"Tableta de chocolate con maca 80 g", "Café y cacao", 10.50, Season::kAllYear},
    ProductSeed{"Poncho de alpaca", "Textiles de alpaca", 310.00, Season::kWinter},
    ProductSeed{"Champú de quinua 400 ml", "Cuidado personal", 23.90, Season::kAllYear},
    ProductSeed{"Chullo infantil de alpaca", "Textiles de alpaca", 39.00, Season::kWinter},
    ProductSeed{"Tumi de plata", "Artesanía", 175.00, Season::kChristmas},
};

// Names are drawn with below(size()), so a changed number of names gives different customers from
// the same seed. The declared size must match the list, as missing entries would become empty
// names.
constexpr std::array<std::string_view, 24> kFirstNames{
    "María",    "José",   "Rosa",  "Juan",   "Lucía",   "Luis",   "Carmen", "Jorge",
    "Ana",      "Carlos", "Julia", "Miguel", "Sofía",   "Andrés", "Elena",  "Raúl",
    "Verónica", "Óscar",  "Inés",  "Martín", "Beatriz", "Fabián", "Noemí",  "Iván"};

constexpr std::array<std::string_view, 30> kSurnames{
    "Quispe",    "Mamani",   "Huamán",  "Flores",   "Rodríguez", "García",  "Condori",  "Chávez",
    "Gutiérrez", "Vargas",   "Ramírez", "Torres",   "Rojas",     "Sánchez", "Mendoza",  "Cárdenas",
    "Paredes",   "Álvarez",  "Núñez",   "Choque",   "Apaza",     "Ticona",  "Yupanqui", "Salazar",
    "Benítez",   "Espinoza", "Villca",  "Zambrano", "Cevallos",  "Peña"};

constexpr std::array<std::string_view, 12> kPlaceNames{"Illimani",   "Misti",     "Titicaca",  "Chimborazo",
                                                       "Pachacútec", "Ausangate", "Huascarán", "Vilcanota",
                                                       "Colca",      "Tunari",    "Cotopaxi",  "Sajama"};

// Compares with the region names used in kStores; a region not named here gets the last suffix.
std::string_view company_suffix(std::string_view region) {
    if (region == "La Paz" || region == "Cochabamba") {
        return " S.R.L.";
    }
    if (region == "Quito") {
        return " Cía. Ltda.";
    }
    return " S.A.C.";
}

// Sales lines of each month, relative: December (Christmas and the year-end bonus) and
// July (national holidays and the mid-year bonus) peak; February is the quietest.
constexpr std::array kMonthFactor{0.85, 0.80, 0.90, 0.92, 1.10, 1.15, 1.35, 1.00, 0.95, 1.00, 1.10, 1.75};

// Multiplies a product's popularity before the monthly totals are built. It therefore shifts the
// mix between products and not the number of lines, which kMonthFactor governs. A Christmas
// product weighs 6.0 in December, 1.8 in November and 0.25 otherwise.
double season_factor(Season season, unsigned month) {
    switch (season) {
        case Season::kChristmas:
            return month == 12 ? 6.0 : month == 11 ? 1.8 : 0.25;
        case Season::kWinter:  // the southern winter, and gifts at year end
            return (month >= 6 && month <= 8) ? 1.7 : month == 12 ? 1.2 : (month <= 3 ? 0.55 : 1.0);
        case Season::kSummer:
            return month <= 3 ? 1.5 : (month >= 6 && month <= 8 ? 0.7 : 1.0);
        case Season::kAllYear:
            break;
    }
    return 1.0;
}

// Saturday and Sunday sell more, Monday least (days since 1970-01-01; that was a Thursday).
double weekday_factor(long long days) {
    constexpr std::array factors{1.0, 1.05, 1.3, 1.15, 0.85, 0.95, 0.95};  // Thu .. Wed
    // The second modulo keeps the index valid for days before 1970: day -1 gives 6, a Wednesday.
    // Day 2 is a Saturday and gives 1.3.
    return factors[static_cast<std::size_t>(((days % 7) + 7) % 7)];
}

YearMonth add_months(YearMonth ym, int months) {
    // Counts months from year 0 so that a year boundary needs no special case: 2026-01 minus one
    // month is 24312 - 1 = 24311, which is year 2025, remainder 11, so December. The index must
    // not be negative, as division truncates toward zero.
    const int index = ym.year * 12 + static_cast<int>(ym.month) - 1 + months;
    return {index / 12, static_cast<unsigned>(index % 12) + 1};
}

// The distance between two first days, so leap years and the step from December to January follow
// from the calendar functions.
unsigned days_in(YearMonth ym) {
    const YearMonth next = add_months(ym, 1);
    return static_cast<unsigned>(days_from_civil(next.year, next.month, 1) -
                                 days_from_civil(ym.year, ym.month, 1));
}

// The nearest multiple of ten cents, with halves going up for positive amounts: 1234 becomes 1230
// and 1235 becomes 1240.
std::int64_t round_to_ten_cents(double cents) {
    return static_cast<std::int64_t>(std::llround(cents / 10.0)) * 10;
}

}  // namespace

YearMonth current_month() {
    // The system clock counts in UTC, so around midnight at a month's end this can differ from the
    // local month.
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day ymd(today);
    return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month())};
}

SampleSales generate_sample_sales(YearMonth today_month) {
    SampleSales sample;
    // The range ends with the month before today_month, so the sample has only complete months and
    // no sales from the current one. For 2027-01 the last month is 2026-12.
    sample.first = add_months(today_month, -kSampleMonths);
    sample.last = add_months(today_month, -1);
    const long long first_day = days_from_civil(sample.first.year, sample.first.month, 1);
    Random random(kSeed);

    std::vector<double> store_weights;
    for (const auto& seed : kStores) {
        // Stores are added in the order of kStores, so one index serves the seeds, the weights and
        // sample.stores alike.
        sample.stores.push_back({seed.name, seed.city, seed.region});
        store_weights.push_back(seed.weight);
    }
    const auto store_cumulative = cumulative_of(store_weights);

    for (std::size_t i = 0; i < kProducts.size(); ++i) {
        const auto& seed = kProducts[i];
        // Rounded rather than truncated, because a price such as 32.90 has no exact binary form
        // and its product with 100 could fall just below 3290.
        const auto price = static_cast<std::int64_t>(std::llround(seed.price * 100.0));
        // Margins of 35% to 60%.
        const auto cost = round_to_ten_cents(static_cast<double>(price) * (0.40 + 0.25 * random.unit()));
        // Codes have three digits: index 8 gives P-009 and index 9 gives P-010. The padding is
        // right for up to 99 products.
        sample.products.push_back({"P-" + std::string(i < 9 ? "00" : "0") + std::to_string(i + 1), seed.name,
                                   seed.category, price, cost});
    }

    // Customers per region in proportion to its stores' sales; within a region the
    // first ones buy most.
    std::vector<std::string> regions;
    // Collects the distinct regions in order of first appearance. That position is the region
    // index used by customers_of_region, customer_cumulative and region_of_store.
    for (const auto& seed : kStores) {
        if (std::find(regions.begin(), regions.end(), seed.region) == regions.end()) {
            regions.emplace_back(seed.region);
        }
    }
    constexpr double customers_total = 420;
    const double weight_total = store_cumulative.back();
    std::vector<std::vector<std::size_t>> customers_of_region(regions.size());
    for (std::size_t r = 0; r < regions.size(); ++r) {
        double region_weight = 0;
        std::vector<std::size_t> region_stores;
        for (std::size_t s = 0; s < kStores.size(); ++s) {
            if (regions[r] == kStores[s].region) {
                region_weight += kStores[s].weight;
                region_stores.push_back(s);
            }
        }
        // The store weights add up to 100, so Lima with 38 gets 420 * 0.38 = 159.6, rounded to 160
        // customers. The minimum of 8 would matter only for a region with a weight below about 2.
        const auto count =
            std::max<long long>(8, std::llround(customers_total * region_weight / weight_total));
        for (long long c = 0; c < count; ++c) {
            SampleCustomer customer;
            // One draw splits the customers: below 0.06 is corporate, up to 0.24 wholesale (18%),
            // and the other 76% retail. The segment later decides quantities and discounts.
            const double kind = random.unit();
            if (kind < 0.06) {
                customer.segment = "Corporativo";
                customer.name = std::string(random.unit() < 0.5 ? "Inversiones " : "Hotel ") +
                                std::string(kPlaceNames[random.below(kPlaceNames.size())]) +
                                std::string(company_suffix(regions[r]));
            } else if (kind < 0.24) {
                customer.segment = "Mayorista";
                customer.name = std::string(random.unit() < 0.5 ? "Bodega " : "Distribuidora ") +
                                std::string(kSurnames[random.below(kSurnames.size())]);
            } else {
                customer.segment = "Minorista";
                customer.name = std::string(kFirstNames[random.below(kFirstNames.size())]) + " " +
                                std::string(kSurnames[random.below(kSurnames.size())]) + " " +
                                std::string(kSurnames[random.below(kSurnames.size())]);
            }
            // The home store comes from the customer's own region, so city and region agree. The
            // list has at least one entry because the regions were taken from the stores.
            const auto& home = kStores[region_stores[random.below(region_stores.size())]];
            customer.city = home.city;
            customer.region = home.region;
            // Between 0 and 1094 days before the first sales day, so nobody buys before becoming a
            // customer.
            customer.since_days = first_day - static_cast<long long>(random.below(3 * 365));
            // The size before the push is the index the new customer is about to get, so this line
            // must come before push_back.
            customers_of_region[r].push_back(sample.customers.size());
            sample.customers.push_back(std::move(customer));
        }
    }
    for (std::size_t i = 0; i < sample.customers.size(); ++i) {
        const auto number = std::to_string(i + 1);
        // Pads to four digits, so customer 7 is C-0007. The min() keeps the unsigned subtraction
        // from wrapping once a number has more than four digits.
        sample.customers[i].code =
            "C-" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number;
    }
    std::vector<std::vector<double>> customer_cumulative;
    for (const auto& members : customers_of_region) {
        // Weights follow the order of creation within the region, so its first customer buys most.
        // Totals are kept per region because a sale draws only among the customers of its store's
        // region.
        customer_cumulative.push_back(cumulative_of(pareto_weights(members.size(), 0.9)));
    }
    // Looked up once per store here instead of searching by name for every sale. The search
    // succeeds since regions was filled from the same stores.
    std::vector<std::size_t> region_of_store;
    for (const auto& seed : kStores) {
        region_of_store.push_back(static_cast<std::size_t>(
            std::find(regions.begin(), regions.end(), seed.region) - regions.begin()));
    }

    // Popularity by list position: the second product weighs about 0.45 of the first, before the
    // season is applied.
    const auto product_popularity = pareto_weights(kProducts.size(), 1.15);
    constexpr double lines_per_day = 31.0;
    for (int m = 0; m < kSampleMonths; ++m) {
        const YearMonth month = add_months(sample.first, m);
        // Rebuilt for each month because the season factors change with it; the store and customer
        // totals stay the same throughout.
        std::vector<double> weights(kProducts.size());
        for (std::size_t p = 0; p < kProducts.size(); ++p) {
            weights[p] = product_popularity[p] * season_factor(kProducts[p].season, month.month);
        }
        const auto product_cumulative = cumulative_of(weights);
        // Prices go up a little every January; the second year also sells more.
        const double price_factor = 1.0 + 0.04 * (month.year - sample.first.year);
        // Rises evenly from month to month: 1.0 in the first month and 1.09 twelve months later.
        const double growth = 1.0 + 0.09 * m / 12.0;
        const bool promotions = month.month == 12 || month.month == 7;
        const long long month_start = days_from_civil(month.year, month.month, 1);
        for (unsigned d = 0; d < days_in(month); ++d) {
            const long long day = month_start + d;
            // For a December Saturday with growth 1.0 this is 31 * 1.75 * 1.3 = 70.5 lines. The
            // random factor below, from 0.8 up to 1.2, makes that 56 to 85.
            const double expected =
                lines_per_day * kMonthFactor[month.month - 1] * weekday_factor(day) * growth;
            const auto lines = static_cast<int>(std::llround(expected * (0.8 + 0.4 * random.unit())));
            for (int l = 0; l < lines; ++l) {
                SampleSale sale;
                sale.days = day;
                sale.store = random.pick(store_cumulative);
                const auto r = region_of_store[sale.store];
                // The inner draw is a position within the region; customers_of_region turns it
                // into an index into sample.customers.
                sale.customer = customers_of_region[r][random.pick(customer_cumulative[r])];
                sale.product = random.pick(product_cumulative);
                const auto& segment = sample.customers[sale.customer].segment;
                // Drawn once for the discount, whichever segment applies. Retail sales draw a
                // second number for the quantity, so the two do not depend on each other.
                const double roll = random.unit();
                if (segment == "Corporativo") {
                    // Multiples of five from 10 to 40.
                    sale.quantity = 10 + 5 * static_cast<int>(random.below(7));
                    sale.discount_percent = roll < 0.5 ? 10 : 15;
                } else if (segment == "Mayorista") {
                    // Even quantities from 6 to 18.
                    sale.quantity = 6 + 2 * static_cast<int>(random.below(7));
                    sale.discount_percent = roll < 0.6 ? 5 : 10;
                } else {
                    const double q = random.unit();
                    // One unit in 52% of the sales, two in 28%, three in 13% and four in 7%.
                    sale.quantity = q < 0.52 ? 1 : q < 0.80 ? 2 : q < 0.93 ? 3 : 4;
                    const double promo = promotions ? 0.30 : 0.12;
                    // The thresholds are shares of promo. With 0.30 a roll below 0.18 gives 5%,
                    // below 0.27 gives 10%, below 0.30 gives 15%, and the rest pay the full price;
                    // with 0.12 the same split applies to fewer sales.
                    sale.discount_percent = roll < promo * 0.6   ? 5
                                            : roll < promo * 0.9 ? 10
                                            : roll < promo       ? 15
                                                                 : 0;
                }
                // The yearly rise applies to the sale and leaves the list price alone. A list
                // price of 3290 cents at factor 1.04 is 3421.6, rounded to 3420.
                sale.unit_price_cents = round_to_ten_cents(
                    static_cast<double>(sample.products[sale.product].list_price_cents) * price_factor);
                // Rounded half up to the cent, in whole numbers: the stored amount is exact.
                const std::int64_t hundredths =
                    sale.quantity * sale.unit_price_cents * (100 - sale.discount_percent);
                // One unit at 590 cents with 5% off gives 590 * 95 = 56050 hundredths; adding 50
                // and dividing gives 561 cents, from an exact 560.5.
                sale.amount_cents = (hundredths + 50) / 100;
                // Days are visited in ascending order, so the sales, and the rows of their sheet,
                // are sorted by date.
                sample.sales.push_back(sale);
            }
        }
    }
    return sample;
}

namespace {

// Closes and frees the workbook when the scope is left early, for example by an exception. The
// result of the close is lost here, so the normal path releases the handle and closes the workbook
// itself.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using WorkbookHandle = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// Excel's serial day of a date: days since 1899-12-30.
double serial_of(long long days) {
    // 1970-01-01 becomes 25569. The cell holds this plain number, and only the date format makes
    // it appear as a date.
    return static_cast<double>(days - days_from_civil(1899, 12, 30));
}

// The step from exact cents to the floating-point number a cell holds; no amounts are calculated
// after it.
double soles(std::int64_t cents) {
    return static_cast<double>(cents) / 100.0;
}

// Pointers to formats that belong to the workbook and are freed with it, so they must not be used
// after the close.
struct Formats {
    lxw_format* header;
    lxw_format* date;
    lxw_format* money;
    lxw_format* percent;
};

// Widths are read by the index of the name, so there must be at least as many widths as names. The
// header takes row 0 and stays visible while scrolling.
void write_header(lxw_worksheet* sheet, std::span<const char* const> names, std::span<const double> widths,
                  lxw_format* header) {
    for (std::size_t c = 0; c < names.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        worksheet_set_column(sheet, col, col, widths[c], nullptr);
        worksheet_write_string(sheet, 0, col, names[c], header);
    }
    worksheet_freeze_panes(sheet, 1, 0);
}

void write_sales(lxw_worksheet* sheet, const SampleSales& sample, const Formats& formats) {
    constexpr std::array names{"Fecha",          "Región",   "Ciudad",          "Tienda",
                               "Código cliente", "Cliente",  "Código producto", "Producto",
                               "Categoría",      "Cantidad", "Precio unitario", "Descuento",
                               "Importe"};
    constexpr std::array<double, names.size()> widths{11, 12, 12, 22, 14, 30, 15, 34, 18, 9, 15, 10, 14};
    write_header(sheet, names, widths, formats.header);
    // The last row equals the number of sales, since the data starts at row 1 below the header.
    worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(sample.sales.size()), names.size() - 1);
    // Rows must be written from top to bottom: in constant memory mode a finished row is flushed
    // once a later one begins and cannot be changed afterwards.
    lxw_row_t row = 1;
    for (const auto& sale : sample.sales) {
        const auto& store = sample.stores[sale.store];
        const auto& customer = sample.customers[sale.customer];
        const auto& product = sample.products[sale.product];
        // The column numbers here must keep the order of names and widths above; nothing checks
        // that they agree.
        worksheet_write_number(sheet, row, 0, serial_of(sale.days), formats.date);
        worksheet_write_string(sheet, row, 1, store.region.c_str(), nullptr);
        worksheet_write_string(sheet, row, 2, store.city.c_str(), nullptr);
        worksheet_write_string(sheet, row, 3, store.name.c_str(), nullptr);
        worksheet_write_string(sheet, row, 4, customer.code.c_str(), nullptr);
        worksheet_write_string(sheet, row, 5, customer.name.c_str(), nullptr);
        worksheet_write_string(sheet, row, 6, product.code.c_str(), nullptr);
        worksheet_write_string(sheet, row, 7, product.name.c_str(), nullptr);
        worksheet_write_string(sheet, row, 8, product.category.c_str(), nullptr);
        worksheet_write_number(sheet, row, 9, sale.quantity, nullptr);
        worksheet_write_number(sheet, row, 10, soles(sale.unit_price_cents), formats.money);
        // The percent format multiplies by 100 for display, so 15 is stored as 0.15 and shown as
        // 15%.
        worksheet_write_number(sheet, row, 11, sale.discount_percent / 100.0, formats.percent);
        worksheet_write_number(sheet, row, 12, soles(sale.amount_cents), formats.money);
        ++row;
    }
}

// The first column has the same heading and the same codes as the customer code column of the
// sales sheet, so the rows of the two can be matched.
void write_customers(lxw_worksheet* sheet, const SampleSales& sample, const Formats& formats) {
    constexpr std::array names{"Código cliente", "Nombre", "Segmento", "Ciudad", "Región", "Cliente desde"};
    constexpr std::array<double, names.size()> widths{14, 34, 13, 12, 12, 13};
    write_header(sheet, names, widths, formats.header);
    lxw_row_t row = 1;
    for (const auto& customer : sample.customers) {
        worksheet_write_string(sheet, row, 0, customer.code.c_str(), nullptr);
        worksheet_write_string(sheet, row, 1, customer.name.c_str(), nullptr);
        worksheet_write_string(sheet, row, 2, customer.segment.c_str(), nullptr);
        worksheet_write_string(sheet, row, 3, customer.city.c_str(), nullptr);
        worksheet_write_string(sheet, row, 4, customer.region.c_str(), nullptr);
        worksheet_write_number(sheet, row, 5, serial_of(customer.since_days), formats.date);
        ++row;
    }
}

// Shows the base list price, without the yearly rise, so a sale from a later calendar year may
// have a higher unit price than its product has here.
void write_products(lxw_worksheet* sheet, const SampleSales& sample, const Formats& formats) {
    constexpr std::array names{"Código producto", "Producto", "Categoría", "Precio de lista",
                               "Costo unitario"};
    constexpr std::array<double, names.size()> widths{15, 34, 18, 15, 15};
    write_header(sheet, names, widths, formats.header);
    lxw_row_t row = 1;
    for (const auto& product : sample.products) {
        worksheet_write_string(sheet, row, 0, product.code.c_str(), nullptr);
        worksheet_write_string(sheet, row, 1, product.name.c_str(), nullptr);
        worksheet_write_string(sheet, row, 2, product.category.c_str(), nullptr);
        worksheet_write_number(sheet, row, 3, soles(product.list_price_cents), formats.money);
        worksheet_write_number(sheet, row, 4, soles(product.cost_cents), formats.money);
        ++row;
    }
}

}  // namespace

Status write_sample_workbook(const SampleSales& sample, const std::filesystem::path& target) {
    std::error_code ec;
    if (target.has_parent_path()) {
        // A failure is not reported at this point; if the folder is really missing, creating or
        // closing the workbook fails below.
        std::filesystem::create_directories(target.parent_path(), ec);
    }
    // The partial file sits beside the target, so the rename stays within one folder and a reader
    // of the target does not meet a half-written workbook.
    auto partial = target;
    partial += ".partial";
    {
        lxw_workbook_options options{};
        // Rows go to disk as they are finished instead of piling up in memory.
        options.constant_memory = LXW_TRUE;
        WorkbookHandle workbook(workbook_new_opt(partial.c_str(), &options));
        if (!workbook) {
            return Failure{"sample: cannot create " + partial.string()};
        }
        // The formats are created before the sheets because the writers pass them along with the
        // cells.
        Formats formats{};
        formats.header = workbook_add_format(workbook.get());
        format_set_bold(formats.header);
        format_set_bg_color(formats.header, 0xDDEBF7);
        format_set_bottom(formats.header, LXW_BORDER_THIN);
        formats.date = workbook_add_format(workbook.get());
        format_set_num_format(formats.date, "dd/mm/yyyy");
        formats.money = workbook_add_format(workbook.get());
        format_set_num_format(formats.money, "\"S/\" #,##0.00");
        formats.percent = workbook_add_format(workbook.get());
        format_set_num_format(formats.percent, "0%");

        // Each sheet is filled completely before the next one is added.
        write_sales(workbook_add_worksheet(workbook.get(), kSalesSheet), sample, formats);
        write_customers(workbook_add_worksheet(workbook.get(), kCustomersSheet), sample, formats);
        write_products(workbook_add_worksheet(workbook.get(), kProductsSheet), sample, formats);
        // The file is put together during the close, so write errors may show up only here.
        // release() gives up ownership first; otherwise the handle would close and free the
        // workbook a second time.
        const lxw_error closed = workbook_close(workbook.release());
        if (closed != LXW_NO_ERROR) {
            std::filesystem::remove(partial, ec);
            return Failure{std::string("sample: cannot write the workbook: ") + lxw_strerror(closed)};
        }
    }
    // Runs after the block above, when the workbook is closed, and replaces an existing target.
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return Failure{"sample: cannot write " + target.string() + ": " + ec.message()};
    }
    return success();
}

}  // namespace devserver

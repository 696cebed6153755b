#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "devserver/common/result.h"

namespace devserver {

// A calendar month.
struct YearMonth {
    int year = 2000;
    unsigned month = 1;  // 1-12

    bool operator==(const YearMonth&) const = default;
};

// The month of today's date (UTC).
YearMonth current_month();

// The sample workbook of the demo tenant: two years of sales of a fictional Andean
// retailer with its customers and products. Everything is drawn from one fixed-seed
// generator of our own, so the same months always give the same lines, whatever the
// standard library.
struct SampleStore {
    std::string name;
    std::string city;
    std::string region;
};

struct SampleProduct {
    std::string code;  // "P-001"
    std::string name;
    std::string category;
    std::int64_t list_price_cents = 0;  // soles
    std::int64_t cost_cents = 0;
};

struct SampleCustomer {
    std::string code;  // "C-0001"
    std::string name;
    std::string segment;  // "Minorista", "Mayorista", "Corporativo"
    std::string city;
    std::string region;
    long long since_days = 0;  // days since 1970-01-01
};

struct SampleSale {
    long long days = 0;  // days since 1970-01-01
    std::size_t store = 0;
    std::size_t customer = 0;
    std::size_t product = 0;
    int quantity = 0;
    std::int64_t unit_price_cents = 0;
    int discount_percent = 0;       // 0, 5, 10 or 15
    std::int64_t amount_cents = 0;  // quantity × unit price less the discount, to the cent
};

struct SampleSales {
    YearMonth first;  // the first month with sales
    YearMonth last;   // the last one
    std::vector<SampleStore> stores;
    std::vector<SampleProduct> products;
    std::vector<SampleCustomer> customers;
    std::vector<SampleSale> sales;  // by date
};

inline constexpr int kSampleMonths = 24;

// The 24 whole months before `today_month` (its own month is not over yet).
SampleSales generate_sample_sales(YearMonth today_month);

// The sheets' and columns' names, as the workbook and the loaded data model carry them.
// The sheets say they are the sample's, so a user's own "Ventas" never meets them.
inline constexpr const char* kSalesSheet = "Ventas (muestra)";
inline constexpr const char* kCustomersSheet = "Clientes (muestra)";
inline constexpr const char* kProductsSheet = "Productos (muestra)";

// Writes the workbook: "Ventas (muestra)" (date cells, amounts in soles with two decimals, the
// discount as a percentage), "Clientes (muestra)" and "Productos (muestra)". Written to a file beside the
// target and renamed over it, so a reader never sees half a workbook.
Status write_sample_workbook(const SampleSales& sample, const std::filesystem::path& target);

}  // namespace devserver

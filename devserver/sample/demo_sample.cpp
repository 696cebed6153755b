/*
 * Creates a tenant's sample workbook, uploads it through ingestion at most once, and afterwards
 * only restores its file. The start decides by a per-tenant setting: a month means the sample was
 * handed over, "none" means the tenant is to have no sample, and no setting leads to a load unless
 * the tenant has data. A load generates and writes the workbook, reads it back, records the month
 * and only then uploads the bytes. The store's lock is taken just around settings, not while
 * generating or uploading. The slow work runs on the scheduler, so callers do not wait for it.
 */
#include "devserver/sample/demo_sample.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <variant>

#include "devserver/common/crypto.h"
#include "devserver/common/log.h"
#include "devserver/storage/object_store.h"

namespace devserver {

namespace {

// The setting that says which month a tenant's sample was made in.
std::string setting_key(const std::string& tenant_id) {
    // The value is a month such as "2026-12", or "none", which parse_month refuses; that refusal
    // is how a start tells the two apart.
    return "demo_sample:" + tenant_id;
}

// Gives the raw text after the first "name=" in the URL, without percent-decoding. For
// "?a=12&b=x", "a" gives "12" and "b" runs to the end of the text. A parameter with no value gives
// an empty string, not none.
std::optional<std::string> query_value(const std::string& url, const std::string& name) {
    const auto start = url.find(name + "=");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const auto from = start + name.size() + 1;
    const auto end = url.find('&', from);
    return url.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    // A workbook is a zip archive, so text mode could alter its bytes on platforms that translate
    // line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The zero keeps a four-digit year's text at the seven characters parse_month requires: March 2026
// is "2026-03", not "2026-3".
std::string month_text(YearMonth month) {
    const auto m = std::to_string(month.month);
    return std::to_string(month.year) + "-" + (month.month < 10 ? "0" : "") + m;
}

std::optional<YearMonth> parse_month(const std::string& text) {
    YearMonth month;
    // Checked first, so the offsets 4 and 7 used below lie within the text.
    if (text.size() != 7 || text[4] != '-') {
        return std::nullopt;
    }
    const auto* year_end = text.data() + 4;
    const auto* month_end = text.data() + 7;
    // Each part must be read right up to its end: "2026-1x" stops at the x and is refused. Parts
    // this short cannot overflow, so comparing the end pointers is enough.
    if (std::from_chars(text.data(), year_end, month.year).ptr != year_end ||
        std::from_chars(year_end + 1, month_end, month.month).ptr != month_end || month.month < 1 ||
        month.month > 12) {
        return std::nullopt;
    }
    return month;
}

// Only references are kept, so the four services must outlive this object. Nothing is scheduled
// until start is called.
DemoSample::DemoSample(Store& store, Accounts& accounts, Datasets& datasets, Ingestion& ingestion)
    : store_(store), accounts_(accounts), datasets_(datasets), ingestion_(ingestion) {}

// A scheduled load uses this object and its services, so the scheduler is stopped before the
// members go.
DemoSample::~DemoSample() {
    shut_down();
}

void DemoSample::shut_down() {
    scheduler_.shut_down();
}

std::optional<std::filesystem::path> DemoSample::start(const std::string& tenant_id,
                                                       const std::filesystem::path& folder,
                                                       YearMonth today_month) {
    // Copied out in a scope of its own, so the lock is released before the branches below, one of
    // which takes it again.
    std::optional<std::string> made_in;
    {
        auto lock = store_.lock();
        made_in = store_.setting(setting_key(tenant_id));
    }
    const auto path = folder.empty() ? std::optional<std::filesystem::path>()
                                     : std::optional<std::filesystem::path>(folder / kSampleFileName);
    if (made_in) {
        // Loaded before: the data stays as it was; only a deleted file is written again,
        // with the same figures.
        const auto month = parse_month(*made_in);
        if (!month) {
            return std::nullopt;  // the tenant never had one
        }
        // With an error code exists does not throw; a path it cannot check counts as missing, and
        // the write is tried.
        std::error_code ec;
        if (path && !std::filesystem::exists(*path, ec)) {
            // Uses the recorded month, not today's, to get the same figures. It captures copies
            // only, as the arguments are gone by the time it runs.
            scheduler_.after(std::chrono::milliseconds(0), [sample_path = *path, month = *month] {
                if (auto written = write_sample_workbook(generate_sample_sales(month), sample_path);
                    !written) {
                    log().warn("{}", written.error());
                }
            });
        }
        return path;
    }
    if (!datasets_.entities(tenant_id).empty()) {
        // Its own data would meet sheets it never asked for, perhaps under the same names.
        auto lock = store_.lock();
        // Recording "none" makes this final: later starts stop at the branch above even if the
        // tenant's data has since been deleted.
        store_.set_setting(setting_key(tenant_id), "none");
        log().info("sample: the demo tenant holds data already; no sample added");
        return std::nullopt;
    }
    scheduler_.after(std::chrono::milliseconds(0), [this, tenant_id, path, today_month] {
        // The random part of the scratch name keeps separate runs from writing to the same file.
        const auto target = path.value_or(std::filesystem::temp_directory_path() /
                                          ("virelant-sample-" + crypto::uuid4() + ".xlsx"));
        load(tenant_id, target, today_month);
        // The scratch file goes whether or not the load succeeded; the upload works from bytes
        // held in memory.
        if (!path) {
            std::error_code ec;
            std::filesystem::remove(target, ec);
        }
    });
    // The path is answered while the file may still be unwritten, since the load runs on the
    // scheduler.
    return path;
}

void DemoSample::load(const std::string& tenant_id, const std::filesystem::path& path, YearMonth month) {
    const auto began = std::chrono::steady_clock::now();
    const auto sample = generate_sample_sales(month);
    // A failure here or in reading back leaves no setting, so the next start tries the whole load
    // again.
    if (auto written = write_sample_workbook(sample, path); !written) {
        log().warn("{}", written.error());
        return;
    }
    const auto bytes = read_file(path);
    if (!bytes) {
        log().warn("sample: cannot read back {}", path.string());
        return;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    log().info("sample: {} sales lines from {} to {} written in {} ms", sample.sales.size(),
               month_text(sample.first), month_text(sample.last), elapsed.count());
    {
        auto lock = store_.lock();
        // Recorded before the hand-over: a second start must never upload it again (the
        // ingestion of a workbook already loaded fails as a duplicate).
        if (!store_.set_setting(setting_key(tenant_id), month_text(month))) {
            log().warn("sample: cannot record the sample of the demo tenant");
            return;
        }
    }
    // The month stays recorded even when the upload is refused, so later starts restore the file
    // but do not upload again.
    if (auto uploaded = upload(tenant_id, *bytes); !uploaded) {
        log().warn("{}", uploaded.error());
    }
}

Status DemoSample::upload(const std::string& tenant_id, const std::string& bytes) {
    std::optional<UserRecord> uploader;
    // Picks the first user with CREATE, then lets an administrator who has it take over. With an
    // analyst, an administrator and an editor who all have it, the administrator is chosen; among
    // several administrators, the last listed.
    for (const auto& user : accounts_.list_tenant(tenant_id)) {
        const bool can_create =
            std::find(user.permissions.begin(), user.permissions.end(), "CREATE") != user.permissions.end();
        if (can_create && (!uploader || user.role == kRoleAdmin)) {
            uploader = user;
        }
    }
    if (!uploader) {
        return Failure{"sample: the demo tenant has nobody who may upload"};
    }
    const AuthUser user{uploader->id, uploader->tenant_id, uploader->user_name, uploader->role,
                        uploader->permissions};
    // The object store's own URL: only its key and signed query matter here.
    auto presigned = ingestion_.presign(user, kSampleFileName, static_cast<std::int64_t>(bytes.size()), "");
    if (!presigned) {
        return Failure{"sample: " + presigned.error().message};
    }
    const auto& url = presigned->url;
    // The key is what lies between "/objects/" and "?": "/objects/abc?x=1" gives "abc". This
    // relies on presign building its URLs in that form.
    const auto key_start = url.find("/objects/") + std::string("/objects/").size();
    const auto key = url.substr(key_start, url.find('?') - key_start);
    // The body is given as a function that is told the size limit, so the bytes are measured
    // against it before being copied. It refers to the caller's bytes and is valid only while they
    // live.
    const auto refused = ingestion_.receive_object(
        key, query_value(url, kExpiresParam), query_value(url, kSignatureParam), kWorkbookContentType,
        [&bytes](std::size_t limit) -> Result<std::string, ApiError> {
            if (bytes.size() > limit) {
                return ApiError{413, "Payload Too Large", "El archivo es demasiado grande", {}};
            }
            return bytes;
        });
    // A value here is the refusal; an empty result means the object was accepted.
    if (refused) {
        return Failure{"sample: " + refused->message};
    }
    log().info("sample: handed to ingestion as an upload of {}", uploader->user_name);
    return success();
}

}  // namespace devserver

// Data loading: presigned uploads and the object store's PUT, ingestion status and
// limits, reviews and link suggestions.
#include <charconv>

#include "devserver/common/time_text.h"
#include "devserver/ingestion/ingestion_area.h"
#include "devserver/ingestion/ingestion_limits.h"

namespace devserver {

// Members are built in the order the class declares them, whatever the order written here, so
// link_suggestions_ must be declared before ingestion_, which is handed it. The routes are added
// last, in the body, when the members their handlers use exist.
IngestionArea::IngestionArea(const Shared& shared, Accounts& accounts, std::string demo_tenant_id,
                             Datasets& datasets)
    : Area(shared),
      accounts_(accounts),
      demo_tenant_id_(std::move(demo_tenant_id)),
      link_suggestions_(shared.store, datasets),
      ingestion_(shared.store, shared.notifications, shared.hub, datasets, link_suggestions_, shared.objects,
                 shared.options.job_delay) {
    add_to_router();
}

// Answers with a link to upload to, once name and size have passed; each refusal names the query
// parameter at fault. The limit of 255 counts bytes, so a name with accented letters in UTF-8
// reaches it with fewer characters.
Reply IngestionArea::presigned(RequestContext& ctx) {
    const auto name = ctx.query("name");
    if (!name || name->empty() || name->size() > 255) {
        return Reply::error(ApiError::unprocessable("El nombre del archivo es obligatorio", "name"));
    }
    // A missing size becomes an empty text and gets the same refusal as a malformed one.
    const auto size_text = ctx.query("size").value_or("");
    std::int64_t size = -1;
    // from_chars stops at the first character that is no digit, so the end pointer must be checked
    // as well: "12kb" parses as 12 but leaves "kb" over and is refused. "-5" parses fully and
    // fails the sign test, a number too large for 64 bits sets ec, and "0" passes.
    const auto [ptr, ec] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
    if (size_text.empty() || ec != std::errc{} || ptr != size_text.data() + size_text.size() || size < 0) {
        return Reply::error(ApiError::unprocessable("El tamaño del archivo no es válido", "size"));
    }
    auto outcome = ingestion_.presign(ctx.auth(), *name, size, shared().public_url);
    if (!outcome) {
        return Reply::error(outcome.error());
    }
    const auto& presigned = *outcome;
    return Reply::json({{"url", presigned.url},
                        {"uploadId", presigned.upload_id},
                        {"expiresAt", iso_from_ms(presigned.expires_ms)}});
}

// The object store's own endpoint: the PUT of a presigned upload. It takes no bearer
// token (the browser sends none); the signature in the query is the credential.
Reply IngestionArea::put_object(RequestContext& ctx) {
    // The test control comes before the key, the signature and the body are looked at, so a forced
    // refusal leaves the upload as it was.
    if (const auto forced = ingestion_.controls().refused_puts.take()) {
        return Reply::error(ApiError::with_status(*forced, "Rechazado por el control de pruebas"));
    }
    const std::string content_type = ctx.req.get_header_value("Content-Type");
    // The body is passed as a function, which lets receive_object choose the size limit and when
    // to read. The lambda holds ctx by reference and must not be kept beyond this call. A value in
    // the result means failure here, the reverse of the outcome in presigned().
    if (const auto error = ingestion_.receive_object(
            ctx.param("key"), ctx.query(kExpiresParam), ctx.query(kSignatureParam), content_type,
            [&ctx](std::size_t limit) { return ctx.read_body(limit); })) {
        return Reply::error(*error);
    }
    return Reply{200, std::nullopt, {}, false};
}

// The handlers capture `this`, so the area must live as long as the router can call them. Lists
// and limits go straight to Reply::json, while calls about one id go through reply_of.
void IngestionArea::add_routes() {
    auto& router = shared().router;
    router.add("GET", "/docengine/url/presigned", Access::User,
               [this](RequestContext& ctx) { return presigned(ctx); });
    router.add("GET", "/docengine/uploads/{id}/status", Access::User, [this](RequestContext& ctx) {
        return reply_of(ingestion_.upload_status(ctx.auth(), ctx.param("id")));
    });
    router.add("GET", "/docengine/ingestion-limits", Access::User, [this](RequestContext& ctx) {
        return Reply::json(limits_of(shared().store, ctx.auth().tenant_id).to_json());
    });
    router.add("GET", "/docengine/ingestion-reviews", Access::User,
               [this](RequestContext& ctx) { return Reply::json(ingestion_.reviews(ctx.auth())); });
    router.add("GET", "/docengine/ingestion-jobs/{id}/review", Access::User, [this](RequestContext& ctx) {
        return reply_of(ingestion_.review(ctx.auth(), ctx.param("id")));
    });
    router.add("POST", "/docengine/ingestion-jobs/{id}/review", Access::User, [this](RequestContext& ctx) {
        return reply_of(ingestion_.decide_review(ctx.auth(), ctx.param("id"), ctx.body));
    });
    router.add("GET", "/docengine/link-suggestions", Access::User,
               [this](RequestContext& ctx) { return Reply::json(ingestion_.link_suggestions(ctx.auth())); });
    router.add("POST", "/docengine/link-suggestions/{id}", Access::User, [this](RequestContext& ctx) {
        return reply_of(ingestion_.decide_link(ctx.auth(), ctx.param("id"), ctx.body));
    });
    // Raw because put_object reads the body itself through ctx.read_body with a limit, where the
    // POST routes above use ctx.body.
    router.add(
        "PUT", "/objects/{key}", Access::Public, [this](RequestContext& ctx) { return put_object(ctx); },
        BodyFormat::Raw);
}

}  // namespace devserver

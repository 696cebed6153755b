// Data loading: presigned uploads and the object store's PUT, ingestion status and
// limits, reviews and link suggestions.
#include <charconv>

#include "devserver/app/areas.h"
#include "devserver/app/services.h"
#include "devserver/common/time_text.h"
#include "devserver/ingestion/ingestion_limits.h"

namespace devserver {

namespace {

Reply presigned(Services& services, RequestContext& ctx) {
    const auto name = ctx.query("name");
    if (!name || name->empty() || name->size() > 255) {
        return Reply::error(ApiError::unprocessable("El nombre del archivo es obligatorio", "name"));
    }
    const auto size_text = ctx.query("size").value_or("");
    std::int64_t size = -1;
    const auto [ptr, ec] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
    if (size_text.empty() || ec != std::errc{} || ptr != size_text.data() + size_text.size() || size < 0) {
        return Reply::error(ApiError::unprocessable("El tamaño del archivo no es válido", "size"));
    }
    auto outcome = services.ingestion->presign(ctx.auth(), *name, size, services.public_url);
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
Reply put_object(Services& services, RequestContext& ctx) {
    if (const auto forced = services.ingestion->controls().refused_puts.take()) {
        return Reply::error(ApiError::with_status(*forced, "Rechazado por el control de pruebas"));
    }
    const std::string content_type = ctx.req.get_header_value("Content-Type");
    if (const auto error = services.ingestion->receive_object(
            ctx.param("key"), ctx.query(kExpiresParam), ctx.query(kSignatureParam), content_type,
            [&ctx](std::size_t limit) { return ctx.read_body(limit); })) {
        return Reply::error(*error);
    }
    return Reply{200, std::nullopt, {}, false};
}

}  // namespace

void add_ingestion_routes(Services& services) {
    auto& router = services.router;
    auto& ingestion = *services.ingestion;
    router.add("GET", "/docengine/url/presigned", Access::User,
               [&](RequestContext& ctx) { return presigned(services, ctx); });
    router.add("GET", "/docengine/uploads/{id}/status", Access::User, [&](RequestContext& ctx) {
        return reply_of(ingestion.upload_status(ctx.auth(), ctx.param("id")));
    });
    router.add("GET", "/docengine/ingestion-limits", Access::User, [&](RequestContext& ctx) {
        return Reply::json(limits_of(*services.store, ctx.auth().tenant_id).to_json());
    });
    router.add("GET", "/docengine/ingestion-reviews", Access::User,
               [&](RequestContext& ctx) { return Reply::json(ingestion.reviews(ctx.auth())); });
    router.add("GET", "/docengine/ingestion-jobs/{id}/review", Access::User,
               [&](RequestContext& ctx) { return reply_of(ingestion.review(ctx.auth(), ctx.param("id"))); });
    router.add("POST", "/docengine/ingestion-jobs/{id}/review", Access::User, [&](RequestContext& ctx) {
        return reply_of(ingestion.decide_review(ctx.auth(), ctx.param("id"), ctx.body));
    });
    router.add("GET", "/docengine/link-suggestions", Access::User,
               [&](RequestContext& ctx) { return Reply::json(ingestion.link_suggestions(ctx.auth())); });
    router.add("POST", "/docengine/link-suggestions/{id}", Access::User, [&](RequestContext& ctx) {
        return reply_of(ingestion.decide_link(ctx.auth(), ctx.param("id"), ctx.body));
    });
    router.add(
        "PUT", "/objects/{key}", Access::Public,
        [&](RequestContext& ctx) { return put_object(services, ctx); }, BodyFormat::Raw);
}

}  // namespace devserver

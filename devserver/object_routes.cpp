// The object store's own endpoint: the PUT of a presigned upload. It takes no bearer
// token (the browser sends none); the signature in the query is the credential.
#include "devserver/services.h"

namespace devserver {

namespace {

Reply put_object(Services& services, RequestContext& ctx) {
    if (const auto forced = services.controls.take_forced_object_status()) {
        return Reply::error(ApiError::with_status(*forced, "Rechazado por el control de pruebas"));
    }
    const std::string content_type = ctx.req.get_header_value("Content-Type");
    if (const auto error =
            services.ingestion->receive_object(ctx.param("key"), ctx.query(kExpiresParam),
                                               ctx.query(kSignatureParam), content_type, ctx.req.body)) {
        return Reply::error(*error);
    }
    return Reply{200, std::nullopt, {}, false};
}

}  // namespace

void add_object_routes(Services& services) {
    services.router.add(
        "PUT", "/objects/{key}", Access::Public,
        [&](RequestContext& ctx) { return put_object(services, ctx); }, BodyFormat::Raw);
}

}  // namespace devserver

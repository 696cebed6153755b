// Excel templates of the designer's schemas: the request, the status the client polls,
// and the object store's download of a finished template.
#include "devserver/app/areas.h"
#include "devserver/app/services.h"
#include "devserver/templates/templates.h"

namespace devserver {

namespace {

constexpr const char* kXlsxContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The object store's GET: the presigned query is the credential (the desktop host
// downloads the link without the user's token).
Reply download(const Templates& templates, RequestContext& ctx) {
    const auto bytes =
        templates.download(ctx.param("key"), ctx.query(kExpiresParam), ctx.query(kSignatureParam));
    if (!bytes) {
        return Reply::error(ApiError::forbidden("El enlace de descarga no es válido o ya venció"));
    }
    ctx.res.status = 200;
    ctx.res.set_header("Content-Disposition", "attachment");
    ctx.res.set_content(*bytes, kXlsxContentType);
    return Reply::streamed();
}

}  // namespace

void add_template_routes(Services& services) {
    services.templates =
        std::make_unique<Templates>(*services.store, *services.notifications, services.hub, *services.objects,
                                    services.public_url, services.options.job_delay);
    auto& templates = *services.templates;
    auto& router = services.router;
    router.add("POST", "/dataloader/schemas/{id}/template", Access::User, [&templates](RequestContext& ctx) {
        return reply_of(templates.request(ctx.auth(), ctx.param("id")));
    });
    router.add("GET", "/dataloader/templates/{id}", Access::User, [&templates](RequestContext& ctx) {
        return reply_of(templates.status(ctx.auth(), ctx.param("id")));
    });
    router.add("GET", "/objects/{key}", Access::Public,
               [&templates](RequestContext& ctx) { return download(templates, ctx); });
}

}  // namespace devserver

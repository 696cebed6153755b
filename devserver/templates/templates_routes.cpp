// Excel templates of the designer's schemas: the request, the status the client polls,
// and the object store's download of a finished template.
#include "devserver/templates/templates_area.h"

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

TemplatesArea::TemplatesArea(const Shared& shared)
    : Area(shared),
      templates_(shared.store, shared.notifications, shared.hub, shared.objects, shared.public_url,
                 shared.options.job_delay) {
    add_to_router();
}

void TemplatesArea::add_routes() {
    auto& router = shared().router;
    router.add("POST", "/dataloader/schemas/{id}/template", Access::User, [this](RequestContext& ctx) {
        return reply_of(templates_.request(ctx.auth(), ctx.param("id")));
    });
    router.add("GET", "/dataloader/templates/{id}", Access::User, [this](RequestContext& ctx) {
        return reply_of(templates_.status(ctx.auth(), ctx.param("id")));
    });
    router.add("GET", "/objects/{key}", Access::Public,
               [this](RequestContext& ctx) { return download(templates_, ctx); });
}

}  // namespace devserver

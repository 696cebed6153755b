// Excel templates of the designer's schemas: the request, the status the client polls,
// and the object store's download of a finished template.
#include <algorithm>
#include <cstddef>
#include <memory>

#include "devserver/templates/templates_area.h"

namespace devserver {

namespace {

constexpr const char* kXlsxContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr std::size_t kDownloadPiece = 64 * 1024;

// The object store's GET: the presigned query is the credential (the desktop host
// downloads the link without the user's token). The file is sent as it is read, a
// piece at a time, so a large workbook is never held whole for an answer.
Reply download(const Templates& templates, RequestContext& ctx) {
    auto object = templates.download(ctx.param("key"), ctx.query(kExpiresParam), ctx.query(kSignatureParam));
    if (!object) {
        return Reply::error(ApiError::forbidden("El enlace de descarga no es válido o ya venció"));
    }
    ctx.res.status = 200;
    ctx.res.set_header("Content-Disposition", "attachment");
    const auto size = static_cast<std::size_t>(object->size());
    auto reader = std::make_shared<ObjectReader>(std::move(*object));
    ctx.res.set_content_provider(size, kXlsxContentType,
                                 [reader](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     std::string piece;
                                     // A read error ends the connection: the client sees a cut answer, never
                                     // a wrong one.
                                     return reader->read(offset, std::min(length, kDownloadPiece), piece) &&
                                            sink.write(piece.data(), piece.size());
                                 });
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

#pragma once

#include "devserver/shared/shared.h"
#include "devserver/templates/templates.h"

namespace devserver {

// Excel templates of the designer's schemas: the request, the status the client polls,
// the object store's download of a finished template, and the jobs' test controls.
class TemplatesArea final : public Area {
public:
    explicit TemplatesArea(const Shared& shared);

    // Ends the jobs; no live event after this.
    void shut_down() { templates_.shut_down(); }

private:
    // Template requests, statuses and downloads (templates_routes.cpp), and the jobs'
    // failures, holds and link lifetimes (templates_controls.cpp).
    void add_routes() override;
    void add_controls() override;

    Templates templates_;
};

}  // namespace devserver

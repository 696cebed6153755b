#pragma once

#include "devserver/shared/shared.h"
#include "devserver/templates/templates.h"

namespace devserver {

// Excel templates of the designer's schemas: the request, the status the client polls,
// the object store's download of a finished template, and the jobs' test controls.
class TemplatesArea : public Area {
public:
    explicit TemplatesArea(const Shared& shared);

    // Ends the jobs; no live event after this.
    void shut_down() { templates_.shut_down(); }

private:
    void add_routes();
    void add_controls();

    Templates templates_;
};

}  // namespace devserver

#include "devserver/datasets/entity_names.h"

#include "devserver/common/text.h"
#include "devserver/workbooks/workbook.h"

namespace devserver {

std::string entity_key(std::string_view name) {
    return text::fold(field_key(name));
}

}  // namespace devserver

/*
 * Replaces a text setting with the value's first max_length bytes.
 */
#include "config/settings.h"

namespace tallyrun {

void set_text(std::string& field, std::string_view value, std::size_t max_length) {
    field.assign(value.substr(0, max_length));
}

}  // namespace tallyrun

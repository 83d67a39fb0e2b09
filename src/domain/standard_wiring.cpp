// The standard diagrams' nets, parsed once from the text of hookup.nets that
// the build places in the program.
#include "domain/standard_wiring.h"

#include <string>
#include <vector>

#include "domain/hookup_nets_text.h"

namespace harnex {

const wiring_diagram* standard_wiring(int diagram) {
    static const std::vector<wiring_diagram> diagrams = [] {
        std::vector<wiring_diagram> parsed;
        std::string error;
        parse_hookup_nets(hookup_nets_text, parsed, error);
        return parsed;
    }();
    if (diagram < 1 || diagram > static_cast<int>(diagrams.size())) return nullptr;
    return &diagrams[static_cast<std::size_t>(diagram - 1)];
}

}  // namespace harnex

// The standard diagrams' nets, parsed once from the text of hookup.nets that
// the build places in the program.
#include "domain/standard_wiring.h"

#include <string>
#include <utility>
#include <vector>

#include "domain/hookup_nets_text.h"

namespace harnex {

const wiring_diagram* standard_wiring(int diagram) {
    // A text that does not parse gives no diagrams.
    static const std::vector<wiring_diagram> diagrams = [] {
        result<std::vector<wiring_diagram>> parsed = parse_hookup_nets(hookup_nets_text);
        return parsed ? std::move(*parsed) : std::vector<wiring_diagram>();
    }();
    if (diagram < 1 || diagram > static_cast<int>(diagrams.size())) return nullptr;
    return &diagrams[static_cast<std::size_t>(diagram - 1)];
}

}  // namespace harnex

/*
 * Checks the arguments first, then looks the device up, then tests its connector against the one
 * asked for; each refusal returns before anything goes to out. The plug is made once and written
 * either as nets for scripts or as a page, and the result depends only on whether the plug carries
 * reasons against it.
 */
#include "cli/loopback_command.h"

#include <optional>
#include <string>

#include "cli/cli.h"
#include "cli/find_device.h"
#include "domain/cable_page.h"
#include "domain/device_pins.h"
#include "domain/loopback_plug.h"
#include "domain/pin_numbering.h"

namespace harnex {
namespace {

// "device N", the plug's nets or "plug none", then why it cannot be made.
void write_plug_nets(std::size_t index, const loopback_plug& plug, std::ostream& out) {
    // The index counts from zero and is printed from one, so index 0 is "device 1".
    out << "device " << index + 1 << "\nplug " << plug_text(plug) << '\n';
    for (const std::string& reason : plug.reasons) out << "reason " << reason << '\n';
}

}  // namespace

command_result loopback_command(const command_line& line, std::ostream& out, std::ostream& err) {
    // The count is checked first because words[1] is read below without a test.
    if (line.words.size() != 2) return {usage_error(line, "loopback needs one device, DEVICE", err)};
    // Even --kind db25 is refused beside --nets, so with --nets the kind below is the DB25
    // default.
    if (line.nets && !line.kind.empty())
        return {usage_error(line, "--kind and --nets exclude each other (--nets gives DB25 pins)",
                            err)};
    const std::optional<connector> kind =
        line.kind.empty() ? std::optional{connector::db25} : connector_named(line.kind);
    if (!kind)
        return {usage_error(line, "--kind takes db25, de9, rj45 or roll, not \"" + line.kind + "\"",
                            err)};
    const std::optional<numbered_record> found = find_device(database_path(line), line.words[1], err);
    if (!found) return {cli_usage_error};
    const device_pins device = read_device_pins(found->record);
    if (const std::string misfit = connector_misfit(device, found->index, *kind); !misfit.empty()) {
        err << misfit << '\n';
        return {cli_usage_error};
    }
    const loopback_plug plug = make_loopback_plug(device);
    if (line.nets)
        write_plug_nets(found->index, plug, out);
    else
        out << page_text(loopback_page(found->record, device, plug, end_for(*kind, device)));
    // As for a pair that cannot be cabled.
    return {plug.reasons.empty() ? cli_done : cli_no_cable};
}

}  // namespace harnex

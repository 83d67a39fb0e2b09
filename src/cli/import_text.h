// The text of an import as the command line reads it: in blocks, in parts
// read at once on several processor cores when it is large, into the
// devices held compactly (their records in one list, the line each one
// reports, the problems of the few that have one), never whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "domain/device_list.h"
#include "domain/record.h"
#include "storage/database.h"

namespace harnex {

// The devices of an import's text. Once arranged, the records to store
// come first, sorted by key (equal keys in the text's order), and the
// refused ones after them.
struct imported_devices {
    struct refusal {
        std::size_t device;  // in the text's order
        std::string problem;
    };
    record_list records;
    std::vector<int> lines;  // in the text's order: the first line, or the problem's
    std::vector<refusal> refusals;  // in the text's order
    std::vector<std::uint32_t> places;  // where each device's record is; none while in the text's order
    std::size_t mergeable = 0;  // the records to store: [0, mergeable)
    std::vector<import_action> actions;  // of each record to store, where it is, once stored
    bool sorted = false;  // the records are in the text's order and sorted by key
    // Every device is stored, in the text's order, and all their records
    // went to the sink given to the reading.
    bool written_early = false;

    std::size_t count() const { return lines.size(); }
    std::size_t place_of(std::size_t device) const { return places.empty() ? device : places[device]; }
    const device_record& record_of(std::size_t device) const { return records[place_of(device)]; }
    // Only for a device that is not refused, once stored.
    import_action action_of(std::size_t device) const { return actions[place_of(device)]; }
};

// The devices of the text file, each to be stored until arranged; none
// after a message naming the file. A large text is split after blank
// lines into parts (as many as the processor's cores, at most eight,
// unless parts says how many) that are counted, then read, at once. With a
// sink, the records of a text whose keys rise from each device to the next
// are handed to it while the text is read, so that the disk can begin.
std::optional<imported_devices> read_import_text(const std::string& path, const device_list_options& options,
                                                 std::ostream& err, import_sink* sink = nullptr,
                                                 unsigned parts = 0);

}  // namespace harnex

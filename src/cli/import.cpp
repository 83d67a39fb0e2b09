#include "cli/import.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/database_reads.h"
#include "cli/failure_words.h"
#include "cli/import_text.h"
#include "cli/output.h"
#include "domain/record_order.h"
#include "platform/regular_file.h"
#include "storage/database.h"

namespace harnex {
namespace {

constexpr const char* action_names[] = {"stored", "replaced", "skipped", "refused"};

bool key_order(const device_record& a, const device_record& b) { return db_compare_keys(a, b) < 0; }

// Puts the records to store first, sorted by key with equal keys in the
// text's order, and the refused ones after them, moving each record once.
void arrange(imported_devices& devices) {
    const std::size_t count = devices.count();
    devices.mergeable = count - devices.refusals.size();
    if (devices.refusals.empty() && devices.sorted) return;
    // order[k]: the device whose record goes to place k.
    std::vector<std::uint32_t> order;
    order.reserve(count);
    std::size_t refused = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (refused < devices.refusals.size() && devices.refusals[refused].device == i) {
            ++refused;
            continue;
        }
        order.push_back(static_cast<std::uint32_t>(i));
    }
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return key_order(devices.records[a], devices.records[b]);
    });
    for (const imported_devices::refusal& r : devices.refusals) order.push_back(static_cast<std::uint32_t>(r.device));
    devices.places.assign(count, 0);
    for (std::size_t k = 0; k < count; ++k) devices.places[order[k]] = static_cast<std::uint32_t>(k);
    // Each cycle of the permutation in turn, a record held aside.
    for (std::size_t start = 0; start < count; ++start) {
        if (order[start] == start) continue;
        const device_record held = devices.records[start];
        std::size_t k = start;
        while (order[k] != start) {
            const std::size_t from = order[k];
            devices.records[k] = devices.records[from];
            order[k] = static_cast<std::uint32_t>(k);
            k = from;
        }
        devices.records[k] = held;
        order[k] = static_cast<std::uint32_t>(k);
    }
    for (std::size_t k = devices.mergeable; k < count; ++k) devices.actions[k] = import_action::refused;
}

// What becomes of a run of devices of one key (places first to end): the
// first is stored unless the database holds the key; the others, and that
// first when it does, are skipped, or with replace each replaces the one
// before it. The offset of the one stored in the end, or none.
std::optional<std::size_t> choose_in_run(imported_devices& devices, std::size_t first, std::size_t end,
                                         bool in_file, bool replace) {
    bool stored = in_file;
    std::optional<std::size_t> winner;
    for (std::size_t k = first; k < end; ++k) {
        if (!stored) {
            devices.actions[k] = import_action::stored;
            stored = true;
        } else if (!replace) {
            devices.actions[k] = import_action::skipped;
            continue;
        } else {
            devices.actions[k] = import_action::replaced;
        }
        winner = k - first;
    }
    return winner;
}

// The devices merged in one by one, in the text's order, each placed by a
// search from the end: for a file whose records are out of order, where
// only this gives each device the place the program's own insertion gives
// it.
void add_one_by_one(record_list& records, imported_devices& devices, bool replace) {
    for (std::size_t i = 0; i < devices.count(); ++i) {
        const std::size_t place = devices.place_of(i);
        if (place >= devices.mergeable) continue;
        const device_record& record = devices.records[place];
        const auto same = std::find_if(records.begin(), records.end(), [&](const device_record& r) {
            return db_compare_keys(r, record) == 0;
        });
        if (same != records.end() && !replace) {
            devices.actions[place] = import_action::skipped;
            continue;
        }
        devices.actions[place] = same != records.end() ? import_action::replaced : import_action::stored;
        if (same != records.end()) records.erase(same);
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(db_insertion_place(records, record)),
                       record);
    }
}

bool stores_any(const imported_devices& devices) {
    return std::any_of(devices.actions.begin(), devices.actions.end(), [](import_action action) {
        return action == import_action::stored || action == import_action::replaced;
    });
}

// The longest line of an import's report but a refusal's reason.
constexpr std::size_t longest_report_line = 8 + 1 + 10 + 1 + longest_key_text + 1 + 4 + 1;

// ACTION<TAB>LINE<TAB>COMPANY<TAB>PRODUCT<TAB>PORT, the start of each line
// of an import's report, at the pointer, which moves past it.
char* put_report_start(char* at, import_action action, int line, const device_record& record) {
    const std::string_view name = action_names[static_cast<int>(action)];
    at = std::copy(name.begin(), name.end(), at);
    *at++ = '\t';
    at = std::to_chars(at, at + 10, line).ptr;
    *at++ = '\t';
    return put_key_text(at, record);
}

// The whole line of a device that was stored, replaced or skipped: the
// start, its code ("none" for a device without one) and the line end.
char* put_report_line(char* at, import_action action, int line, const device_record& record) {
    at = put_report_start(at, action, line, record);
    *at++ = '\t';
    const std::string_view code(record.pin_config, 3);
    const std::string_view shown = code == "   " ? std::string_view("none") : code;
    at = std::copy(shown.begin(), shown.end(), at);
    *at++ = '\n';
    return at;
}

// A line appended: a refused device's with its reason, any other's with
// its code.
void append_report_line(std::string& text, import_action action, int line, const device_record& record,
                        const std::string* reason) {
    char start[longest_report_line];
    if (reason == nullptr) {
        text.append(start, static_cast<std::size_t>(put_report_line(start, action, line, record) - start));
        return;
    }
    text.append(start, static_cast<std::size_t>(put_report_start(start, action, line, record) - start));
    text += '\t';
    text += *reason;
    text += '\n';
}

// The report's line for each device, or only for the refused ones.
void write_import_report(const imported_devices& devices, bool refused_only, std::ostream& out) {
    block_output output(out);
    std::size_t next_refusal = 0;
    for (std::size_t i = 0; i < devices.count(); ++i) {
        const bool refused = next_refusal < devices.refusals.size() && devices.refusals[next_refusal].device == i;
        if (refused_only && !refused) continue;
        append_report_line(output.text(), refused ? import_action::refused : devices.action_of(i), devices.lines[i],
                           devices.record_of(i), refused ? &devices.refusals[next_refusal++].problem : nullptr);
        output.next();
    }
}

// What the reading of the text came to, for storage: a text that could not
// be read, or whose refusals stop the import, stores nothing.
import_reading reading_of(std::optional<imported_devices>& devices, bool keep_going) {
    if (!devices) return {};
    if (!devices->refusals.empty() && !keep_going) return {import_reading::outcome::nothing_to_store, {}};
    arrange(*devices);
    const std::span<const device_record> sorted(devices->records.data(), devices->mergeable);
    return {devices->written_early ? import_reading::outcome::all_written : import_reading::outcome::to_merge, sorted};
}

// How many parts a large text is read in: HARNEX_IMPORT_PARTS, for the
// benchmarks, else (0) one for each of the processor's cores.
unsigned import_parts() {
    const char* parts = std::getenv("HARNEX_IMPORT_PARTS");
    if (parts == nullptr) return 0;
    unsigned count = 0;
    const std::string_view text(parts);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc{} && end == text.data() + text.size() ? count : 0;
}

}  // namespace

// Adds the devices of a text in one change, each classified as the entry
// form classifies it, all or none: a refused device stores nothing unless
// --keep-going is given. Storage chooses how to write them; the report is
// made from what it stored.
command_result import_command(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 2) return {usage_error(line, "import needs one text file", err)};
    const std::string path = database_path(line);
    const bool missing = name_is_free(path);
    std::optional<std::size_t> count;
    if (!missing) {
        count = open_for_reading(path, err);
        if (!count) return {cli_usage_error};
    }
    // Into no records the change begins before the text is read.
    if (!db_open_file(path) && !missing && *count == 0) {
        change_outcome unopened;
        unopened.status = change_status::unopened;
        unopened.failure = db_open_failure();
        report_change(path, unopened, err);
        return {cli_change_failed};
    }
    std::optional<imported_devices> devices;
    import_steps steps;
    steps.read = [&](import_sink* sink) {
        devices = read_import_text(line.words[1], {line.uncoded, false}, err, sink, import_parts());
        return reading_of(devices, line.keep_going);
    };
    steps.choose = [&](std::size_t first, std::size_t end, bool in_file) {
        return choose_in_run(*devices, first, end, in_file, line.replace);
    };
    steps.unsorted_edit = [&](record_list& records) {
        add_one_by_one(records, *devices, line.replace);
        return stores_any(*devices);
    };
    const change_outcome outcome = db_import(steps, change_waiter());
    if (!devices) return {cli_usage_error};
    const bool refusals = !devices->refusals.empty();
    if (refusals && !line.keep_going) {
        write_import_report(*devices, true, out);
        return {cli_refused};
    }
    if (!report_change(path, outcome, err)) return {cli_change_failed};
    write_import_report(*devices, false, out);
    return {refusals ? cli_refused : cli_done, outcome.made() && stores_any(*devices)};
}

}  // namespace harnex

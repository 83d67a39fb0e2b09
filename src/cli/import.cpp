#include "cli/import.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "cli/database_reads.h"
#include "cli/failure_words.h"
#include "cli/import_text.h"
#include "cli/output.h"
#include "domain/record_order.h"
#include "platform/regular_file.h"
#include "storage/database.h"
#include "util/parallel.h"

namespace harnex {
namespace {

// The report's words for what storage did with a record, and for a refusal.
constexpr const char* action_names[] = {"stored", "replaced", "skipped"};
constexpr std::string_view refused_name = "refused";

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
char* put_report_start(char* at, std::string_view name, int line, const device_record& record) {
    at = std::copy(name.begin(), name.end(), at);
    *at++ = '\t';
    at = std::to_chars(at, at + 10, line).ptr;
    *at++ = '\t';
    return put_key_text(at, record);
}

// The whole line of a device that was stored, replaced or skipped: the
// start, its code ("none" for a device without one) and the line end.
char* put_report_line(char* at, import_action action, int line, const device_record& record) {
    at = put_report_start(at, action_names[static_cast<int>(action)], line, record);
    *at++ = '\t';
    const std::string_view code(record.pin_config, 3);
    const std::string_view shown = code == "   " ? std::string_view("none") : code;
    at = std::copy(shown.begin(), shown.end(), at);
    *at++ = '\n';
    return at;
}

// The line of a device that storage stored, replaced or skipped, appended.
void append_report_line(std::string& text, import_action action, int line, const device_record& record) {
    char start[longest_report_line];
    text.append(start, static_cast<std::size_t>(put_report_line(start, action, line, record) - start));
}

// The line of a refused device, with its reason, appended.
void append_refusal_line(std::string& text, int line, const device_record& record, const std::string& reason) {
    char start[longest_report_line];
    text.append(start, static_cast<std::size_t>(put_report_start(start, refused_name, line, record) - start));
    text += '\t';
    text += reason;
    text += '\n';
}

// The report's line for each device, or only for the refused ones (which
// is all there is before anything is stored).
void write_import_report(const imported_devices& devices, bool refused_only, std::ostream& out) {
    block_output output(out);
    std::size_t next_refusal = 0;
    for (std::size_t i = 0; i < devices.count(); ++i) {
        if (next_refusal < devices.refusals.size() && devices.refusals[next_refusal].device == i)
            append_refusal_line(output.text(), devices.lines[i], devices.record_of(i),
                                devices.refusals[next_refusal++].problem);
        else if (!refused_only)
            append_report_line(output.text(), devices.action_of(i), devices.lines[i], devices.record_of(i));
        output.next();
    }
}

// The report of an import whose records the database now holds, all
// stored in the text's order: the records' memory given back, then the
// records read back from the database a block at a time, and the lines
// made in pieces on a few cores, each piece in memory of its own. False
// after a message when they cannot be read back.
bool write_stored_report(imported_devices& devices, std::ostream& out, std::ostream& err) {
    constexpr std::size_t block_records = 64;  // 23 KiB a core
    constexpr std::size_t least_piece = 4096;
    constexpr std::size_t most_pieces = 8;
    record_list().swap(devices.records);
    const std::size_t count = devices.count();
    const std::size_t pieces = std::clamp<std::size_t>(count / least_piece, 1, most_pieces);
    struct piece {
        std::unique_ptr<char[]> text;
        std::size_t size = 0;
        bool whole = false;               // every line made
        std::optional<file_error> error;  // why not, unless the file ended early
    };
    std::vector<piece> made(pieces);
    run_at_once(pieces, [&](std::size_t at) {
        piece& mine = made[at];
        const std::size_t first = count * at / pieces;
        const std::size_t end = count * (at + 1) / pieces;
        try {
            mine.text = std::make_unique_for_overwrite<char[]>((end - first) * longest_report_line);
            std::array<device_record, block_records> block;
            char* line = mine.text.get();
            for (std::size_t next = first; next < end; next += block_records) {
                const std::size_t wanted = std::min(block_records, end - next);
                const file_result<std::size_t> got = db_read_records(next, wanted, block.data());
                if (!got) mine.error = got.error();
                if (!got || *got != wanted) return;
                for (std::size_t i = 0; i < wanted; ++i)
                    line = put_report_line(line, import_action::stored, devices.lines[next + i], block[i]);
            }
            mine.size = static_cast<std::size_t>(line - mine.text.get());
            mine.whole = true;
        } catch (const std::bad_alloc&) {
            mine.error = file_error{file_step::read, ENOMEM};
        }
    });
    for (const piece& done : made) {
        if (done.whole) continue;
        err << "harnex-cli: " << db_file_name() << ": "
            << (done.error ? file_cause(*done.error) : std::string("shorter than when it was opened")) << '\n';
        return false;
    }
    for (const piece& done : made) out.write(done.text.get(), static_cast<std::streamsize>(done.size));
    return true;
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
// --keep-going is given. The command begins the import in storage, reads
// the text, handing storage its records when it can take them as they are
// read, has storage store them, and makes the report from what storage
// says it did with each.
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
        report_unopened(path, db_open_failure(), err);
        return {cli_change_failed};
    }
    db_import import(change_waiter());
    if (const std::optional<change_outcome> refused = import.refusal()) {
        report_change(path, *refused, err);
        return {cli_change_failed};
    }
    std::optional<imported_devices> devices =
        read_import_text(line.words[1], {line.uncoded, false}, err, import.sink(), import_parts());
    if (!devices) return {cli_usage_error};
    const bool refusals = !devices->refusals.empty();
    if (refusals && !line.keep_going) {
        write_import_report(*devices, true, out);
        return {cli_refused};
    }
    arrange(*devices);
    const change_outcome outcome =
        import.store(std::span(devices->records.data(), devices->mergeable), devices->places, devices->written_early,
                     line.replace, devices->actions);
    if (!report_change(path, outcome, err)) return {cli_change_failed};
    if (outcome.status == change_status::done && import.stored_as_given()) {
        if (!write_stored_report(*devices, out, err)) return {cli_usage_error, true};
        return {cli_done, true};
    }
    write_import_report(*devices, false, out);
    return {refusals ? cli_refused : cli_done, outcome.made() && stores_any(*devices)};
}

}  // namespace harnex

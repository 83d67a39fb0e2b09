#include "cli/commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/device_file.h"
#include "cli/device_lookup.h"
#include "cli/import_text.h"
#include "cli/script_text.h"
#include "cli/wireviz.h"
#include "domain/cable_page.h"
#include "domain/cable_plan.h"
#include "domain/device_list.h"
#include "domain/hookup_tables.h"
#include "domain/pin_numbering.h"
#include "domain/record.h"
#include "domain/record_search.h"
#include "platform/files.h"
#include "platform/regular_files.h"
#include "storage/database.h"
#include "util/parallel.h"
#include "util/result.h"
#include "util/strings.h"

namespace harnex {
namespace {

// Output gathered into large blocks before it goes to the stream.
class block_output {
public:
    explicit block_output(std::ostream& out) : out_(out) { text_.reserve(block_size + 4096); }
    ~block_output() { flush(); }
    std::string& text() { return text_; }
    // Hands the text on once a block is full.
    void next() {
        if (text_.size() >= block_size) flush();
    }
    void flush() {
        if (!text_.empty()) out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

private:
    static constexpr std::size_t block_size = 1 << 16;
    std::ostream& out_;
    std::string text_;
};

void append_number(std::string& text, std::size_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, static_cast<std::size_t>(end - digits));
}

// A field as UTF-8 at the pointer, which moves past it: printable ASCII
// as it is, the rest from the code page's table.
template <std::size_t width>
char* put_field(char* at, const char (&bytes)[width]) {
    const std::string_view text = shown_text(bytes);
    if (is_printable_ascii(text)) {
        std::memcpy(at, text.data(), text.size());
        return at + text.size();
    }
    for (const char c : text) {
        const utf8_glyph& glyph = cp437_utf8(static_cast<unsigned char>(c));
        std::memcpy(at, glyph.bytes.data(), glyph.size);
        at += glyph.size;
    }
    return at;
}

// N<TAB>COMPANY<TAB>PRODUCT<TAB>PORT<TAB>CODE, as list prints a record,
// built in a buffer that holds the longest line.
void append_record_line(std::string& text, std::size_t number, const device_record& record) {
    char line[32 + 3 * (sizeof record.company + sizeof record.product + sizeof record.port +
                        sizeof record.pin_config)];
    char* at = std::to_chars(line, line + 24, number).ptr;
    *at++ = '\t';
    at = put_field(at, record.company);
    *at++ = '\t';
    at = put_field(at, record.product);
    *at++ = '\t';
    at = put_field(at, record.port);
    *at++ = '\t';
    at = put_field(at, record.pin_config);
    *at++ = '\n';
    text.append(line, static_cast<std::size_t>(at - line));
}

void write_record_line(std::ostream& out, std::size_t number, const device_record& record) {
    std::string text;
    append_record_line(text, number, record);
    out << text;
}

// A record number as list prints it: digits only, from 1; 0 for anything
// else, and for a number too large to be one.
std::size_t record_number(const std::string& word) {
    if (word.empty() || word.size() > 12 || word.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<std::size_t>(std::stoull(word));
}

bool is_number(const std::string& word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

struct device_pair {
    numbered_record first, second;
};

// Whether the word is the number of one of the file's records, as list
// prints them.
bool names_record(const device_file& file, const std::string& word) {
    const std::size_t number = record_number(word);
    return number >= 1 && number <= file.count();
}

// One device by its record number, read on its own.
std::optional<numbered_record> device_by_number(const device_file& file, const std::string& wanted,
                                                std::ostream& err) {
    const std::size_t index = record_number(wanted) - 1;
    const std::optional<device_record> record = file.record(index, err);
    if (!record) return std::nullopt;
    return numbered_record{index, *record};
}

// The text as record_contains looks for it: a to z as A to Z.
std::string search_key(std::string text) {
    for (char& c : text) c = upcase_char(c);
    return text;
}

// The devices that texts match, a to z matched as A to Z in the company,
// product or port, found in one pass through the file.
bool find_texts(const device_file& file, const std::vector<std::string>& texts,
                std::vector<std::vector<numbered_record>>& found, std::ostream& err) {
    std::vector<std::string> keys;
    for (const std::string& text : texts) keys.push_back(search_key(text));
    found.assign(texts.size(), {});
    return file.each_block(
        [&](std::span<const device_record> block, std::size_t first) {
            for (std::size_t i = 0; i < block.size(); ++i)
                for (std::size_t k = 0; k < keys.size(); ++k)
                    if (record_contains(block[i], keys[k])) found[k].push_back({first + i, block[i]});
        },
        err);
}

// The one device a text matched, or none after a message listing them.
std::optional<numbered_record> only_match(const std::string& text, const std::vector<numbered_record>& found,
                                       std::ostream& err) {
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        err << "harnex-cli: no device matches \"" << text << "\"\n";
    } else {
        err << "harnex-cli: \"" << text << "\" matches " << found.size() << " devices:\n";
        for (const numbered_record& device : found) write_record_line(err, device.index + 1, device.record);
    }
    return std::nullopt;
}

// Two devices, each a record number as list prints them or a text found in
// exactly one device's company, product or port; digits that number no
// record are a text too ("2400" for a 2400 bit/s modem). A number is read
// on its own; the texts are looked for in one pass through the file.
std::optional<device_pair> find_pair(const std::string& path, const std::string& first,
                                     const std::string& second, std::ostream& err) {
    const std::optional<device_file> file = device_file::open(path, err);
    if (!file) return std::nullopt;
    const std::string* words[] = {&first, &second};
    std::vector<std::string> texts;
    for (const std::string* word : words)
        if (!names_record(*file, *word)) texts.push_back(*word);
    std::vector<std::vector<numbered_record>> matches;
    if (!texts.empty() && !find_texts(*file, texts, matches, err)) return std::nullopt;
    std::optional<numbered_record> picked[2];
    std::size_t text = 0;
    for (int i = 0; i < 2; ++i) {
        const std::string& word = *words[i];
        if (names_record(*file, word)) {
            picked[i] = device_by_number(*file, word, err);
        } else if (const std::vector<numbered_record>& found = matches[text++]; is_number(word) && found.empty()) {
            err << "harnex-cli: no device number " << word << " (the database has " << file->count()
                << "), and no device matches \"" << word << "\"\n";
        } else {
            picked[i] = only_match(word, found, err);
        }
        if (!picked[i]) return std::nullopt;
    }
    return device_pair{*picked[0], *picked[1]};
}

}  // namespace

std::optional<numbered_record> find_device(const std::string& path, const std::string& word,
                                           std::ostream& err) {
    const std::optional<device_file> file = device_file::open(path, err);
    if (!file) return std::nullopt;
    if (names_record(*file, word)) return device_by_number(*file, word, err);
    std::vector<std::vector<numbered_record>> matches;
    if (!find_texts(*file, {word}, matches, err)) return std::nullopt;
    if (is_number(word) && matches.front().empty()) {
        err << "harnex-cli: no device number " << word << " (the database has " << file->count()
            << "), and no device matches \"" << word << "\"\n";
        return std::nullopt;
    }
    return only_match(word, matches.front(), err);
}

std::string connector_misfit(const device_pins& device, std::size_t index, connector kind) {
    const int pin = pin_lacking(device, kind);
    if (pin == 0) return "";
    return "harnex-cli: device " + std::to_string(index + 1) + " uses pin " + std::to_string(pin) +
           ", which " + std::string(connector_with_article(kind)) + " lacks";
}

namespace {

bool cable_given(const cable_plan& plan) { return !plan.cable.nets.empty(); }

// Why a pair cannot be cabled: the reasons no cable can be right, or the
// tables' message when there are none.
std::vector<std::string> reasons_of(const cable_plan& plan) {
    if (cable_given(plan)) return {};
    if (!plan.obstacles.empty()) return plan.obstacles;
    std::string joined;
    for (const char* line : lookup_message(plan.lookup.outcome)) {
        if (!joined.empty()) joined += ' ';
        joined += line;
    }
    return {joined};
}

void write_nets(const cable_plan& plan, std::size_t first, std::size_t second, std::ostream& out) {
    const std::size_t left = plan.swapped ? second : first;
    const std::size_t right = plan.swapped ? first : second;
    out << "devices " << left + 1 << ' ' << right + 1 << '\n';
    out << "table "
        << (plan.lookup.outcome == lookup_outcome::diagram ? diagram_key(plan.lookup.diagram) : "none")
        << '\n';
    out << "standard "
        << (plan.standard == standard_fit::right   ? "right"
            : plan.standard == standard_fit::wrong ? "wrong"
                                                   : "none")
        << '\n';
    out << "cable";
    for (const net& wires : plan.cable.nets) out << ' ' << net_text(wires);
    if (!cable_given(plan)) out << " none";
    out << '\n';
    for (const std::string& fault : plan.standard_faults) out << "fault " << fault << '\n';
    for (const std::string& reason : reasons_of(plan)) out << "reason " << reason << '\n';
}

// The sides that --de9 names, before the cable is known.
std::optional<pin_numbering> de9_sides(const std::string& sides) {
    if (sides.empty()) return pin_numbering{};
    if (sides == "left") return pin_numbering{connector::de9, connector::db25};
    if (sides == "right") return pin_numbering{connector::db25, connector::de9};
    if (sides == "both") return pin_numbering{connector::de9, connector::de9};
    return std::nullopt;
}

// The connector an option names, DB25 when it is not given.
std::optional<connector> end_option(const std::string& name) {
    return name.empty() ? std::optional{connector::db25} : connector_named(name);
}

// Why the connectors the options ask for cannot serve: one line naming
// the option, or empty when they can be asked for.
std::string connector_options_refusal(const command_line& line) {
    for (const auto& [option, value] : {std::pair{"--left", &line.left_end},
                                        std::pair{"--right", &line.right_end}}) {
        if (value->empty()) continue;
        if (!end_option(*value))
            return std::string(option) + " takes db25, de9, rj45 or roll, not \"" + *value + "\"";
        if (!line.de9.empty()) return std::string("--de9 and ") + option + " exclude each other";
        if (line.nets)
            return std::string(option) + " and --nets exclude each other (--nets gives DB25 pins)";
    }
    if (!de9_sides(line.de9))
        return "--de9 takes left, right or both, not \"" + line.de9 + "\"";
    if (line.nets && !line.de9.empty())
        return "--de9 and --nets exclude each other (--nets gives DB25 pins)";
    return "";
}

// The numbering that --de9, or --left and --right, ask for, each end
// made for its device (a rolled end mirrored for a DCE-like one).
pin_numbering asked_numbering(const command_line& line, const cable_plan& plan) {
    pin_numbering asked = *de9_sides(line.de9);
    if (line.de9.empty()) asked = {*end_option(line.left_end), *end_option(line.right_end)};
    return {end_for(asked.left.kind, plan.left), end_for(asked.right.kind, plan.right)};
}

// Why an end cannot have the connector asked for: the first such end's
// device and its first pin that has no place there. Empty when each can.
std::string numbering_misfit(const cable_plan& plan, const pin_numbering& numbering,
                             std::size_t left, std::size_t right) {
    for (const char side : {'L', 'R'})
        if (const std::string misfit = connector_misfit(side == 'L' ? plan.left : plan.right,
                                                        side == 'L' ? left : right,
                                                        numbering.of(side).kind);
            !misfit.empty())
            return misfit;
    return "";
}

// A change that stored nothing fails with why, naming the file and the
// cause in the system's words ("File too large" for a file size limit).
result<> change_result(const std::string& path, const change_outcome& outcome) {
    const char* what = "";
    switch (outcome.status) {
        case change_status::done:
        case change_status::not_stored:
        case change_status::reopen_failed: return {};  // in place: the change is done
        case change_status::no_database: what = "cannot be opened and locked"; break;
        case change_status::not_regular: what = "cannot be changed"; break;
        case change_status::lock_given_up:
            what = "another copy is changing the database (waited 10 seconds)";
            break;
        case change_status::read_failed: what = "cannot be read"; break;
        case change_status::backup_failed: what = "its backup cannot be kept"; break;
        case change_status::write_failed: what = "the new file cannot be written"; break;
        case change_status::rename_failed: what = "the new file cannot take its place"; break;
    }
    std::string text = "harnex-cli: " + path + ": " + what;
    if (const std::string cause = outcome.cause(); !cause.empty()) text += " (" + cause + ")";
    return error_text{text + "; nothing was changed\n"};
}

// What failed after a change was made: the change stands, and a line says
// what is missing, and another when the file lost its group.
void warn_after_change(const std::string& path, const change_outcome& outcome, std::ostream& err) {
    if (!outcome.made()) return;
    if (outcome.warning != change_warning::none)
        err << "harnex-cli: " << path << ": the change was made, but "
            << (outcome.warning == change_warning::backup_not_kept
                    ? "the file as it was is not kept as " + db_backup_name(path)
                    : std::string("the folder may not be on the disk yet"))
            << " (" << std::strerror(outcome.warning_error) << ")\n";
    if (outcome.other_group)
        err << "harnex-cli: " << path << " now belongs to group " << group_name(*outcome.other_group)
            << ": its group could not be kept.\n";
}

// A change of the database file, with its backup beside it, made by the
// change function once the file is open. True when the change was stored or
// had nothing to store.
bool change_database(const std::string& path, const std::function<change_outcome()>& change,
                     std::ostream& err) {
    if (!db_open_file(path)) {
        err << "harnex-cli: " << path << ": " << db_open_failure().cause() << '\n';
        return false;
    }
    // Another copy's change is waited for, but not without end.
    static constexpr std::chrono::seconds longest_lock_wait{10};
    db_set_lock_waiter([](std::chrono::milliseconds waited) { return waited < longest_lock_wait; });
    const change_outcome outcome = change();
    db_set_lock_waiter({});
    const result<> changed = change_result(path, outcome);
    if (!changed) err << changed.error();
    warn_after_change(path, outcome, err);
    return changed.ok();
}

// COMPANY<TAB>PRODUCT<TAB>PORT, built in a buffer that holds the longest.
// The longest COMPANY<TAB>PRODUCT<TAB>PORT: each byte three of UTF-8 at most.
constexpr std::size_t longest_key_text =
    2 + 3 * (sizeof device_record::company + sizeof device_record::product + sizeof device_record::port);

// COMPANY<TAB>PRODUCT<TAB>PORT at the pointer, which moves past it.
char* put_key_text(char* at, const device_record& record) {
    at = put_field(at, record.company);
    *at++ = '\t';
    at = put_field(at, record.product);
    *at++ = '\t';
    return put_field(at, record.port);
}

void append_key_text(std::string& text, const device_record& record) {
    char line[longest_key_text];
    text.append(line, static_cast<std::size_t>(put_key_text(line, record) - line));
}


// Writes a text for each record of the named database, numbered from 0, in
// blocks; a subcommand that takes no devices.
int write_each_record(const command_line& line, const char* refusal,
                      void (*append)(std::string& text, std::size_t index, const device_record& record),
                      std::ostream& out, std::ostream& err) {
    if (line.words.size() != 1) return usage_error(line, refusal, err);
    const std::optional<device_file> file = device_file::open(database_path(line), err);
    if (!file) return cli_usage_error;
    block_output output(out);
    const bool read = file->each_block(
        [&](std::span<const device_record> block, std::size_t first) {
            for (std::size_t i = 0; i < block.size(); ++i) {
                append(output.text(), first + i, block[i]);
                output.next();
            }
        },
        err);
    return read ? cli_done : cli_usage_error;
}

}  // namespace

command_result list_command(const command_line& line, std::ostream& out, std::ostream& err) {
    return {write_each_record(
        line, "list takes no devices",
        [](std::string& text, std::size_t index, const device_record& record) {
            append_record_line(text, index + 1, record);
        },
        out, err)};
}

command_result export_command(const command_line& line, std::ostream& out, std::ostream& err) {
    return {write_each_record(
        line, "export takes no devices",
        [](std::string& text, std::size_t index, const device_record& record) {
            if (index > 0) text += '\n';
            append_device_text(text, record);
        },
        out, err)};
}

command_result cable_command(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 3)
        return {usage_error(line, "cable needs two devices, FIRST and SECOND", err)};
    if (line.nets && line.wireviz) return {usage_error(line, "--nets and --wireviz exclude each other", err)};
    if (const std::string refusal = connector_options_refusal(line); !refusal.empty())
        return {usage_error(line, refusal, err)};
    const std::optional<device_pair> pair = find_pair(database_path(line), line.words[1], line.words[2], err);
    if (!pair) return {cli_usage_error};
    const cable_plan plan = plan_cable(pair->first.record, pair->second.record);
    const device_record& left = plan.swapped ? pair->second.record : pair->first.record;
    const device_record& right = plan.swapped ? pair->first.record : pair->second.record;
    const std::size_t left_index = plan.swapped ? pair->second.index : pair->first.index;
    const std::size_t right_index = plan.swapped ? pair->first.index : pair->second.index;
    const pin_numbering numbering = asked_numbering(line, plan);
    if (const std::string misfit = numbering_misfit(plan, numbering, left_index, right_index);
        !misfit.empty()) {
        err << misfit << '\n';
        return {cli_usage_error};
    }
    if (line.nets) {
        write_nets(plan, pair->first.index, pair->second.index, out);
    } else if (line.wireviz) {
        if (!cable_given(plan)) {
            for (const std::string& reason : reasons_of(plan)) err << "harnex-cli: " << reason << '\n';
            return {cli_no_cable};
        }
        write_wireviz(plan.cable.nets, design_notes(plan, numbering), numbering, left, right, out);
    } else {
        out << page_text(cable_page(plan, pair->first.record, pair->second.record, numbering));
    }
    return {cable_given(plan) ? cli_done : cli_no_cable};
}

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

// The report of devices all stored in the text's order, made from their
// records as the new file holds them in the memory the records held: each
// line is shorter than a record, so the lines of records [a, b) fit where
// those records were. A piece of it on each of a few cores; the pieces, or
// the errno of a failure.
static_assert(longest_report_line <= record_size);
int report_from_file(const draft_file& file, imported_devices& devices, std::vector<std::string_view>& texts) {
    constexpr std::size_t block_records = 64;  // 23 KiB a core
    constexpr std::size_t least_piece = 4096;
    constexpr std::size_t most_pieces = 8;
    const std::size_t count = devices.count();
    const std::size_t pieces = std::clamp<std::size_t>(count / least_piece, 1, most_pieces);
    char* const memory = reinterpret_cast<char*>(devices.records.data());
    texts.assign(pieces, {});
    std::vector<int> failures(pieces, 0);
    run_at_once(pieces, [&](std::size_t piece) {
        try {
            std::vector<device_record> block(block_records);
            const std::size_t end = count * (piece + 1) / pieces;
            char* const start = memory + count * piece / pieces * record_size;
            char* at = start;
            for (std::size_t first = count * piece / pieces; first < end; first += block_records) {
                const std::size_t wanted = std::min(block_records, end - first);
                const result<std::size_t> got =
                    file.read_at(static_cast<long>(first * record_size), block.data(), wanted * record_size);
                if (!got || *got != wanted * record_size) {
                    failures[piece] = EIO;
                    return;
                }
                for (std::size_t i = 0; i < wanted; ++i)
                    at = put_report_line(at, import_action::stored, devices.lines[first + i], block[i]);
            }
            texts[piece] = std::string_view(start, static_cast<std::size_t>(at - start));
        } catch (const std::bad_alloc&) {
            failures[piece] = ENOMEM;
        }
    });
    for (const int failure : failures)
        if (failure != 0) return failure;
    return 0;
}

// Completes an early file that holds every device, making the report from
// the file while the disk takes it; the records in memory are gone then.
// The errno of a failure, else 0.
int finish_early_file(draft_file& early, imported_devices& devices, std::vector<std::string_view>& report) {
    int made = 0;
    const int flushed = early.flush([&] { made = report_from_file(early, devices, report); });
    return flushed != 0 ? flushed : made;
}

void write_pieces(const std::vector<std::string_view>& pieces, std::ostream& out) {
    for (const std::string_view piece : pieces) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
}

// A database made where there was none from an early file that holds every
// device; none when another program created one meanwhile.
std::optional<command_result> import_early_into_new(const command_line& line, imported_devices& devices,
                                                    draft_file& early, std::ostream& out, std::ostream& err) {
    const std::string path = database_path(line);
    std::vector<std::string_view> report;
    creation_outcome created;
    if (const int error = finish_early_file(early, devices, report); error != 0)
        created = {creation::failed, std::strerror(error)};
    else
        created = early.place_as(path);
    if (created.status == creation::exists) return std::nullopt;
    if (created.status == creation::failed) {
        err << "harnex-cli: " << path << ": cannot be created (" << created.error << "); nothing was changed\n";
        return command_result{cli_change_failed};
    }
    write_pieces(report, out);
    return command_result{cli_done, true};
}

// What an import into a database that holds no records came to when its
// devices went to the new file as they were read.
struct early_change {
    std::optional<imported_devices> devices;  // none unless read
    bool text_failed = false;  // the text could not be read
    bool change_failed = false;  // the database could not be changed, which was said
    bool filled = false;  // the database is made of them, and the change is stored
    std::vector<std::string_view> report;  // in the devices' memory
};

// The devices read into the new file of an empty database's change, which
// is declined unless all of them went to it.
early_change import_early_into_empty(const command_line& line, std::ostream& err) {
    early_change early;
    const bool changed = change_database(
        database_path(line),
        [&] {
            return db_fill_empty([&](draft_file& file) {
                early.devices = read_import_text(line.words[1], {line.uncoded, false}, err, &file);
                early.text_failed = !early.devices;
                if (!early.devices || !early.devices->written_early) return -1;
                early.filled = true;
                return finish_early_file(file, *early.devices, early.report);
            });
        },
        err);
    early.change_failed = !changed;
    early.filled = early.filled && changed;
    return early;
}

// A database that does not exist yet, created with the devices; none when
// another program created it meanwhile (then the devices go in as a
// change).
std::optional<command_result> import_into_new(const command_line& line, imported_devices& devices,
                                              std::ostream& out, std::ostream& err) {
    const std::string path = database_path(line);
    // The chosen record of each run of one key, joined where they follow
    // one another.
    std::vector<std::string_view> pieces;
    for (std::size_t first = 0; first < devices.mergeable;) {
        std::size_t end = first + 1;
        while (end < devices.mergeable && db_compare_keys(devices.records[end], devices.records[first]) == 0) ++end;
        if (const std::optional<std::size_t> chosen = choose_in_run(devices, first, end, false, line.replace)) {
            const char* bytes = reinterpret_cast<const char*>(&devices.records[first + *chosen]);
            if (!pieces.empty() && pieces.back().data() + pieces.back().size() == bytes)
                pieces.back() = std::string_view(pieces.back().data(), pieces.back().size() + record_size);
            else
                pieces.emplace_back(bytes, record_size);
        }
        first = end;
    }
    if (!pieces.empty()) {
        const creation_outcome created = create_whole_file(path, pieces);
        if (created.status == creation::exists) return std::nullopt;
        if (created.status == creation::failed) {
            err << "harnex-cli: " << path << ": cannot be created (" << created.error
                << "); nothing was changed\n";
            return command_result{cli_change_failed};
        }
    }
    write_import_report(devices, false, out);
    return command_result{devices.refusals.empty() ? cli_done : cli_refused, !pieces.empty()};
}

}  // namespace

// Adds the devices of a text in one change, each classified as the entry
// form classifies it, all or none: a refused device stores nothing unless
// --keep-going is given.
command_result import_command(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 2) return {usage_error(line, "import needs one text file", err)};
    const std::string path = database_path(line);
    const bool missing = name_is_free(path);
    bool empty = false;
    if (!missing) {
        const std::optional<device_file> file = device_file::open(path, err);
        if (!file) return {cli_usage_error};
        empty = file->count() == 0;
    }
    // Into no records, the records can go to the new file as they are
    // read, when they come in order: the disk begins at once, and the
    // report is made while it finishes.
    std::optional<imported_devices> devices;
    if (empty) {
        early_change early = import_early_into_empty(line, err);
        if (early.text_failed) return {cli_usage_error};
        if (early.change_failed) return {cli_change_failed};
        if (early.filled) {
            write_pieces(early.report, out);
            return {cli_done, true};
        }
        devices = std::move(early.devices);
    } else if (missing) {
        if (draft_file early(path); early.is_open()) {
            devices = read_import_text(line.words[1], {line.uncoded, false}, err, &early);
            if (!devices) return {cli_usage_error};
            if (devices->written_early) {
                if (const std::optional<command_result> result = import_early_into_new(line, *devices, early, out, err))
                    return *result;
                // Another program made the database meanwhile: the text is
                // read again, for a change of that file.
                return import_command(line, out, err);
            }
        }
    }
    if (!devices) devices = read_import_text(line.words[1], {line.uncoded, false}, err);
    if (!devices) return {cli_usage_error};
    const bool refusals = !devices->refusals.empty();
    if (refusals && !line.keep_going) {
        write_import_report(*devices, true, out);
        return {cli_refused};
    }
    arrange(*devices);
    if (missing) {
        if (const std::optional<command_result> result = import_into_new(line, *devices, out, err)) return *result;
    }
    const merge_choice choose = [&](std::size_t first, std::size_t end, bool in_file) {
        return choose_in_run(*devices, first, end, in_file, line.replace);
    };
    const record_edit unsorted_edit = [&](record_list& records) {
        add_one_by_one(records, *devices, line.replace);
        return stores_any(*devices);
    };
    const std::span<const device_record> sorted(devices->records.data(), devices->mergeable);
    if (!change_database(path, [&] { return db_merge(sorted, choose, unsorted_edit); }, err))
        return {cli_change_failed};
    write_import_report(*devices, false, out);
    return {refusals ? cli_refused : cli_done, stores_any(*devices)};
}

namespace {

// The line that says which device was removed.
void write_deleted(std::size_t number, const device_record& record, std::ostream& out) {
    std::string text = "deleted\t";
    append_number(text, number);
    text += '\t';
    append_key_text(text, record);
    text += '\n';
    out << text;
}

// Removes record N, as list numbers them at the time of the change.
command_result delete_by_number(const command_line& line, const std::string& wanted, std::size_t count,
                                std::ostream& out, std::ostream& err) {
    const std::string path = database_path(line);
    const std::size_t number = record_number(wanted);
    if (number < 1 || number > count) {
        err << "harnex-cli: no device number " << wanted << " (the database has " << count << ")\n";
        return {cli_usage_error};
    }
    device_record chosen;
    std::size_t count_now = count;
    if (!change_database(path, [&] { return db_delete_at(number - 1, chosen, count_now); }, err))
        return {cli_change_failed};
    if (number > count_now) {
        err << "harnex-cli: " << path << ": another program removed records meanwhile; it has "
            << count_now << " now, and nothing was deleted\n";
        return {cli_change_failed};
    }
    write_deleted(number, chosen, out);
    return {cli_done, true};
}

// Removes the one device whose company, product or port holds the text,
// found in the same change that removes it.
command_result delete_by_text(const command_line& line, const std::string& wanted, std::ostream& out,
                              std::ostream& err) {
    std::vector<numbered_record> found;
    const std::string key = search_key(wanted);
    if (!change_database(database_path(line), [&] { return db_delete_matching(key, found); }, err))
        return {cli_change_failed};
    if (!only_match(wanted, found, err)) return {cli_usage_error};
    write_deleted(found.front().index + 1, found.front().record, out);
    return {cli_done, true};
}

}  // namespace

// Removes one device: a record number as list numbers them at the time of
// the change, or a text found in exactly one device's company, product or
// port.
command_result delete_command(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 2)
        return {usage_error(line, "delete needs one device, a record number or a text", err)};
    std::size_t count = 0;
    {
        const std::optional<device_file> file = device_file::open(database_path(line), err);
        if (!file) return {cli_usage_error};
        count = file->count();
    }
    const std::string& wanted = line.words[1];
    // A negative number is a mistyped record number, not a text to look for.
    if (wanted.size() > 1 && wanted[0] == '-' && is_number(wanted.substr(1)))
        return {usage_error(line, "delete takes a record number from 1, not \"" + wanted + "\"", err)};
    return is_number(wanted) ? delete_by_number(line, wanted, count, out, err)
                             : delete_by_text(line, wanted, out, err);
}

}  // namespace harnex

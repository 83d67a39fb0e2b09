// The subcommands of harnex-cli.
#include "cli/cli.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>

#include "domain/cable_plan.h"
#include "domain/device_list.h"
#include "domain/record.h"
#include "domain/record_search.h"
#include "platform/glyphs.h"
#include "storage/database.h"
#include "util/result.h"
#include "util/strings.h"

namespace harnex {
namespace {

constexpr const char* usage =
    "usage: harnex-cli [--home DIR] list [--database FILE]\n"
    "       harnex-cli [--home DIR] cable [--database FILE] [--nets | --wireviz] FIRST SECOND\n"
    "       harnex-cli [--home DIR] export [--database FILE]\n"
    "       harnex-cli [--home DIR] import [--database FILE] [--replace] [--uncoded] TEXTFILE\n"
    "       harnex-cli [--home DIR] delete [--database FILE] N\n";

// One character of the screen's code page as UTF-8.
void append_utf8(std::string& out, unsigned char byte) {
    const char32_t c = cp437_to_unicode(byte);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code page 437 text as UTF-8, trailing blanks removed. Control bytes come
// out as their glyphs, so a damaged record cannot break a script's lines.
std::string utf8(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string out;
    for (const char c : text) append_utf8(out, static_cast<unsigned char>(c));
    return out;
}

template <std::size_t width>
std::string field(const char (&bytes)[width]) {
    return utf8(std::string_view(bytes, strnlen(bytes, width)));  // cut at a NUL, as shown
}

// The options common to the subcommands, and the words left.
struct command_line {
    std::string home;
    std::string database;
    bool nets = false;
    bool wireviz = false;
    bool replace = false;
    bool uncoded = false;
    std::vector<std::string> words;
};

std::optional<command_line> parse(const std::vector<std::string>& arguments, std::ostream& err) {
    command_line line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--home" || word == "--database") {
            if (i + 1 == arguments.size()) {
                err << "harnex-cli: " << word << " needs a folder or file name\n";
                return std::nullopt;
            }
            (word == "--home" ? line.home : line.database) = arguments[++i];
        } else if (word == "--nets") {
            line.nets = true;
        } else if (word == "--wireviz") {
            line.wireviz = true;
        } else if (word == "--replace") {
            line.replace = true;
        } else if (word == "--uncoded") {
            line.uncoded = true;
        } else if (word.size() > 1 && word[0] == '-' && word.find_first_not_of("0123456789", 1) != std::string::npos) {
            err << "harnex-cli: unknown option " << word << '\n' << usage;
            return std::nullopt;
        } else {
            line.words.push_back(word);
        }
    }
    if (line.nets && line.wireviz) {
        err << "harnex-cli: --nets and --wireviz exclude each other\n";
        return std::nullopt;
    }
    return line;
}

std::string database_path(const command_line& line) {
    if (!line.database.empty()) return line.database;
    return line.home.empty() ? "database.dat" : line.home + "/database.dat";
}

// The whole database, or a message naming the file.
// A whole file, or a message naming it.
std::optional<std::string> read_bytes(const std::string& path, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "harnex-cli: " << path << ": " << std::strerror(errno) << '\n';
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        err << "harnex-cli: " << path << ": read error\n";
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<device_record>> read_database(const std::string& path,
                                                        std::ostream& err) {
    const std::optional<std::string> read = read_bytes(path, err);
    if (!read) return std::nullopt;
    const std::string& bytes = *read;
    if (bytes.size() % record_size != 0) {
        err << "harnex-cli: " << path << ": damaged: " << bytes.size()
            << " bytes is not a whole number of " << record_size << "-byte records\n";
        return std::nullopt;
    }
    std::vector<device_record> records(bytes.size() / record_size);
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), bytes.size());
    return records;
}

void write_record_line(std::ostream& out, std::size_t number, const device_record& record) {
    out << number << '\t' << field(record.company) << '\t' << field(record.product) << '\t'
        << field(record.port) << '\t' << field(record.pin_config) << '\n';
}

int list_devices(const std::vector<device_record>& records, std::ostream& out) {
    for (std::size_t i = 0; i < records.size(); ++i) write_record_line(out, i + 1, records[i]);
    return cli_done;
}

// A record number, or a text found in exactly one device's company, product
// or port, a to z matched as A to Z. Index from 0, or none with a message.
std::optional<std::size_t> find_device(const std::vector<device_record>& records,
                                       const std::string& wanted, std::ostream& err) {
    if (!wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos) {
        const unsigned long number = wanted.size() > 9 ? 0 : std::stoul(wanted);
        if (number >= 1 && number <= records.size()) return number - 1;
        err << "harnex-cli: no device number " << wanted << " (the database has "
            << records.size() << ")\n";
        return std::nullopt;
    }
    std::string key = wanted;
    for (char& c : key) c = upcase_char(c);
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (record_contains(records[i], key)) found.push_back(i);
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        err << "harnex-cli: no device matches \"" << wanted << "\"\n";
    } else {
        err << "harnex-cli: \"" << wanted << "\" matches " << found.size() << " devices:\n";
        for (std::size_t i : found) write_record_line(err, i + 1, records[i]);
    }
    return std::nullopt;
}

std::string key_of(int diagram) {
    char key[8];
    std::snprintf(key, sizeof key, "G%02d", diagram);
    return key;
}

bool cable_given(const cable_plan& plan) { return !plan.cable.nets.empty(); }

// The reasons a script sees: why no cable, or the standard diagram's faults.
std::vector<std::string> reasons_of(const cable_plan& plan) {
    if (!plan.obstacles.empty()) return plan.obstacles;
    if (!cable_given(plan)) {
        std::string joined;
        for (const char* line : lookup_message(plan.lookup.outcome)) {
            if (!joined.empty()) joined += ' ';
            joined += line;
        }
        return {joined};
    }
    return plan.standard_faults;
}

// What the design screen shows between its pins line and its closing lines.
void write_screen_lines(const cable_plan& plan, std::ostream& out) {
    if (cable_given(plan)) {
        for (const std::string& line : draw_diagram(plan.cable))
            out << (line.empty() ? "" : utf8(std::string(21, ' ') + line)) << '\n';
        return;
    }
    for (const char* line : lookup_message(plan.lookup.outcome)) out << line << '\n';
    for (const std::string& reason : plan.obstacles) out << reason << '\n';
}

void write_nets(const cable_plan& plan, std::size_t first, std::size_t second, std::ostream& out) {
    const std::size_t left = plan.swapped ? second : first;
    const std::size_t right = plan.swapped ? first : second;
    out << "devices " << left + 1 << ' ' << right + 1 << '\n';
    out << "table "
        << (plan.lookup.outcome == lookup_outcome::diagram ? key_of(plan.lookup.diagram) : "none")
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
    for (const std::string& reason : reasons_of(plan)) out << "reason " << reason << '\n';
}

// A YAML double-quoted string.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// The harness as WireViz input: two DB25 connectors labelled with each used
// pin's signal, one wire for each pin joined across, loops for the rest.
void write_wireviz(const cable_plan& plan, const device_record& left, const device_record& right,
                   std::ostream& out) {
    std::string left_name = field(left.product), right_name = field(right.product);
    if (left_name == right_name) {
        left_name += " (left)";
        right_name += " (right)";
    }
    struct wire {
        int left_pin, right_pin;
    };
    std::vector<wire> wires;
    std::vector<std::pair<int, int>> left_loops, right_loops;
    for (const net& pins : plan.cable.nets) {
        std::vector<int> l, r;
        for (const pin_ref& p : pins) (p.side == 'L' ? l : r).push_back(p.pin);
        if (!l.empty() && !r.empty()) wires.push_back({l.front(), r.front()});
        for (std::size_t i = 1; i < l.size(); ++i) left_loops.emplace_back(l.front(), l[i]);
        for (std::size_t i = 1; i < r.size(); ++i) right_loops.emplace_back(r.front(), r[i]);
    }
    auto connector = [&](const std::string& name, const device_record& record, char side,
                         const std::vector<std::pair<int, int>>& loops) {
        std::vector<int> used;
        for (const net& pins : plan.cable.nets)
            for (const pin_ref& p : pins)
                if (p.side == side) used.push_back(p.pin);
        std::sort(used.begin(), used.end());
        out << "  " << quoted(name) << ":\n    type: DB25\n    subtype: "
            << quoted(field(record.port)) << "\n    pins: [";
        for (std::size_t i = 0; i < used.size(); ++i) out << (i ? ", " : "") << used[i];
        out << "]\n    pinlabels: [";
        for (std::size_t i = 0; i < used.size(); ++i) {
            const std::string label = field(record.pins[used[i] - 1].abbreviation);
            out << (i ? ", " : "") << quoted(label.empty() ? std::to_string(used[i]) : label);
        }
        out << "]\n";
        if (!loops.empty()) {
            out << "    loops:\n";
            for (const auto& [a, b] : loops) out << "      - [" << a << ", " << b << "]\n";
        }
    };
    out << "connectors:\n";
    connector(left_name, left, 'L', left_loops);
    connector(right_name, right, 'R', right_loops);
    out << "cables:\n  W1:\n    wirecount: " << wires.size() << "\n    type: RS-232 cable\n";
    if (!plan.cable.notes.empty()) {
        out << "    notes: " << quoted([&] {
            std::string text;
            for (const std::string& note : plan.cable.notes) text += (text.empty() ? "" : " ") + note;
            return utf8(text);
        }()) << '\n';
    }
    out << "connections:\n  -\n    - " << quoted(left_name) << ": [";
    for (std::size_t i = 0; i < wires.size(); ++i) out << (i ? ", " : "") << wires[i].left_pin;
    out << "]\n    - W1: [";
    for (std::size_t i = 0; i < wires.size(); ++i) out << (i ? ", " : "") << i + 1;
    out << "]\n    - " << quoted(right_name) << ": [";
    for (std::size_t i = 0; i < wires.size(); ++i) out << (i ? ", " : "") << wires[i].right_pin;
    out << "]\n";
}

int design(const command_line& line, const std::vector<device_record>& records, std::ostream& out,
           std::ostream& err) {
    if (line.words.size() != 3) {
        err << "harnex-cli: cable needs two devices, FIRST and SECOND\n" << usage;
        return cli_usage_error;
    }
    const std::optional<std::size_t> first = find_device(records, line.words[1], err);
    if (!first) return cli_usage_error;
    const std::optional<std::size_t> second = find_device(records, line.words[2], err);
    if (!second) return cli_usage_error;
    const cable_plan plan = plan_cable(records[*first], records[*second]);
    if (line.nets) {
        write_nets(plan, *first, *second, out);
    } else if (line.wireviz) {
        if (!cable_given(plan)) {
            for (const std::string& reason : reasons_of(plan)) err << "harnex-cli: " << reason << '\n';
            return cli_no_cable;
        }
        write_wireviz(plan, records[plan.swapped ? *second : *first],
                      records[plan.swapped ? *first : *second], out);
    } else {
        write_screen_lines(plan, out);
    }
    return cable_given(plan) ? cli_done : cli_no_cable;
}

// A change that stored nothing fails with why, naming the file.
result<> change_result(const std::string& path, const change_outcome& outcome) {
    const char* what = "";
    switch (outcome.status) {
        case change_status::done:
        case change_status::not_stored: return {};
        case change_status::no_database: what = "cannot be opened and locked"; break;
        case change_status::not_regular: what = "not a regular file"; break;
        case change_status::lock_given_up:
            what = "another copy is changing the database (waited 10 seconds)";
            break;
        case change_status::read_failed: what = "cannot be read"; break;
        case change_status::backup_failed: what = "its backup cannot be kept"; break;
        case change_status::write_failed:
            what = outcome.disk_full() ? "the disk is full" : "the new file cannot be written";
            break;
        case change_status::rename_failed: what = "the new file cannot take its place"; break;
        case change_status::reopen_failed: return {};  // in place: the change is done
    }
    std::string text = "harnex-cli: " + path + ": " + what;
    if (outcome.error != 0) text += std::string(" (") + std::strerror(outcome.error) + ")";
    return error_text{text + "; nothing was changed\n"};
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
    return changed.ok();
}

std::string key_text(const device_record& record) {
    return field(record.company) + '\t' + field(record.product) + '\t' + field(record.port);
}

// Adds the devices of a text in one rewrite; each is classified as the
// entry form classifies it. Reports each device as stored, replaced,
// skipped (the same company, product and port are stored) or refused.
int import_devices(const command_line& line, const std::string& path, std::ostream& out,
                   std::ostream& err) {
    if (line.words.size() != 2) {
        err << "harnex-cli: import needs one text file\n" << usage;
        return cli_usage_error;
    }
    const std::optional<std::string> text = read_bytes(line.words[1], err);
    if (!text) return cli_usage_error;
    const std::vector<listed_device> devices = read_device_list(*text, line.uncoded);
    std::string report;
    int refused = 0;
    const record_edit add_devices = [&](record_list& records) {
        report.clear();
        refused = 0;
        bool changed = false;
        for (const listed_device& device : devices) {
            if (!device.problem.empty()) {
                report += "refused\t" + device.problem + '\n';
                ++refused;
                continue;
            }
            const auto same = std::find_if(records.begin(), records.end(),
                                           [&](const device_record& r) {
                                               return db_compare_keys(r, device.record) == 0;
                                           });
            const std::string where = "line " + std::to_string(device.line) + '\t' +
                                      key_text(device.record) + '\n';
            if (same != records.end() && !line.replace) {
                report += "skipped\t" + where;
                continue;
            }
            const bool replacing = same != records.end();
            if (replacing) records.erase(same);
            records.insert(records.begin() + static_cast<long>(
                                                 db_insertion_place(records, device.record)),
                           device.record);
            report += (replacing ? "replaced\t" : "stored\t") + where;
            changed = true;
        }
        return changed;
    };
    const bool stored = change_database(path, [&] { return db_change(add_devices); }, err);
    if (!stored) return cli_change_failed;
    out << report;
    return refused > 0 ? cli_refused : cli_done;
}

// Removes record N, as list numbers them.
int delete_device(const command_line& line, const std::string& path,
                  const std::vector<device_record>& records, std::ostream& out,
                  std::ostream& err) {
    if (line.words.size() != 2) {
        err << "harnex-cli: delete needs one record number\n" << usage;
        return cli_usage_error;
    }
    const std::optional<std::size_t> index = find_device(records, line.words[1], err);
    if (!index) return cli_usage_error;
    const device_record chosen = records[*index];
    change_status status = change_status::done;
    const bool stored = change_database(
        path,
        [&] {
            const change_outcome outcome = db_delete(static_cast<int>(*index), chosen).outcome;
            status = outcome.status;
            return outcome;
        },
        err);
    if (!stored) return cli_change_failed;
    if (status == change_status::not_stored) {
        err << "harnex-cli: " << path << ": record " << *index + 1
            << " changed meanwhile; nothing was deleted\n";
        return cli_change_failed;
    }
    out << "deleted\t" << *index + 1 << '\t' << key_text(chosen) << '\n';
    return cli_done;
}

}  // namespace

int run_cli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const std::optional<command_line> line = parse(arguments, err);
    if (!line) return cli_usage_error;
    if (line->words.empty()) {
        err << usage;
        return cli_usage_error;
    }
    const std::string& command = line->words.front();
    if (command != "list" && command != "cable" && command != "export" && command != "import" &&
        command != "delete") {
        err << "harnex-cli: unknown command " << command << '\n' << usage;
        return cli_usage_error;
    }
    if ((command == "list" || command == "export") && line->words.size() != 1) {
        err << "harnex-cli: " << command << " takes no devices\n" << usage;
        return cli_usage_error;
    }
    const std::string path = database_path(*line);
    const std::optional<std::vector<device_record>> records = read_database(path, err);
    if (!records) return cli_usage_error;
    if (command == "import") return import_devices(*line, path, out, err);
    if (command == "list") return list_devices(*records, out);
    if (command == "delete") return delete_device(*line, path, *records, out, err);
    if (command == "export") {
        out << device_list_text(*records);
        return cli_done;
    }
    return design(*line, *records, out, err);
}

}  // namespace harnex

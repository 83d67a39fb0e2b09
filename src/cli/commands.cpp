#include "cli/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/script_text.h"
#include "cli/wireviz.h"
#include "domain/cable_page.h"
#include "domain/cable_plan.h"
#include "domain/device_list.h"
#include "domain/pin_numbering.h"
#include "domain/record.h"
#include "domain/record_search.h"
#include "platform/spooler.h"
#include "storage/database.h"
#include "util/result.h"
#include "util/strings.h"

namespace harnex {
namespace {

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

// The whole database, or a message naming the file.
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

// Why a side given DE-9 numbers cannot have them: its first pin that the
// DE-9 connector lacks. Empty when every side so numbered can.
std::string de9_misfit(const cable_plan& plan, const pin_numbering& numbering,
                       const device_record& left, const device_record& right) {
    for (const char side : {'L', 'R'}) {
        if (numbering.of(side) != connector::de9) continue;
        const int pin = pin_without_de9(plan.cable.nets, side);
        if (pin == 0) continue;
        const device_record& record = side == 'L' ? left : right;
        const std::string name = field(record.pins[pin - 1].abbreviation);
        return std::string("--de9: pin ") + std::to_string(pin) +
               (name.empty() ? "" : " (" + name + ")") + " of the " +
               (side == 'L' ? "left" : "right") + " device has no DE-9 pin";
    }
    return "";
}

// A change that stored nothing fails with why, naming the file.
result<> change_result(const std::string& path, const change_outcome& outcome) {
    const char* what = "";
    switch (outcome.status) {
        case change_status::done:
        case change_status::not_stored: return {};
        case change_status::no_database: what = "cannot be opened and locked"; break;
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
        err << "harnex-cli: " << path << ": " << std::strerror(errno) << '\n';
        return false;
    }
    const change_outcome outcome = change();
    const result<> changed = change_result(path, outcome);
    if (!changed) err << changed.error();
    return changed.ok();
}

std::string key_text(const device_record& record) {
    return field(record.company) + '\t' + field(record.product) + '\t' + field(record.port);
}

}  // namespace

int list_command(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 1) return usage_error(line, "list takes no devices", err);
    const std::optional<std::vector<device_record>> records = read_database(database_path(line), err);
    if (!records) return cli_usage_error;
    for (std::size_t i = 0; i < records->size(); ++i) write_record_line(out, i + 1, (*records)[i]);
    return cli_done;
}

int export_command(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 1) return usage_error(line, "export takes no devices", err);
    const std::optional<std::vector<device_record>> records = read_database(database_path(line), err);
    if (!records) return cli_usage_error;
    out << device_list_text(*records);
    return cli_done;
}

int cable_command(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 3)
        return usage_error(line, "cable needs two devices, FIRST and SECOND", err);
    const std::optional<pin_numbering> numbering = de9_sides(line.de9);
    if (!numbering)
        return usage_error(line, "--de9 takes left, right or both, not \"" + line.de9 + "\"", err);
    if (line.nets && !line.de9.empty())
        return usage_error(line, "--de9 and --nets exclude each other (--nets gives DB25 pins)",
                           err);
    const std::optional<std::vector<device_record>> read = read_database(database_path(line), err);
    if (!read) return cli_usage_error;
    const std::vector<device_record>& records = *read;
    const std::optional<std::size_t> first = find_device(records, line.words[1], err);
    if (!first) return cli_usage_error;
    const std::optional<std::size_t> second = find_device(records, line.words[2], err);
    if (!second) return cli_usage_error;
    const cable_plan plan = plan_cable(records[*first], records[*second]);
    const device_record& left = records[plan.swapped ? *second : *first];
    const device_record& right = records[plan.swapped ? *first : *second];
    if (const std::string misfit = de9_misfit(plan, *numbering, left, right); !misfit.empty())
        return usage_error(line, misfit, err);
    if (line.nets) {
        write_nets(plan, *first, *second, out);
    } else if (line.wireviz) {
        if (!cable_given(plan)) {
            for (const std::string& reason : reasons_of(plan)) err << "harnex-cli: " << reason << '\n';
            return cli_no_cable;
        }
        write_wireviz(plan.cable.nets, cable_note_lines(plan, *numbering), *numbering, left, right,
                      out);
    } else {
        out << page_text(cable_page(plan, records[*first], records[*second], *numbering));
    }
    return cable_given(plan) ? cli_done : cli_no_cable;
}

// Adds the devices of a text in one rewrite; each is classified as the
// entry form classifies it. Reports each device as stored, replaced,
// skipped (the same company, product and port are stored) or refused.
int import_command(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 2) return usage_error(line, "import needs one text file", err);
    const std::string path = database_path(line);
    if (!read_database(path, err)) return cli_usage_error;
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
int delete_command(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 2) return usage_error(line, "delete needs one record number", err);
    const std::string path = database_path(line);
    const std::optional<std::vector<device_record>> read = read_database(path, err);
    if (!read) return cli_usage_error;
    const std::vector<device_record>& records = *read;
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

}  // namespace harnex

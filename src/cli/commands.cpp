#include "cli/commands.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/database_reads.h"
#include "cli/failure_words.h"
#include "cli/find_device.h"
#include "cli/output.h"
#include "cli/script_text.h"
#include "cli/wireviz.h"
#include "domain/cable_page.h"
#include "domain/cable_plan.h"
#include "domain/device_list.h"
#include "domain/hookup_tables.h"
#include "domain/pin_numbering.h"
#include "domain/record.h"
#include "storage/database.h"

namespace harnex {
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

// A change of the database file, with its backup beside it, made by the
// change function once the file is open. True when the change was stored or
// had nothing to store.
bool change_database(const std::string& path, const std::function<change_outcome(const lock_waiter&)>& change,
                     std::ostream& err) {
    if (!db_open_file(path)) {
        report_unopened(path, db_open_failure(), err);
        return false;
    }
    return report_change(path, change(change_waiter()), err);
}

// Writes a text for each record of the named database, numbered from 0, in
// blocks; a subcommand that takes no devices.
int write_each_record(const command_line& line, const char* refusal,
                      void (*append)(std::string& text, std::size_t index, const device_record& record),
                      std::ostream& out, std::ostream& err) {
    if (line.words.size() != 1) return usage_error(line, refusal, err);
    const std::optional<std::size_t> count = open_for_reading(database_path(line), err);
    if (!count) return cli_usage_error;
    block_output output(out);
    const bool read = read_each_block(
        *count,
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
    const auto remove = [&](const lock_waiter& waiter) { return db_delete_at(number - 1, chosen, count_now, waiter); };
    if (!change_database(path, remove, err))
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
    const auto remove = [&](const lock_waiter& waiter) { return db_delete_matching(key, found, waiter); };
    if (!change_database(database_path(line), remove, err))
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
    const std::optional<std::size_t> count = open_for_reading(database_path(line), err);
    if (!count) return {cli_usage_error};
    const std::string& wanted = line.words[1];
    // A negative number is a mistyped record number, not a text to look for.
    if (wanted.size() > 1 && wanted[0] == '-' && is_number(wanted.substr(1)))
        return {usage_error(line, "delete takes a record number from 1, not \"" + wanted + "\"", err)};
    return is_number(wanted) ? delete_by_number(line, wanted, *count, out, err)
                             : delete_by_text(line, wanted, out, err);
}

}  // namespace harnex

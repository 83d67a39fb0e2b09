/*
 * Resolves the words of a command line to devices. find_device and find_pair both go through
 * find_devices, which opens the database, sorts the words into record numbers and texts, and looks
 * for all the texts in one pass. It then walks the words again in their order, reading numbered
 * records singly and taking each text's matches, which only_match must narrow to one. The first
 * word that fails ends the search with a message.
 */
#include "cli/find_device.h"

#include <span>

#include "cli/database_reads.h"
#include "cli/output.h"
#include "domain/record_search.h"
#include "util/strings.h"

namespace harnex {
namespace {

// Whether the word is the number of one of the count records, as list
// prints them.
bool names_record(std::size_t count, const std::string& word) {
    // record_number gives 0 for what is no number, so the lower bound turns those words away too.
    // With 120 records "7" and "007" both name record 7, while "2400" is left to be looked for as
    // text.
    const std::size_t number = record_number(word);
    return number >= 1 && number <= count;
}

// One device by its record number, read on its own.
std::optional<numbered_record> device_by_number(const std::string& wanted, std::ostream& err) {
    // Callers check names_record first, so the number is at least 1 and the subtraction cannot
    // wrap; "1" becomes index 0.
    const std::size_t index = record_number(wanted) - 1;
    const std::optional<device_record> record = read_record(index, err);
    if (!record) return std::nullopt;
    return numbered_record{index, *record};
}

// The devices that texts match, a to z matched as A to Z in the company,
// product or port, found in one pass through the count records.
bool find_texts(std::size_t count, const std::vector<std::string>& texts,
                std::vector<std::vector<numbered_record>>& found, std::ostream& err) {
    std::vector<std::string> keys;
    for (const std::string& text : texts) keys.push_back(search_key(text));
    // found[k] belongs to texts[k], and a text without matches keeps an empty list.
    found.assign(texts.size(), {});
    return read_each_block(
        count,
        [&](std::span<const device_record> block, std::size_t first) {
            for (std::size_t i = 0; i < block.size(); ++i)
                for (std::size_t k = 0; k < keys.size(); ++k)
                    if (record_contains(block[i], keys[k])) found[k].push_back({first + i, block[i]});
        },
        err);
}

// The device each word names: a number is read on its own; the texts are
// looked for in one pass through the file. None after a message.
std::optional<std::vector<numbered_record>> find_devices(const std::string& path,
                                                          const std::vector<std::string>& words,
                                                          std::ostream& err) {
    const std::optional<std::size_t> count = open_for_reading(path, err);
    if (!count) return std::nullopt;
    std::vector<std::string> texts;
    for (const std::string& word : words)
        if (!names_record(*count, word)) texts.push_back(word);
    std::vector<std::vector<numbered_record>> matches;
    if (!texts.empty() && !find_texts(*count, texts, matches, err)) return std::nullopt;
    std::vector<numbered_record> picked;
    // The next entry of matches to use. It moves on only for words that are texts, as matches has
    // no entry for numbers: for "3" and "modem" with 10 records, "3" leaves it at 0 and "modem"
    // takes matches[0].
    std::size_t text = 0;
    for (const std::string& word : words) {
        std::optional<numbered_record> device;
        if (names_record(*count, word)) {
            device = device_by_number(word, err);
        } else if (const std::vector<numbered_record>& found = matches[text++]; is_number(word) && found.empty()) {
            err << "harnex-cli: no device number " << word << " (the database has " << *count
                << "), and no device matches \"" << word << "\"\n";
        } else {
            device = only_match(word, found, err);
        }
        if (!device) return std::nullopt;
        picked.push_back(*device);
    }
    return picked;
}

}  // namespace

std::size_t record_number(const std::string& word) {
    // Twelve digits at most keep std::stoull from throwing out of range; a longer word gives 0, as
    // "0" itself does.
    if (word.empty() || word.size() > 12 || word.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<std::size_t>(std::stoull(word));
}

bool is_number(const std::string& word) {
    // Unlike record_number this has no limit on length, so a word of 13 digits still counts as a
    // number when the message is chosen.
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

std::string search_key(std::string text) {
    for (char& c : text) c = upcase_char(c);
    return text;
}

std::optional<numbered_record> only_match(const std::string& text, const std::vector<numbered_record>& found,
                                          std::ostream& err) {
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        err << "harnex-cli: no device matches \"" << text << "\"\n";
    } else {
        err << "harnex-cli: \"" << text << "\" matches " << found.size() << " devices:\n";
        // Indexes count from 0 and list counts from 1, so the numbers shown can be typed back as
        // the word.
        for (const numbered_record& device : found) write_record_line(err, device.index + 1, device.record);
    }
    return std::nullopt;
}

std::optional<numbered_record> find_device(const std::string& path, const std::string& word,
                                           std::ostream& err) {
    const std::optional<std::vector<numbered_record>> found = find_devices(path, {word}, err);
    if (!found) return std::nullopt;
    // One word went in, so a result holds exactly one device.
    return found->front();
}

std::string connector_misfit(const device_pins& device, std::size_t index, connector kind) {
    const int pin = pin_lacking(device, kind);
    // 0 stands for no such pin, which makes the empty string the answer for a connector that fits.
    if (pin == 0) return "";
    return "harnex-cli: device " + std::to_string(index + 1) + " uses pin " + std::to_string(pin) +
           ", which " + std::string(connector_with_article(kind)) + " lacks";
}

std::optional<device_pair> find_pair(const std::string& path, const std::string& first, const std::string& second,
                                     std::ostream& err) {
    const std::optional<std::vector<numbered_record>> found = find_devices(path, {first, second}, err);
    if (!found) return std::nullopt;
    // The devices come in the order of the words. Nothing here keeps both words from naming the
    // same device.
    return device_pair{(*found)[0], (*found)[1]};
}

}  // namespace harnex

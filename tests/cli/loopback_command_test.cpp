// harnex-cli loopback: the plug's page, its nets for scripts, and the
// refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/cable_page.h"
#include "domain/loopback_plug.h"
#include "domain/port_fixture.h"
#include "support/cli_run.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using namespace harnex::testing;

// The order of the records in SetUp gives the device numbers that the arguments and the expected
// texts use, so a new record belongs at the end. Even there it changes the text that counts 4
// devices, and a further name with "modem" in it changes the one that counts 2 matches.
class loopback_command_test : public console_test {
protected:
    // 1 a PC, 2 a modem, 3 a port that only sends, 4 a synchronous modem.
    void SetUp() override {
        // An override replaces the base SetUp, and GoogleTest calls only the override, so the base
        // one has to be called by hand.
        console_test::SetUp();
        write_database({pc_9pin(), external_modem(),
                        port_record("Sender", "C06", {{2, "TD", 'F'}, {7, "SG", 'N'}}),
                        synchronous_modem()});
    }

    static cli_result run(const std::vector<std::string>& arguments) {
        return run_harnex_cli(arguments);
    }
};

TEST_F(loopback_command_test, nets_give_each_output_first_then_its_inputs) {
    // DEVICE is a number or a part of a name, whatever its case: "sender" finds "Sender". In
    // L20-L6-L8-L22 the output, pin 20, comes first and feeds the three inputs after it. A port
    // with no plug still prints to out, with "plug none" and a reason, so a script tells it by
    // status 1.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    } cases[] = {
        {{"loopback", "--nets", "1"}, 0, "device 1\nplug L2-L3 L4-L5 L20-L6-L8-L22\n"},
        {{"loopback", "--nets", "External"}, 0, "device 2\nplug L3-L2 L6-L4-L20\n"},
        {{"loopback", "--nets", "sender"},
         1,
         "device 3\nplug none\nreason The device has no data input: it cannot read back what it "
         "sends.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const cli_result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(loopback_command_test, the_page_is_the_screens_in_the_kind_asked_for) {
    // The expected page comes from the same domain functions, so this test holds the command to
    // their output and does not check the wording of the page itself.
    const device_record pc = pc_9pin();
    const device_pins pins = read_device_pins(pc);
    const loopback_plug plug = make_loopback_plug(pins);
    // std::pair deduces const char* for both literals, so the two pairs have one type and can
    // share a list although "db25" and "de9" differ in length.
    for (const auto& [kind, end] : {std::pair{"db25", end_numbering{}},
                                    std::pair{"de9", end_numbering{connector::de9}}}) {
        SCOPED_TRACE(kind);
        const cli_result result = run({"loopback", "--kind", kind, "PC 9-pin"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, page_text(loopback_page(pc, pins, plug, end)));
        EXPECT_EQ(result.err, "");
    }
    // Without --kind the page is the db25 one.
    EXPECT_EQ(run({"loopback", "1"}).out, run({"loopback", "--kind", "db25", "1"}).out);
    const cli_result sender = run({"loopback", "3"});
    // The refusal sets status 1 for the full page as it does for --nets, and the reason is again
    // on out.
    EXPECT_EQ(sender.status, 1);
    EXPECT_NE(sender.out.find("The device has no data input"), std::string::npos);
}

TEST_F(loopback_command_test, bad_arguments_end_with_status_2) {
    // In the first two rows the kind is a valid one, but the device uses a pin that the connector
    // lacks: 22 for device 1, 15 for device 4. "rs232" is no kind at all, so there the usage line
    // is expected too. The last row runs cable, to show that it refuses the --kind that loopback
    // takes.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
        bool alone;  // the line without the usage line
    } cases[] = {
        {{"loopback", "--kind", "rj45", "1"},
         "harnex-cli: device 1 uses pin 22, which an RJ45 wired to EIA-561 lacks", true},
        {{"loopback", "--kind", "de9", "4"}, "harnex-cli: device 4 uses pin 15, which a DE-9 lacks",
         true},
        {{"loopback", "--kind", "rs232", "1"},
         "harnex-cli: --kind takes db25, de9, rj45 or roll, not \"rs232\"", false},
        {{"loopback", "--nets", "--kind", "de9", "1"},
         "harnex-cli: --kind and --nets exclude each other (--nets gives DB25 pins)", false},
        {{"loopback"}, "harnex-cli: loopback needs one device, DEVICE", false},
        {{"loopback", "1", "2"}, "harnex-cli: loopback needs one device, DEVICE", false},
        {{"loopback", "--wireviz", "1"}, "harnex-cli: loopback does not take --wireviz", false},
        {{"loopback", "99"},
         "harnex-cli: no device number 99 (the database has 4), and no device matches \"99\"",
         true},
        {{"loopback", "modem"}, "harnex-cli: \"modem\" matches 2 devices:", false},
        {{"cable", "--kind", "de9", "1", "2"}, "harnex-cli: cable does not take --kind", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        testing::expect_bad_arguments(run(c.arguments), c.error, c.alone);
    }
}

}  // namespace
}  // namespace harnex

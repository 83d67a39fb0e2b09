// tools/check_includes.sh, which the build runs over src/: the includes
// that could reach past a layer's view are refused with their file and
// line; the ordinary ones pass.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/test_support.h"

namespace harnex {
namespace {

struct check_outcome {
    int status;
    std::string message;
};

// Runs the check on one file in the test's folder, holding a first line
// and then the include.
check_outcome check(const std::string& include) {
    testing::write_file("layer.cpp", "// a source\n" + include + "\n");
    std::string command = "sh '" HARNEX_SOURCE_DIR "/tools/check_includes.sh' layer.cpp 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string message;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) message += buffer.data();
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, message};
}

using check_includes_test = testing::console_test;

TEST_F(check_includes_test, refuses_each_include_that_could_leave_a_view) {
    struct refused {
        const char* include;
        const char* problem;
    };
    const refused cases[] = {
        {"#include \"../shell/menu.h\"", "climbs out of its folder"},
        {"#include \"domain/../shell/menu.h\"", "climbs out of its folder"},
        {"  #  include <../shell/menu.h>", "climbs out of its folder"},
        {"#include \"..\"", "climbs out of its folder"},
        {"#include \"/work/src/shell/menu.h\"", "names an absolute path"},
        {"#include </usr/include/stdio.h>", "names an absolute path"},
        {"#include HEADER_OF(shell)", "is not a plain"},
        {"#include \"shell/menu.h", "is not a plain"},
    };
    for (const refused& c : cases) {
        check_outcome outcome = check(c.include);
        EXPECT_EQ(outcome.status, 1) << c.include;
        EXPECT_EQ(outcome.message.rfind("layer.cpp:2: error: ", 0), 0u) << c.include << ": " << outcome.message;
        EXPECT_NE(outcome.message.find(c.problem), std::string::npos) << c.include << ": " << outcome.message;
    }
}

TEST_F(check_includes_test, lets_the_names_of_a_view_pass) {
    for (const char* include : {"#include \"domain/record.h\"", "#include <vector>", "#include \"record.h\"",
                                "#include \"domain/hookup..h\"", "// #include in a comment"}) {
        check_outcome outcome = check(include);
        EXPECT_EQ(outcome.status, 0) << include << ": " << outcome.message;
        EXPECT_EQ(outcome.message, "") << include;
    }
}

}  // namespace
}  // namespace harnex

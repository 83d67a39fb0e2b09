/*
 * Checks terminal_type_problem, which judges the type named by TERM and returns an empty text when
 * it will do, or else a sentence for the user. Each case sets TERM through a term_variable, whose
 * destructor restores the former state.
 */
#include "platform/terminal_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace harnex {
namespace {

// Sets TERM (unset for nullopt) for the test, and puts it back afterwards.
class term_variable {
public:
    explicit term_variable(std::optional<std::string> value) {
        // Copied into a string at once, as the setenv below may make the pointer from getenv
        // invalid.
        if (const char* old = std::getenv("TERM")) saved_ = old;
        if (value)
            ::setenv("TERM", value->c_str(), 1);
        else
            ::unsetenv("TERM");
    }
    ~term_variable() {
        // An empty saved_ means that TERM was unset, which is not the same as set to "", so it is
        // unset again.
        if (saved_)
            ::setenv("TERM", saved_->c_str(), 1);
        else
            ::unsetenv("TERM");
    }
    // A copy would restore TERM a second time, at the end of its own life.
    term_variable(const term_variable&) = delete;
    term_variable& operator=(const term_variable&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(terminal_type_test, full_screen_types_pass_and_the_others_are_named_with_what_they_lack) {
    struct {
        std::optional<std::string> term;
        std::string problem;
    } const cases[] = {
        {"xterm-256color", ""},
        {"vt100", ""},
        {"linux", ""},
        {"dumb", "The terminal type \"dumb\" has no cursor addressing, which this program needs."},
        {"glasstty", "The terminal type \"glasstty\" has no cursor addressing, which this program needs."},
        {"lpr", "The terminal type \"lpr\" is a printing terminal, without the screen this program needs."},
        {"unknown", "The terminal type \"unknown\" is not known."},
        {"no-such-terminal", "The terminal type \"no-such-terminal\" is not known."},
        {"", "TERM is not set; this program needs to know the type of the terminal."},
        {std::nullopt, "TERM is not set; this program needs to know the type of the terminal."},
    };
    for (const auto& c : cases) {
        term_variable term(c.term);
        EXPECT_EQ(terminal_type_problem(), c.problem) << c.term.value_or("(unset)");
    }
}

}  // namespace
}  // namespace harnex

// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace nimbrel;
using Action = CommandLine::Action;
using Program = CommandLine::Program;

namespace {

// Takes the list by value so that a braced list in a table or at a call becomes a vector. The
// program's own name is not among the arguments: a plain start is an empty list.
CommandLine parse(Program program, std::vector<const char*> arguments)
{
    return CommandLine::parse(program, arguments);
}

} // namespace

TEST(CommandLine, BothProgramsReadTheSameOptionsAndRefuseTheRest)
{
    struct Case {
        Program program;
        std::vector<const char*> arguments;
        Action action;
        // In the running rows this is true for the status-line program even without arguments, and
        // for the panel only when --status-line is given.
        bool statusLine;
        bool json;
        // Defaulted so that a row using neither of these two options can end after json.
        bool fixedWidth = false;
        bool sparkline = false;
    };
    // Neighbouring rows differ in one thing at a time. The panel refuses --json alone but runs it
    // with --status-line, in either order, while the status-line program takes it alone. The first
    // argument that settles the outcome wins: --bogus before --help is refused, yet --version
    // before --bogus shows the version. A closing "--" with nothing after it is accepted.
    const std::vector<Case> cases{
        {Program::panel, {}, Action::run, false, false},
        {Program::panel, {"--status-line", "--json"}, Action::run, true, true},
        {Program::panel, {"--json", "--status-line", "--"}, Action::run, true, true},
        {Program::panel, {"--json"}, Action::refuse, false, true},
        {Program::panel, {"--bogus", "--help"}, Action::refuse, false, false},
        {Program::panel, {"--version", "--bogus"}, Action::showVersion, false, false},
        {Program::panel, {"-h"}, Action::showHelp, false, false},
        {Program::statusLine, {}, Action::run, true, false},
        {Program::statusLine, {"--json"}, Action::run, true, true},
        {Program::statusLine, {"--help"}, Action::showHelp, true, false},
        {Program::statusLine, {"--version"}, Action::showVersion, true, false},
        // The status line is what --status-line would start; it does not take the option itself.
        {Program::statusLine, {"--status-line"}, Action::refuse, true, false},
        // After "--" nothing is an option, and neither program takes operands.
        {Program::statusLine, {"--", "--help"}, Action::refuse, true, false},
        {Program::statusLine, {"eth0"}, Action::refuse, true, false},
        {Program::panel, {"-"}, Action::refuse, false, false},
        {Program::panel, {"--status-line", "--fixed-width"}, Action::run, true, false, true},
        {Program::panel, {"--fixed-width"}, Action::refuse, false, false, true},
        {Program::statusLine, {"--fixed-width", "--json"}, Action::run, true, true, true},
        {Program::panel, {"--status-line", "--sparkline"}, Action::run, true, false, false, true},
        {Program::panel, {"--sparkline"}, Action::refuse, false, false},
        {Program::statusLine, {"--sparkline", "--json"}, Action::run, true, true, false, true},
    };
    for (const Case& c : cases) {
        // The program's name leads the trace because the same arguments can end differently:
        // --json alone is refused by the panel and runs for the status line.
        std::string shown = std::string(CommandLine::name(c.program));
        for (const char* argument : c.arguments) {
            shown += std::string(" ") + argument;
        }
        SCOPED_TRACE(shown);
        const CommandLine line = parse(c.program, c.arguments);
        EXPECT_EQ(line.action, c.action);
        // Checks both directions at once: a refusal must come with a problem text, and any other
        // action must leave that text empty.
        EXPECT_EQ(line.action == Action::refuse, !line.problem.empty()) << line.problem;
        // The options count only for a line that runs. The panel's lone --json row has json set to
        // true beside refuse, and nothing compares it.
        if (c.action == Action::run) {
            EXPECT_EQ(line.statusLine, c.statusLine);
            EXPECT_EQ(line.json, c.json);
            EXPECT_EQ(line.fixedWidth, c.fixedWidth);
            EXPECT_EQ(line.sparkline, c.sparkline);
        }
    }
}

namespace {

// A command line of a mode that runs and ends (--usage, --apps): run or refused, with --json or
// without.
struct ModeCase {
    Program program;
    // Needs at least one argument: expectModeCases names a case by the last one, and back() on an
    // empty vector is undefined.
    std::vector<const char*> arguments;
    // False expects a refusal; help and version have no place in these tables.
    bool runs;
    bool json = false;
};

// The mode is passed as a pointer to a bool member, so one loop serves both tables: with
// &CommandLine::usage, line.*mode reads line.usage, and with &CommandLine::apps it reads
// line.apps.
void expectModeCases(const std::vector<ModeCase>& cases, bool CommandLine::*mode)
{
    for (const ModeCase& c : cases) {
        const CommandLine line = parse(c.program, c.arguments);
        SCOPED_TRACE(c.arguments.back());
        // The problem text is added so that a row refused against expectation says why.
        EXPECT_EQ(line.action, c.runs ? Action::run : Action::refuse) << line.problem;
        if (c.runs) {
            EXPECT_TRUE(line.*mode);
            EXPECT_EQ(line.json, c.json);
        }
    }
}

} // namespace

// --usage prints the stored usage in either program, as a table or with --json as JSON; the
// options of a running line do not go with it.
TEST(CommandLine, UsageTakesOnlyJson)
{
    // The last two rows pair --usage with options the status-line program runs with on their own,
    // so it is the combination that is refused, not the option.
    expectModeCases(
        {
            {Program::panel, {"--usage"}, true},
            {Program::panel, {"--usage", "--json"}, true, true},
            {Program::panel, {"--json", "--usage"}, true, true},
            {Program::statusLine, {"--usage", "--json"}, true, true},
            {Program::panel, {"--usage", "--status-line"}, false},
            {Program::panel, {"--usage", "--fixed-width"}, false},
            {Program::statusLine, {"--usage", "--sparkline"}, false},
            {Program::statusLine, {"--usage", "--interface", "eth0"}, false},
        },
        &CommandLine::usage);
}

// --apps shows who uses the connection in either program, as a table or as JSON, of the
// interface named if one is.
TEST(CommandLine, AppsTakesJsonAndAnInterface)
{
    // Unlike --usage, --apps runs together with --interface. The loop checks that such a line runs
    // and is JSON, not which interface was kept. Two modes in one line, --apps with --usage, are
    // refused.
    expectModeCases(
        {
            {Program::panel, {"--apps"}, true},
            {Program::panel, {"--apps", "--json"}, true, true},
            {Program::statusLine, {"--json", "--apps", "--interface", "eth0"}, true, true},
            {Program::panel, {"--apps", "--status-line"}, false},
            {Program::panel, {"--apps", "--activity"}, false},
            {Program::statusLine, {"--apps", "--usage"}, false},
            {Program::statusLine, {"--apps", "--sparkline"}, false},
        },
        &CommandLine::apps);
}

TEST(CommandLine, AnInterfaceNamedForTheRun)
{
    struct Case {
        Program program;
        std::vector<const char*> arguments;
        std::optional<std::string> interfaceName; // absent: refused
    };
    // The name may be the next argument or follow an equals sign, and the last one given wins:
    // eth0 and then eth1 yields eth1. Refused are a missing name, an empty one, one with slashes,
    // and one of 19 characters, as Linux allows at most 15 and no slash.
    const std::vector<Case> cases{
        {Program::statusLine, {"--interface", "veth1"}, "veth1"},
        {Program::statusLine, {"--interface=wlp2s0", "--json"}, "wlp2s0"},
        {Program::panel, {"--status-line", "--interface", "eth0"}, "eth0"},
        {Program::statusLine, {"--interface", "eth0", "--interface", "eth1"}, "eth1"},
        {Program::panel, {"--interface", "eth0"}, std::nullopt}, // not without the status line
        {Program::statusLine, {"--interface"}, std::nullopt},
        {Program::statusLine, {"--interface="}, std::nullopt},
        {Program::statusLine, {"--interface", "../../etc"}, std::nullopt},
        {Program::statusLine, {"--interface", "a-name-far-too-long"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments) {
            shown += std::string(" ") + argument;
        }
        SCOPED_TRACE(shown);
        const CommandLine line = parse(c.program, c.arguments);
        // The optional carries the expected action too: a name means the line runs, none means it
        // is refused.
        EXPECT_EQ(line.action, c.interfaceName ? Action::run : Action::refuse) << line.problem;
        if (c.interfaceName) {
            EXPECT_EQ(line.interfaceName, c.interfaceName);
        }
    }
}

TEST(CommandLine, HelpNamesEveryOptionTheProgramTakes)
{
    const std::string panel = CommandLine::helpText(Program::panel);
    const std::string statusLine = CommandLine::helpText(Program::statusLine);
    for (const char* option : {"--status-line", "--json", "--fixed-width", "--interface", "--apps",
                               "--help", "--version"}) {
        EXPECT_NE(panel.find(option), std::string::npos) << option;
        // Compared as a string_view, since comparing the pointer with a literal would compare
        // addresses rather than text.
        if (std::string_view(option) != "--status-line") {
            EXPECT_NE(statusLine.find(option), std::string::npos) << option;
        }
    }
    EXPECT_TRUE(statusLine.starts_with("Usage: nimbrel-status-line"));
    // The usage line's nimbrel-status-line does not trip this search: it has a single dash before
    // "status", while the option has two.
    EXPECT_EQ(statusLine.find("--status-line"), std::string::npos);
}

// --install-panel-widget installs the panel's own widget and ends: the panel's alone, and alone.
TEST(CommandLine, InstallingThePanelWidgetGoesAlone)
{
    EXPECT_TRUE(parse(Program::panel, {"--install-panel-widget"}).installPanelWidget);
    EXPECT_EQ(parse(Program::panel, {"--install-panel-widget"}).action, Action::run);
    EXPECT_NE(CommandLine::helpText(Program::panel).find("--install-panel-widget"),
              std::string::npos);
    // Refused for the status-line program even by itself, and for the panel with another mode on
    // either side. The vector's type is spelled out because nested braces alone give the loop no
    // type to deduce.
    for (const auto& [program, arguments] :
         std::vector<std::pair<Program, std::vector<const char*>>>{
             {Program::statusLine, {"--install-panel-widget"}},
             {Program::panel, {"--install-panel-widget", "--activity"}},
             {Program::panel, {"--usage", "--install-panel-widget"}}}) {
        EXPECT_EQ(parse(program, arguments).action, Action::refuse) << arguments.back();
    }
}

// --activity opens the panel's activity window; it is the panel's alone.
TEST(CommandLine, ActivityIsThePanelsAlone)
{
    EXPECT_TRUE(parse(Program::panel, {"--activity"}).activity);
    EXPECT_EQ(parse(Program::panel, {"--activity"}).action, Action::run);
    // The first row has --activity alone, so there the program is the reason for the refusal; in
    // the panel's rows it is the second option, whether --activity comes first or last.
    for (const auto& [program, arguments] :
         std::vector<std::pair<Program, std::vector<const char*>>>{
             {Program::statusLine, {"--activity"}},
             {Program::panel, {"--activity", "--usage"}},
             {Program::panel, {"--status-line", "--activity"}}}) {
        EXPECT_EQ(parse(program, arguments).action, Action::refuse) << arguments.back();
    }
}

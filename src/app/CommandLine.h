// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nimbrel {

// The options of the two programs, `nimbrel` and `nimbrel-status-line`. Neither takes operands;
// "--" ends the options, as everywhere.
struct CommandLine {
    enum class Program { panel, statusLine };
    enum class Action { run, showHelp, showVersion, refuse };

    Program program = Program::panel;
    Action action = Action::run;
    bool statusLine = false;
    bool json = false;
    bool fixedWidth = false;
    // --sparkline: the text ends with the last seconds in block characters.
    bool sparkline = false;
    // --activity: open the activity window, of the running panel if there is one.
    bool activity = false;
    // --install-panel-widget: put Nimbrel's own panel widget for this desktop among the user's
    // and turn it on, then end.
    bool installPanelWidget = false;
    // --usage: print the stored usage and end.
    bool usage = false;
    // --apps: show which programs use the connection, each second.
    bool apps = false;
    // --interface NAME: the interface measured in this run, whatever the preferences say.
    std::optional<std::string> interfaceName;
    // Why the command line was refused, for `refuse`.
    std::string problem;

    static CommandLine parse(Program program, std::span<const char* const> arguments);
    // For a command line that does not run the program: prints the help, the version or the
    // refusal, and gives the exit status. Nothing for one that runs.
    std::optional<int> answerWithoutRunning(std::FILE* output, std::FILE* errors) const;
    static std::string helpText(Program program);
    static std::string versionText(Program program);
    static std::string_view name(Program program);

    // The exit status for a refused command line, as for other command-line tools.
    static constexpr int usageError = 2;
};

} // namespace nimbrel

// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "measurement/NetworkInterface.h"
#include "preferences/AppConfiguration.h"

#include <string>
#include <utility>

namespace nimbrel {

std::string_view CommandLine::name(Program program)
{
    return program == Program::panel ? "nimbrel" : "nimbrel-status-line";
}

// Works in two passes: the loop reads the arguments from left to right and stops at the first it
// cannot accept, then the checks below refuse combinations that do not belong together. The
// arguments must not include the program's own name, which would be refused as unexpected.
CommandLine CommandLine::parse(Program program, std::span<const char* const> arguments)
{
    CommandLine line;
    line.program = program;
    // The status-line program behaves as if --status-line had been given, so the flag alone does
    // not show that the user typed it; the checks below also compare the program for that reason.
    line.statusLine = program == Program::statusLine;
    // Returns a copy of the line as read so far, with the program already set, so the refusal can
    // be printed under the right name.
    auto refuse = [&](std::string problem) {
        line.action = Action::refuse;
        line.problem = std::move(problem);
        return line;
    };
    bool optionsEnded = false;
    bool nameExpected = false;
    for (const char* raw : arguments) {
        std::string_view argument = raw;
        // The argument after --interface is taken as the name whatever it looks like: in
        // "--interface --json" the name is "--json", and JSON is not turned on. Whether the name
        // is acceptable is checked after the loop.
        if (nameExpected) {
            nameExpected = false;
            line.interfaceName = std::string(argument);
            continue;
        }
        // Here the name is what follows the equals sign, even if that is nothing; an empty name
        // still counts as given and goes through the same check. When the option is repeated the
        // last name wins, so "--interface eth0 --interface=wlan0" measures wlan0.
        if (!optionsEnded && argument.starts_with("--interface=")) {
            line.interfaceName =
                std::string(argument.substr(std::string_view("--interface=").size()));
            continue;
        }
        // Neither program takes plain arguments, so after "--" whatever follows is refused, even a
        // known option: "-- --json" reports --json as unexpected. A lone "-" is treated as a plain
        // argument too.
        if (optionsEnded || !argument.starts_with('-') || argument == "-") {
            return refuse("unexpected argument " + std::string(argument));
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            // Answers at once, without looking at later arguments or at combinations: "--help
            // --bogus" shows the help, while "--bogus --help" is refused.
            line.action = Action::showHelp;
            return line;
        } else if (argument == "--version") {
            line.action = Action::showVersion;
            return line;
        } else if (argument == "--json") {
            line.json = true;
        } else if (argument == "--fixed-width") {
            line.fixedWidth = true;
        } else if (argument == "--sparkline") {
            line.sparkline = true;
        } else if (argument == "--interface") {
            nameExpected = true;
        } else if (argument == "--status-line" && program == Program::panel) {
            line.statusLine = true;
        } else if (argument == "--activity" && program == Program::panel) {
            line.activity = true;
        } else if (argument == "--install-panel-widget" && program == Program::panel) {
            line.installPanelWidget = true;
        } else if (argument == "--usage") {
            line.usage = true;
        } else if (argument == "--apps") {
            line.apps = true;
        } else {
            return refuse("unknown option " + std::string(argument));
        }
    }
    // Still set only when --interface was the very last argument.
    if (nameExpected) {
        return refuse("--interface needs an interface name");
    }
    if (line.interfaceName && !NetworkInterface::isValidName(*line.interfaceName)) {
        return refuse("\"" + *line.interfaceName + "\" is not an interface name");
    }
    // Counts the arguments as typed, so even a repeated --install-panel-widget or an added "--" is
    // refused.
    if (line.installPanelWidget && arguments.size() != 1) {
        return refuse("--install-panel-widget goes alone");
    }
    // If both conflicting options are present, the message names --usage.
    if (line.activity && (line.statusLine || line.usage)) {
        return refuse(std::string("--activity does not go with ") +
                      (line.usage ? "--usage" : "--status-line"));
    }
    // Checked before --usage and the general rules, and returns early: --json and --interface are
    // allowed with --apps, though the last check would refuse them in the panel program without
    // --status-line.
    if (line.apps) {
        // The order of this list, not that of the command line, decides which conflict is named:
        // "--sparkline --fixed-width --apps" complains about --fixed-width.
        for (const auto& [given, option] :
             {std::pair{line.fixedWidth, "--fixed-width"}, std::pair{line.sparkline, "--sparkline"},
              std::pair{line.usage, "--usage"}, std::pair{line.activity, "--activity"},
              std::pair{line.statusLine && program == Program::panel, "--status-line"}}) {
            if (given) {
                return refuse(std::string(option) + " does not go with --apps");
            }
        }
        return line;
    }
    // Of the output options only --json goes with --usage. A request for --apps as well never gets
    // here, as it was refused above.
    if (line.usage) {
        for (const auto& [given, option] :
             {std::pair{line.fixedWidth, "--fixed-width"}, std::pair{line.sparkline, "--sparkline"},
              std::pair{line.interfaceName.has_value(), "--interface"},
              std::pair{line.statusLine && program == Program::panel, "--status-line"}}) {
            if (given) {
                return refuse(std::string(option) + " does not go with --usage");
            }
        }
        return line;
    }
    // Applies to the panel program in effect, since statusLine is set from the beginning in the
    // other one. It also covers --activity: "nimbrel --activity --json" is refused because --json
    // goes with --status-line.
    for (const auto& [given, option] :
         {std::pair{line.json, "--json"}, std::pair{line.fixedWidth, "--fixed-width"},
          std::pair{line.sparkline, "--sparkline"},
          std::pair{line.interfaceName.has_value(), "--interface"}}) {
        if (given && !line.statusLine) {
            return refuse(std::string(option) + " goes with --status-line");
        }
    }
    return line;
}

// Gives the exit code when printing a text is all there is to do, and nothing when the program
// should go on and run. Requested texts go to the output with code 0, refusals to the error
// stream, so a script reading the output does not take a complaint for data.
std::optional<int> CommandLine::answerWithoutRunning(std::FILE* output, std::FILE* errors) const
{
    switch (action) {
    case Action::showHelp:
        std::fputs(helpText(program).c_str(), output);
        return 0;
    case Action::showVersion:
        std::fputs(versionText(program).c_str(), output);
        return 0;
    case Action::refuse:
        // An unknown option to the panel program reads "nimbrel: unknown option --foo (try
        // --help)".
        std::fputs((std::string(name(program)) + ": " + problem + " (try --help)\n").c_str(),
                   errors);
        return usageError;
    case Action::run:
        break;
    }
    return std::nullopt;
}

// Written by hand apart from parse, so an option added or changed there needs its text changed
// here, in both versions if both programs accept it. The lines are broken and indented by hand as
// well.
std::string CommandLine::helpText(Program program)
{
    if (program == Program::panel) {
        return "Usage: nimbrel [--status-line [--json] [--fixed-width] [--sparkline]\n"
               "               [--interface NAME]] [--activity] [--usage [--json]]\n"
               "               [--apps [--json] [--interface NAME]] [--install-panel-widget]\n"
               "               [--help] [--version]\n"
               "\n"
               "Shows how fast data flows through the network connection in use.\n"
               "\n"
               "  --status-line  print the title as a line each time it changes, for\n"
               "                 terminals, tmux, i3blocks and polybar\n"
               "  --json         with --status-line: one JSON object per line for every\n"
               "                 measurement and path change (for waybar)\n"
               "  --fixed-width  with --status-line: lead each speed with figure spaces\n"
               "                 so that the text keeps its width as digits change\n"
               "  --sparkline    with --status-line: end the text with the last 8 seconds\n"
               "                 in block characters\n"
               "  --interface NAME\n"
               "                 with --status-line: measure this interface, whatever the\n"
               "                 route and the settings say\n"
               "  --activity     open the activity window (of the Nimbrel already running,\n"
               "                 if there is one)\n"
               "  --usage        print how much was used today, yesterday, in the last 7\n"
               "                 days, this month and last month (with --json, as one\n"
               "                 JSON object)\n"
               "  --apps         show which programs use the connection, refreshed each\n"
               "                 second; q quits (with --json, one JSON object a second)\n"
               "  --install-panel-widget\n"
               "                 put Nimbrel's own panel widget for this desktop (GNOME\n"
               "                 Shell's extension, Plasma's widget) from this build among\n"
               "                 your own, and turn it on\n"
               "  --help         show this text\n"
               "  --version      show the version\n";
    }
    // Leaves out --status-line, --activity and --install-panel-widget, which parse refuses for
    // this program.
    return "Usage: nimbrel-status-line [--json] [--fixed-width] [--sparkline]\n"
           "                           [--interface NAME] [--usage [--json]]\n"
           "                           [--apps [--json] [--interface NAME]] [--help]\n"
           "                           [--version]\n"
           "\n"
           "Prints how fast data flows through the network connection in use, as a line\n"
           "each time it changes, for terminals, tmux, i3blocks and polybar.\n"
           "\n"
           "  --json         one JSON object per line for every measurement and path\n"
           "                 change (for waybar)\n"
           "  --fixed-width  lead each speed with figure spaces so that the text keeps\n"
           "                 its width as digits change\n"
           "  --sparkline    end the text with the last 8 seconds in block characters\n"
           "  --interface NAME\n"
           "                 measure this interface, whatever the route and the settings\n"
           "                 say\n"
           "  --usage        print how much was used today, yesterday, in the last 7\n"
           "                 days, this month and last month (with --json, as one JSON\n"
           "                 object)\n"
           "  --apps         show which programs use the connection, refreshed each\n"
           "                 second; q quits (with --json, one JSON object a second)\n"
           "  --help         show this text\n"
           "  --version      show the version\n";
}

std::string CommandLine::versionText(Program program)
{
    std::string text;
    // The status-line program puts its own command name first and the application's name in
    // brackets; the panel program gives the application's name alone. Version and build number
    // follow in the same form for both.
    if (program == Program::statusLine) {
        text.append(name(program)).append(" (").append(AppConfiguration::appName).append(")");
    } else {
        text.append(AppConfiguration::appName);
    }
    return text.append(" ")
        .append(AppConfiguration::Version::versionString())
        .append(" (build ")
        .append(AppConfiguration::Version::buildNumber())
        .append(")\n");
}

} // namespace nimbrel

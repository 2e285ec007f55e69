// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemLoginItemProvider.h"

#include "base/linux/DesktopEntry.h"
#include "base/AtomicFile.h"
#include "base/FileContents.h"
#include "base/InstalledIcon.h"
#include "base/RunningProgram.h"
#include "base/XdgBaseDirectories.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace nimbrel {

namespace {

// Keeps launch at login in one user autostart file, and derives the status from that file on each
// call instead of remembering it. Registering builds the full text with entryText and replaces the
// file through writeEntry. Unregistering deletes it, or overwrites it with a hidden entry when an
// enabled system-wide one would take over. The marker key in that hidden entry lets status() tell
// it from an entry the user switched off. Opening the settings tries the known tools in order and
// falls back to the folder.
constexpr mode_t entryPermissions = 0644;
// As XDG asks for configuration folders it creates.
constexpr mode_t folderPermissions = 0700;
// Marks the entry that unregistering leaves to hide a system-wide one: it is not a registration.
constexpr std::string_view unregisteredKey = "X-Nimbrel-Unregistered";

// Startup-applications tools of the common desktops, most common first.
constexpr std::array startupTools{"gnome-session-properties", "xfce4-session-settings",
                                  "mate-session-properties", "lxqt-config-session"};

// Any read failure becomes an absent value, so callers treat an unreadable entry like a missing
// one.
std::optional<std::string> readText(const std::filesystem::path& file)
{
    FileContents contents = FileContents::read(file);
    if (!contents.ok()) {
        return std::nullopt;
    }
    // The move is needed to avoid a copy: a member of a local is not moved implicitly on return.
    return std::move(contents.bytes);
}

// Either key is enough, and a missing key counts as on. Only the exact lower-case words match.
bool isSwitchedOff(const std::map<std::string, std::string>& keys)
{
    const auto hidden = keys.find("Hidden");
    const auto enabled = keys.find("X-GNOME-Autostart-enabled");
    return (hidden != keys.end() && hidden->second == "true") ||
           (enabled != keys.end() && enabled->second == "false");
}

// Directories usually carry the execute bit too, hence the regular-file test. The error_code
// overload makes a missing path yield false instead of throwing.
bool isExecutable(const std::filesystem::path& program)
{
    std::error_code error;
    return std::filesystem::is_regular_file(program, error) && ::access(program.c_str(), X_OK) == 0;
}

// The program an entry starts: TryExec when it names one, else the first argument of Exec. A
// bare name is looked up in PATH, as the session would.
std::optional<std::filesystem::path> entryProgram(const std::map<std::string, std::string>& keys)
{
    std::string program;
    // The two keys are encoded differently: TryExec is one escaped string, Exec a quoted command
    // line that has to be split. A TryExec that is present decides alone, even when empty.
    if (const auto tryExec = keys.find("TryExec"); tryExec != keys.end()) {
        program = DesktopEntry::unescapeString(tryExec->second);
    } else if (const auto exec = keys.find("Exec"); exec != keys.end()) {
        const auto arguments = DesktopEntry::parseExec(exec->second);
        if (!arguments || arguments->empty()) {
            return std::nullopt;
        }
        program = arguments->front();
    }
    if (program.empty()) {
        return std::nullopt;
    }
    // "nimbrel" is searched for in PATH, while "/usr/bin/nimbrel" is returned unchecked; status()
    // tests whether it can be run.
    if (program.find('/') == std::string::npos) {
        const QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
        if (found.isEmpty()) {
            return std::nullopt;
        }
        return std::filesystem::path(found.toStdString());
    }
    return std::filesystem::path(program);
}

// The installed icon by its theme name; installed under a prefix the desktop does not search,
// by its file.
std::string iconValue()
{
    const InstalledIcon& icon = InstalledIcon::current(InstalledIcon::Kind::application);
    if (!icon.themeDirectory) {
        return icon.name;
    }
    return (*icon.themeDirectory / "hicolor" / "scalable" / "apps" / (icon.name + ".svg")).string();
}

// Each argument stays separate, so a folder name with spaces arrives whole. True means the process
// started, not that it succeeded.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const auto& argument : arguments) {
        list.push_back(QString::fromStdString(argument));
    }
    return QProcess::startDetached(QString::fromStdString(program), list);
}

void writeEntry(const std::string& text)
{
    const auto path = SystemLoginItemProvider::userEntryPath();
    if (auto error = AtomicFile::write(path, text, entryPermissions, folderPermissions)) {
        throw LoginItemError("Could not write the startup entry " + path.string() + ": " + *error);
    }
}

} // namespace

// An empty launcher is replaced here, so m_launcher can be called without a check; calling an
// empty std::function would throw.
SystemLoginItemProvider::SystemLoginItemProvider(std::optional<std::filesystem::path> program,
                                                 Launcher launcher)
    : m_program(std::move(program)),
      m_launcher(launcher ? std::move(launcher) : Launcher(startDetached))
{}

std::filesystem::path SystemLoginItemProvider::userEntryPath()
{
    return XdgBaseDirectories::configHome() / "autostart" / entryName;
}

// Worked out on each call when no program was given, so a copy installed later is picked up by the
// next registration.
std::filesystem::path SystemLoginItemProvider::program() const
{
    if (m_program) {
        return *m_program;
    }
    const std::filesystem::path installed = NIMBREL_INSTALLED_PROGRAM;
    return isExecutable(installed) ? installed : RunningProgram::file();
}

// The order of the tests matters: the marker comes before the plain switched-off test, which would
// otherwise report an unregistered entry as requiresApproval. The program is looked at only for an
// entry that is on.
LoginItemStatus SystemLoginItemProvider::status() const
{
    const auto text = readText(userEntryPath());
    if (!text) {
        return LoginItemStatus::notRegistered;
    }
    const auto keys = DesktopEntry::readGroup(*text);
    // The marker counts only while the entry is off. If something turns the entry back on but
    // leaves the marker, it is judged like any other registration.
    if (const auto marker = keys.find(std::string(unregisteredKey));
        marker != keys.end() && marker->second == "true" && isSwitchedOff(keys)) {
        return LoginItemStatus::notRegistered;
    }
    if (isSwitchedOff(keys)) {
        return LoginItemStatus::requiresApproval;
    }
    const auto program = entryProgram(keys);
    if (!program || !isExecutable(*program)) {
        return LoginItemStatus::notFound;
    }
    return LoginItemStatus::enabled;
}

std::string SystemLoginItemProvider::entryText(const std::filesystem::path& program, bool hidden)
{
    const std::string path = program.string();
    const auto exec = DesktopEntry::quoteExecArgument(path);
    // The path must be absolute, because a relative one would depend on the working directory of
    // the session that starts it.
    if (!exec || !program.is_absolute()) {
        throw LoginItemError("Nimbrel's program path cannot be written into a startup entry "
                             "safely (it holds a line break, another control character or text "
                             "that is not UTF-8): " +
                             DesktopEntry::escapeString(path));
    }
    // The path goes in twice, quoted for Exec and escaped for TryExec. entryProgram reads TryExec
    // first, so status() checks the very path written here.
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Nimbrel\n"
                       "Comment=Shows how fast data flows through the network connection in use\n"
                       "Icon=" +
                       DesktopEntry::escapeString(iconValue()) +
                       "\n"
                       "Exec=" +
                       *exec +
                       "\n"
                       "TryExec=" +
                       DesktopEntry::escapeString(path) +
                       "\n"
                       "Terminal=false\n";
    // Hidden does the switching off; the marker only records that unregistering did it. Both are
    // needed for status() to answer notRegistered.
    if (hidden) {
        text += "Hidden=true\n" + std::string(unregisteredKey) + "=true\n";
    } else {
        text += "X-GNOME-Autostart-enabled=true\n";
    }
    return text;
}

// Replaces whatever entry is there, so it also turns a hidden or switched-off one back on. Throws
// LoginItemError when the path cannot be written into an entry or the file cannot be saved.
void SystemLoginItemProvider::register_()
{
    writeEntry(entryText(program(), false));
}

void SystemLoginItemProvider::unregister()
{
    // A system-wide entry of the same name would still start Nimbrel; the user's own entry with
    // Hidden=true is how the XDG autostart specification switches it off.
    for (const auto& folder : XdgBaseDirectories::configDirs()) {
        const auto text = readText(folder / "autostart" / entryName);
        // A system-wide entry that is already off needs no override.
        if (text && !isSwitchedOff(DesktopEntry::readGroup(*text))) {
            writeEntry(entryText(program(), true));
            // The user's entry must stay in place to do the hiding, so the removal below is
            // skipped.
            return;
        }
    }
    const auto path = userEntryPath();
    // A file that is already gone counts as success, so unregistering twice does no harm.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        throw LoginItemError("Could not remove the startup entry " + path.string() + ": " +
                             std::strerror(errno));
    }
}

void SystemLoginItemProvider::openSystemSettingsLoginItems()
{
    for (const char* tool : startupTools) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        // A tool that is installed but fails to start does not end the search; the next one is
        // tried.
        if (!found.isEmpty() && m_launcher(found.toStdString(), {})) {
            return;
        }
    }
    const auto folder = userEntryPath().parent_path();
    std::error_code error;
    // The folder may not exist before the first registration. A failure here is ignored, and the
    // file manager is asked to open the path anyway.
    std::filesystem::create_directories(folder, error);
    m_launcher("xdg-open", {folder.string()});
}

} // namespace nimbrel

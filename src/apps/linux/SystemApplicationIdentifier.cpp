// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemApplicationIdentifier.h"

#include "base/FileContents.h"
#include "base/TextLines.h"
#include "base/XdgBaseDirectories.h"
#include "base/linux/DesktopEntry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbrel {

namespace {

namespace fs = std::filesystem;

// Below this, uids are the system's (login.defs' SYS_UID_MAX is 999 on Debian).
constexpr uid_t firstUserUid = 1000;

// `text` with each escape of the form `marker` and `digits` digits in `base` undone: systemd
// writes a unit name's dashes as "\x2d", mountinfo a path's spaces as "\040".
std::string unescaped(std::string_view text, std::string_view marker, std::size_t digits, int base)
{
    // With marker "\x", two digits and base 16, "a\x2db" gives "a-b": at the backslash, "2d" is
    // read as 0x2d and the loop goes on at "b". An escape that is cut short or has a bad digit is
    // copied as it stands.
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t first = at + marker.size();
        if (text.substr(at).starts_with(marker) && first + digits <= text.size()) {
            unsigned value = 0;
            const char* last = text.data() + first + digits;
            const auto [end, error] = std::from_chars(text.data() + first, last, value, base);
            // from_chars stops at a bad digit without an error, so "\x2g" would pass as 2 if the
            // end were not compared as well.
            if (error == std::errc() && end == last) {
                plain += static_cast<char>(value);
                // On the escape's last digit, as the loop's own step moves past it.
                at = first + digits - 1;
                continue;
            }
        }
        plain += text[at];
    }
    return plain;
}

std::string unescapeUnitPart(std::string_view part)
{
    return unescaped(part, "\\x", 2, 16);
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    // Empty parts are kept and there is at least one, even for empty text: "a--b" gives "a", ""
    // and "b". Callers rely on this when they take the last part unchecked. The parts are views,
    // so `text` must outlive them.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // Without a further separator `end` is npos, and substr cuts the oversized length down to
        // the rest of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// `prefix` then `text`. Built by appending: GCC 12 warns, wrongly, of an overlapping copy in
// `"literal" + text` once optimised (-Wrestrict).
std::string prefixed(std::string_view prefix, std::string_view text)
{
    std::string joined(prefix);
    joined += text;
    return joined;
}

bool allDigits(std::string_view text)
{
    // Empty text is refused explicitly, as all_of would accept it. The cast is needed because
    // isdigit is undefined for negative values.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

SystemApplicationIdentifier::Places SystemApplicationIdentifier::systemPlaces()
{
    Places places;
    // Without a cgroup v2 mount the root stays empty; cgroupPath then finds nothing, and sockets
    // are told apart by process and uid.
    places.cgroupRoot =
        cgroupRootIn(FileContents::read("/proc/self/mountinfo").bytes).value_or(fs::path());
    // The user's own directory goes first, because desktopEntry stops at the first directory that
    // has the file.
    places.dataDirs.push_back(XdgBaseDirectories::dataHome());
    for (const auto& directory : XdgBaseDirectories::dataDirs()) {
        places.dataDirs.push_back(directory);
    }
    places.uid = ::getuid();
    return places;
}

SystemApplicationIdentifier::SystemApplicationIdentifier(Places places)
    : m_places(std::move(places))
{}

std::optional<fs::path> SystemApplicationIdentifier::cgroupRootIn(std::string_view mountInfo)
{
    for (const std::string_view line : splitLines(mountInfo)) {
        // "36 25 0:31 / /sys/fs/cgroup/unified rw,relatime shared:10 - cgroup2 cgroup2 rw"
        const std::size_t dash = line.find(" - ");
        if (dash == std::string_view::npos) {
            continue;
        }
        // The number of optional fields before the dash varies, so the file system's type is
        // counted from the dash and the rest from the start of the line. In the example, fields[3]
        // is "/" and fields[4] the mount point.
        const auto fields = split(line.substr(0, dash), ' ');
        const auto after = split(line.substr(dash + 3), ' ');
        // A mount whose root is not "/" shows only part of the hierarchy, and paths below it would
        // not start at the top.
        if (fields.size() >= 5 && !after.empty() && after[0] == "cgroup2" && fields[3] == "/") {
            // Unescaped only after the split, so that a space in the mount point does not break it
            // into two fields.
            return fs::path(unescaped(fields[4], "\\", 3, 8));
        }
    }
    return std::nullopt;
}

std::optional<std::string> SystemApplicationIdentifier::applicationIdOfUnit(std::string_view unit)
{
    // app[-<launcher>]-<id>[@<random>].service and app[-<launcher>]-<id>-<random>.scope, the
    // id's own dashes escaped.
    if (!unit.starts_with("app-")) {
        return std::nullopt;
    }
    std::string_view name = unit.substr(4);
    bool scope = false;
    if (name.ends_with(".scope")) {
        name.remove_suffix(6);
        scope = true;
    } else if (name.ends_with(".service")) {
        name.remove_suffix(8);
        if (const std::size_t at = name.find('@'); at != std::string_view::npos) {
            name = name.substr(0, at);
        }
    } else {
        return std::nullopt;
    }
    // Split while still escaped, so that only the separating dashes count.
    // "app-gnome-org.gnome.Terminal-4242.scope" is by now "gnome-org.gnome.Terminal-4242"; the
    // scope's last part goes, and the id is the last one left.
    auto parts = split(name, '-');
    if (scope) {
        // "app-4242.scope" has a random part but no id; dropping its only part would leave back()
        // nothing to return.
        if (parts.size() < 2) {
            return std::nullopt;
        }
        parts.pop_back();
    }
    if (parts.back().empty()) {
        return std::nullopt;
    }
    return unescapeUnitPart(parts.back());
}

void SystemApplicationIdentifier::forgetWhatMayHaveChanged()
{
    // Only leave for a new walk: the known cgroups stay and go on answering until an unknown id is
    // asked for. The process names are dropped at once, and desktop entries are kept.
    m_cgroupsFresh = false;
    m_processesFresh = false;
    m_processes.clear();
}

std::optional<std::string> SystemApplicationIdentifier::cgroupPath(std::uint64_t cgroupId)
{
    // Zero is what parseTcpSocket gives when the kernel sent no cgroup id.
    if (cgroupId == 0 || m_places.cgroupRoot.empty()) {
        return std::nullopt;
    }
    if (const auto known = m_cgroups.find(cgroupId); known != m_cgroups.end()) {
        return known->second;
    }
    if (m_cgroupsFresh) {
        return std::nullopt;
    }
    // Set before the walk, so that one that fails or does not find the id is not repeated for each
    // further socket until the next forget.
    m_cgroupsFresh = true;
    m_cgroups.clear();
    std::error_code error;
    struct stat root {};
    // The iterator does not visit the directory it starts from, so the root is entered by hand.
    if (::stat(m_places.cgroupRoot.c_str(), &root) == 0) {
        m_cgroups.emplace(root.st_ino, "/");
    }
    for (fs::recursive_directory_iterator
             it(m_places.cgroupRoot, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        // The control files between the directories are no cgroups. An error left by these checks
        // is overwritten by the increment, which alone decides whether the walk goes on.
        if (!it->is_directory(error) || it->is_symlink(error)) {
            continue;
        }
        struct stat directory {};
        if (::stat(it->path().c_str(), &directory) == 0) {
            // The directory's inode number serves as the cgroup's id. Paths are kept from the root
            // of the hierarchy, "/user.slice" for /sys/fs/cgroup/user.slice, the form that group()
            // compares with "/system.slice/".
            m_cgroups.emplace(
                directory.st_ino,
                prefixed("/", it->path().lexically_relative(m_places.cgroupRoot).string()));
        }
    }
    if (const auto known = m_cgroups.find(cgroupId); known != m_cgroups.end()) {
        return known->second;
    }
    return std::nullopt;
}

std::optional<std::string> SystemApplicationIdentifier::applicationIdOf(const std::string& path)
{
    // The deepest unit of the desktop's: an application started from another's scope is its own.
    std::optional<std::string> id;
    // "/user.slice/app-a-1.scope/app-b-2.scope" gives "a", then "b", and the later one stays. An
    // id can hold a slash despite this split, since "\x2f" is unescaped after it.
    for (const std::string_view part : split(path, '/')) {
        if (auto found = applicationIdOfUnit(part)) {
            id = std::move(found);
        }
    }
    // The id names a file below applications/, and nothing else.
    if (!id || id->find('/') != std::string::npos || *id == "." || *id == "..") {
        return std::nullopt;
    }
    return id;
}

std::optional<ApplicationIdentity> SystemApplicationIdentifier::desktopEntry(const std::string& id)
{
    // The empty entry goes in before the search, so that an id without a desktop entry is
    // remembered too and the directories are searched once for each id.
    const auto [cached, inserted] = m_desktopEntries.try_emplace(id);
    if (!inserted) {
        return cached->second;
    }
    for (const fs::path& directory : m_places.dataDirs) {
        const FileContents contents =
            FileContents::read(directory / "applications" / (id + ".desktop"));
        if (!contents.ok()) {
            continue;
        }
        // The id stands in as the name, for an entry whose Name is missing or empty.
        ApplicationIdentity identity{prefixed("desktop:", id), id, {}};
        const auto keys = DesktopEntry::readGroup(contents.bytes);
        if (const auto name = keys.find("Name"); name != keys.end() && !name->second.empty()) {
            identity.name = DesktopEntry::unescapeString(name->second);
        }
        if (const auto icon = keys.find("Icon"); icon != keys.end()) {
            identity.icon = DesktopEntry::unescapeString(icon->second);
        }
        cached->second = identity;
        break;
    }
    return cached->second;
}

std::optional<std::string> SystemApplicationIdentifier::processName(std::uint32_t inode)
{
    if (!m_processesFresh) {
        // One pass over /proc records the sockets of all our processes, so the following calls
        // only look into the map. The flag is set first, so that a failed pass is not repeated
        // before the next forget.
        m_processesFresh = true;
        DIR* processes = ::opendir(m_places.procRoot.c_str());
        while (processes != nullptr) {
            const dirent* entry = ::readdir(processes);
            if (entry == nullptr) {
                break;
            }
            const std::string_view pid = entry->d_name;
            if (!allDigits(pid)) {
                continue;
            }
            const fs::path process = m_places.procRoot / entry->d_name;
            struct stat owner {};
            // Others' descriptors cannot be read; their processes are not even tried.
            if (::stat(process.c_str(), &owner) != 0 || owner.st_uid != m_places.uid) {
                continue;
            }
            std::string name = FileContents::read(process / "comm").bytes;
            while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) {
                name.pop_back();
            }
            if (name.empty()) {
                continue;
            }
            std::error_code error;
            // A process that has ended meanwhile sets `error`, and the loop passes over it.
            for (fs::directory_iterator fd(process / "fd", error), end; !error && fd != end;
                 fd.increment(error)) {
                std::error_code linkError;
                const std::string target = fs::read_symlink(fd->path(), linkError).string();
                // "socket:[12345]"
                if (linkError || !target.starts_with("socket:[") || !target.ends_with("]")) {
                    continue;
                }
                std::uint32_t socketInode = 0;
                // "socket:[" is eight characters long and `last` points at the closing bracket, so
                // the number lies exactly between the two.
                const char* first = target.data() + 8;
                const char* last = target.data() + target.size() - 1;
                if (std::from_chars(first, last, socketInode).ptr == last) {
                    // The first process found keeps the inode when several share a socket, as
                    // after a fork.
                    m_processes.emplace(socketInode, name);
                }
            }
        }
        if (processes != nullptr) {
            ::closedir(processes);
        }
    }
    if (const auto found = m_processes.find(inode); found != m_processes.end()) {
        return found->second;
    }
    return std::nullopt;
}

ApplicationIdentity SystemApplicationIdentifier::group(const TcpSocketSample& socket,
                                                       const std::string& path) const
{
    // Checked ahead of the uid, so that a system service running under our own uid still counts as
    // the system's.
    const bool systemUnit = path.starts_with("/system.slice/") || path.starts_with("/init.scope");
    if (socket.uid == m_places.uid && !systemUnit) {
        // Ours, but held by no process we can see (closed and closing): by its unit.
        const std::string_view leaf = std::string_view(path).substr(path.rfind('/') + 1);
        // Empty for an unknown path, where rfind's npos plus one wraps to zero, and for the root
        // "/".
        if (!leaf.empty()) {
            std::string unit(leaf);
            for (const std::string_view suffix : {".scope", ".service", ".slice"}) {
                if (unit.ends_with(suffix)) {
                    unit.resize(unit.size() - suffix.size());
                }
            }
            // "/user.slice/foo\x2dbar.scope" gives the key "unit:foo\x2dbar" and the name
            // "foo-bar". The key's prefix keeps a unit apart from a process or desktop entry of
            // the same name.
            return {prefixed("unit:", unit), unescapeUnitPart(unit), {}};
        }
    }
    // Either sign is enough: a socket of uid 33 is the system's wherever its cgroup lies, and one
    // in system.slice is so whatever its uid.
    const bool system = systemUnit || socket.uid < firstUserUid;
    if (system) {
        return {"system", applicationgroups::systemServices, {}};
    }
    if (socket.uid == m_places.uid) {
        // Ours, by neither unit nor process (both gone as it closed): not another user's.
        return {"short", applicationgroups::shortConnections, {}};
    }
    return {"others", applicationgroups::otherUsers, {}};
}

ApplicationIdentity SystemApplicationIdentifier::identify(const TcpSocketSample& socket)
{
    // An unknown cgroup becomes an empty path, which yields no id and which group() can still
    // take.
    const std::string path = cgroupPath(socket.cgroupId).value_or(std::string());
    const auto id = applicationIdOf(path);
    if (id) {
        if (auto application = desktopEntry(*id)) {
            return *application;
        }
    }
    // Of another user's, nothing more is told than that it is another user's.
    if (socket.uid != m_places.uid) {
        return group(socket, path);
    }
    // An inode of zero belongs to no open descriptor, so /proc is not searched for it.
    if (socket.inode != 0) {
        if (auto name = processName(socket.inode)) {
            return {prefixed("process:", *name), *name, {}};
        }
    }
    // An id without a desktop entry comes after the process's name, but still ahead of the unit.
    if (id) {
        return {prefixed("desktop:", *id), *id, {}};
    }
    return group(socket, path);
}

} // namespace nimbrel

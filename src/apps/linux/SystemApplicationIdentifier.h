// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/ApplicationIdentifying.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace nimbrel {

// Names a socket's application as the desktop does. Desktops start each application in a systemd
// scope or service of its own ("app-gnome-org.gnome.Terminal-4242.scope"), so the cgroup a socket
// was made in names its application, whoever's it is, through the application's desktop entry.
// Without one, the user's own sockets are named by the process that holds them (the socket's
// inode in /proc/<pid>/fd), else by their scope or unit; what remains belongs to system services
// or to other users.
class SystemApplicationIdentifier : public ApplicationIdentifying {
public:
    struct Places {
        // Where cgroup v2 is mounted; empty when it is not.
        std::filesystem::path cgroupRoot;
        std::filesystem::path procRoot = "/proc";
        // Where desktop entries lie, in applications/ under each, most important first.
        std::vector<std::filesystem::path> dataDirs;
        uid_t uid = 0;
    };

    // The running system's: cgroup v2 from /proc/self/mountinfo, the XDG data directories, our
    // real uid.
    static Places systemPlaces();

    explicit SystemApplicationIdentifier(Places places);

    ApplicationIdentity identify(const TcpSocketSample& socket) override;
    void forgetWhatMayHaveChanged() override;

    // The application id a unit of the desktop names ("app-gnome-org.gnome.Terminal-4242.scope"
    // gives "org.gnome.Terminal"); nothing for a unit of anything else.
    static std::optional<std::string> applicationIdOfUnit(std::string_view unit);
    // Where cgroup v2 is mounted, from the text of /proc/self/mountinfo.
    static std::optional<std::filesystem::path> cgroupRootIn(std::string_view mountInfo);

private:
    std::optional<std::string> cgroupPath(std::uint64_t cgroupId);
    // The application id of the desktop's unit that `cgroupPath` lies in, if it lies in one.
    static std::optional<std::string> applicationIdOf(const std::string& cgroupPath);
    // The name and icon of the application's desktop entry; nothing without one.
    std::optional<ApplicationIdentity> desktopEntry(const std::string& id);
    std::optional<std::string> processName(std::uint32_t inode);
    ApplicationIdentity group(const TcpSocketSample& socket, const std::string& cgroupPath) const;

    Places m_places;
    // The cgroup directories by inode, walked again when an unknown one is asked for, at most
    // once between two forgets.
    std::unordered_map<std::uint64_t, std::string> m_cgroups;
    bool m_cgroupsFresh = false;
    // Our processes' sockets: the name of the process holding each inode.
    std::unordered_map<std::uint32_t, std::string> m_processes;
    bool m_processesFresh = false;
    std::unordered_map<std::string, std::optional<ApplicationIdentity>> m_desktopEntries;
};

} // namespace nimbrel

// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The identifier over real directories laid out as cgroup v2, /proc and the XDG data directories
// lay them out: a cgroup's id is its directory's inode, a process's descriptors are symbolic links.
#include "apps/linux/SystemApplicationIdentifier.h"

#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::TemporaryDirectory;
using nimbrel::testing::writeText;
namespace fs = std::filesystem;

namespace {

// Checks how unit names and the mount table are read from plain strings, then how whole sockets
// are named over a throwaway tree. There a socket carries the inode of a cgroup directory, a user
// id and a socket inode: the first leads back to a unit name, the last through descriptor links to
// a process. One identifier answers nearly all the queries in turn, so it is told to forget before
// a directory made midway is asked for.
std::uint64_t inodeOf(const fs::path& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_ino;
}

} // namespace

TEST(SystemApplicationIdentifier, ReadsTheApplicationIdOfTheDesktopsUnits)
{
    // A plain hyphen separates parts and \x2d is a hyphen inside one, so the name is split before
    // it is decoded: org.gnome.Evolution\x2dalarm\x2dnotify-2139 loses only -2139, then reads
    // org.gnome.Evolution-alarm-notify. A launcher in front goes too, as does what follows the @
    // of a service. The last five give no id: app-1234 holds only a number, app- holds nothing,
    // and the other three do not start with app-.
    const struct {
        const char* unit;
        std::optional<std::string> id;
    } cases[] = {
        {"app-gnome-org.gnome.Terminal-4242.scope", "org.gnome.Terminal"},
        {"app-firefox-1234.scope", "firefox"},
        {"app-flatpak-org.mozilla.firefox-5678.scope", "org.mozilla.firefox"},
        {"app-org.kde.konsole@0a1b2c.service", "org.kde.konsole"},
        {"app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify-2139.scope",
         "org.gnome.Evolution-alarm-notify"},
        {"app-dbus\\x2d:1.2\\x2dorg.gnome.Nautilus.service", "dbus-:1.2-org.gnome.Nautilus"},
        {"app.slice", std::nullopt},
        {"app-1234.scope", std::nullopt},
        {"session-2.scope", std::nullopt},
        {"user@1000.service", std::nullopt},
        {"app-.scope", std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(SystemApplicationIdentifier::applicationIdOfUnit(each.unit), each.id)
            << each.unit;
    }
}

TEST(SystemApplicationIdentifier, FindsCgroupVersionTwoInTheMountTable)
{
    // The type after the lone hyphen decides, not the path: the systemd line also lies below
    // /sys/fs/cgroup, but its type is cgroup, which is version 1.
    EXPECT_EQ(SystemApplicationIdentifier::cgroupRootIn(
                  "25 30 0:22 / /sys rw - sysfs sysfs rw\n"
                  "35 25 0:30 / /sys/fs/cgroup/systemd rw - cgroup cgroup rw,name=systemd\n"
                  "36 25 0:31 / /sys/fs/cgroup/unified rw shared:10 - cgroup2 cgroup2 rw\n"),
              fs::path("/sys/fs/cgroup/unified"));
    // The mount table writes a space as octal \040; left undecoded, the path would name no
    // directory.
    EXPECT_EQ(SystemApplicationIdentifier::cgroupRootIn(
                  "36 25 0:31 / /mnt/my\\040cgroups rw - cgroup2 cgroup2 rw\n"),
              fs::path("/mnt/my cgroups"));
    EXPECT_EQ(SystemApplicationIdentifier::cgroupRootIn("25 30 0:22 / /sys rw - sysfs sysfs rw\n"),
              std::nullopt);
}

// A desktop scope names its application by the desktop entry, whoever's the socket; outside one,
// our own sockets name their process, and what is left goes to the system or to other users.
TEST(SystemApplicationIdentifier, NamesEachSocketsApplication)
{
    TemporaryDirectory root;
    const fs::path cgroups = root.path() / "cgroup";
    const fs::path apps = cgroups / "user.slice/user-1000.slice/user@1000.service/app.slice";
    fs::create_directories(apps / "app-gnome-org.example.Browser-11.scope");
    fs::create_directories(apps / "app-gnome-org.example.NoEntry-12.scope");
    fs::create_directories(cgroups / "user.slice/user-1000.slice/session-2.scope");
    fs::create_directories(cgroups / "system.slice/ssh.service");
    const fs::path data = root.path() / "share";
    writeText(data / "applications/org.example.Browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Example Browser\nName[de]=Beispiel\n"
              "Icon=org.example.Browser\nExec=browser\n");
    const fs::path proc = root.path() / "proc";
    fs::create_directories(proc / "4242/fd");
    writeText(proc / "4242/comm", "curl\n");
    // Only the link's text counts: it ties inode 777 to process 4242, though it points at no
    // existing file.
    fs::create_symlink("socket:[777]", proc / "4242/fd/3");
    fs::create_symlink("/dev/null", proc / "4242/fd/0");
    fs::create_directories(proc / "self");

    SystemApplicationIdentifier identifier({cgroups, proc, {data}, ::getuid()});
    const auto id = [&](const fs::path& cgroup, uid_t uid, std::uint32_t inode) {
        TcpSocketSample socket;
        socket.cgroupId = cgroup.empty() ? 0 : inodeOf(cgroup);
        socket.uid = uid;
        socket.inode = inode;
        return identifier.identify(socket);
    };
    const uid_t me = ::getuid();
    // Differs from the running user's id whatever that is, so the two sides of each ownership rule
    // stay apart.
    const uid_t someoneElse = me + 2000;
    const auto browser = id(apps / "app-gnome-org.example.Browser-11.scope", someoneElse, 0);
    // The key is the entry's file name without .desktop, and the plain Name is expected although a
    // Name[de] stands beside it.
    EXPECT_EQ(browser, (ApplicationIdentity{"desktop:org.example.Browser", "Example Browser",
                                            "org.example.Browser"}));
    EXPECT_EQ(id(apps / "app-gnome-org.example.NoEntry-12.scope", me, 0).name,
              "org.example.NoEntry");
    // Inode 777 is found behind fd/3 of 4242, and the name is its comm without the newline. With
    // inode 0, just above, the same unit falls back to its own id.
    EXPECT_EQ(id(apps / "app-gnome-org.example.NoEntry-12.scope", me, 777).name, "curl")
        << "without a desktop entry, our own process's name";
    EXPECT_EQ(id(apps / "app-gnome-org.example.NoEntry-12.scope", someoneElse, 0).name,
              "Other users' programs");
    const fs::path session = cgroups / "user.slice/user-1000.slice/session-2.scope";
    EXPECT_EQ(id(session, me, 777), (ApplicationIdentity{"process:curl", "curl", {}}));
    EXPECT_EQ(id(session, me, 0).name, "session-2") << "ours, but held by no process";
    EXPECT_EQ(id(session, someoneElse, 888).name, "Other users' programs");
    // The place under system.slice decides here, since the user id is an ordinary one; the next
    // query has no cgroup and goes by user id 0.
    EXPECT_EQ(id(cgroups / "system.slice/ssh.service", someoneElse, 0).name, "System services");
    EXPECT_EQ(id({}, 0, 0).name, "System services");
    // A user's own socket whose unit and process are both gone is not another user's.
    SystemApplicationIdentifier ours({cgroups, proc, {data}, someoneElse});
    // Only the user id is set, and it equals the one the second identifier was given as its own,
    // so the socket must not count as another user's.
    TcpSocketSample orphan;
    orphan.uid = someoneElse;
    EXPECT_EQ(ours.identify(orphan).name, "Short connections of unknown programs and users");

    // A scope made after the last walk is found by walking again, once the table is new.
    fs::create_directories(apps / "app-gnome-org.example.Later-13.scope");
    const fs::path later = apps / "app-gnome-org.example.Later-13.scope";
    identifier.forgetWhatMayHaveChanged();
    EXPECT_EQ(id(later, me, 0).name, "org.example.Later");
}

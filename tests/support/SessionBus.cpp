// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionBus.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a private dbus-daemon as a child process and learns its address through a pipe. The
// constructor writes a configuration file where the defaults do not fit, spawns the daemon with
// its standard output on the pipe, and reads one line back as the address. The destructor ends the
// daemon and collects it, and only then do the members go, so the configuration folder outlasts
// the process that was given it.
extern char** environ;

namespace nimbrel::testing {

namespace {

// The session bus's own rules; the folders of the services it starts on demand, and the rule
// that lets every user connect, where asked for.
std::string configuration(SessionBus::Activation activation, SessionBus::Users users)
{
    // Open to all, its socket must be writable by all: the daemon's own umask (0) then, not ours.
    return std::string("<busconfig><type>session</type>") +
           (users == SessionBus::Users::owner ? "<keep_umask/>" : "") +
           "<listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>" +
           (activation == SessionBus::Activation::installed ? "<standard_session_servicedirs/>"
                                                            : "") +
           "<policy context=\"default\">" +
           (users == SessionBus::Users::any ? "<allow user=\"*\"/>" : "") +
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>";
}

} // namespace

SessionBus::SessionBus(Activation activation, Users users)
{
    // The default pair (installed services, owner only) runs on the stock --session configuration;
    // either departure from it needs a file of our own.
    if (activation == Activation::none || users == Users::any) {
        m_configuration = std::make_unique<TemporaryDirectory>();
        const auto file = m_configuration->path() / "session.conf";
        std::FILE* stream = std::fopen(file.c_str(), "w");
        if (!stream) {
            m_reason = "cannot write " + file.string();
            return;
        }
        std::fputs(configuration(activation, users).c_str(), stream);
        std::fclose(stream);
        m_configurationArgument = "--config-file=" + file.string();
    }
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of the daemon; the copy that dup2 makes on its standard
    // output stays open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        m_reason = std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    char program[] = "dbus-daemon";
    std::string session = m_configurationArgument.empty() ? "--session" : m_configurationArgument;
    // Without a fork of its own, the daemon keeps the pid that the destructor signals and waits
    // for.
    char nofork[] = "--nofork";
    char print[] = "--print-address=1";
    char* argv[] = {program, session.data(), nofork, print, nullptr};
    const int spawned = ::posix_spawnp(&m_daemon, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        // The pid is unspecified after a failed spawn, and the destructor must not signal it.
        m_daemon = -1;
        m_reason = std::string("cannot start dbus-daemon (Debian: dbus-daemon): ") +
                   std::strerror(spawned);
        ::close(pipeEnds[0]);
        return;
    }
    std::string line;
    char byte = 0;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    // The five seconds apply to each byte, not to the whole line. A daemon that exits early ends
    // the loop at once: our write end is closed, so read returns 0.
    while (::poll(&wait, 1, 5000) == 1 && ::read(pipeEnds[0], &byte, 1) == 1 && byte != '\n') {
        line += byte;
    }
    ::close(pipeEnds[0]);
    if (line.empty()) {
        m_reason = "dbus-daemon printed no address";
        return;
    }
    m_address = line;
}

SessionBus::~SessionBus()
{
    if (m_daemon > 0) {
        ::kill(m_daemon, SIGTERM);
        int status = 0;
        ::waitpid(m_daemon, &status, 0);
    }
}

} // namespace nimbrel::testing

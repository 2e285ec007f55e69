// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkNamespace.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Moves the calling thread into a fresh network namespace and links it by veth pairs to a second,
// named one. Every change to links, addresses and namespaces goes through the `ip` program, whose
// exit status decides success. A PeerNamespace must be created before pairs are added to it, and
// its destructor undoes both.
extern char** environ;

namespace nimbrel::testing {

namespace {
// Starts out set, so the tests count as unavailable until enterPrivate() has run and cleared it.
std::optional<std::string> reason = "the private network namespace was not set up";

// A veth end reports its carrier (IFF_RUNNING) a moment after both ends are up, and tests that
// read the link at once saw it not yet running. The kernel sets it from a deferred task that
// needs the routing lock, which other tests' namespaces hold while they are torn down: on a busy
// machine it took more than 5 s, so the wait allows far more than it ever needs when quiet.
bool waitUntilRunning(const std::string& name)
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    ifreq request{};
    name.copy(request.ifr_name, IFNAMSIZ - 1);
    bool running = false;
    for (int attempt = 0; attempt < 3000 && !running; ++attempt) {
        running =
            ::ioctl(socket, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_RUNNING) != 0;
        if (!running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ::close(socket);
    if (!running) {
        std::fprintf(stderr, "%s has no carrier after 30 s (flags %#x)\n", name.c_str(),
                     static_cast<unsigned>(request.ifr_flags));
    }
    return running;
}
} // namespace

void NetworkNamespace::enterPrivate()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        reason = std::string("needs root to create a network namespace (unshare: ") +
                 std::strerror(errno) + ")";
        return;
    }
    reason.reset();
    // A new network namespace starts with its loopback down. This is also the first use of `ip`,
    // so it shows whether the program can be run.
    if (!ip({"link", "set", "lo", "up"})) {
        reason = "cannot run `ip` from iproute2";
    }
}

std::optional<std::string> NetworkNamespace::unavailableReason()
{
    return reason;
}

bool NetworkNamespace::ip(std::initializer_list<std::string> arguments)
{
    std::vector<std::string> words{"ip"};
    words.insert(words.end(), arguments);
    // Pointers are taken only once `words` is complete, because growing it could move the strings
    // they point into.
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, "ip", nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait, so it is repeated until the child is reaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

PeerNamespace::PeerNamespace(std::string name, std::string network)
    : m_name(std::move(name)), m_network(std::move(network))
{}

PeerNamespace::~PeerNamespace()
{
    // When `netns add` failed, for example because the name was already taken, nothing here is
    // ours to delete.
    if (!m_created) {
        return;
    }
    // Our ends go at once; the namespace's own clean-up runs later in the kernel, so a name
    // could otherwise still be taken when the next test adds it again.
    for (const auto& local : m_localEnds) {
        NetworkNamespace::ip({"link", "del", local});
    }
    NetworkNamespace::ip({"netns", "del", m_name});
}

bool PeerNamespace::create()
{
    m_created = NetworkNamespace::ip({"netns", "add", m_name});
    return m_created && NetworkNamespace::ip({"-n", m_name, "link", "set", "lo", "up"});
}

bool PeerNamespace::addPair(const std::string& local, int subnet)
{
    const std::string prefix = m_network + "." + std::to_string(subnet) + ".";
    const std::string peer = "p" + local;
    if (!NetworkNamespace::ip(
            {"link", "add", local, "type", "veth", "peer", "name", peer, "netns", m_name})) {
        return false;
    }
    // Noted as soon as the link exists, so the destructor removes it even if a later step fails. A
    // pair added again is listed once.
    if (std::find(m_localEnds.begin(), m_localEnds.end(), local) == m_localEnds.end()) {
        m_localEnds.push_back(local);
    }
    // The carrier appears only when both ends are up, so the wait comes last.
    return NetworkNamespace::ip({"addr", "add", prefix + "1/24", "dev", local}) &&
           NetworkNamespace::ip({"link", "set", local, "up"}) &&
           NetworkNamespace::ip({"-n", m_name, "addr", "add", prefix + "2/24", "dev", peer}) &&
           NetworkNamespace::ip({"-n", m_name, "link", "set", peer, "up"}) &&
           waitUntilRunning(local);
}

} // namespace nimbrel::testing

// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkNamespace.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace nimbrel::testing {

namespace {
std::optional<std::string> reason = "the private network namespace was not set up";
} // namespace

void NetworkNamespace::enterPrivate()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        reason = std::string("needs root to create a network namespace (unshare: ") +
                 std::strerror(errno) + ")";
        return;
    }
    reason.reset();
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
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace nimbrel::testing

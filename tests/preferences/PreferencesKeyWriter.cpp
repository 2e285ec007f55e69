// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Sets one key of the given preferences file to 1, 2, ... <rounds>, one save each, as a second
// Nimbrel process would, optionally pausing a random time between <least> and <most>
// milliseconds after each. It starts when a byte arrives on standard input, so that two writers
// can be set off together.
#include "preferences/UserDefaults.h"

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

using namespace nimbrel;

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 6) {
        return 2;
    }
    UserDefaults defaults(argv[1]);
    const std::string key = argv[2];
    const int rounds = std::stoi(argv[3]);
    std::uniform_int_distribution<int> pause(argc == 6 ? std::stoi(argv[4]) : 0,
                                             argc == 6 ? std::stoi(argv[5]) : 0);
    std::mt19937 random(std::random_device{}());
    char start = 0;
    if (::read(STDIN_FILENO, &start, 1) != 1) {
        return 3;
    }
    for (int round = 1; round <= rounds; ++round) {
        defaults.set(key, round);
        if (const int milliseconds = pause(random); milliseconds > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        }
    }
    return 0;
}

// Sets one key of the given preferences file to 1, 2, ... <rounds>, one save each, as a second
// Nimbrel process would. It starts when a byte arrives on standard input, so that two writers
// can be set off together.
#include "preferences/UserDefaults.h"

#include <string>
#include <unistd.h>

using namespace nimbrel;

int main(int argc, char** argv)
{
    if (argc != 4) {
        return 2;
    }
    UserDefaults defaults(argv[1]);
    const std::string key = argv[2];
    const int rounds = std::stoi(argv[3]);
    char start = 0;
    if (::read(STDIN_FILENO, &start, 1) != 1) {
        return 3;
    }
    for (int round = 1; round <= rounds; ++round) {
        defaults.set(key, round);
    }
    return 0;
}

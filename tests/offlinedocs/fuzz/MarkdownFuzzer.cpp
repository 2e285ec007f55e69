// libFuzzer target for the markdown block parser: any bytes must parse without a crash, a leak
// or undefined behaviour, and the blocks must only hold text taken from the input.
#include "offlinedocs/MarkdownBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t total = 0;
    for (const auto& block : nimbrel::parseMarkdownBlocks(text)) {
        total += block.type.text.size();
        for (const auto& row : block.type.rows) {
            total += row.size();
        }
    }
    // Joining adds at most one character per line break; nothing else is invented.
    if (total > size) {
        std::abort();
    }
    return 0;
}

#include "app/FlattenNewlines.h"

#include "vocabulary/UnicodeText.h"

namespace veskaro {

std::string flattenNewlines(std::string_view text)
{
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
        if (c == ' ' && !joined.empty() && joined.back() == ' ')
            continue;
        joined += c;
    }
    return std::string(unicode::trimBlanks(joined));
}

} // namespace veskaro

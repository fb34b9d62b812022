#include "app/LatestResult.h"

namespace veskaro {

namespace {

constexpr std::size_t namedTextLength = 20; // scalars

// The beginning of a dictated text, enough to recognise it.
std::string beginning(const std::string& text)
{
    std::size_t scalars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (scalars++ == namedTextLength)
            return text.substr(0, i) + "…";
    }
    return text;
}

} // namespace

std::optional<std::string> LatestResult::detail() const
{
    if (!lostClipboard)
        return lastResultDetail;
    std::string line = lostClipboard->insertion == shownInsertion
        ? lostClipboard->line
        : "以前の入力「" + beginning(lostClipboard->text) + "」の診断：" + lostClipboard->line;
    return lastResultDetail ? *lastResultDetail + "\n" + line : line;
}

} // namespace veskaro

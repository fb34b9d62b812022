#include "lastresult/LastTextView.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace veskaro {

namespace {

// Blank: nothing but Unicode white space (line breaks and the ideographic space included).
bool isBlank(const std::optional<std::string>& text)
{
    if (!text)
        return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text->data());
    const auto length = static_cast<int32_t>(text->size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            return false;
    }
    return true;
}

} // namespace

bool LastTextView::hasText() const { return !isBlank(text); }

std::string LastTextView::displayedStatus() const
{
    return isBlank(status) ? std::string("状態の記録はまだありません") : status;
}

std::optional<std::string> LastTextView::displayedDetail() const { return isBlank(detail) ? std::nullopt : detail; }

std::optional<std::string> LastTextView::pasteHint(bool pasteLastEnabled, const std::string& keyName) const
{
    if (!canRetry || !pasteLastEnabled)
        return std::nullopt;
    return "入力先にカーソルを置き、" + keyName + " を押すと入力できます。";
}

} // namespace veskaro

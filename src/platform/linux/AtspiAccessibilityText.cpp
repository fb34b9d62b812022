#include "platform/linux/AtspiAccessibilityText.h"

#include "platform/linux/Logging.h"

#include <algorithm>

namespace veskaro::platform::linux_impl {

namespace {

std::int64_t unitsOf(char32_t scalar) { return scalar >= 0x10000 ? 2 : 1; }

std::int64_t utf16Length(std::u32string_view scalars)
{
    std::int64_t units = 0;
    for (char32_t c : scalars)
        units += unitsOf(c);
    return units;
}

} // namespace

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = text[i];
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t scalar = extra == 0 ? lead : extra == 1 ? lead & 0x1f : extra == 2 ? lead & 0x0f : lead & 0x07;
        bool valid = extra >= 0 && i + std::size_t(std::max(extra, 0)) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char next = text[i + std::size_t(k)];
            valid = (next & 0xc0) == 0x80;
            scalar = (scalar << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr char32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (valid && (scalar > 0x10ffff || (scalar >= 0xd800 && scalar <= 0xdfff) || scalar < smallest[extra]))
            valid = false;
        out.push_back(valid ? scalar : 0xfffd);
        i += valid ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view scalars)
{
    std::string out;
    for (char32_t c : scalars) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xc0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(char(0xe0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else {
            out.push_back(char(0xf0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

std::u16string utf16Of(std::u32string_view scalars)
{
    std::u16string out;
    for (char32_t c : scalars) {
        if (c >= 0x10000) {
            out.push_back(char16_t(0xd800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xdc00 + ((c - 0x10000) & 0x3ff)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

TextCounting countingOf(std::string_view toolkit, std::string_view application)
{
    if (toolkit == "Qt")
        return { true, true };
    // Writer, Calc and Impress answer through their own accessibility layer under any VCL plug-in.
    if (application == "soffice" || application.starts_with("LibreOffice"))
        return { true, false };
    return {};
}

std::optional<bool> offsetsInUtf16From(const std::u32string& text, std::int64_t characterCount)
{
    std::int64_t units = utf16Length(text);
    if (units == std::int64_t(text.size()))
        return std::nullopt;
    if (characterCount == units)
        return true;
    if (characterCount == std::int64_t(text.size()))
        return false;
    return std::nullopt;
}

std::int64_t TextSnapshot::utf16Before(std::int64_t characters) const
{
    auto count = std::clamp<std::int64_t>(characters, 0, std::int64_t(text.size()));
    return utf16Length(std::u32string_view(text).substr(0, std::size_t(count)));
}

std::int64_t TextSnapshot::toolkitOffset(std::int64_t characters) const
{
    return counting.offsetsInUtf16 ? utf16Before(characters) : characters;
}

std::int64_t TextSnapshot::characterOffset(std::int64_t toolkit) const
{
    if (!counting.offsetsInUtf16)
        return toolkit;
    std::int64_t characters = 0;
    for (std::int64_t units = 0; characters < std::int64_t(text.size()); ++characters) {
        units += unitsOf(text[std::size_t(characters)]);
        if (units > toolkit)
            break;
    }
    return characters;
}

std::optional<std::int64_t> TextSnapshot::charactersAtUtf16(std::int64_t units) const
{
    if (units < 0)
        return std::nullopt;
    std::int64_t at = 0;
    std::int64_t characters = 0;
    while (at < units && characters < std::int64_t(text.size()))
        at += unitsOf(text[std::size_t(characters++)]);
    if (at != units)
        return std::nullopt;
    return characters;
}

std::string TextSnapshot::selectedText() const
{
    auto last = std::size_t(std::clamp<std::int64_t>(end, 0, std::int64_t(text.size())));
    auto first = std::min(std::size_t(std::max<std::int64_t>(start, 0)), last);
    return encodeUtf8(std::u32string_view(text).substr(first, last - first));
}

AXRange TextSnapshot::selectedRange() const
{
    std::int64_t location = utf16Before(start);
    return { location, utf16Before(end) - location };
}

AXError replaceSelection(EditableTextPort& port, const TextSnapshot& before, const std::string& text)
{
    const std::u32string inserted = decodeUtf8(text);
    const auto first = std::size_t(std::clamp<std::int64_t>(before.start, 0, std::int64_t(before.text.size())));
    const auto last
        = std::max(first, std::size_t(std::clamp<std::int64_t>(before.end, 0, std::int64_t(before.text.size()))));
    const std::u32string removed = before.text.substr(first, last - first);
    const std::u32string withoutSelection = before.text.substr(0, first) + before.text.substr(last);
    const std::u32string expected = before.text.substr(0, first) + inserted + before.text.substr(last);
    const std::int64_t start = before.toolkitOffset(std::int64_t(first));
    const std::int64_t end = before.toolkitOffset(std::int64_t(last));
    auto lengthOf = [&](const std::u32string& scalars) {
        return before.counting.lengthsInUtf16 ? utf16Length(scalars) : std::int64_t(encodeUtf8(scalars).size());
    };

    // After a failed step: a field that lost exactly the selection gets it back; one that shows what
    // it held before keeps it; anything else is left as it is, for the user to see.
    auto recover = [&]() -> AXError {
        auto now = port.read();
        if (!now)
            return AXError::cannotComplete;
        if (now->text == withoutSelection && !removed.empty()) {
            if (!port.insertText(start, encodeUtf8(removed), lengthOf(removed)))
                qCDebug(logAtspi) << "AXSelectedText: putting the deleted text back was refused";
            now = port.read();
            if (!now)
                return AXError::cannotComplete;
            if (now->text == before.text)
                qCDebug(logAtspi) << "AXSelectedText: the insert failed after the delete; the deleted text is back";
        }
        if (now->text != before.text)
            return AXError::cannotComplete;
        port.select(start, end);
        return AXError::notImplemented;
    };

    if (!removed.empty() && !port.deleteText(start, end))
        return recover();
    if (!inserted.empty() && !port.insertText(start, text, lengthOf(inserted))) {
        auto now = port.read();
        // The application may have inserted and still answered with an error.
        if (!now || now->text != expected)
            return recover();
    }
    std::int64_t caret
        = before.counting.offsetsInUtf16 ? start + utf16Length(inserted) : start + std::int64_t(inserted.size());
    // The text is in; where the caret ended up is for the read-back to see.
    if (!port.select(caret, caret))
        qCDebug(logAtspi) << "AXSelectedText: the caret could not be put after the inserted text";
    return AXError::success;
}

} // namespace veskaro::platform::linux_impl

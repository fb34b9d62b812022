#pragma once

#include "platform/Accessibility.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskaro::platform::linux_impl {

// Text as AT-SPI objects hold it, without libatspi: conversions between the toolkits' counting and
// the UTF-16 offsets of the AX attributes, and the replacement of a selection as one step.

// Code points of UTF-8 text; invalid sequences become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view scalars);
std::u16string utf16Of(std::u32string_view scalars);

// How a toolkit counts in its Text and EditableText interfaces. ATK-based toolkits (GTK, browsers)
// give offsets in characters and take insert lengths in bytes; Qt counts both in UTF-16 units;
// LibreOffice (through ATK) gives offsets in UTF-16 units and takes lengths in bytes.
struct TextCounting {
    bool offsetsInUtf16 = false;
    bool lengthsInUtf16 = false;
    friend bool operator==(const TextCounting&, const TextCounting&) = default;
};

// The counting of a toolkit, from its name and the application's (as AT-SPI reports them).
TextCounting countingOf(std::string_view toolkit, std::string_view application);
// What a text's character count says about the offsets: nothing when the text cannot tell
// (no character outside the BMP) or the count fits neither way.
std::optional<bool> offsetsInUtf16From(const std::u32string& text, std::int64_t characterCount);

// The text of an object with its selection (or caret), in characters.
struct TextSnapshot {
    std::u32string text;
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool hasCaret = false;
    TextCounting counting;

    // A character offset as the toolkit counts it, and back (an offset inside a surrogate pair counts
    // as the pair's start).
    std::int64_t toolkitOffset(std::int64_t characters) const;
    std::int64_t characterOffset(std::int64_t toolkit) const;
    // The character offset at a UTF-16 offset; nothing when it is out of range or splits a pair.
    std::optional<std::int64_t> charactersAtUtf16(std::int64_t units) const;
    std::int64_t utf16Before(std::int64_t characters) const;

    std::string value() const { return encodeUtf8(text); }
    std::string selectedText() const;
    AXRange selectedRange() const;
};

// A reading of an object's text: `success` with the snapshot, `attributeUnsupported` without a Text
// interface, `cannotComplete` when the application did not answer.
struct TextRead {
    AXError error = AXError::cannotComplete;
    std::optional<TextSnapshot> snapshot;
};

// The Text and EditableText calls on one object, in the toolkit's counting. Each answers false when
// the call failed (which says nothing about whether the application acted on it); once a call got no
// answer at all, `read` answers nothing, so that nothing is put back on a guess.
class EditableTextPort {
public:
    virtual ~EditableTextPort() = default;
    virtual std::optional<TextSnapshot> read() = 0;
    virtual bool deleteText(std::int64_t start, std::int64_t end) = 0;
    virtual bool insertText(std::int64_t at, const std::string& utf8, std::int64_t length) = 0;
    // start == end puts the caret there and leaves no selection.
    virtual bool select(std::int64_t start, std::int64_t end) = 0;
};

// Replaces the selection of `before` (what the object held just now) by `text` and puts the caret
// after it. The application sees a delete, an insert and a caret move, but the result is all or
// nothing: when a step fails and the field lost text, the deleted text and the selection are put
// back. Answers `success` once the text is in; `notImplemented` when the field shows what it held
// before (nothing happened, or all of it was undone); `cannotComplete` when the field is in some
// other state or cannot be read.
AXError replaceSelection(EditableTextPort& port, const TextSnapshot& before, const std::string& text);

} // namespace veskaro::platform::linux_impl

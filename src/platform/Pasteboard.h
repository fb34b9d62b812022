#pragma once

#include "platform/Installed.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veskaro::platform {

// The general pasteboard (NSPasteboard.general). On Linux: the X11 CLIPBOARD selection served by our
// own window, with the change count taken from XFixes selection-owner notifications.
//
// Types are pasteboard type identifiers. `pasteboardTypeString` is plain UTF-8 text (on Linux
// UTF8_STRING, text/plain;charset=utf-8 and their aliases); every other type is passed through as the
// platform names it (X11 targets such as "image/png"), so that what is read can be written back byte
// for byte. Failure is a value: an unreadable content is nothing, a refused write is false.

inline constexpr const char* pasteboardTypeString = "public.utf8-plain-text"; // NSPasteboardTypeString

struct PasteboardRepresentation {
    std::string type;
    std::vector<std::uint8_t> data;
    friend bool operator==(const PasteboardRepresentation&, const PasteboardRepresentation&) = default;
};

struct PasteboardItem {
    std::vector<PasteboardRepresentation> representations; // in the order the pasteboard lists the types
    friend bool operator==(const PasteboardItem&, const PasteboardItem&) = default;
};

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Grows by at least one whenever anyone (this process included) takes or clears the pasteboard;
    // never changes otherwise. Reading it never blocks.
    virtual std::int64_t changeCount() = 0;

    // The full content: every item with every type it lists and that type's bytes. Nothing when there
    // is no item list at all, or any type of any item cannot be read (the owner did not answer in
    // time, a type without data, an item without types); an empty clipboard is an empty list. On
    // Linux the owner is asked for each target with a bounded wait (the call may block that long);
    // the TARGETS, TIMESTAMP, MULTIPLE and SAVE_TARGETS pseudo-targets are not types.
    virtual std::optional<std::vector<PasteboardItem>> readItems() = 0;

    // Whether a representation can be put on the pasteboard (a type name the platform can offer).
    // Nothing is changed.
    virtual bool accepts(const PasteboardRepresentation& representation) = 0;

    // clearContents: empties the pasteboard and takes it; answers the new change count.
    virtual std::int64_t clearContents() = 0;

    // writeObjects after clearContents: offers the items; an empty list leaves the pasteboard empty.
    // Does not change the change count. False when the platform refused any part (also: more items than
    // the platform can hold; the X11 CLIPBOARD holds one). On Linux the content stays served by our
    // window until someone else takes the selection.
    virtual bool writeItems(const std::vector<PasteboardItem>& items) = 0;
};

inline Pasteboard& pasteboard() { return Installed<Pasteboard>::get(); }

} // namespace veskaro::platform

#pragma once

#include "platform/Pasteboard.h"
#include "platform/linux/XcbUtil.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace veskaro::platform::linux_impl {

// The X11 CLIPBOARD as the general pasteboard.
//
// Two connections of our own: one is served by a thread of its own, which answers selection requests
// (TARGETS, TIMESTAMP, each type, INCR for large data) and counts XFixes owner changes, so that what we
// wrote stays pasteable while the main thread waits; the other reads the current owner's content
// synchronously, each step bounded by `stepTimeout`, the whole read by `readTimeout`. We serve only
// while we own the selection and drop the content the moment someone else takes it. On shutdown a
// clipboard manager, when one runs, is asked to keep what we own (ICCCM SAVE_TARGETS).
class X11Pasteboard final : public Pasteboard {
public:
    static constexpr double stepTimeout = 0.5;
    static constexpr double readTimeout = 4.0;
    static constexpr std::size_t maximumContentBytes = 64u << 20;

    X11Pasteboard();
    ~X11Pasteboard() override;

    // False when the display could not be opened or lacks XFixes; every call then fails.
    bool isAvailable() const { return available_; }

    std::int64_t changeCount() override;
    std::optional<std::vector<PasteboardItem>> readItems() override;
    bool accepts(const PasteboardRepresentation& representation) override;
    std::int64_t clearContents() override;
    bool writeItems(const std::vector<PasteboardItem>& items) override;

private:
    struct Offer {
        xcb_atom_t type = XCB_ATOM_NONE;
        std::uint8_t format = 8;
        std::shared_ptr<const std::vector<std::uint8_t>> data;
    };
    struct Transfer; // an INCR transfer to one requestor
    struct ReadFormat {
        std::string type;
        std::uint8_t format = 8;
        std::size_t dataHash = 0;
    };

    void serve();
    void handleEvent(const xcb_generic_event_t* event);
    void answerRequest(const xcb_selection_request_event_t& request);
    void continueTransfers(const xcb_property_notify_event_t* notify);
    void handOverToClipboardManager();
    xcb_timestamp_t serverTime();
    void wakeServer();

    std::optional<std::vector<std::uint8_t>> readTarget(
        xcb_atom_t target, std::chrono::steady_clock::time_point end, xcb_atom_t* type, std::uint8_t* format);
    std::optional<std::vector<std::uint8_t>> takeProperty(
        xcb_atom_t property, bool* incremental, xcb_atom_t* type, std::uint8_t* format);

    XcbConnection server_;
    XcbConnection reader_;
    bool available_ = false;
    xcb_window_t serverWindow_ = XCB_WINDOW_NONE;
    xcb_window_t readerWindow_ = XCB_WINDOW_NONE;
    std::uint8_t xfixesEvent_ = 0;
    struct Atoms {
        xcb_atom_t clipboard, targets, timestamp, multiple, saveTargets, incr, utf8, integer, atom, transfer, stamp,
            manager, textPlainUtf8, textPlain, text, string;
    } atoms_ {};

    std::mutex mutex_; // guards what the serving thread shares with callers
    std::condition_variable stamped_;
    bool owned_ = false;
    xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
    std::vector<PasteboardItem> items_;
    std::map<xcb_atom_t, Offer> offers_;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, std::shared_ptr<Transfer>> transfers_;
    std::uint64_t stampsSeen_ = 0;
    xcb_timestamp_t lastStamp_ = XCB_CURRENT_TIME;
    bool managerAnswered_ = false;
    std::atomic<std::int64_t> changeCount_ { 0 };

    std::mutex readMutex_; // one read at a time on the reading connection
    std::map<std::string, ReadFormat> readFormats_;

    int wakePipe_[2] = { -1, -1 };
    std::atomic<bool> stopping_ { false };
    std::thread thread_;
};

} // namespace veskaro::platform::linux_impl

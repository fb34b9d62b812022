#include "platform/linux/X11Pasteboard.h"

#include "platform/linux/Logging.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string_view>
#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace {

using Clock = std::chrono::steady_clock;

// Data above this goes out in INCR chunks, as requestors cannot take arbitrarily large properties.
constexpr std::size_t incrementalThreshold = 256 * 1024;
constexpr std::size_t incrementalChunk = 64 * 1024;
// A requestor that stops taking chunks for this long is given up.
constexpr auto transferIdleTimeout = std::chrono::seconds(5);
constexpr auto managerTimeout = std::chrono::seconds(2);
constexpr auto stampTimeout = std::chrono::milliseconds(500);

Clock::duration seconds(double value)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

std::size_t hashOf(const std::vector<std::uint8_t>& data)
{
    return std::hash<std::string_view> {}(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool isAscii(const std::vector<std::uint8_t>& data)
{
    return std::all_of(data.begin(), data.end(), [](std::uint8_t byte) { return byte < 0x80; });
}

xcb_window_t createWindow(const XcbConnection& connection)
{
    xcb_screen_t* screen = connection.screen();
    if (!screen)
        return XCB_WINDOW_NONE;
    xcb_window_t window = xcb_generate_id(connection.get());
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    auto cookie = xcb_create_window_checked(connection.get(), XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1,
        0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return succeeded(connection.get(), cookie) ? window : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

struct X11Pasteboard::Transfer {
    Offer offer;
    std::size_t offset = 0;
    bool finished = false; // the empty closing chunk was sent
    Clock::time_point deadline;
};

X11Pasteboard::X11Pasteboard()
{
    if (!server_.ok() || !reader_.ok())
        return;
    xcb_connection_t* c = server_.get();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    XcbPtr<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (!version)
        return;
    xfixesEvent_ = xfixes->first_event;

    auto atom = [&](const char* name) { return internAtom(c, name); };
    atoms_ = { atom("CLIPBOARD"), atom("TARGETS"), atom("TIMESTAMP"), atom("MULTIPLE"), atom("SAVE_TARGETS"),
        atom("INCR"), atom("UTF8_STRING"), XCB_ATOM_INTEGER, XCB_ATOM_ATOM, atom("VESKARO_SELECTION"),
        atom("VESKARO_TIMESTAMP"), atom("CLIPBOARD_MANAGER"), atom("text/plain;charset=utf-8"), atom("text/plain"),
        atom("TEXT"), XCB_ATOM_STRING };

    serverWindow_ = createWindow(server_);
    readerWindow_ = createWindow(reader_);
    if (serverWindow_ == XCB_WINDOW_NONE || readerWindow_ == XCB_WINDOW_NONE)
        return;
    std::uint32_t events = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
        | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
        | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    if (!succeeded(c, xcb_xfixes_select_selection_input_checked(c, serverWindow_, atoms_.clipboard, events)))
        return;
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    available_ = true;
    thread_ = std::thread([this] { serve(); });
}

X11Pasteboard::~X11Pasteboard()
{
    if (thread_.joinable()) {
        handOverToClipboardManager();
        stopping_ = true;
        wakeServer();
        thread_.join();
    }
    for (int fd : wakePipe_)
        if (fd >= 0)
            ::close(fd);
}

void X11Pasteboard::wakeServer()
{
    char byte = 1;
    [[maybe_unused]] auto written = ::write(wakePipe_[1], &byte, 1);
}

void X11Pasteboard::serve()
{
    xcb_connection_t* c = server_.get();
    while (!stopping_) {
        while (auto* raw = xcb_poll_for_event(c)) {
            XcbPtr<xcb_generic_event_t> event(raw);
            handleEvent(event.get());
        }
        if (xcb_connection_has_error(c)) {
            std::lock_guard lock(mutex_);
            owned_ = false;
            items_.clear();
            offers_.clear();
            break;
        }
        // Asleep until the server, a caller or the deadline of an unfinished INCR transfer needs us:
        // an idle clipboard never wakes.
        int wait = -1;
        {
            std::lock_guard lock(mutex_);
            auto now = Clock::now();
            std::erase_if(transfers_, [&](const auto& entry) { return entry.second->deadline < now; });
            for (const auto& [key, transfer] : transfers_) {
                auto left = std::chrono::ceil<std::chrono::milliseconds>(transfer->deadline - now).count();
                wait = int(std::clamp<long long>(left, 0, wait < 0 ? INT_MAX : wait));
            }
        }
        pollfd descriptors[] = { { xcb_get_file_descriptor(c), POLLIN, 0 }, { wakePipe_[0], POLLIN, 0 } };
        ::poll(descriptors, 2, wait);
        char drain[64];
        while (::read(wakePipe_[0], drain, sizeof drain) > 0) { }
    }
}

void X11Pasteboard::handleEvent(const xcb_generic_event_t* event)
{
    xcb_connection_t* c = server_.get();
    std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_SELECTION_REQUEST) {
        answerRequest(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
    } else if (type == XCB_SELECTION_CLEAR) {
        auto* clear = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
        if (clear->selection != atoms_.clipboard)
            return;
        // A clear may be stale when we took the selection again meanwhile: ask who owns it now.
        XcbPtr<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms_.clipboard), nullptr));
        if (owner && owner->owner == serverWindow_)
            return;
        std::lock_guard lock(mutex_);
        owned_ = false;
        items_.clear();
        offers_.clear();
    } else if (type == XCB_PROPERTY_NOTIFY) {
        auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == serverWindow_ && notify->atom == atoms_.stamp) {
            std::lock_guard lock(mutex_);
            lastStamp_ = notify->time;
            ++stampsSeen_;
            stamped_.notify_all();
        } else {
            continueTransfers(notify);
        }
    } else if (type == XCB_SELECTION_NOTIFY) {
        auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->selection == atoms_.manager) {
            std::lock_guard lock(mutex_);
            managerAnswered_ = true;
            stamped_.notify_all();
        }
    } else if (type == std::uint8_t(xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY)) {
        auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        // Our own takes were counted when they were made.
        if (notify->selection == atoms_.clipboard && notify->owner != serverWindow_)
            ++changeCount_;
    }
}

void X11Pasteboard::answerRequest(const xcb_selection_request_event_t& request)
{
    xcb_connection_t* c = server_.get();
    xcb_selection_notify_event_t answer {};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = request.time;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.property = XCB_ATOM_NONE;
    xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    {
        std::lock_guard lock(mutex_);
        bool current
            = request.time == XCB_CURRENT_TIME || ownedSince_ == XCB_CURRENT_TIME || request.time >= ownedSince_;
        if (request.selection == atoms_.clipboard && request.owner == serverWindow_ && owned_ && current) {
            if (request.target == atoms_.targets) {
                std::vector<xcb_atom_t> targets { atoms_.targets, atoms_.timestamp };
                for (const auto& [target, offer] : offers_)
                    targets.push_back(target);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                    std::uint32_t(targets.size()), targets.data());
                answer.property = property;
            } else if (request.target == atoms_.timestamp) {
                xcb_change_property(
                    c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1, &ownedSince_);
                answer.property = property;
            } else if (auto found = offers_.find(request.target); found != offers_.end()) {
                const Offer& offer = found->second;
                std::size_t size = offer.data->size();
                if (size > incrementalThreshold) {
                    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &mask);
                    std::uint32_t announced = std::uint32_t(size);
                    xcb_change_property(
                        c, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms_.incr, 32, 1, &announced);
                    auto transfer = std::make_shared<Transfer>();
                    transfer->offer = offer;
                    transfer->deadline = Clock::now() + transferIdleTimeout;
                    transfers_[{ request.requestor, property }] = transfer;
                } else {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, offer.type, offer.format,
                        std::uint32_t(size / (offer.format / 8)), offer.data->data());
                }
                answer.property = property;
            }
            // MULTIPLE and unknown targets are refused (property None).
        }
    }
    xcb_send_event(c, false, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
    xcb_flush(c);
}

void X11Pasteboard::continueTransfers(const xcb_property_notify_event_t* notify)
{
    if (notify->state != XCB_PROPERTY_DELETE)
        return;
    xcb_connection_t* c = server_.get();
    std::lock_guard lock(mutex_);
    auto found = transfers_.find({ notify->window, notify->atom });
    if (found == transfers_.end())
        return;
    Transfer& transfer = *found->second;
    if (transfer.finished) {
        transfers_.erase(found);
        return;
    }
    const auto& data = *transfer.offer.data;
    std::size_t unit = transfer.offer.format / 8;
    std::size_t length = std::min(incrementalChunk, data.size() - transfer.offset);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, notify->window, notify->atom, transfer.offer.type,
        transfer.offer.format, std::uint32_t(length / unit), data.data() + transfer.offset);
    transfer.offset += length;
    transfer.finished = length == 0;
    transfer.deadline = Clock::now() + transferIdleTimeout;
    xcb_flush(c);
}

xcb_timestamp_t X11Pasteboard::serverTime()
{
    std::unique_lock lock(mutex_);
    std::uint64_t ticket = stampsSeen_ + 1;
    xcb_change_property(
        server_.get(), XCB_PROP_MODE_APPEND, serverWindow_, atoms_.stamp, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(server_.get());
    if (!stamped_.wait_for(lock, stampTimeout, [&] { return stampsSeen_ >= ticket; })) {
        qCDebug(logClipboard) << "the server's time did not come within" << stampTimeout.count()
                              << "ms; the clipboard is taken at the current time";
        return XCB_CURRENT_TIME;
    }
    return lastStamp_;
}

void X11Pasteboard::handOverToClipboardManager()
{
    {
        std::lock_guard lock(mutex_);
        if (!owned_ || items_.empty())
            return;
    }
    xcb_connection_t* r = reader_.get();
    XcbPtr<xcb_get_selection_owner_reply_t> manager(
        xcb_get_selection_owner_reply(r, xcb_get_selection_owner(r, atoms_.manager), nullptr));
    if (!manager || manager->owner == XCB_WINDOW_NONE)
        return;
    std::unique_lock lock(mutex_);
    managerAnswered_ = false;
    xcb_convert_selection(
        server_.get(), serverWindow_, atoms_.manager, atoms_.saveTargets, XCB_ATOM_NONE, XCB_CURRENT_TIME);
    xcb_flush(server_.get());
    // The serving thread answers the manager's requests meanwhile.
    if (!stamped_.wait_for(lock, managerTimeout, [&] { return managerAnswered_; }))
        qCDebug(logClipboard) << "the clipboard manager did not take our clipboard within" << managerTimeout.count()
                              << "s";
}

std::int64_t X11Pasteboard::changeCount() { return changeCount_.load(); }

bool X11Pasteboard::accepts(const PasteboardRepresentation& representation)
{
    const std::string& type = representation.type;
    if (type.empty() || type.size() > 255 || type.find('\0') != std::string::npos)
        return false;
    if (type == "TARGETS" || type == "TIMESTAMP" || type == "MULTIPLE" || type == "SAVE_TARGETS" || type == "INCR")
        return false;
    return representation.data.size() <= maximumContentBytes;
}

std::int64_t X11Pasteboard::clearContents()
{
    if (!available_)
        return changeCount_.load();
    xcb_connection_t* c = server_.get();
    xcb_timestamp_t stamp = serverTime();
    bool taken = succeeded(c, xcb_set_selection_owner_checked(c, serverWindow_, atoms_.clipboard, stamp));
    wakeServer(); // waiting for the check may have queued events the serving thread must see
    xcb_connection_t* r = reader_.get();
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(r, xcb_get_selection_owner(r, atoms_.clipboard), nullptr));
    taken = taken && owner && owner->owner == serverWindow_;
    std::lock_guard lock(mutex_);
    if (!taken) {
        qCDebug(logClipboard) << "the clipboard could not be taken: the server refused or another owner came first";
        return changeCount_.load();
    }
    owned_ = true;
    ownedSince_ = stamp;
    items_.clear();
    offers_.clear();
    transfers_.clear();
    return ++changeCount_;
}

bool X11Pasteboard::writeItems(const std::vector<PasteboardItem>& items)
{
    if (!available_ || items.size() > 1)
        return false;
    std::map<xcb_atom_t, Offer> offers;
    if (!items.empty()) {
        std::lock_guard readLock(readMutex_);
        xcb_connection_t* c = server_.get();
        const auto& representations = items.front().representations;
        for (const auto& representation : representations) {
            if (!accepts(representation))
                return false;
            bool text = representation.type == pasteboardTypeString;
            xcb_atom_t target = text ? atoms_.utf8 : internAtom(c, representation.type);
            if (target == XCB_ATOM_NONE)
                return false;
            Offer offer { target, 8, std::make_shared<const std::vector<std::uint8_t>>(representation.data) };
            // Content we read from another owner goes back with the property type and format it came with.
            if (auto known = readFormats_.find(representation.type);
                known != readFormats_.end() && known->second.dataHash == hashOf(representation.data)) {
                xcb_atom_t type = internAtom(c, known->second.type);
                std::size_t unit = known->second.format / 8;
                if (type != XCB_ATOM_NONE && unit && representation.data.size() % unit == 0) {
                    offer.type = type;
                    offer.format = known->second.format;
                }
            }
            offers[target] = offer;
        }
        // Our own text is offered under the usual text targets too.
        if (representations.size() == 1 && representations.front().type == pasteboardTypeString) {
            const Offer text = offers.begin()->second;
            for (xcb_atom_t alias : { atoms_.textPlainUtf8, atoms_.textPlain, atoms_.text })
                offers[alias] = text;
            if (isAscii(*text.data))
                offers[atoms_.string] = Offer { XCB_ATOM_STRING, 8, text.data };
        }
    }
    std::lock_guard lock(mutex_);
    if (!owned_)
        return false;
    items_ = items;
    offers_ = std::move(offers);
    return true;
}

std::optional<std::vector<PasteboardItem>> X11Pasteboard::readItems()
{
    if (!available_)
        return std::nullopt;
    std::lock_guard readLock(readMutex_);
    xcb_connection_t* r = reader_.get();
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(r, xcb_get_selection_owner(r, atoms_.clipboard), nullptr));
    if (!owner)
        return std::nullopt;
    if (owner->owner == XCB_WINDOW_NONE)
        return std::vector<PasteboardItem> {};
    if (owner->owner == serverWindow_) {
        std::lock_guard lock(mutex_);
        return items_;
    }

    auto end = Clock::now() + seconds(readTimeout);
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 0;
    auto list = readTarget(atoms_.targets, end, &type, &format);
    if (!list || format != 32) {
        qCDebug(logClipboard) << "the clipboard's owner gave no list of its types";
        return std::nullopt;
    }
    std::vector<xcb_atom_t> targets;
    for (std::size_t at = 0; at + 4 <= list->size(); at += 4) {
        xcb_atom_t target;
        std::memcpy(&target, list->data() + at, 4);
        bool pseudo = target == atoms_.targets || target == atoms_.timestamp || target == atoms_.multiple
            || target == atoms_.saveTargets || target == XCB_ATOM_NONE;
        if (!pseudo && std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(target);
    }
    if (targets.empty())
        return std::vector<PasteboardItem> {};

    PasteboardItem item;
    std::size_t total = 0;
    for (xcb_atom_t target : targets) {
        std::string name = atomName(r, target);
        auto data = readTarget(target, end, &type, &format);
        if (name.empty() || !data)
            return std::nullopt;
        total += data->size();
        if (total > maximumContentBytes) {
            qCDebug(logClipboard) << "the clipboard holds more than" << maximumContentBytes << "bytes: not read";
            return std::nullopt;
        }
        std::string key = target == atoms_.utf8 ? std::string(pasteboardTypeString) : name;
        readFormats_[key] = ReadFormat { atomName(r, type), format, hashOf(*data) };
        item.representations.push_back({ std::move(key), std::move(*data) });
    }
    return std::vector<PasteboardItem> { std::move(item) };
}

std::optional<std::vector<std::uint8_t>> X11Pasteboard::readTarget(
    xcb_atom_t target, Clock::time_point end, xcb_atom_t* type, std::uint8_t* format)
{
    xcb_connection_t* r = reader_.get();
    xcb_delete_property(r, readerWindow_, atoms_.transfer);
    xcb_convert_selection(r, readerWindow_, atoms_.clipboard, target, atoms_.transfer, XCB_CURRENT_TIME);
    xcb_flush(r);
    auto stepEnd = [&] { return std::min(end, Clock::now() + seconds(stepTimeout)); };

    auto answered = waitForMatching<xcb_selection_notify_event_t>(
        r, stepEnd(), XCB_SELECTION_NOTIFY, [&](const xcb_selection_notify_event_t& notify) {
            return notify.requestor == readerWindow_ && notify.target == target;
        });
    if (!answered) {
        qCDebug(logClipboard) << "the clipboard's owner did not answer for" << atomName(r, target).c_str() << "within"
                              << stepTimeout << "s";
        return std::nullopt;
    }
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(answered.get())->property == XCB_ATOM_NONE) {
        qCDebug(logClipboard) << "the clipboard's owner refused" << atomName(r, target).c_str();
        return std::nullopt;
    }
    bool incremental = false;
    auto data = takeProperty(atoms_.transfer, &incremental, type, format);
    if (!data || !incremental)
        return data;

    std::vector<std::uint8_t> whole;
    for (;;) {
        auto chunkReady = waitForMatching<xcb_property_notify_event_t>(
            r, stepEnd(), XCB_PROPERTY_NOTIFY, [&](const xcb_property_notify_event_t& notify) {
                return notify.window == readerWindow_ && notify.atom == atoms_.transfer
                    && notify.state == XCB_PROPERTY_NEW_VALUE;
            });
        if (!chunkReady) {
            qCDebug(logClipboard) << "the clipboard's owner stopped sending" << atomName(r, target).c_str()
                                  << "in parts for" << stepTimeout << "s";
            return std::nullopt;
        }
        bool again = false;
        auto chunk = takeProperty(atoms_.transfer, &again, type, format);
        if (!chunk || again)
            return std::nullopt;
        if (chunk->empty())
            return whole;
        if (whole.size() + chunk->size() > maximumContentBytes)
            return std::nullopt;
        whole.insert(whole.end(), chunk->begin(), chunk->end());
    }
}

std::optional<std::vector<std::uint8_t>> X11Pasteboard::takeProperty(
    xcb_atom_t property, bool* incremental, xcb_atom_t* type, std::uint8_t* format)
{
    xcb_connection_t* r = reader_.get();
    // Deleting while reading tells an INCR sender to go on.
    auto cookie = xcb_get_property(
        r, true, readerWindow_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, std::uint32_t(maximumContentBytes / 4));
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(r, cookie, nullptr));
    if (!reply || reply->bytes_after > 0)
        return std::nullopt;
    *incremental = reply->type == atoms_.incr;
    if (*incremental)
        return std::vector<std::uint8_t> {};
    *type = reply->type;
    *format = reply->format ? reply->format : 8;
    auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    int length = xcb_get_property_value_length(reply.get());
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

} // namespace veskaro::platform::linux_impl

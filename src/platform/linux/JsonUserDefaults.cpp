#include "platform/linux/JsonUserDefaults.h"

#include "platform/linux/Files.h"
#include "platform/linux/Logging.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace {

using Json = nlohmann::json;

// Data has no JSON form of its own: it is stored as {"data": "<base64>"}.
constexpr const char* dataMember = "data";

Json toJson(const DefaultsValue& value)
{
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Bytes>) {
                QByteArray raw(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
                return Json { { dataMember, raw.toBase64().toStdString() } };
            } else {
                return Json(v);
            }
        },
        value);
}

std::optional<DefaultsValue> fromJson(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::string:
        return json.get<std::string>();
    case Json::value_t::boolean:
        return json.get<bool>();
    case Json::value_t::number_integer:
        return json.get<long long>();
    case Json::value_t::number_unsigned: {
        auto value = json.get<unsigned long long>();
        if (value <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return static_cast<long long>(value);
        return static_cast<double>(value);
    }
    case Json::value_t::number_float: {
        double value = json.get<double>();
        if (!std::isfinite(value))
            return std::nullopt;
        return value;
    }
    case Json::value_t::object: {
        auto member = json.find(dataMember);
        if (json.size() != 1 || member == json.end() || !member->is_string())
            return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(member->get<std::string>()), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return Bytes(decoded.decoded.begin(), decoded.decoded.end());
    }
    default:
        return std::nullopt;
    }
}

// Says why a change was not stored (the caller tells the user); never what the settings hold.
bool notWritten(const char* why, int cause)
{
    if (cause)
        qCDebug(logSettings) << "settings not written:" << why << "-" << std::strerror(cause);
    else
        qCDebug(logSettings) << "settings not written:" << why;
    return false;
}

// The settings are a few kilobytes; a file far larger than any vocabulary is not ours.
constexpr std::size_t fileSizeLimit = 8u << 20;

// The file a write replaces: the settings file itself, or, when it is a symbolic link (kept with the
// user's other configuration files, say), the file the links lead to, so that the link stays. Empty
// when the links go round in a circle or cannot be read.
std::filesystem::path writeTarget(const std::filesystem::path& file)
{
    std::filesystem::path path = file;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
            return path;
        auto target = std::filesystem::read_symlink(path, error);
        if (error)
            return {};
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return {};
}

std::string utcStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm parts {};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Moves the file aside under a name no other file has; the new name, or empty on failure.
std::filesystem::path keepAside(const std::filesystem::path& file)
{
    const std::string base = file.string() + ".unreadable-" + utcStamp();
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::filesystem::path candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // Never replaces an existing file, unlike a plain rename.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EINVAL && ::link(file.c_str(), candidate.c_str()) == 0) {
            ::unlink(file.c_str());
            return candidate;
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}

} // namespace

JsonUserDefaults::JsonUserDefaults(std::filesystem::path file)
    : file_(std::move(file))
{
    load();
}

std::filesystem::path JsonUserDefaults::standardPath() { return configHome() / "veskaro-voice" / "defaults.json"; }

void JsonUserDefaults::load()
{
    std::string content;
    auto status = readWholeFile(file_, content, fileSizeLimit);
    if (status == ReadStatus::missing)
        return;

    bool complete = status == ReadStatus::read;
    if (complete) {
        Json json = Json::parse(content, nullptr, false);
        complete = json.is_object();
        if (complete) {
            for (const auto& [key, stored] : json.items()) {
                if (auto value = fromJson(stored))
                    values_.emplace(key, std::move(*value));
                else
                    complete = false;
            }
        }
    }
    if (complete)
        return;

    keptUnreadable_ = keepAside(file_);
    if (keptUnreadable_.empty()) {
        // Replacing the file would destroy what could not be read: keep changes in memory only.
        diskLocked_ = true;
        std::cerr << "VESKARO Voice: the settings file " << file_ << " cannot be read and cannot be set aside; "
                  << "changes to the settings are kept for this run only.\n";
        return;
    }
    std::cerr << "VESKARO Voice: the settings file could not be read in full; it was kept as " << keptUnreadable_
              << " and the settings that could not be read are back at their defaults.\n";
    if (!values_.empty())
        storeLocked();
}

std::optional<DefaultsValue> JsonUserDefaults::object(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

bool JsonUserDefaults::setObject(const std::string& key, const DefaultsValue& value)
{
    if (!isStorable(value))
        return false;
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(key, value);
    return storeLocked();
}

bool JsonUserDefaults::removeObject(const std::string& key)
{
    std::lock_guard lock(mutex_);
    if (values_.erase(key) == 0)
        return true;
    return storeLocked();
}

std::filesystem::path JsonUserDefaults::keptUnreadableFile() const
{
    std::lock_guard lock(mutex_);
    return keptUnreadable_;
}

bool JsonUserDefaults::storeLocked()
{
    if (diskLocked_)
        return notWritten("the unreadable file could not be set aside", 0);
    Json json = Json::object();
    for (const auto& [key, value] : values_)
        json[key] = toJson(value);
    // Text that is not valid UTF-8 is stored with replacement characters rather than not at all.
    const std::string content = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    // A file the next start would refuse to read is not written.
    if (content.size() > fileSizeLimit)
        return notWritten("the settings would exceed the size the next start reads", 0);

    std::error_code error;
    if (!std::filesystem::exists(file_.parent_path(), error)) {
        std::filesystem::create_directories(file_.parent_path(), error);
        ::chmod(file_.parent_path().c_str(), 0700);
    }
    const auto target = writeTarget(file_);
    if (target.empty())
        return notWritten("the file's place could not be resolved", errno);
    std::string temporary = target.string() + ".tmp-XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return notWritten("no temporary file could be made beside it", errno);
    bool written = ::fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), content) && ::fsync(fd.get()) == 0;
    written = fd.close() && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        int cause = errno;
        ::unlink(temporary.c_str());
        return notWritten("writing or replacing the file failed", cause);
    }
    syncFolder(target.parent_path());
    return true;
}

} // namespace veskaro::platform::linux_impl

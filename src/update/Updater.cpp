#include "update/Updater.h"

#include "bar/HUD.h"
#include "config/Modes.h"
#include "platform/Application.h"
#include "platform/Bundles.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "update/UpdateCheck.h"
#include "update/UpdateInstaller.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace veskaro {

namespace fs = std::filesystem;

namespace {

const std::string updateTargetKey = "update_target";
const std::string mismatch = "受け取ったファイルが、更新の情報と一致しませんでした。";

std::string newUUID()
{
    std::random_device random;
    unsigned char bytes[16];
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(random());
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
        bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11],
        bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// A fresh folder of this user's only; an existing one is never reused.
void makePrivateFolder(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    if (!fs::create_directory(path))
        throw std::system_error(std::make_error_code(std::errc::file_exists), path.string());
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
}

// The client removes its file after the handler; the update keeps it in the work folder.
void moveDownload(const std::string& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return;
    fs::copy_file(from, to);
    fs::remove(from, error);
}

std::string informativeOfOffer(const MacUpdateManifest& manifest)
{
    std::string text = "いまの版は " + Updater::currentVersion() + " です。";
    if (manifest.notes && !manifest.notes->empty())
        text += "\n\n" + *manifest.notes;
    return text + "\n\n入れ替えると自動で開き直します。設定・単語登録・許可はそのまま引き継がれます。";
}

} // namespace

Updater& Updater::shared()
{
    static std::shared_ptr<Updater> instance = std::make_shared<Updater>();
    return *instance;
}

std::string Updater::currentVersion()
{
    if (!platform::Installed<platform::Bundles>::available())
        return "0";
    auto info = platform::bundles().mainInfoDictionary();
    auto found = info.find("CFBundleShortVersionString");
    return found == info.end() ? "0" : found->second;
}

std::string Updater::manifestURL() { return apiBase() + "/update/mac/latest.json"; }
std::string Updater::downloadPage() { return apiBase() + "/start#download"; }

void Updater::start()
{
    // The announcement's alert is modal: the checks are scheduled once it has been dismissed.
    announceIfUpdated();
    scheduleChecks();
}

void Updater::scheduleChecks()
{
    firstCheck_ = platform::mainQueue().asyncAfter(firstCheckDelay, [self = weak()] {
        if (auto strong = self.lock())
            strong->check(false);
    });
    timer_ = platform::mainQueue().scheduleRepeating(timerInterval, [self = weak()] {
        auto strong = self.lock();
        if (!strong)
            return;
        // Elapsed time on the monotonic clock: a changed wall clock neither hastens nor stops checks.
        if (!strong->lastCheck_ || platform::uptime() - *strong->lastCheck_ > checkAge)
            strong->check(false);
    });
}

void Updater::check(bool userInitiated)
{
    if (checking_ || installing_)
        return;
    checking_ = true;
    platform::HttpRequest request;
    request.url = manifestURL();
    request.cachePolicy = platform::CachePolicy::reloadIgnoringLocalCacheData;
    request.timeout = checkTimeout;
    request.headers = { { "User-Agent", "VESKARO Voice/" + currentVersion() + " (macOS)" } };
    request.maxResponseBytes = 1u << 20;
    platform::httpClient().send(
        std::move(request), platform::mainQueue(), [self = weak(), userInitiated](platform::HttpResponse response) {
            if (auto strong = self.lock())
                strong->handleManifest(response, userInitiated);
        });
}

void Updater::handleManifest(const platform::HttpResponse& response, bool userInitiated)
{
    checking_ = false;
    lastCheck_ = platform::uptime();
    if (!response.error && response.status == 204) {
        if (userInitiated)
            tellUpToDate();
        return;
    }
    if (!response.error && response.status == 200 && response.body) {
        auto manifest = MacUpdateManifest::decode(
            std::string_view(reinterpret_cast<const char*>(response.body->data()), response.body->size()));
        if (manifest) {
            auto base = UpdateURL::parse(manifestURL());
            std::string host = base && base->host ? *base->host : "";
            if (UpdateCheck::isUsable(*manifest, host)) {
                if (UpdateCheck::isNewer(manifest->version, currentVersion()))
                    offer(*manifest, userInitiated);
                else if (userInitiated)
                    tellUpToDate();
                return;
            }
        }
    }
    if (userInitiated)
        tellCheckFailed();
}

void Updater::offer(const MacUpdateManifest& manifest, bool userInitiated)
{
    // One installation at a time, and at most one offer waiting or on screen.
    if (installing_ || offerPending_)
        return;
    if (!userInitiated) {
        auto bundle = platform::bundles().mainBundlePath();
        if (!bundle || !UpdateInstaller::teamID(*bundle))
            return;
    }
    offerPending_ = true;
    if (isBusy()) {
        platform::mainQueue().asyncAfter(offerRetryDelay, [self = weak(), manifest, userInitiated] {
            if (auto strong = self.lock()) {
                strong->offerPending_ = false;
                strong->offer(manifest, userInitiated);
            }
        });
        return;
    }
    present({ "VESKARO Voice の新しい版（" + manifest.version + "）があります", informativeOfOffer(manifest),
        { "入れ替える", "あとで" }, [this, manifest](int choice) {
            offerPending_ = false;
            if (choice == 0)
                install(manifest);
        } });
}

void Updater::install(const MacUpdateManifest& manifest)
{
    if (installing_)
        return;
    auto bundle = platform::bundles().mainBundlePath();
    std::string team;
    try {
        // An executable outside a bundle is a local build like an unsigned one.
        if (!bundle)
            throw UpdateInstallError::notReplaceable("このMacで作った版のため、自動では入れ替えません。");
        team = UpdateInstaller::replaceableTeamID(*bundle);
    } catch (...) {
        manualFallback(std::current_exception());
        return;
    }
    installing_ = true;
    HUD::shared().show("⬇️ 新しい版（" + manifest.version + "）を受け取っています…");

    std::string app = *bundle;
    auto info = platform::bundles().mainInfoDictionary();
    std::string bundleID = info.count("CFBundleIdentifier") ? info["CFBundleIdentifier"] : "";
    fs::path work = fs::path(platform::fileManager().temporaryDirectory()) / ("VESKAROVoiceUpdate-" + newUUID());

    platform::HttpRequest request;
    request.url = manifest.url.text;
    // Past the announced size the download stops (it could only be a mismatch).
    request.maxResponseBytes = static_cast<std::size_t>(manifest.size);
    platform::httpClient().download(std::move(request), platform::httpClient().callbackQueue(),
        [self = weak(), manifest, app, team, bundleID, work](platform::HttpResponse response) {
            auto strong = self.lock();
            if (!strong)
                return;
            try {
                if (response.error && response.error->kind == platform::HttpErrorKind::dataLengthExceedsMaximum)
                    throw UpdateInstallError::verifyFailed(mismatch);
                if (response.error || response.status != 200 || !response.file)
                    throw UpdateInstallError::toolFailed("新しい版を受け取れませんでした。");
                makePrivateFolder(work);
                fs::path image = work / "update.dmg";
                moveDownload(*response.file, image);
                if (fs::file_size(image) != static_cast<std::uintmax_t>(manifest.size))
                    throw UpdateInstallError::verifyFailed(mismatch);
                if (UpdateCheck::sha256Hex(image.string()) != lowercased(manifest.sha256))
                    throw UpdateInstallError::verifyFailed(mismatch);
                std::string mountPoint = (work / "mount").string();
                UpdateInstaller::mount(image.string(), mountPoint);
                std::string staged;
                try {
                    std::string newApp = mountPoint + "/" + UpdateInstaller::appName;
                    UpdateInstaller::verify(newApp, team, bundleID, manifest.version);
                    staged = UpdateInstaller::stage(newApp, app, manifest.version);
                } catch (...) {
                    UpdateInstaller::detach(mountPoint);
                    throw;
                }
                platform::mainQueue().async([strong, app, staged, work, version = manifest.version] {
                    strong->finish(app, staged, work.string(), version, 0);
                });
                UpdateInstaller::detach(mountPoint);
            } catch (...) {
                std::error_code ignored;
                fs::remove_all(work, ignored);
                platform::mainQueue().async([strong, error = std::current_exception()] {
                    strong->installing_ = false;
                    HUD::shared().hide();
                    strong->manualFallback(error);
                });
            }
        });
}

void Updater::finish(std::string current, std::string staged, std::string work, std::string version, double waited)
{
    if (isBusy() && waited < swapWaitLimit) {
        platform::mainQueue().asyncAfter(swapWaitStep, [self = weak(), current, staged, work, version, waited] {
            if (auto strong = self.lock())
                strong->finish(current, staged, work, version, waited + swapWaitStep);
        });
        return;
    }
    try {
        UpdateInstaller::launchSwap(current, staged, work);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staged, ignored);
        // The downloaded image in it would stay in the temporary folder for good.
        fs::remove_all(work, ignored);
        installing_ = false;
        HUD::shared().hide();
        manualFallback(std::make_exception_ptr(UpdateInstallError::toolFailed("入れ替えを始められませんでした。")));
        return;
    }
    platform::userDefaults().setString(updateTargetKey, version);
    HUD::shared().show("🔄 新しい版に入れ替えて、開き直します…", HUD::accent());
    platform::mainQueue().asyncAfter(quitDelay, [] { platform::application().terminate(); });
}

void Updater::announceIfUpdated()
{
    auto target = platform::userDefaults().string(updateTargetKey);
    if (!target)
        return;
    platform::userDefaults().removeObject(updateTargetKey);
    if (auto bundle = platform::bundles().mainBundlePath())
        platform::globalQueue().async(
            [app = *bundle, version = *target] { UpdateInstaller::forgetStaged(app, version); });
    if (currentVersion() != *target) {
        manualFallback(std::make_exception_ptr(
            UpdateInstallError::toolFailed("新しい版（" + *target + "）に入れ替えられませんでした。")));
        return;
    }
    HUD::shared().show("✅ VESKARO Voice " + *target + " になりました", HUD::successColor(), 3.0);
}

void Updater::manualFallback(std::exception_ptr error)
{
    std::string text = "入れ替えの途中で止まりました。";
    try {
        std::rethrow_exception(error);
    } catch (const UpdateInstallError& failure) {
        text = failure.message();
    } catch (...) {
    }
    present({ "新しい版は、手で入れてください",
        text
            + "\n\nいまの版はそのまま使えます。ダウンロードのページから新しい版を「アプリケーション」に入れると、設定や"
              "許可はそのまま引き継がれます。",
        { "ダウンロードのページを開く", "閉じる" }, [](int choice) {
            if (choice == 0)
                platform::workspace().openURL(downloadPage());
        } });
}

void Updater::tellUpToDate()
{
    present({ "最新の版です", "いまの版（" + currentVersion() + "）が最新です。", { "閉じる" }, nullptr });
}

void Updater::tellCheckFailed()
{
    present({ "更新を確かめられませんでした", "通信を確かめて、時間をおいてもう一度お試しください。", { "閉じる" },
        nullptr });
}

void Updater::present(Alert alert)
{
    if (alertOpen_) {
        queuedAlerts_.push_back(std::move(alert));
        return;
    }
    alertOpen_ = true;
    // A tray application's alert must come to the front by itself.
    platform::application().activate();
    int choice = platform::application().runModalAlert(alert.message, alert.informativeText, alert.buttons);
    alertOpen_ = false;
    if (alert.chosen)
        alert.chosen(choice);
    if (!alertOpen_ && !queuedAlerts_.empty()) {
        Alert next = std::move(queuedAlerts_.front());
        queuedAlerts_.pop_front();
        present(std::move(next));
    }
}

} // namespace veskaro

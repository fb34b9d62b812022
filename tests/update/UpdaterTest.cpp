#include "TestUpdateService.h"
#include "UpdateFixtures.h"

#include "bar/HUD.h"
#include "config/Modes.h"
#include "platform/linux/ArchiveDiskImages.h"
#include "platform/linux/CurlHttpClient.h"
#include "platform/linux/Ed25519CodeSigning.h"
#include "platform/linux/PlistBundles.h"
#include "platform/linux/PosixChildProcesses.h"
#include "platform/linux/PosixFileManager.h"
#include "support/FakeDesktopServices.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeWorkspace.h"
#include "support/HttpClientProbe.h"
#include "support/LoopbackPort.h"
#include "support/VirtualDispatcher.h"
#include "update/UpdateCheck.h"
#include "update/Updater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace veskaro::test {
namespace {

namespace fs = std::filesystem;

// The swap script is started for real elsewhere; here its start is recorded (or refused).
struct RecordingProcesses final : platform::linux_impl::PosixChildProcesses {
    std::optional<int> startDetached(const std::string& executable, const std::vector<std::string>& arguments) override
    {
        started.push_back(executable);
        started.insert(started.end(), arguments.begin(), arguments.end());
        return failure;
    }
    std::vector<std::string> started;
    std::optional<int> failure;
};

struct TemporaryFiles final : platform::linux_impl::PosixFileManager {
    std::string temporaryDirectory() override { return directory; }
    std::string directory;
};

const std::string mismatch = "受け取ったファイルが、更新の情報と一致しませんでした。";
const std::string localBuild = "このMacで作った版のため、自動では入れ替えません。";
const std::string byHandTail = "\n\nいまの版はそのまま使えます。ダウンロードのページから新しい版を「アプリケーション」"
                               "に入れると、設定や許可はそのまま引き継がれます。";

class UpdaterTest : public ::testing::Test {
protected:
    UpdaterTest()
    {
        setApiBase(service.baseUrl());
        makeBundle(app, "1.0.0");
        signAndNotarize(app);
        files.directory = folder / "tmp";
        fs::create_directories(files.directory);
        updater->isBusy = [this] { return busy; };
        // The offer is accepted; every other alert is closed.
        application.answer
            = [](const FakeApplication::Alert& alert) { return alert.buttons.front() == "入れ替える" ? 0 : 1; };
        HUD::shared().setRequestObserver([this](const HUD::Request& request) { barRequests.push_back(request); });
    }
    ~UpdaterTest() override
    {
        HUD::shared().setRequestObserver(nullptr);
        updater.reset();
        clock.runUntilIdle();
    }

    // Runs what is due, without moving the virtual clock, until the condition holds (answers of the real
    // HTTP client arrive in real time).
    bool settle(const std::function<bool()>& condition, double seconds = 30)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            clock.runUntilIdle();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // One check, with its answer and everything it led to on this thread.
    void checkNow(bool userInitiated)
    {
        auto before = http.completed();
        updater->check(userInitiated);
        ASSERT_TRUE(settle([&] { return http.completed() > before; })) << "no answer to the check";
        clock.runUntilIdle();
    }
    // An installation to its end: the swap started, or the install-by-hand alert.
    bool settleInstall()
    {
        return settle([&] {
            return !processes.started.empty()
                || std::any_of(application.alerts.begin(), application.alerts.end(),
                    [](const auto& alert) { return alert.message == "新しい版は、手で入れてください"; });
        });
    }

    std::string newImage(const std::string& version = "1.0.1")
    {
        std::string bundle = folder / ("new-" + version + "/VESKARO Voice.app");
        makeBundle(bundle, version);
        signAndNotarize(bundle);
        std::string image = folder / ("VESKARO-" + version + ".dmg");
        pack(bundle, image);
        return image;
    }
    void publish(const std::string& version = "1.0.1", const std::string& notes = "")
    {
        service.publishImage(version, "VESKARO-" + version + ".dmg", newImage(version), notes);
    }

    std::vector<std::string> alertMessages() const
    {
        std::vector<std::string> messages;
        for (auto& alert : application.alerts)
            messages.push_back(alert.message);
        return messages;
    }
    std::vector<std::string> workFolders() const
    {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(files.directory))
            names.push_back(entry.path().filename().string());
        return names;
    }
    std::vector<std::string> barTexts() const
    {
        std::vector<std::string> texts;
        for (auto& request : barRequests)
            if (request.kind == HUD::Request::Kind::show)
                texts.push_back(request.text);
        return texts;
    }
    std::string staged() const { return folder / "Applications/.VESKARO Voice 1.0.1.update.app"; }

    VirtualDispatcher clock;
    ScopedInstall<platform::Dispatcher> installClock { clock };
    TemporaryFolder folder;
    std::string app = folder / "Applications/VESKARO Voice.app";
    platform::linux_impl::PlistBundles bundles { app + "/Contents/MacOS/veskaro-voice" };
    platform::linux_impl::Ed25519CodeSigning signing { TestSigningKeys::shared().trusted() };
    platform::linux_impl::ArchiveDiskImages images;
    RecordingProcesses processes;
    TemporaryFiles files;
    FakeUserDefaults defaults;
    FakeApplication application;
    FakeWorkspace workspace;
    TestUpdateService service;
    platform::linux_impl::CurlHttpClient curl;
    HttpClientProbe http { curl };
    ScopedInstall<platform::Bundles> installBundles { bundles };
    ScopedInstall<platform::CodeSigning> installSigning { signing };
    ScopedInstall<platform::DiskImages> installImages { images };
    ScopedInstall<platform::ChildProcesses> installProcesses { processes };
    ScopedInstall<platform::FileManager> installFiles { files };
    ScopedInstall<platform::UserDefaults> installDefaults { defaults };
    ScopedInstall<platform::Application> installApplication { application };
    ScopedInstall<platform::Workspace> installWorkspace { workspace };
    ScopedInstall<platform::HttpClient> installHttp { http };
    std::shared_ptr<Updater> updater = std::make_shared<Updater>();
    bool busy = false;
    std::vector<HUD::Request> barRequests;
};

TEST_F(UpdaterTest, ChecksAMinuteAfterLaunchThenAtTheFirstTickTwentyHoursAfterTheLastAnswer)
{
    updater->start();
    clock.advance(59.9);
    EXPECT_EQ(service.manifestRequests(), 0u);
    clock.advance(0.1);
    ASSERT_TRUE(settle([&] { return http.completed() == 1; }));
    auto sent = http.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].request.url, service.baseUrl() + "/update/mac/latest.json");
    EXPECT_EQ(sent[0].request.timeout, 15);
    EXPECT_EQ(sent[0].request.cachePolicy, platform::CachePolicy::reloadIgnoringLocalCacheData);
    EXPECT_EQ(service.received().at(0).userAgent, "VESKARO Voice/1.0.0 (macOS)");

    // Ticks at 3, 6, ... 18 hours find the last answer younger than 20 hours; the one at 21 hours does not.
    for (int hour = 3; hour <= 18; hour += 3) {
        clock.advance(Updater::timerInterval - (hour == 3 ? 60 : 0));
        EXPECT_EQ(http.sent().size(), 1u) << "tick at " << hour << " h";
    }
    clock.advance(Updater::timerInterval);
    ASSERT_TRUE(settle([&] { return http.completed() == 2; })) << "the tick at 21 h checks";
    EXPECT_TRUE(application.alerts.empty()) << "204 to an automatic check says nothing";
}

TEST_F(UpdaterTest, AUsersCheckIsAnsweredInEveryCase)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string message;
    };
    std::string image = newImage();
    std::string url = service.baseUrl() + "/files/a.dmg";
    std::string digest = std::string(64, 'a');
    const std::vector<Case> cases = {
        { "204", [&] { service.publish(204, ""); }, "最新の版です" },
        { "the same version", [&] { service.publish(200, service.manifestFor("1.0.0", url, digest, 10)); },
            "最新の版です" },
        { "an older version", [&] { service.publish(200, service.manifestFor("0.9", url, digest, 10)); },
            "最新の版です" },
        { "an image on another host",
            [&] { service.publish(200, service.manifestFor("1.0.1", "https://cdn.example.jp/a.dmg", digest, 10)); },
            "更新を確かめられませんでした" },
        { "a digest of 63 digits",
            [&] { service.publish(200, service.manifestFor("1.0.1", url, std::string(63, 'a'), 10)); },
            "更新を確かめられませんでした" },
        { "a body that is no manifest", [&] { service.publish(200, "{\"version\":1}"); },
            "更新を確かめられませんでした" },
        { "another status", [&] { service.publish(500, "{}"); }, "更新を確かめられませんでした" },
    };
    for (const Case& c : cases) {
        c.prepare();
        application.alerts.clear();
        checkNow(false);
        EXPECT_TRUE(application.alerts.empty()) << c.what << ": an automatic check says nothing";
        checkNow(true);
        EXPECT_EQ(alertMessages(), std::vector<std::string> { c.message }) << c.what;
    }
    EXPECT_EQ(application.alerts.back().informativeText, "通信を確かめて、時間をおいてもう一度お試しください。");
    service.publish(204, "");
    checkNow(true);
    EXPECT_EQ(application.alerts.back().informativeText, "いまの版（1.0.0）が最新です。");
    EXPECT_EQ(application.alerts.back().buttons, std::vector<std::string> { "閉じる" });
    EXPECT_GE(application.activations, 1) << "the alert comes to the front";

    setApiBase("http://127.0.0.1:" + std::to_string(unusedLoopbackPort()));
    checkNow(true);
    EXPECT_EQ(application.alerts.back().message, "更新を確かめられませんでした") << "no service";
}

TEST_F(UpdaterTest, ASecondCheckWhileOneIsUnderWayDoesNothing)
{
    updater->check(true);
    updater->check(true);
    ASSERT_TRUE(settle([&] { return http.completed() == 1; }));
    clock.runUntilIdle();
    EXPECT_EQ(http.sent().size(), 1u);
    EXPECT_EQ(application.alerts.size(), 1u);
}

TEST_F(UpdaterTest, TheOfferShowsTheNotesAsTheyAreAndInstallsOnConsent)
{
    publish("1.0.1", "<b>速く</b>なりました");
    checkNow(false);
    ASSERT_TRUE(settleInstall());
    ASSERT_GE(application.alerts.size(), 1u);
    auto& offer = application.alerts.front();
    EXPECT_EQ(offer.message, "VESKARO Voice の新しい版（1.0.1）があります");
    EXPECT_EQ(offer.informativeText,
        "いまの版は 1.0.0 です。\n\n<b>速く</b>なりました\n\n"
        "入れ替えると自動で開き直します。設定・単語登録・許可はそのまま引き継がれます。");
    EXPECT_EQ(offer.buttons, (std::vector<std::string> { "入れ替える", "あとで" }));
    EXPECT_EQ(application.alerts.size(), 1u) << "no failure";

    EXPECT_EQ(barTexts().front(), "⬇️ 新しい版（1.0.1）を受け取っています…");
    std::vector<std::string> work = workFolders();
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0].rfind("VESKAROVoiceUpdate-", 0), 0u);
    std::string workFolder = files.directory + "/" + work[0];
    EXPECT_EQ(fs::status(workFolder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(workFolder + "/mount")) << "the image is detached";
    EXPECT_TRUE(fs::exists(staged()));
    EXPECT_EQ(processes.started,
        (std::vector<std::string> { "/bin/sh", workFolder + "/swap.sh", std::to_string(::getpid()), app, staged() }));
    EXPECT_EQ(defaults.string("update_target"), "1.0.1");
    EXPECT_EQ(barTexts().back(), "🔄 新しい版に入れ替えて、開き直します…");

    clock.advance(0.79);
    EXPECT_FALSE(application.terminated);
    clock.advance(0.01);
    EXPECT_TRUE(application.terminated) << "the application quits 0.8 s after the swap started";

    updater->check(true);
    clock.runUntilIdle();
    EXPECT_EQ(http.sent().size(), 2u) << "no check while installing (the check and the download)";
}

TEST_F(UpdaterTest, ALocalBuildOffersOnlyWhenAskedAndThenSendsTheUserToTheDownloadPage)
{
    fs::remove_all(app + "/Contents/_CodeSignature");
    publish();
    checkNow(false);
    EXPECT_TRUE(application.alerts.empty()) << "no automatic offer in a local build";

    application.answer = [](const FakeApplication::Alert& alert) { return alert.buttons.size() == 2 ? 0 : 1; };
    checkNow(true);
    ASSERT_EQ(alertMessages(),
        (std::vector<std::string> { "VESKARO Voice の新しい版（1.0.1）があります", "新しい版は、手で入れてください" }));
    EXPECT_EQ(application.alerts[1].informativeText, localBuild + byHandTail);
    EXPECT_EQ(application.alerts[1].buttons, (std::vector<std::string> { "ダウンロードのページを開く", "閉じる" }));
    EXPECT_EQ(workspace.urls, std::vector<std::string> { service.baseUrl() + "/start#download" });
    EXPECT_TRUE(barTexts().empty()) << "nothing started";
}

TEST_F(UpdaterTest, ABusyApplicationIsOfferedTheUpdateLaterAndOnlyOnce)
{
    publish();
    application.answer = [](const FakeApplication::Alert&) { return 1; }; // "あとで"
    busy = true;
    checkNow(false);
    EXPECT_TRUE(application.alerts.empty());
    clock.advance(60);
    checkNow(true);
    EXPECT_TRUE(application.alerts.empty()) << "the user's check joins the waiting offer";
    clock.advance(60);
    EXPECT_TRUE(application.alerts.empty()) << "still busy at 120 s";
    busy = false;
    clock.advance(120);
    EXPECT_EQ(alertMessages(), std::vector<std::string> { "VESKARO Voice の新しい版（1.0.1）があります" });
    clock.advance(600);
    EXPECT_EQ(application.alerts.size(), 1u) << "one offer, no duplicate";
}

TEST_F(UpdaterTest, DownloadsThatDoNotMatchTheManifestEndInTheInstallByHandAlert)
{
    std::string image = newImage();
    auto size = static_cast<long long>(fs::file_size(image));
    std::string url = service.baseUrl() + "/files/VESKARO-1.0.1.dmg";
    service.serve("VESKARO-1.0.1.dmg", image);
    struct Case {
        const char* what;
        std::string manifest;
        std::string text;
    };
    const std::vector<Case> cases = {
        { "a digest that differs", service.manifestFor("1.0.1", url, std::string(64, 'a'), size), mismatch },
        { "a body larger than announced", service.manifestFor("1.0.1", url, UpdateCheck::sha256Hex(image), size - 1),
            mismatch },
        { "a body smaller than announced", service.manifestFor("1.0.1", url, UpdateCheck::sha256Hex(image), size + 1),
            mismatch },
        { "no such file",
            service.manifestFor("1.0.1", service.baseUrl() + "/files/missing.dmg", UpdateCheck::sha256Hex(image), size),
            "新しい版を受け取れませんでした。" },
        { "another version in the bundle", service.manifestFor("1.0.2", url, UpdateCheck::sha256Hex(image), size),
            "新しい版の番号が、更新の情報と違いました。" },
    };
    for (const Case& c : cases) {
        service.publish(200, c.manifest);
        application.alerts.clear();
        barRequests.clear();
        checkNow(true);
        ASSERT_TRUE(settleInstall()) << c.what;
        ASSERT_EQ(application.alerts.size(), 2u) << c.what;
        EXPECT_EQ(application.alerts[1].informativeText, c.text + byHandTail) << c.what;
        EXPECT_TRUE(workFolders().empty()) << c.what << ": the work folder is removed";
        EXPECT_FALSE(fs::exists(staged())) << c.what;
        ASSERT_FALSE(barRequests.empty());
        EXPECT_EQ(barRequests.back().kind, HUD::Request::Kind::hide) << c.what;
    }
    EXPECT_TRUE(processes.started.empty());
}

TEST_F(UpdaterTest, ATamperedImageWithAMatchingDigestIsRefusedBySignature)
{
    std::string bundle = folder / "tampered/VESKARO Voice.app";
    makeBundle(bundle, "1.0.1");
    signAndNotarize(bundle);
    writeFile(bundle + "/Contents/MacOS/veskaro-voice", "#!/bin/sh\necho tampered\n", 0755);
    std::string image = folder / "tampered.dmg";
    pack(bundle, image);
    service.publishImage("1.0.1", "tampered.dmg", image);
    checkNow(false);
    ASSERT_TRUE(settleInstall());
    ASSERT_EQ(application.alerts.size(), 2u);
    EXPECT_EQ(application.alerts[1].informativeText,
        "新しい版の署名が、このアプリと同じ発行元のものではありませんでした。" + byHandTail);
    EXPECT_TRUE(workFolders().empty());
    EXPECT_FALSE(fs::exists(staged()));
}

TEST_F(UpdaterTest, TheSwapWaitsWhileBusyInTwoSecondStepsForAtMostFiveMinutes)
{
    publish();
    checkNow(false);
    busy = true;
    ASSERT_TRUE(settle([&] { return fs::exists(staged()); }));
    clock.runUntilIdle();
    EXPECT_TRUE(processes.started.empty());
    clock.advance(298);
    EXPECT_TRUE(processes.started.empty()) << "still waiting at 298 s";
    clock.advance(2);
    EXPECT_FALSE(processes.started.empty()) << "after 300 s the swap starts although the user is busy";
}

TEST_F(UpdaterTest, ASwapThatCannotStartRemovesTheStagedCopyAndTheWorkFolder)
{
    processes.failure = EACCES;
    publish();
    checkNow(false);
    ASSERT_TRUE(settle([&] { return application.alerts.size() == 2; }));
    EXPECT_EQ(application.alerts[1].informativeText, "入れ替えを始められませんでした。" + byHandTail);
    EXPECT_FALSE(fs::exists(staged()));
    EXPECT_TRUE(workFolders().empty()) << "the work folder and its image are removed";
    EXPECT_FALSE(defaults.string("update_target"));
    EXPECT_FALSE(application.terminated);
}

TEST_F(UpdaterTest, TheNextLaunchAnnouncesTheVersionOrExplainsTheRollback)
{
    defaults.setString("update_target", "1.0.0");
    updater->start();
    EXPECT_FALSE(defaults.string("update_target")) << "announced once";
    EXPECT_TRUE(application.alerts.empty());
    ASSERT_FALSE(barRequests.empty());
    auto& shown = barRequests.back();
    EXPECT_EQ(shown.text, "✅ VESKARO Voice 1.0.0 になりました");
    EXPECT_EQ(shown.seconds, 3.0);

    auto second = std::make_shared<Updater>();
    defaults.setString("update_target", "1.0.1");
    second->start();
    ASSERT_EQ(application.alerts.size(), 1u);
    EXPECT_EQ(application.alerts[0].informativeText, "新しい版（1.0.1）に入れ替えられませんでした。" + byHandTail);
    EXPECT_FALSE(defaults.string("update_target"));

    auto third = std::make_shared<Updater>();
    barRequests.clear();
    third->start();
    EXPECT_EQ(application.alerts.size(), 1u) << "without update_target nothing is shown";
    EXPECT_TRUE(barRequests.empty());
}

} // namespace
} // namespace veskaro::test

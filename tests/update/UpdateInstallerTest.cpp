#include "UpdateFixtures.h"

#include "platform/linux/ArchiveDiskImages.h"
#include "platform/linux/Ed25519CodeSigning.h"
#include "platform/linux/PlistBundles.h"
#include "platform/linux/PosixChildProcesses.h"
#include "platform/linux/PosixFileManager.h"
#include "support/VirtualDispatcher.h"
#include "update/UpdateInstaller.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veskaro::test {
namespace {

namespace fs = std::filesystem;
namespace signing = platform::linux_impl::signing;

// The real file system, with a writability answer the test can turn off (the tests run as root).
struct TestFileManager final : platform::linux_impl::PosixFileManager {
    bool isWritableFolder(const std::string& path) override
    {
        return writable && platform::linux_impl::PosixFileManager::isWritableFolder(path);
    }
    bool writable = true;
};

class UpdateInstallerTest : public ::testing::Test {
protected:
    UpdateInstallerTest()
    {
        auto keys = TestSigningKeys::shared().trusted();
        keys.team.emplace("OTHERTEAM2", otherTeamPublic());
        codeSigning = std::make_unique<platform::linux_impl::Ed25519CodeSigning>(keys);
        installSigning = std::make_unique<ScopedInstall<platform::CodeSigning>>(*codeSigning);
    }

    static signing::PublicKey otherTeamPublic() { return *signing::publicKeyOf(otherTeamKey()); }
    static const signing::PrivateKey& otherTeamKey()
    {
        static const signing::PrivateKey key = signing::generateKey().value().first;
        return key;
    }

    std::string signedBundle(const std::string& version = "1.4.2")
    {
        std::string bundle = folder / "mount/VESKARO Voice.app";
        makeBundle(bundle, version);
        signAndNotarize(bundle);
        return bundle;
    }

    std::string verifyMessage(const std::string& bundle, const std::string& version = "1.4.2",
        const std::string& team = "TESTTEAM01", const std::string& identifier = "jp.veskaro-ai.voice")
    {
        try {
            UpdateInstaller::verify(bundle, team, identifier, version);
            return "";
        } catch (const UpdateInstallError& error) {
            EXPECT_EQ(error.kind(), UpdateInstallError::Kind::verifyFailed);
            return error.message();
        }
    }

    TemporaryFolder folder;
    platform::linux_impl::PlistBundles bundles;
    platform::linux_impl::ArchiveDiskImages images;
    platform::linux_impl::PosixChildProcesses processes;
    TestFileManager files;
    std::unique_ptr<platform::linux_impl::Ed25519CodeSigning> codeSigning;
    ScopedInstall<platform::Bundles> installBundles { bundles };
    ScopedInstall<platform::DiskImages> installImages { images };
    ScopedInstall<platform::ChildProcesses> installProcesses { processes };
    ScopedInstall<platform::FileManager> installFiles { files };
    std::unique_ptr<ScopedInstall<platform::CodeSigning>> installSigning;
};

const std::string notSameTeam = "新しい版の署名が、このアプリと同じ発行元のものではありませんでした。";
const std::string notNotarized = "新しい版の Apple の公証を確かめられませんでした。";
const std::string otherVersion = "新しい版の番号が、更新の情報と違いました。";

TEST_F(UpdateInstallerTest, VerifyAcceptsABundleSignedAndNotarizedForTheTeam)
{
    std::string bundle = signedBundle();
    EXPECT_EQ(verifyMessage(bundle), "");
    EXPECT_EQ(UpdateInstaller::teamID(bundle), "TESTTEAM01");
}

TEST_F(UpdateInstallerTest, VerifyRefusesEveryChangeWithItsMessage)
{
    const auto& keys = TestSigningKeys::shared();
    struct Case {
        const char* what;
        std::function<void(const std::string& bundle)> change;
        std::string message;
        std::string expectedTeam = "TESTTEAM01";
        std::string expectedIdentifier = "jp.veskaro-ai.voice";
        std::string expectedVersion = "1.4.2";
    };
    const std::vector<Case> cases = {
        { "a changed byte",
            [](const std::string& b) {
                std::string path = b + "/Contents/lib/libexample.so.1";
                std::string content = readFile(path);
                content[100] = 'y';
                writeFile(path, content);
            },
            notSameTeam },
        { "an added file", [](const std::string& b) { writeFile(b + "/Contents/MacOS/helper", "x", 0755); },
            notSameTeam },
        { "an added file beside the signature",
            [](const std::string& b) { writeFile(b + "/Contents/_CodeSignature/extra", "x"); }, notSameTeam },
        { "a removed file", [](const std::string& b) { fs::remove(b + "/Contents/Resources/veskaro-voice.svg"); },
            notSameTeam },
        { "a changed mode", [](const std::string& b) { ::chmod((b + "/Contents/Info.plist").c_str(), 0666); },
            notSameTeam },
        { "a link that points elsewhere",
            [](const std::string& b) {
                fs::remove(b + "/Contents/lib/libexample.so");
                fs::create_symlink("../Info.plist", b + "/Contents/lib/libexample.so");
            },
            notSameTeam },
        { "an untrusted key of the same team",
            [&](const std::string& b) {
                sign(b, TestSigningKeys::untrustedKey(), keys.team);
                notarize(b);
            },
            notSameTeam },
        { "another team",
            [](const std::string& b) {
                sign(b, otherTeamKey(), "OTHERTEAM2");
                notarize(b);
            },
            notSameTeam },
        { "no key for the team", [](const std::string&) {}, notSameTeam, "NOKEYTEAM9" },
        { "another identifier", [](const std::string&) {}, notSameTeam, "TESTTEAM01", "jp.example.other" },
        { "no signature", [](const std::string& b) { fs::remove_all(b + "/Contents/_CodeSignature"); },
            "新しい版の署名を読めませんでした。" },
        { "a bundle identifier that cannot stand in a requirement", [](const std::string&) {},
            "署名の確かめ方を作れませんでした。", "TESTTEAM01", "jp.\"veskaro" },
        { "no notarization", [](const std::string& b) { fs::remove(b + "/" + signing::notarizationPath); },
            notNotarized },
        { "a notarization by another key",
            [](const std::string& b) {
                auto resources = readFile(b + "/" + signing::resourcesPath);
                auto ticket = signing::sign(TestSigningKeys::untrustedKey(), signing::notarizedMessage(resources));
                writeFile(b + "/" + signing::notarizationPath, signing::base64(*ticket));
            },
            notNotarized },
        { "the team signature offered as notarization",
            [](const std::string& b) {
                fs::copy_file(b + "/" + signing::signaturePath, b + "/" + signing::notarizationPath,
                    fs::copy_options::overwrite_existing);
            },
            notNotarized },
        { "another version", [](const std::string&) {}, otherVersion, "TESTTEAM01", "jp.veskaro-ai.voice", "1.4.3" },
        { "the same version with a part more", [](const std::string&) {}, otherVersion, "TESTTEAM01",
            "jp.veskaro-ai.voice", "1.4.2.0" },
    };
    for (const Case& c : cases) {
        std::string bundle = signedBundle();
        c.change(bundle);
        EXPECT_EQ(verifyMessage(bundle, c.expectedVersion, c.expectedTeam, c.expectedIdentifier), c.message) << c.what;
        fs::remove_all(folder / "mount");
    }
}

TEST_F(UpdateInstallerTest, ReplaceableTeamIDRefusesCopiesThatCannotBeReplaced)
{
    auto refusal = [](const std::string& app) {
        try {
            UpdateInstaller::replaceableTeamID(app);
            return std::string();
        } catch (const UpdateInstallError& error) {
            EXPECT_EQ(error.kind(), UpdateInstallError::Kind::notReplaceable);
            return error.message();
        }
    };
    std::string app = folder / "Applications/VESKARO Voice.app";
    makeBundle(app, "1.0.0");
    EXPECT_EQ(refusal(app), "このMacで作った版のため、自動では入れ替えません。") << "unsigned";
    sign(app, TestSigningKeys::untrustedKey(), "TESTTEAM01");
    EXPECT_EQ(refusal(app), "このMacで作った版のため、自動では入れ替えません。") << "signed by an untrusted key";
    signAndNotarize(app);
    EXPECT_EQ(UpdateInstaller::replaceableTeamID(app), "TESTTEAM01");

    EXPECT_EQ(refusal("/Volumes/VESKARO Voice/VESKARO Voice.app"),
        "「アプリケーション」フォルダに入れて開いたアプリだけ、自動で入れ替えられます。");
    EXPECT_EQ(refusal("/private/var/folders/x/AppTranslocation/1/d/VESKARO Voice.app"),
        "「アプリケーション」フォルダに入れて開いたアプリだけ、自動で入れ替えられます。");
    files.writable = false;
    EXPECT_EQ(refusal(app), "アプリのあるフォルダに書き込めないため、自動では入れ替えられません。");
}

// Writes an archive entry by entry.
class ArchiveWriter {
public:
    explicit ArchiveWriter(const std::string& path)
        : archive_(archive_write_new())
    {
        archive_write_set_format_pax_restricted(archive_);
        archive_write_open_filename(archive_, path.c_str());
    }
    ~ArchiveWriter()
    {
        archive_write_close(archive_);
        archive_write_free(archive_);
    }
    ArchiveWriter& add(const std::string& name, unsigned type, const std::string& content = "",
        const std::string& link = "", unsigned mode = 0644, bool hardLink = false)
    {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, type);
        archive_entry_set_perm(entry, mode);
        if (hardLink)
            archive_entry_set_hardlink(entry, link.c_str());
        else if (type == AE_IFLNK)
            archive_entry_set_symlink(entry, link.c_str());
        if (type == AE_IFREG && !hardLink)
            archive_entry_set_size(entry, la_int64_t(content.size()));
        archive_write_header(archive_, entry);
        if (!content.empty())
            archive_write_data(archive_, content.data(), content.size());
        archive_entry_free(entry);
        return *this;
    }

private:
    struct archive* archive_;
};

TEST_F(UpdateInstallerTest, MountUnpacksTheBundleKeepingModesAndLinks)
{
    std::string source = folder / "source/VESKARO Voice.app";
    makeBundle(source, "1.4.2");
    signAndNotarize(source);
    std::string image = folder / "update.dmg";
    pack(source, image);

    std::string mountPoint = folder / "work/mount";
    UpdateInstaller::mount(image, mountPoint);
    std::string bundle = mountPoint + "/VESKARO Voice.app";
    EXPECT_EQ(verifyMessage(bundle), "") << "the unpacked bundle is the signed one";
    EXPECT_EQ(fs::read_symlink(bundle + "/Contents/lib/libexample.so"), "libexample.so.1");
    EXPECT_EQ(fs::status(bundle + "/Contents/MacOS/veskaro-voice").permissions() & fs::perms::all, fs::perms(0755));

    UpdateInstaller::detach(mountPoint);
    EXPECT_TRUE(fs::is_directory(mountPoint));
    EXPECT_TRUE(fs::is_empty(mountPoint)) << "a detached image leaves the empty mount point";
}

TEST_F(UpdateInstallerTest, MountRefusesEntriesThatReachOutOfTheBundle)
{
    const std::string app = "VESKARO Voice.app/";
    struct Case {
        const char* what;
        std::function<void(ArchiveWriter&)> entries;
    };
    const std::vector<Case> cases = {
        { "../x", [&](ArchiveWriter& w) { w.add(app + "../../canary", AE_IFREG, "overwritten"); } },
        { "an absolute path", [&](ArchiveWriter& w) { w.add(folder / "canary", AE_IFREG, "overwritten"); } },
        { "a link out of the bundle and a file through it",
            [&](ArchiveWriter& w) {
                w.add(app + "Contents/out", AE_IFLNK, "", "../../..");
                w.add(app + "Contents/out/canary", AE_IFREG, "overwritten");
            } },
        { "an absolute link and a file through it",
            [&](ArchiveWriter& w) {
                w.add(app + "Contents/out", AE_IFLNK, "", folder.path());
                w.add(app + "Contents/out/canary", AE_IFREG, "overwritten");
            } },
        { "a link that climbs back through another link",
            [&](ArchiveWriter& w) {
                w.add(app + "Contents/up", AE_IFLNK, "", "../Contents");
                w.add(app + "Contents/out", AE_IFLNK, "", "up/../../..");
            } },
        { "a file written through a link inside the bundle",
            [&](ArchiveWriter& w) {
                w.add(app + "Contents/lib", AE_IFLNK, "", ".");
                w.add(app + "Contents/lib/x", AE_IFREG, "x");
            } },
        { "a hard link",
            [&](ArchiveWriter& w) { w.add(app + "Contents/hard", AE_IFREG, "", folder / "canary", 0644, true); } },
        { "a device", [&](ArchiveWriter& w) { w.add(app + "Contents/null", AE_IFCHR); } },
        { "a FIFO", [&](ArchiveWriter& w) { w.add(app + "Contents/fifo", AE_IFIFO); } },
        { "a second entry over the first",
            [&](ArchiveWriter& w) {
                w.add(app + "Contents/Info.plist", AE_IFREG, "one");
                w.add(app + "Contents/Info.plist", AE_IFREG, "two");
            } },
        { "an oversized entry",
            [&](ArchiveWriter& w) { w.add(app + "Contents/big", AE_IFREG, std::string(5000, 'b')); } },
    };
    platform::linux_impl::ArchiveDiskImages limited({ 4096, 100 });
    ScopedInstall<platform::DiskImages> installLimited(limited);
    writeFile(folder / "canary", "canary");
    for (const Case& c : cases) {
        std::string image = folder / "bad.dmg";
        {
            ArchiveWriter writer(image);
            writer.add(app, AE_IFDIR, "", "", 0755);
            c.entries(writer);
        }
        std::string mountPoint = folder / "work/mount";
        try {
            UpdateInstaller::mount(image, mountPoint);
            ADD_FAILURE() << c.what << " was unpacked";
        } catch (const UpdateInstallError& error) {
            EXPECT_EQ(error.message(), "ディスクイメージを開けませんでした。") << c.what;
        }
        EXPECT_EQ(readFile(folder / "canary"), "canary") << c.what;
        EXPECT_TRUE(fs::is_empty(mountPoint)) << c.what << ": nothing stays attached";
        fs::remove_all(folder / "work");
    }
}

TEST_F(UpdateInstallerTest, MountSkipsWhatLiesOutsideTheBundle)
{
    std::string image = folder / "update.dmg";
    {
        ArchiveWriter writer(image);
        writer.add("README", AE_IFREG, "read me");
        writer.add("VESKARO Voice.app/", AE_IFDIR, "", "", 0755);
        writer.add("./VESKARO Voice.app/Contents/Info.plist", AE_IFREG, "<plist/>");
        writer.add("Other.app/Contents/x", AE_IFREG, "x");
    }
    std::string mountPoint = folder / "mount";
    UpdateInstaller::mount(image, mountPoint);
    EXPECT_TRUE(fs::exists(mountPoint + "/VESKARO Voice.app/Contents/Info.plist"));
    EXPECT_FALSE(fs::exists(mountPoint + "/README"));
    EXPECT_FALSE(fs::exists(mountPoint + "/Other.app"));

    writeFile(folder / "garbage.dmg", "this is no archive");
    EXPECT_THROW(UpdateInstaller::mount(folder / "garbage.dmg", folder / "mount2"), UpdateInstallError);
}

TEST_F(UpdateInstallerTest, StageCopiesBesideTheRunningBundleAndReplacesAnEarlierCopy)
{
    std::string app = folder / "Applications/VESKARO Voice.app";
    makeBundle(app, "1.0.0");
    std::string source = signedBundle();
    std::string staged = UpdateInstaller::stagedURL(app, "1.4.2");
    EXPECT_EQ(staged, folder / "Applications/.VESKARO Voice 1.4.2.update.app");

    writeFile(staged + "/left-over", "from an earlier attempt");
    EXPECT_EQ(UpdateInstaller::stage(source, app, "1.4.2"), staged);
    EXPECT_FALSE(fs::exists(staged + "/left-over"));
    EXPECT_EQ(verifyMessage(staged), "") << "the staged copy is the verified bundle, modes and links included";

    try {
        UpdateInstaller::stage(folder / "missing.app", app, "1.4.2");
        ADD_FAILURE() << "a missing source was staged";
    } catch (const UpdateInstallError& error) {
        EXPECT_EQ(error, UpdateInstallError::toolFailed("新しい版を置けませんでした。"));
    }
    EXPECT_FALSE(fs::exists(staged)) << "a failed stage leaves nothing behind";
}

TEST_F(UpdateInstallerTest, RunAndForgetStaged)
{
    auto result = UpdateInstaller::run("/bin/sh", { "-c", "echo out; echo err >&2; exit 3" });
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, "out\nerr\n");
    auto missing = UpdateInstaller::run(folder / "no-such-tool", {});
    EXPECT_EQ(missing.status, -1);
    EXPECT_EQ(missing.output, "");
    EXPECT_EQ(UpdateInstaller::run("/bin/sh", { "-c", "printf '\\377'" }).output, "") << "not UTF-8";

    std::string app = folder / "Applications/VESKARO Voice.app";
    std::string record = folder / "register.sh";
    writeFile(record, "#!/bin/sh\necho \"$@\" >> " + folder / "registered" + "\n", 0755);
    std::string staged = UpdateInstaller::stagedURL(app, "1.4.2");
    fs::create_directories(staged);
    UpdateInstaller::forgetStaged(app, "1.4.2", record);
    EXPECT_FALSE(fs::exists(folder / "registered")) << "a staged copy still there is left alone";
    fs::remove_all(staged);
    UpdateInstaller::forgetStaged(app, "1.4.2", record);
    EXPECT_EQ(readFile(folder / "registered"), "-u " + staged + "\n");
}

// The swap script under the real /bin/sh.
class SwapScriptTest : public UpdateInstallerTest {
protected:
    SwapScriptTest()
    {
        makeBundle(current, "1.0.0");
        makeBundle(staged, "1.4.2");
        writeFile(openScript, "#!/bin/sh\necho \"$1\" > " + folder / "opened" + "\n", 0755);
    }

    // A process that has ended and been reaped.
    static int endedProcess()
    {
        pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(0);
        ::waitpid(pid, nullptr, 0);
        return pid;
    }

    std::string versionOf(const std::string& bundle)
    {
        auto info = bundles.readPropertyList(bundle + "/Contents/Info.plist");
        return info ? (*info)["CFBundleShortVersionString"] : "";
    }

    bool waitFor(const std::function<bool()>& condition, double seconds = 20)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Whether a "sleep" runs in the session: the script is inside its waiting loop.
    static bool sleepsInSession(pid_t session)
    {
        for (auto& entry : fs::directory_iterator("/proc")) {
            std::string stat = readFile(entry.path().string() + "/stat");
            auto close = stat.rfind(')');
            if (close == std::string::npos || stat.find("(sleep)") == std::string::npos)
                continue;
            std::istringstream fields(stat.substr(close + 2));
            std::string state;
            long parent = 0, group = 0, sessionId = 0;
            fields >> state >> parent >> group >> sessionId;
            if (sessionId == session)
                return true;
        }
        return false;
    }

    int runScript(int pid)
    {
        writeFile(script, UpdateInstaller::swapScript("/bin/sh " + openScript, "/bin/true"));
        return UpdateInstaller::run("/bin/sh", { script, std::to_string(pid), current, staged }).status;
    }

    std::vector<std::string> leftOvers()
    {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(folder / "Applications"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string current = folder / "Applications/VESKARO Voice.app";
    std::string staged = folder / "Applications/.VESKARO Voice 1.4.2.update.app";
    std::string openScript = folder / "open.sh";
    std::string script = folder / "work/swap.sh";
};

TEST_F(SwapScriptTest, TextIsTheFourteenLinesWithTheRegisterCommandQuotedAndTheOpenCommandNot)
{
    EXPECT_EQ(UpdateInstaller::swapScript("/opt/open -n", "/opt/register tool"),
        R"(#!/bin/sh
pid="$1"; current="$2"; staged="$3"; previous="$current.previous.$$"
i=0
while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 120 ]; do sleep 0.5; i=$((i + 1)); done
if mv "$current" "$previous" && mv "$staged" "$current"; then
  rm -rf "$previous"
else
  if [ -d "$previous" ] && [ ! -d "$current" ]; then mv "$previous" "$current"; fi
  rm -rf "$staged"
fi
"/opt/register tool" -u "$staged" >/dev/null 2>&1
"/opt/register tool" -u "$previous" >/dev/null 2>&1
"/opt/register tool" -f "$current" >/dev/null 2>&1
/opt/open -n "$current"
)");
    std::string text = UpdateInstaller::swapScript();
    EXPECT_NE(text.find("\n\"/bin/true\" -f \"$current\" >/dev/null 2>&1\n" + UpdateInstaller::openCommand
                  + " \"$current\"\n"),
        std::string::npos)
        << "by default";
}

TEST_F(SwapScriptTest, OldProcessGoneSwapsAndOpensTheNewVersion)
{
    EXPECT_EQ(runScript(endedProcess()), 0);
    EXPECT_EQ(versionOf(current), "1.4.2");
    EXPECT_EQ(leftOvers(), std::vector<std::string> { "VESKARO Voice.app" }) << "no staged or previous copy";
    EXPECT_EQ(readFile(folder / "opened"), current + "\n");
}

TEST_F(SwapScriptTest, MissingNewCopyRollsBackAndOpensTheOldVersion)
{
    fs::remove_all(staged);
    runScript(endedProcess());
    EXPECT_EQ(versionOf(current), "1.0.0");
    EXPECT_EQ(leftOvers(), std::vector<std::string> { "VESKARO Voice.app" });
    EXPECT_EQ(readFile(folder / "opened"), current + "\n");
}

TEST_F(SwapScriptTest, CurrentThatCannotBeMovedKeepsEverythingAndDropsTheNewCopy)
{
    fs::remove_all(current);
    runScript(endedProcess());
    EXPECT_FALSE(fs::exists(current));
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_EQ(readFile(folder / "opened"), current + "\n");
}

TEST_F(SwapScriptTest, LaunchSwapWaitsForTheApplicationInASessionOfItsOwn)
{
    pid_t app = ::fork();
    if (app == 0) {
        ::pause();
        ::_exit(0);
    }
    // The script is told our pid; stand in the waiting application by a child we end ourselves.
    struct ProcessIdentifier final : platform::linux_impl::PosixChildProcesses {
        int processIdentifier() override { return pid; }
        int pid = 0;
    } processesWithPid;
    processesWithPid.pid = app;
    ScopedInstall<platform::ChildProcesses> installPid(processesWithPid);

    fs::create_directories(folder / "work");
    UpdateInstaller::launchSwap(current, staged, folder / "work", "/bin/sh " + openScript);
    EXPECT_TRUE(fs::exists(script));
    EXPECT_EQ(fs::status(script).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_FALSE(fs::exists(folder / "opened")) << "nothing moves while the application runs";
    EXPECT_EQ(versionOf(current), "1.0.0");

    ::kill(app, SIGTERM);
    ::waitpid(app, nullptr, 0);
    ASSERT_TRUE(waitFor([&] { return fs::exists(folder / "opened"); })) << "the script never opened the bundle";
    EXPECT_EQ(versionOf(current), "1.4.2");
    EXPECT_EQ(leftOvers(), std::vector<std::string> { "VESKARO Voice.app" });

    EXPECT_THROW(UpdateInstaller::launchSwap("relative.app", staged, folder / "work"), std::system_error);
}

TEST_F(SwapScriptTest, ScriptKilledWhileItWaitsLeavesTheOldBundleStartable)
{
    pid_t app = ::fork();
    if (app == 0) {
        ::pause();
        ::_exit(0);
    }
    writeFile(script, UpdateInstaller::swapScript("/bin/sh " + openScript, "/bin/true"));
    pid_t shell = ::fork();
    if (shell == 0) {
        ::setsid();
        ::execl("/bin/sh", "/bin/sh", script.c_str(), std::to_string(app).c_str(), current.c_str(), staged.c_str(),
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until the script is in its loop (its sleep is a child in its session), then kill the session.
    ASSERT_TRUE(waitFor([&] { return sleepsInSession(shell); }));
    ::kill(-shell, SIGKILL);
    ::waitpid(shell, nullptr, 0);
    ::kill(app, SIGTERM);
    ::waitpid(app, nullptr, 0);

    EXPECT_EQ(versionOf(current), "1.0.0");
    EXPECT_EQ(UpdateInstaller::run(current + "/Contents/MacOS/veskaro-voice", {}).status, 0) << "still startable";
    EXPECT_FALSE(fs::exists(folder / "opened"));
}

} // namespace
} // namespace veskaro::test

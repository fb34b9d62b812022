#include "update/UpdateInstaller.h"

#include "platform/Bundles.h"
#include "platform/CodeSigning.h"
#include "platform/DiskImages.h"
#include "platform/FileManager.h"

#include <filesystem>
#include <system_error>

namespace veskaro::UpdateInstaller {

namespace fs = std::filesystem;

namespace {

std::string parentOf(const std::string& path) { return fs::path(path).parent_path().string(); }

void requireAbsolute(const std::string& path)
{
    if (!fs::path(path).is_absolute())
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "not an absolute path: " + path);
}

} // namespace

std::string replaceableTeamID(const std::string& app)
{
    if (app.find("/AppTranslocation/") != std::string::npos || app.rfind("/Volumes/", 0) == 0)
        throw UpdateInstallError::notReplaceable(
            "「アプリケーション」フォルダに入れて開いたアプリだけ、自動で入れ替えられます。");
    if (!platform::fileManager().isWritableFolder(parentOf(app)))
        throw UpdateInstallError::notReplaceable(
            "アプリのあるフォルダに書き込めないため、自動では入れ替えられません。");
    auto team = teamID(app);
    if (!team)
        throw UpdateInstallError::notReplaceable("このMacで作った版のため、自動では入れ替えません。");
    return *team;
}

std::optional<std::string> teamID(const std::string& bundle)
{
    auto code = platform::codeSigning().staticCode(bundle);
    if (!code)
        return std::nullopt;
    return platform::codeSigning().teamIdentifier(*code);
}

void verify(const std::string& app, const std::string& teamID, const std::string& bundleID, const std::string& version)
{
    auto code = platform::codeSigning().staticCode(app);
    if (!code)
        throw UpdateInstallError::verifyFailed("新しい版の署名を読めませんでした。");
    std::string text = "anchor apple generic and identifier \"" + bundleID + "\" and certificate leaf[subject.OU] = \""
        + teamID + "\"";
    auto requirement = platform::CodeRequirement::parse(text);
    if (!requirement)
        throw UpdateInstallError::verifyFailed("署名の確かめ方を作れませんでした。");
    // All architectures, nested code, strict.
    constexpr unsigned validityFlags = 25;
    if (!platform::codeSigning().checkValidity(*code, *requirement, validityFlags))
        throw UpdateInstallError::verifyFailed("新しい版の署名が、このアプリと同じ発行元のものではありませんでした。");
    auto assessment = platform::codeSigning().assess(app);
    if (assessment.status != 0 || assessment.output.find("Notarized Developer ID") == std::string::npos)
        throw UpdateInstallError::verifyFailed("新しい版の Apple の公証を確かめられませんでした。");
    auto info = platform::bundles().readPropertyList(app + "/Contents/Info.plist");
    auto found = info ? info->find("CFBundleShortVersionString") : platform::PropertyList::const_iterator();
    if (!info || found == info->end() || found->second != version)
        throw UpdateInstallError::verifyFailed("新しい版の番号が、更新の情報と違いました。");
}

platform::ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments)
{
    return platform::childProcesses().run(executable, arguments);
}

void mount(const std::string& image, const std::string& mountPoint)
{
    fs::create_directories(mountPoint);
    if (!platform::diskImages().attach(image, mountPoint))
        throw UpdateInstallError::toolFailed("ディスクイメージを開けませんでした。");
}

void detach(const std::string& mountPoint) { platform::diskImages().detach(mountPoint); }

std::string stagedURL(const std::string& app, const std::string& version)
{
    return (fs::path(parentOf(app)) / (".VESKARO Voice " + version + ".update.app")).string();
}

std::string stage(const std::string& source, const std::string& app, const std::string& version)
{
    std::string staged = stagedURL(app, version);
    std::error_code ignored;
    fs::remove_all(staged, ignored);
    if (!platform::fileManager().copyTree(source, staged)) {
        // A half-made copy would look like a staged version to the next attempt.
        fs::remove_all(staged, ignored);
        throw UpdateInstallError::toolFailed("新しい版を置けませんでした。");
    }
    return staged;
}

void forgetStaged(const std::string& app, const std::string& version, const std::string& registerCommand)
{
    std::string staged = stagedURL(app, version);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(staged, error)))
        run(registerCommand, { "-u", staged });
}

void launchSwap(
    const std::string& current, const std::string& staged, const std::string& workDirectory, const std::string& open)
{
    requireAbsolute(current);
    requireAbsolute(staged);
    requireAbsolute(workDirectory);
    std::string script = (fs::path(workDirectory) / "swap.sh").string();
    if (auto error = platform::fileManager().writeAtomically(script, swapScript(open, lsregister)))
        throw std::system_error(*error, std::generic_category(), "write " + script);
    auto pid = std::to_string(platform::childProcesses().processIdentifier());
    if (auto error = platform::childProcesses().startDetached("/bin/sh", { script, pid, current, staged }))
        throw std::system_error(*error, std::generic_category(), "start /bin/sh");
}

std::string swapScript(const std::string& open, const std::string& registerCommand)
{
    const std::string& R = registerCommand;
    std::string script = "#!/bin/sh\n"
                         "pid=\"$1\"; current=\"$2\"; staged=\"$3\"; previous=\"$current.previous.$$\"\n"
                         "i=0\n"
                         "while kill -0 \"$pid\" 2>/dev/null && [ \"$i\" -lt 120 ]; do sleep 0.5; i=$((i + 1)); done\n"
                         "if mv \"$current\" \"$previous\" && mv \"$staged\" \"$current\"; then\n"
                         "  rm -rf \"$previous\"\n"
                         "else\n"
                         "  if [ -d \"$previous\" ] && [ ! -d \"$current\" ]; then mv \"$previous\" \"$current\"; fi\n"
                         "  rm -rf \"$staged\"\n"
                         "fi\n";
    return script + "\"" + R + "\" -u \"$staged\" >/dev/null 2>&1\n" + "\"" + R
        + "\" -u \"$previous\" >/dev/null 2>&1\n" + "\"" + R + "\" -f \"$current\" >/dev/null 2>&1\n" + open
        + " \"$current\"\n";
}

} // namespace veskaro::UpdateInstaller

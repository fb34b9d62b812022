// A 200 MB update image from a loopback server to a verified bundle: download to a file, SHA-256,
// unpacking, signature and notarization checks. Prints each phase's time and, per run, the peak of
// heap bytes held and the growth of the process's peak resident memory.
#include "TestUpdateService.h"
#include "UpdateFixtures.h"

#include "HeapCounter.h"
#include "platform/linux/ArchiveDiskImages.h"
#include "platform/linux/CurlHttpClient.h"
#include "platform/linux/Ed25519CodeSigning.h"
#include "support/VirtualDispatcher.h"
#include "update/UpdateCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace veskaro;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int runs = 3;
constexpr std::size_t fileBytes = 47'500'000;
constexpr int files = 4;

long long peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    return 0;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Bytes that do not compress, so that the image is as large as the bundle.
void writeNoise(const std::string& path, std::size_t size, std::uint64_t seed)
{
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> chunk(1 << 17);
    for (std::size_t written = 0; written < size;) {
        for (auto& word : chunk) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            word = seed;
        }
        std::size_t bytes = std::min(size - written, chunk.size() * sizeof(std::uint64_t));
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(bytes));
        written += bytes;
    }
}

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

} // namespace

int main()
{
    test::VirtualDispatcher loop;
    platform::ScopedInstall<platform::Dispatcher> installed(loop);
    test::TemporaryFolder folder;
    std::string bundle = folder / "source/VESKARO Voice.app";
    test::makeBundle(bundle, "1.0.1");
    for (int i = 0; i < files; ++i)
        writeNoise(bundle + "/Contents/lib/libpart" + std::to_string(i) + ".so", fileBytes, 0x9E3779B97F4A7C15ull + i);
    test::signAndNotarize(bundle);
    std::string image = folder / "update.dmg";
    test::pack(bundle, image);
    auto imageSize = fs::file_size(image);
    std::printf("image: %llu bytes, bundle: %d files of %zu bytes\n", static_cast<unsigned long long>(imageSize), files,
        fileBytes);

    test::TestUpdateService service;
    service.serve("update.dmg", image);
    platform::linux_impl::CurlHttpClient http;
    platform::linux_impl::ArchiveDiskImages images;
    platform::linux_impl::Ed25519CodeSigning signing(test::TestSigningKeys::shared().trusted());
    ::setenv("TMPDIR", folder.path().c_str(), 1);

    std::vector<double> totals;
    for (int run = 1; run <= runs; ++run) {
        resetPeakResident();
        long long residentBefore = peakResidentKiB();
        peakBytes = heldBytes.load();
        long long heapBefore = heldBytes.load();
        auto start = Clock::now();

        std::string downloaded = folder / "downloaded.dmg";
        bool done = false;
        platform::HttpRequest request;
        request.url = service.baseUrl() + "/files/update.dmg";
        request.maxResponseBytes = imageSize;
        http.download(request, http.callbackQueue(), [&](platform::HttpResponse response) {
            if (response.file)
                fs::rename(*response.file, downloaded);
            done = true;
        });
        while (!done) {
            loop.runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        double download = seconds(start);

        auto phase = Clock::now();
        std::string digest = UpdateCheck::sha256Hex(downloaded);
        double hash = seconds(phase);

        phase = Clock::now();
        std::string mountPoint = folder / "mount";
        fs::create_directories(mountPoint);
        bool attached = images.attach(downloaded, mountPoint);
        double extract = seconds(phase);

        phase = Clock::now();
        auto code = signing.staticCode(mountPoint + "/VESKARO Voice.app");
        bool valid = code
            && signing.checkValidity(*code, { "jp.veskaro-ai.voice", test::TestSigningKeys::shared().team }, 25)
            && signing.assess(mountPoint + "/VESKARO Voice.app").status == 0;
        double verify = seconds(phase);
        double total = seconds(start);
        totals.push_back(total);

        std::printf("run %d: download %.3f s, hash %.3f s, extract %.3f s, verify %.3f s, total %.3f s; "
                    "heap peak +%.2f MiB, resident peak +%.2f MiB%s\n",
            run, download, hash, extract, verify, total, double(peakBytes.load() - heapBefore) / (1 << 20),
            double(peakResidentKiB() - residentBefore) / 1024,
            attached && valid && digest.size() == 64 ? "" : " (FAILED)");
        images.detach(mountPoint);
        fs::remove(downloaded);
    }
    std::sort(totals.begin(), totals.end());
    std::printf("total: median %.3f s, fastest %.3f s, slowest %.3f s over %d runs\n", totals[runs / 2], totals.front(),
        totals.back(), runs);
    return 0;
}

#include "vocabulary/VocabStatus.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace veskaro {

namespace {

constexpr std::size_t listedInvalidLines = 5;
constexpr const char* partSeparator = "\u3000";

} // namespace

VocabStatus vocabStatus(std::size_t entryCount, const std::vector<std::size_t>& invalidLines, bool truncated)
{
    VocabStatus status;
    status.text = "登録：" + std::to_string(entryCount) + "語";
    if (!invalidLines.empty()) {
        std::string numbers;
        for (std::size_t i = 0; i < invalidLines.size() && i < listedInvalidLines; ++i)
            numbers += (i ? ", " : "") + std::to_string(invalidLines[i]);
        if (invalidLines.size() > listedInvalidLines)
            numbers += " ほか";
        status.text += partSeparator + ("⚠️ 読み取れない行：" + numbers + "（表記は1〜50文字）");
    }
    if (truncated)
        status.text += partSeparator + std::string("⚠️ 100語を超えた分は使われません");
    status.warning = !invalidLines.empty() || truncated;
    return status;
}

bool vocabChangedElsewhere(const std::string& stored, const std::string& loaded)
{
    if (stored == loaded)
        return false;
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(error);
    if (U_FAILURE(error))
        return true;
    icu::UnicodeString a = nfd->normalize(icu::UnicodeString::fromUTF8(stored), error);
    icu::UnicodeString b = nfd->normalize(icu::UnicodeString::fromUTF8(loaded), error);
    // When the texts cannot be compared, refusing the save is the safe answer.
    return U_FAILURE(error) || a != b;
}

} // namespace veskaro

#pragma once

#include "audio/RecordedAudio.h"
#include "service/VoiceError.h"
#include "vocabulary/VocabEntry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// The client of the dictation service: device registration, connection warm-up, dictation.
namespace VoiceAPI {

using RegisterCompletion = std::function<void(std::optional<std::string> token)>;
using DictationCompletion = std::function<void(DictationResult)>;

// Answers the stored device token, registering the device first when there is none; nothing when
// registration failed. Callable from any thread; concurrent callers share one registration. The
// completion runs later on the registration queue, never inside the call.
void registerDeviceIfNeeded(RegisterCompletion completion);

// Opens the connection to the service while the user speaks (registers instead when there is no
// token yet). Fire and forget.
void prepareConnection();

// Sends one recording; the completion runs exactly once: at once on the calling thread when the
// recording is too large, on the registration queue when registration failed, otherwise on the
// HTTP client's queue. One retry, 1.5 s later, when the service could not be reached or answered
// 502 to 504.
void dictate(RecordedAudio audio, std::string mode, std::vector<VocabEntry> vocab, DictationCompletion completion);

} // namespace VoiceAPI

} // namespace veskaro

#pragma once

#include "insertion/DirectInputAccess.h"
#include "insertion/DirectInputPaste.h"
#include "insertion/DirectInputReceipt.h"
#include "insertion/DirectInputTypes.h"
#include "insertion/DirectPasteboard.h"
#include "insertion/DirectTextArithmetic.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veskaro {

// The insertion engine. Main thread only; entry points called elsewhere hop to the main queue.
namespace DirectTextInput {

DirectInputAccess& access();
DirectInputPasteboardAccess& pasteboard();
std::shared_ptr<DirectInputPasteboardAccess> sharedPasteboard();
// Replaces the live access and pasteboard (tests); nullptr goes back to the live ones on next use.
void setAccess(std::shared_ptr<DirectInputAccess> access);
void setPasteboard(std::shared_ptr<DirectInputPasteboardAccess> pasteboard);
// Forgets every static: diagnostics, the pending restore, the unrestored clipboard, the access.
void resetState();

// Why the latest capture or currency test failed; empty when it did not (or left no reason).
const std::string& lastCaptureFailure();
const std::optional<std::string>& lastOperationDiagnostic();
void setLastOperationDiagnostic(std::optional<std::string> line);

std::optional<DirectInputTarget> captureTarget();
bool isCurrent(const DirectInputTarget& target, bool checkSelection = true);
std::optional<platform::AXRange> range(const platform::AXUIElement& element);
// The attribute as UTF-16 text; nothing when it cannot be read or is not text.
std::optional<std::u16string> readText(const platform::AXUIElement& element, const std::string& attribute);

// One insertion operation into a captured target; completes once on the main thread, after
// lastOperationDiagnostic() holds its line.
void insert(std::string text, DirectInputTarget target, std::function<void(DirectInputOutcome)> completion,
    DirectLineBreaks lineBreaks = DirectLineBreaks::replace);

} // namespace DirectTextInput

} // namespace veskaro

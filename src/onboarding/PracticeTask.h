#pragma once

#include <string>
#include <vector>

namespace veskaro {

// A phrase the practice step asks the user to dictate, with the pieces its result is judged by.
struct PracticeTask {
    enum class Result { matched, different, empty };

    std::string phrase;
    // At least one must appear in the result.
    std::vector<std::string> accepted;
    // None may appear in the result.
    std::vector<std::string> removed = {};

    // The greeting, and the sentence whose filler and self-correction the service removes.
    static const PracticeTask& hello();
    static const PracticeTask& cleanup();

    // NFKC without white space, punctuation and symbols.
    static std::string normalize(const std::string& text);
    Result evaluate(const std::string& text) const;

    friend bool operator==(const PracticeTask&, const PracticeTask&) = default;
};

} // namespace veskaro

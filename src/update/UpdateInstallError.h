#pragma once

#include <exception>
#include <string>

namespace veskaro {

// A failed step of an update installation, with a finished Japanese sentence for the user.
class UpdateInstallError : public std::exception {
public:
    enum class Kind { notReplaceable, verifyFailed, toolFailed };

    static UpdateInstallError notReplaceable(std::string text) { return { Kind::notReplaceable, std::move(text) }; }
    static UpdateInstallError verifyFailed(std::string text) { return { Kind::verifyFailed, std::move(text) }; }
    static UpdateInstallError toolFailed(std::string text) { return { Kind::toolFailed, std::move(text) }; }

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    bool operator==(const UpdateInstallError& other) const
    {
        return kind_ == other.kind_ && message_ == other.message_;
    }

private:
    UpdateInstallError(Kind kind, std::string message)
        : kind_(kind)
        , message_(std::move(message))
    {
    }
    Kind kind_;
    std::string message_;
};

} // namespace veskaro

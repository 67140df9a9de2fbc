#pragma once
#include <stdexcept>
#include <string>

namespace core {

// A failure of one of the program's rules. what() is the program's own message,
// 8-bit Windows-1250 text, shown to the user as it is (after FinishMessage).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not an integer (see StrToInt).
class ConvertError : public Error {
public:
    using Error::Error;
};

// The error box's finishing rule: a full stop is added when the message's last
// byte sorts after '.' (bytes compare unsigned), so "...!" and "..." get none.
std::string FinishMessage(std::string message);

}  // namespace core

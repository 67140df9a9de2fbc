/*
 * Completes a message's punctuation from its last byte; an empty message stays empty.
 */
#include "core/errors.h"

namespace core {

std::string FinishMessage(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message.push_back('.');
    }
    return message;
}

}  // namespace core

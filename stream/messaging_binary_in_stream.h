// Adds the stream's error state: one message, set by the first read that could
// not get all its bytes and never cleared, so a failure sticks for the call.
#pragma once

#include <string>

#include "stream/binary_in_stream.h"

class CMessagingBinaryInStream : public CBinaryInStream {
 public:
  static constexpr const char* kShortReadMessage = "Incorrect character count returned";

  bool IsOk() override { return message.empty(); }
  std::string GetMessage() const { return message; }

 protected:
  bool Fail() override {
    message = kShortReadMessage;
    return false;
  }

 private:
  std::string message;
};

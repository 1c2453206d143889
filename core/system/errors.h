// Errors that end a program with a given exit status; main() reports them.
#pragma once

#include <stdexcept>

namespace cwsuite {

// A bad command line: exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A device the user named cannot be used: exit status 1. The message names it.
class DeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace cwsuite

// Opens the contact input a --paddle=SOURCE names, but for the terminal's keys
// (devices/terminal_paddle.h, opened with the terminal's session). Throws
// DeviceError naming the device and what to do about it.
#pragma once

#include <memory>

#include "core/paddle/paddle_option.h"
#include "platform/contact_input.h"

namespace cwsuite {

std::unique_ptr<ContactInput> openContactInput(const PaddleChoice& choice, Clock& clock);

}  // namespace cwsuite

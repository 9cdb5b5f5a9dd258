#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding), the form data addresses
// ("data:image/jpeg;base64,…") carry.

#include <string>
#include <string_view>

namespace quorlane {

std::string codificar_base64(std::string_view bytes);

}  // namespace quorlane

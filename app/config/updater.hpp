#pragma once
// Where the program looks for a newer version of itself, and the public key
// its packages must be signed with (the base64 text of a minisign public-key
// file). The secret key stays with whoever signs the releases.

#include <string_view>

namespace quorlane::config {

inline constexpr std::string_view kEnderecoDeAtualizacao =
    "https://atualizacoes.quorlane.tools/apps/quorlane-tools/latest.json";

inline constexpr std::string_view kChaveDeAtualizacao =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMzQwM0YwMzA4MDVGQjU0MQpSV1JCdFYrQU1QQUROREYydWRrMkZZMnFvcGEwR25mOEZYTGhMUUJMdTBUb0svTHMrNWJPVEhPNwo=";

}  // namespace quorlane::config

/*
 * Checks base64 encoding on inputs of zero to six letters, covering each padding length, and on
 * high bytes.
 */
#include "core/common/base64.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(Base64, VetoresDaNormaEBytesAltos) {
  const struct {
    // Views carry their length, so the last input keeps its final zero byte.
    std::string_view entrada, saida;
  } casos[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string_view("\xFB\xEF\xBE\xFF\xFF\xFF\x00", 7),
       "++++////AA=="},  // the standard alphabet
  };
  for (const auto& c : casos) EXPECT_EQ(codificar_base64(c.entrada), c.saida) << c.entrada;
}

}  // namespace
}  // namespace quorlane

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/credentials/credentials.hpp"

namespace quorlane {
namespace {

// With no session bus the store cannot be reached, and says so, so that the
// preferences can tell "no store" from a store that refused.
TEST(CofreLibsecret, SemBarramentoEInalcancavel) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorlane-bus", 1);
  ::unsetenv("DISPLAY");
  auto cofre = criar_cofre_do_sistema();
  auto lida = cofre->ler();
  ASSERT_FALSE(lida);
  EXPECT_TRUE(lida.error().inalcancavel);
  EXPECT_FALSE(lida.error().texto.empty());
  auto gravada = cofre->gravar("sk-teste");
  ASSERT_FALSE(gravada);
  EXPECT_TRUE(gravada.error().inalcancavel);
  EXPECT_EQ(gravada.error().texto.find("sk-teste"), std::string::npos);
  auto removida = cofre->remover();
  ASSERT_FALSE(removida);
  EXPECT_TRUE(removida.error().inalcancavel);
}

}  // namespace
}  // namespace quorlane

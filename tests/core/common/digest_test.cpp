#include "core/common/digest.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

std::string sha256(const std::string& bytes) {
  teste::PastaTemporaria p;
  teste::escrever_arquivo(p.caminho() / "x", bytes);
  return *sha256_do_arquivo(p.caminho() / "x");
}

TEST(CatalogoDeModelos, HexadecimalMinusculo) {
  const unsigned char b[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(hexadecimal_minusculo(b), "000fa0ff");
  EXPECT_EQ(sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Digest, AosPedacosIgualAoArquivoInteiro) {
  const std::string texto(3 << 20, 'q');  // more than one read block
  Sha256 sha;
  sha.acrescentar(texto.data(), 5);
  sha.acrescentar(texto.data() + 5, texto.size() - 5);
  EXPECT_EQ(sha.hexadecimal(), sha256(texto));
}

TEST(Digest, ArquivoAusenteDizOMotivo) {
  teste::PastaTemporaria p;
  auto r = sha256_do_arquivo(p.caminho() / "nada");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "arquivo ou pasta inexistente");
}

// A pipe standing where a model should be is refused before it is read (a
// read would wait for a writer that never comes).
TEST(Digest, PipeERecusado) {
  teste::PastaTemporaria p;
  ASSERT_EQ(::mkfifo((p.caminho() / "modelo.bin").c_str(), 0600), 0);
  auto r = sha256_do_arquivo(p.caminho() / "modelo.bin");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "não é um arquivo comum");
}

}  // namespace
}  // namespace quorlane

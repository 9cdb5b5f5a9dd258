/*
 * Pins the Portuguese wording of system failures, as texto_do_sistema gives it for errno numbers
 * and error codes and texto_da_excecao for exceptions. A fixed table comes first, then a sweep
 * over the errno range, then other error categories and exceptions, and last the same wording
 * inside the messages of the file functions. The table and the sweep are also compared with
 * strerror, so they rely on glibc's English messages. The last two tests provoke real failures in
 * a temporary folder.
 */
#include "core/common/system_reasons.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>

#include "core/common/files.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// The reasons a physician meets, each as the program says it; and beside
// each the C library's own (English) text, which must never be what shows.
TEST(RazoesDoSistema, EmPortugues) {
  const struct {
    int erro;
    const char* texto;
    const char* do_sistema;
  } casos[] = {
      {ENOENT, "arquivo ou pasta inexistente", "No such file or directory"},
      {EEXIST, "já existe um arquivo ou pasta com esse nome", "File exists"},
      {ENOTDIR, "não é uma pasta", "Not a directory"},
      {EISDIR, "é uma pasta", "Is a directory"},
      {EACCES, "permissão negada", "Permission denied"},
      {EPERM, "operação não permitida", "Operation not permitted"},
      {ENOTEMPTY, "a pasta não está vazia", "Directory not empty"},
      {ENOSPC, "não há espaço livre no disco", "No space left on device"},
      {EDQUOT, "cota de disco excedida", "Disk quota exceeded"},
      {EROFS, "o disco só permite leitura", "Read-only file system"},
      {EXDEV, "os caminhos estão em discos diferentes", "Invalid cross-device link"},
      {ELOOP, "links simbólicos demais no caminho", "Too many levels of symbolic links"},
      {ENAMETOOLONG, "nome de arquivo longo demais", "File name too long"},
      {EIO, "erro de entrada/saída", "Input/output error"},
      {EBUSY, "dispositivo ou recurso ocupado", "Device or resource busy"},
      {ETXTBSY, "arquivo executável em uso", "Text file busy"},
      {EMFILE, "arquivos abertos demais", "Too many open files"},
      {EINVAL, "argumento inválido", "Invalid argument"},
      {ENOMEM, "memória insuficiente", "Cannot allocate memory"},
      {EAGAIN, "recurso temporariamente indisponível", "Resource temporarily unavailable"},
      {EINTR, "chamada interrompida", "Interrupted system call"},
      {ENOEXEC, "formato de executável inválido", "Exec format error"},
      {ENOMEDIUM, "não há mídia na unidade", "No medium found"},
      {ECONNREFUSED, "conexão recusada", "Connection refused"},
      {ECONNRESET, "a conexão foi fechada pelo outro lado", "Connection reset by peer"},
      {ETIMEDOUT, "o tempo de conexão se esgotou", "Connection timed out"},
      {EHOSTUNREACH, "não há caminho até a máquina", "No route to host"},
      {ENETUNREACH, "a rede está inacessível", "Network is unreachable"},
      {EPIPE, "a outra ponta fechou a comunicação", "Broken pipe"},
      {EOPNOTSUPP, "operação não suportada", "Operation not supported"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(texto_do_sistema(c.erro), c.texto) << c.do_sistema;
    EXPECT_STREQ(std::strerror(c.erro), c.do_sistema);  // the value the case names
    // The two categories are separate objects, so a lookup that recognised just one would answer
    // the other with the library's English message.
    EXPECT_EQ(texto_do_sistema(std::error_code(c.erro, std::generic_category())), c.texto) << c.do_sistema;
    EXPECT_EQ(texto_do_sistema(std::error_code(c.erro, std::system_category())), c.texto) << c.do_sistema;
  }
  // Aliases name the same value.
  EXPECT_EQ(texto_do_sistema(EWOULDBLOCK), texto_do_sistema(EAGAIN));
  // On Linux each pair is one integer, so a switch could not list both names and they must share a
  // text.
  EXPECT_EQ(texto_do_sistema(ENOTSUP), texto_do_sistema(EOPNOTSUPP));
  EXPECT_EQ(texto_do_sistema(EDEADLOCK), texto_do_sistema(EDEADLK));
  // What the system does not name says its number; no failure says nothing.
  EXPECT_EQ(texto_do_sistema(4000), "erro do sistema número 4000");
  EXPECT_EQ(texto_do_sistema(-3), "erro do sistema número -3");
  EXPECT_EQ(texto_do_sistema(0), "falha sem motivo informado pelo sistema");
}

// Every value the C library names has a Portuguese text of its own, never
// the library's.
TEST(RazoesDoSistema, TodoValorQueOSistemaNomeia) {
  int nomeados = 0;
  for (int erro = 1; erro < 200; ++erro) {
    const std::string do_sistema = std::strerror(erro);
    // glibc answers this for numbers without a name, gaps inside the range included, and those
    // must fall back to the numbered text.
    if (do_sistema.starts_with("Unknown error")) {
      EXPECT_EQ(texto_do_sistema(erro), "erro do sistema número " + std::to_string(erro)) << do_sistema;
      continue;
    }
    ++nomeados;
    // Three failures are told apart: the English text passed through, the numbered fallback for a
    // value that has a name, and a leading capital. The capital check looks at one byte, so it
    // covers A to Z and lets a text that starts with é pass.
    const std::string texto = texto_do_sistema(erro);
    EXPECT_NE(texto, do_sistema) << erro;
    EXPECT_FALSE(texto.starts_with("erro do sistema número")) << erro << " " << do_sistema;
    // Lower case: it ends a message.
    EXPECT_FALSE(texto.empty() || (texto[0] >= 'A' && texto[0] <= 'Z')) << erro << " " << texto;
  }
  // Without a floor the loop could pass while strerror named hardly anything and the checks on
  // named values never ran.
  EXPECT_GE(nomeados, 130);
}

// An error code of another library says its own message; exceptions by
// their code, a filesystem error with the paths it names.
TEST(RazoesDoSistema, CodigosEExcecoes) {
  // Error numbers mean something only within their category: the small integer of a future_errc,
  // read as an errno, would pick an unrelated Portuguese text.
  const std::error_code futuro = std::make_error_code(std::future_errc::no_state);
  EXPECT_EQ(texto_do_sistema(futuro), futuro.message());
  EXPECT_EQ(texto_do_sistema(std::make_error_code(std::errc::file_exists)),
            "já existe um arquivo ou pasta com esse nome");

  teste::PastaTemporaria p;
  teste::escrever_arquivo(p.caminho() / "arquivo", "x");
  try {
    // A regular file stands where a folder is needed, so the system answers ENOTDIR. FAIL returns
    // from the test and does not throw, so the catch below cannot hide it.
    fs::create_directory(p.caminho() / "arquivo" / "dentro");
    FAIL() << "a folder was made inside a file";
  } catch (const fs::filesystem_error& e) {
    EXPECT_EQ(texto_da_excecao(e), "não é uma pasta (" + (p.caminho() / "arquivo" / "dentro").string() + ")");
  }
  try {
    fs::rename(p.caminho() / "nao-existe", p.caminho() / "outro");
    FAIL() << "a missing file was renamed";
  } catch (const fs::filesystem_error& e) {
    // A rename error carries two paths, and both are shown, source first, each in its own
    // parentheses.
    EXPECT_EQ(texto_da_excecao(e), "arquivo ou pasta inexistente (" + (p.caminho() / "nao-existe").string() +
                                       ") (" + (p.caminho() / "outro").string() + ")");
  }
  // The word thread given to the exception is dropped; the code's text alone remains.
  EXPECT_EQ(texto_da_excecao(std::system_error(EAGAIN, std::system_category(), "thread")),
            "recurso temporariamente indisponível");
  // bad_alloc carries no code, yet it gets the same text as ENOMEM in the table; a plain
  // runtime_error keeps its what() unchanged.
  EXPECT_EQ(texto_da_excecao(std::bad_alloc()), "memória insuficiente");
  EXPECT_EQ(texto_da_excecao(std::runtime_error("o laudo não abriu")), "o laudo não abriu");
}

// Through the program's own file functions: the message keeps its shape,
// the system's part is Portuguese.
TEST(RazoesDoSistema, NasMensagensDosArquivos) {
  teste::PastaTemporaria p;
  const fs::path pasta = p.caminho() / "pasta";
  fs::create_directory(pasta);
  teste::escrever_arquivo(p.caminho() / "arquivo", "x");

  const auto lida = ler_arquivo_inteiro(pasta);
  ASSERT_FALSE(lida);
  EXPECT_EQ(lida.error(), "não consegui ler " + pasta.string() + ": é uma pasta");

  const auto gravada = gravar_arquivo_atomico(p.caminho() / "arquivo" / "doc.json", "{}");
  ASSERT_FALSE(gravada);
  EXPECT_TRUE(gravada.error().ends_with(": não é uma pasta")) << gravada.error();

  // The path exists as a regular file, and the expected reason is that it is not a folder, not the
  // EEXIST text about a name already taken.
  const auto criada = criar_pasta(p.caminho() / "arquivo");
  ASSERT_FALSE(criada);
  EXPECT_EQ(criada.error(),
            "não consegui criar " + (p.caminho() / "arquivo").string() + ": não é uma pasta");
}

}  // namespace
}  // namespace quorlane

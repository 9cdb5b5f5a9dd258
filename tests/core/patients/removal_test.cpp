// What a patient folder holds beyond its history, the removal plan, the
// archive's dated name, and the names and reply of a merge.
#include "core/patients/removal.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/patients/merge.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;

// The folder locked, as the removal and the merge hold it.
TravaDePasta travada(const fs::path& pasta) {
  // The error is read only if the check fails. The caller then gets an empty lock, which the
  // functions under test take as no folder. Otherwise ownership moves out, and a lock passed on as
  // a temporary is held until the call has ended.
  auto t = travar_pasta(pasta);
  EXPECT_TRUE(t) << t.error();
  return t ? std::move(*t) : TravaDePasta();
}

// Hidden files, folders themselves and the history at the top level do not count; the same history
// name in a subfolder does. A cloud marker, a dot, a name and ".icloud", counts as the file it
// stands for, even for the history. "..icloud" has no name between, so it is only a hidden file.
TEST(ConteudoDaPasta, ContaOQueValeGuardar) {
  const struct {
    const char* caso;
    std::vector<const char*> arquivos;  // relative paths; a trailing "/" makes an empty folder
    std::uint64_t esperado;
  } casos[] = {
      {"só o histórico e um oculto", {"historico-quorlane.json", ".DS_Store"}, 0},
      {"uma transcrição numa sub-pasta", {"historico-quorlane.json", "transcricoes/t1.txt"}, 1},
      {"só uma sub-pasta vazia", {"vazia/", "outra/funda/"}, 0},
      {"tudo ainda na nuvem, o histórico também",
       {".historico-quorlane.json.icloud", ".foto.jpg.icloud", "fotos/.b.jpg.icloud"},
       3},
      {"sub-pasta oculta não é aberta", {".git/config", ".git/objetos/a"}, 0},
      {"histórico numa sub-pasta conta", {"antigo/historico-quorlane.json"}, 1},
      {"arquivos visíveis em qualquer nível", {"a.pdf", "b/c.jpg", "b/d/e.txt", "b/.oculto"}, 3},
      {"nome de marcador curto demais", {"..icloud", ".icloud"}, 0},
  };
  for (const auto& c : casos) {
    // A new folder for each row, so no file of one case is counted in the next.
    teste::PastaTemporaria tmp;
    const fs::path pasta = tmp.caminho() / "Ana";
    fs::create_directories(pasta);
    for (std::string_view a : c.arquivos) {
      if (a.ends_with('/'))
        fs::create_directories(pasta / a);
      else
        escrever_arquivo(pasta / a, "x");
    }
    EXPECT_EQ(contar_conteudo_da_pasta(travada(pasta)), c.esperado) << c.caso;
  }
}

// The three are "fotos/a.jpg", "b.jpg" reached through the link "fora", and the broken link. The
// loop must add nothing and must end.
TEST(ConteudoDaPasta, LigacoesSeguidasSemVoltas) {
  teste::PastaTemporaria tmp;
  const fs::path pasta = tmp.caminho() / "Ana";
  escrever_arquivo(pasta / "fotos" / "a.jpg", "x");
  escrever_arquivo(tmp.caminho() / "fora" / "b.jpg", "x");
  fs::create_directory_symlink(pasta, pasta / "fotos" / "volta");  // a loop
  fs::create_directory_symlink(tmp.caminho() / "fora", pasta / "fora");
  // A link that leads nowhere now (a photo on a drive not plugged in) is
  // kept as a file is.
  fs::create_symlink(tmp.caminho() / "ninguem", pasta / "quebrada");
  // A named pipe is not counted. Opening one to read waits for a writer, so a count that opened
  // entries could hang here.
  ASSERT_EQ(::mkfifo((pasta / "fila").c_str(), 0600), 0);
  EXPECT_EQ(contar_conteudo_da_pasta(travada(pasta)), 3u);
  // No folder open: nothing to count.
  EXPECT_EQ(contar_conteudo_da_pasta(TravaDePasta()), 0u);
}

// Unlike the count, this takes hidden files too, but nothing from subfolders.
TEST(ConteudoDaPasta, ArquivosDiretosNaOrdemDaListagem) {
  teste::PastaTemporaria tmp;
  const fs::path pasta = tmp.caminho() / "Ana";
  escrever_arquivo(pasta / "a.jpg", "x");
  escrever_arquivo(pasta / ".oculto", "x");
  escrever_arquivo(pasta / "sub" / "b.jpg", "x");
  escrever_arquivo(pasta / "\xff.jpg", "x");  // not text: still a file that can be moved
  fs::create_symlink(tmp.caminho() / "ninguem.jpg", pasta / "quebrada.jpg");  // the merge's to judge
  auto nomes = listar_arquivos_da_pasta(travada(pasta));
  // Strings compare as unsigned bytes, which puts the name starting with 0xFF last.
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (std::vector<std::string>{".oculto", "a.jpg", "quebrada.jpg", "\xff.jpg"}));
  EXPECT_TRUE(listar_arquivos_da_pasta(TravaDePasta()).empty());
}

// Deleting needs both counts at zero; a single file or record is enough to archive.
TEST(PlanoDeRemocao, ArquivaQuandoSobraAlgo) {
  const struct {
    std::uint64_t arquivos, registros;
    const char* json;
  } casos[] = {
      {0, 0, R"({"plan":"delete","files":0,"records":0})"},
      {0, 2, R"({"plan":"archive","files":0,"records":2})"},
      {1, 0, R"({"plan":"archive","files":1,"records":0})"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(escrever_compacto(para_json(planejar_remocao(c.arquivos, c.registros))), c.json);
}

TEST(Arquivo, NomeDatado) {
  // Month and day are padded to two digits, so 7 March becomes 03-07 and dated names sort by day.
  EXPECT_EQ(nome_datado_no_arquivo("Ana Souza", Dia{2025, 3, 7}), "Ana Souza 2025-03-07");
  EXPECT_EQ(texto_de_arquivado("/p/Arquivados/Ana"), "Arquivado em /p/Arquivados/Ana");
}

// The number goes before the last dot, so "laudo.final.pdf" keeps ".pdf" at its end. A dot in
// first place starts no extension, and a dot in last place is kept after the number. 999 is the
// last number used; at 1000 the name gets "(novo)" instead, which is the same on each call and
// tells no two files apart.
TEST(Juncao, NomesDeConflito) {
  const struct {
    const char* nome;
    unsigned n;
    const char* esperado;
  } casos[] = {
      {"foto.jpg", 2, "foto (2).jpg"},
      {"foto.jpg", 3, "foto (3).jpg"},
      {"notas", 2, "notas (2)"},
      {"laudo.final.pdf", 2, "laudo.final (2).pdf"},
      {".perfil", 2, ".perfil (2)"},  // its only "." is the first character
      {"a.", 2, "a (2)."},
      {"foto.jpg", 999, "foto (999).jpg"},
      {"foto.jpg", 1000, "foto (novo).jpg"},
      {"notas", 1000, "notas (novo)"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(nome_de_conflito(c.nome, c.n), c.esperado) << c.nome << " " << c.n;
}

// Only 1 takes the singular; 0 is plural. The name is trimmed. Without an archive path the text
// says that the old folder was deleted, and with one it says where the rest went.
TEST(Juncao, TextoDaResposta) {
  EXPECT_EQ(texto_da_juncao(5, 0, " Ana Souza ", std::nullopt),
            "5 exames e 0 arquivos agora estão em Ana Souza; a pasta antiga foi apagada.");
  EXPECT_EQ(texto_da_juncao(1, 1, "Ana", std::string("/p/Arquivados/Ana S")),
            "1 exame e 1 arquivo agora estão em Ana; o que sobrou foi para /p/Arquivados/Ana S.");
  EXPECT_EQ(texto_da_juncao(0, 2, "Ana", std::nullopt),
            "0 exames e 2 arquivos agora estão em Ana; a pasta antiga foi apagada.");
}

}  // namespace
}  // namespace quorlane

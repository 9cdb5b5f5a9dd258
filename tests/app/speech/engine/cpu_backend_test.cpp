#include "app/speech/engine/cpu_backend.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "app/speech/engine/recognizer.hpp"
#include "core/common/digest.hpp"
#include "core/common/system_reasons.hpp"
#include "tests/support/audio_support.hpp"
#include "tests/support/elf_pages.hpp"
#include "tests/support/unreadable.hpp"
#include "tools/test_models/test_models.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// One build serves every PC of the last fifteen years: the families ggml
// knows are all beside the speech libraries, the baseline runs anywhere,
// and the one in use is the best this processor runs.
TEST(VariantesDaCpu, AsFamiliasEstaoAoLadoDasBibliotecas) {
  const fs::path pasta = pasta_das_bibliotecas_de_fala();
  ASSERT_FALSE(pasta.empty());
  EXPECT_TRUE(fs::exists(pasta / "libsherpa-onnx-c-api.so")) << pasta;
  EXPECT_NE(pasta, fs::current_path());

  const auto plugins = avaliar_plugins_da_cpu(pasta);
  std::vector<std::string> nomes;
  for (const auto& p : plugins) nomes.push_back(p.variante);
  // Every family the README names as shipped.
  for (const char* familia : {"x64", "sse42", "sandybridge", "ivybridge", "piledriver", "haswell", "skylakex",
                              "cannonlake", "cascadelake", "icelake", "cooperlake", "zen4", "alderlake",
                              "sapphirerapids"})
    EXPECT_NE(std::find(nomes.begin(), nomes.end(), familia), nomes.end()) << familia;
  const auto base = std::find_if(plugins.begin(), plugins.end(),
                                 [](const PluginDaCpu& p) { return p.variante == "x64"; });
  ASSERT_NE(base, plugins.end());
  EXPECT_GT(base->nota, 0);

  ASSERT_FALSE(plugins.empty());
  const auto em_uso = variante_da_cpu();
  ASSERT_TRUE(em_uso) << em_uso.error();
  EXPECT_EQ(*em_uso, plugins.front().variante);
  EXPECT_GE(plugins.front().nota, base->nota);
}

// Files that only look like plug-ins are never taken: a link, a file that
// does not load, a name of another kind.
TEST(VariantesDaCpu, SoArquivosQueCarregam) {
  teste::PastaTemporaria p;
  const fs::path pasta = p.caminho();
  {
    std::ofstream(pasta / "libggml-cpu-falsa.so") << "não é uma biblioteca";
    std::ofstream(pasta / "libggml-cpu-outra.txt") << "";
  }
  const auto reais = avaliar_plugins_da_cpu(pasta_das_bibliotecas_de_fala());
  ASSERT_FALSE(reais.empty());
  fs::create_symlink(reais.front().arquivo, pasta / "libggml-cpu-atalho.so");
  const auto achados = avaliar_plugins_da_cpu(pasta);
  ASSERT_EQ(achados.size(), 1u);
  EXPECT_EQ(achados[0].variante, "falsa");
  EXPECT_EQ(achados[0].nota, 0);
  EXPECT_TRUE(avaliar_plugins_da_cpu(pasta / "nao-existe").empty());
}

// A plug-in cut short (an interrupted copy or update, a full disk) is never
// handed to the loader, which would end the process with a bus error: its
// score is 0 and it is marked. Every length, and a file whose second half
// became zeros, against the whole file and one with a byte more.
TEST(VariantesDaCpu, ArquivoCortadoNuncaCarrega) {
  teste::PastaTemporaria p;
  const auto reais = avaliar_plugins_da_cpu(pasta_das_bibliotecas_de_fala());
  ASSERT_FALSE(reais.empty());
  std::string bytes;
  {
    std::ifstream f(reais.front().arquivo, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  ASSERT_GT(bytes.size(), 8192u);
  const auto escrever = [&](const std::string& nome, const std::string& conteudo) {
    std::ofstream(p.caminho() / nome, std::ios::binary) << conteudo;
    return p.caminho() / nome;
  };
  EXPECT_TRUE(arquivo_elf_inteiro(escrever("inteira", bytes)));
  EXPECT_TRUE(arquivo_elf_inteiro(escrever("com um byte a mais", bytes + '\0')));
  for (const std::size_t n : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{4096},
                              bytes.size() / 2, bytes.size() - 4096, bytes.size() - 1})
    EXPECT_FALSE(arquivo_elf_inteiro(escrever("cortada", bytes.substr(0, n)))) << n << " bytes";
  // Its dynamic table become zeros, as a full disk may leave a stretch of a
  // file: the loader would find no symbols there.
  std::string zerada = bytes;
  Elf64_Ehdr e{};
  std::memcpy(&e, bytes.data(), sizeof e);
  for (std::size_t k = 0; k < e.e_phnum; ++k) {
    Elf64_Phdr ph{};
    std::memcpy(&ph, bytes.data() + e.e_phoff + k * sizeof ph, sizeof ph);
    if (ph.p_type == PT_DYNAMIC) std::fill_n(zerada.begin() + static_cast<std::ptrdiff_t>(ph.p_offset), ph.p_filesz, '\0');
  }
  ASSERT_NE(zerada, bytes);
  EXPECT_FALSE(arquivo_elf_inteiro(escrever("zerada", zerada)));
  EXPECT_FALSE(arquivo_elf_inteiro(p.caminho() / "nao-existe"));

  // In a folder of plug-ins, the cut ones are listed, never loaded.
  teste::PastaTemporaria pasta;
  for (const auto& r : reais) {
    const std::string nome = r.arquivo.filename().string();
    std::ofstream(pasta.caminho() / nome, std::ios::binary) << bytes.substr(0, 4096);
  }
  const auto achados = avaliar_plugins_da_cpu(pasta.caminho());
  ASSERT_EQ(achados.size(), reais.size());
  for (const auto& a : achados) {
    EXPECT_FALSE(a.inteiro) << a.variante;
    EXPECT_EQ(a.nota, 0) << a.variante;
  }
}

// The build recorded the digest of every plug-in beside them, and each file
// there is the one recorded.
TEST(VariantesDaCpu, DigestosAoLadoDosPlugins) {
  const fs::path pasta = pasta_das_bibliotecas_de_fala();
  const auto digestos = ler_digestos_dos_plugins(pasta);
  const auto plugins = avaliar_plugins_da_cpu(pasta);
  ASSERT_FALSE(plugins.empty());
  EXPECT_EQ(digestos.size(), plugins.size());
  for (const auto& p : plugins) {
    EXPECT_TRUE(p.inteiro && p.confere) << p.variante;
    const auto lido = sha256_do_arquivo(p.arquivo);
    ASSERT_TRUE(lido) << lido.error();
    EXPECT_EQ(digestos.count(p.arquivo.filename().string()) ? digestos.at(p.arquivo.filename().string()) : "",
              *lido)
        << p.variante;
  }
}

// How the list of digests is read: sha256sum's two forms, upper-case digits,
// a Windows line end; anything else on a line leaves that line out, and a
// list that is a link, or missing, records nothing. Each says why the list
// cannot be used, whole or in part.
TEST(VariantesDaCpu, ListaDeDigestos) {
  teste::PastaTemporaria p;
  const std::string a(64, 'a'), b = std::string(63, 'B') + "0";
  std::ofstream(p.caminho() / kDigestosDosPlugins)
      << a << "  libggml-cpu-x64.so\n"
      << b << " *libggml-cpu-haswell.so\r\n"
      << a << " libggml-cpu-um-espaco.so\n"
      << a.substr(1) << "  libggml-cpu-curto.so\n"
      << std::string(63, 'a') << "g  libggml-cpu-letra.so\n"
      << "\n"
      << a << "  libggml-cpu-sem-fim-de-linha.so";
  const std::map<std::string, std::string> esperados = {
      {"libggml-cpu-x64.so", a},
      {"libggml-cpu-haswell.so", std::string(63, 'b') + "0"},
      {"libggml-cpu-sem-fim-de-linha.so", a},
  };
  EXPECT_EQ(ler_digestos_dos_plugins(p.caminho()), esperados);
  EXPECT_EQ(ler_lista_de_digestos(p.caminho()).defeito,
            "tem uma linha que não é um digesto e um nome de arquivo (a linha 3)");

  teste::PastaTemporaria ligada, vazia, pasta, grande, boa;
  fs::create_symlink(p.caminho() / kDigestosDosPlugins, ligada.caminho() / kDigestosDosPlugins);
  std::ofstream(vazia.caminho() / kDigestosDosPlugins) << "\n\r\n";
  fs::create_directories(pasta.caminho() / kDigestosDosPlugins);
  std::ofstream(grande.caminho() / kDigestosDosPlugins) << std::string(70000, 'a');
  std::ofstream(boa.caminho() / kDigestosDosPlugins) << a << "  libggml-cpu-x64.so\n";
  for (const auto& [pasta_da_lista, defeito] : std::vector<std::pair<fs::path, std::optional<std::string>>>{
           {ligada.caminho(), "é um link simbólico"},
           {p.caminho() / "nao-existe", "não existe"},
           {vazia.caminho(), "está vazia"},
           {pasta.caminho(), "é uma pasta"},
           {grande.caminho(), "é grande demais para ser a lista"},
           {boa.caminho(), std::nullopt},
       }) {
    const auto lista = ler_lista_de_digestos(pasta_da_lista);
    EXPECT_EQ(lista.defeito, defeito) << pasta_da_lista;
    EXPECT_EQ(lista.digestos.empty(), defeito.has_value()) << pasta_da_lista;
  }

  // One this process may not open: what failed, then why.
  teste::Ilegivel negada(boa.caminho() / kDigestosDosPlugins);
  if (!negada.disponivel()) GTEST_SKIP() << "sem como tornar a lista ilegível";
  const auto lista = ler_lista_de_digestos(boa.caminho());
  EXPECT_EQ(lista.defeito, "não pôde ser lida (" + texto_do_sistema(negada.erro()) + ")");
  EXPECT_TRUE(lista.digestos.empty());
}

// What loading `arquivo` and asking its score does, in a process of its own:
// "nota N", "não abriu" (the loader refused it) or how the process ended.
std::string o_que_carregar_faz(const fs::path& arquivo) {
  const pid_t filho = ::fork();
  if (filho == 0) {
    void* h = ::dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) ::_exit(100);
    auto nota = reinterpret_cast<int (*)()>(::dlsym(h, "ggml_backend_score"));
    ::_exit(nota ? std::min(nota(), 99) : 98);
  }
  int estado = 0;
  if (filho < 0 || ::waitpid(filho, &estado, 0) != filho) return "não consegui criar o processo";
  if (WIFSIGNALED(estado)) return "terminou pelo sinal " + std::to_string(WTERMSIG(estado));
  if (WEXITSTATUS(estado) == 100) return "não abriu";
  if (WEXITSTATUS(estado) <= 99) return "nota " + std::to_string(WEXITSTATUS(estado));
  return "saiu com " + std::to_string(WEXITSTATUS(estado));
}

// A plug-in damaged in place keeps its length and its headers: a page of
// zeros where its score function, its relocations or its dynamic symbols
// lie. Loading it ends the process (shown here in a process of its own);
// its digest differs from the recorded one, so it is never loaded. Each
// place, in the plug-in this processor would use and in one it never uses:
// the others score as before and the next best leads.
TEST(VariantesDaCpu, PaginaZeradaNuncaCarrega) {
  const fs::path lib = pasta_das_bibliotecas_de_fala();
  const auto reais = avaliar_plugins_da_cpu(lib);
  ASSERT_GE(reais.size(), 2u);
  ASSERT_GT(reais[1].nota, 0) << "this processor runs only one plug-in";
  if (reais.back().nota > 0) GTEST_SKIP() << "this processor runs every plug-in";
  const std::string melhor = reais.front().arquivo.filename().string();
  const std::string nao_usada = reais.back().arquivo.filename().string();

  for (const auto pagina : {teste::PaginaDoPlugin::funcao_de_nota, teste::PaginaDoPlugin::relocacoes,
                            teste::PaginaDoPlugin::simbolos}) {
    SCOPED_TRACE(teste::nome_da_pagina(pagina));
    teste::PastaTemporaria pasta;
    for (const auto& r : reais) fs::copy_file(r.arquivo, pasta.caminho() / r.arquivo.filename());
    fs::copy_file(lib / kDigestosDosPlugins, pasta.caminho() / kDigestosDosPlugins);
    for (const auto& nome : {melhor, nao_usada}) {
      const auto tamanho = fs::file_size(pasta.caminho() / nome);
      ASSERT_TRUE(teste::zerar_pagina(pasta.caminho() / nome, pagina)) << nome;
      EXPECT_EQ(fs::file_size(pasta.caminho() / nome), tamanho);
      EXPECT_TRUE(arquivo_elf_inteiro(pasta.caminho() / nome)) << nome;
      const std::string feito = o_que_carregar_faz(pasta.caminho() / nome);
      EXPECT_TRUE(feito.starts_with("terminou") || feito.starts_with("saiu")) << nome << ": " << feito;
    }

    const auto achados = avaliar_plugins_da_cpu(pasta.caminho());
    ASSERT_EQ(achados.size(), reais.size());
    for (const auto& a : achados) {
      const std::string nome = a.arquivo.filename().string();
      const bool zerado = nome == melhor || nome == nao_usada;
      EXPECT_TRUE(a.inteiro) << nome;
      EXPECT_EQ(a.confere, !zerado) << nome;
      const auto real = std::find_if(reais.begin(), reais.end(), [&](const PluginDaCpu& r) {
        return r.arquivo.filename() == a.arquivo.filename();
      });
      EXPECT_EQ(a.nota, zerado ? 0 : real->nota) << nome;
    }
    EXPECT_EQ(achados.front().variante, reais[1].variante);
  }
}

// Only the file recorded loads: one byte changed anywhere, a list that names
// another file, or no list at all, and nothing of the folder is loaded.
TEST(VariantesDaCpu, SoOArquivoRegistradoCarrega) {
  const fs::path lib = pasta_das_bibliotecas_de_fala();
  const auto reais = avaliar_plugins_da_cpu(lib);
  ASSERT_FALSE(reais.empty());
  const PluginDaCpu& base = *std::find_if(reais.begin(), reais.end(),
                                          [](const PluginDaCpu& p) { return p.variante == "x64"; });
  const std::string nome = base.arquivo.filename().string();
  const auto registrado = ler_digestos_dos_plugins(lib).at(nome);

  const auto avaliar_com = [&](const std::string& lista, const std::function<void(const fs::path&)>& mudar) {
    teste::PastaTemporaria pasta;
    fs::copy_file(base.arquivo, pasta.caminho() / nome);
    mudar(pasta.caminho() / nome);
    if (!lista.empty()) std::ofstream(pasta.caminho() / kDigestosDosPlugins) << lista;
    const auto achados = avaliar_plugins_da_cpu(pasta.caminho());
    return achados.size() == 1 ? achados[0] : PluginDaCpu{};
  };
  const auto nada = [](const fs::path&) {};
  const auto um_byte = [](const fs::path& arquivo) {
    std::fstream f(arquivo, std::ios::binary | std::ios::in | std::ios::out);
    f.seekg(static_cast<std::streamoff>(fs::file_size(arquivo) / 2));
    const char c = static_cast<char>(f.get());
    f.seekp(static_cast<std::streamoff>(fs::file_size(arquivo) / 2));
    f.put(static_cast<char>(c ^ 1));
  };

  const PluginDaCpu bom = avaliar_com(registrado + "  " + nome + "\n", nada);
  EXPECT_TRUE(bom.confere);
  EXPECT_EQ(bom.nota, base.nota);
  for (const auto& [caso, plugin] : {
           std::pair{"um byte trocado no meio", avaliar_com(registrado + "  " + nome + "\n", um_byte)},
           std::pair{"a lista nomeia outro arquivo", avaliar_com(registrado + "  libggml-cpu-outro.so\n", nada)},
           std::pair{"sem lista", avaliar_com("", nada)},
       }) {
    EXPECT_FALSE(plugin.confere) << caso;
    EXPECT_TRUE(plugin.inteiro) << caso;
    EXPECT_EQ(plugin.nota, 0) << caso;
  }
}

// The light model's weights come in q5_1 blocks; a small model written the
// same way loads and decodes.
TEST(VariantesDaCpu, ModeloQ5_1CarregaEDecodifica) {
  teste::PastaTemporaria p;
  OpcoesDoWhisperMinusculo o;
  o.estado = 64;
  o.q5_1 = true;
  ASSERT_TRUE(gravar_modelo_whisper_minusculo(p.caminho() / "q5_1.bin", o));
  OpcoesDoWhisperMinusculo f16 = o;
  f16.q5_1 = false;
  ASSERT_TRUE(gravar_modelo_whisper_minusculo(p.caminho() / "f16.bin", f16));
  EXPECT_LT(fs::file_size(p.caminho() / "q5_1.bin"), fs::file_size(p.caminho() / "f16.bin") / 2);

  silenciar_log_do_reconhecedor();
  auto modelo = abrir_modelo_de_fala(p.caminho() / "q5_1.bin");
  ASSERT_TRUE(modelo) << modelo.error();
  auto estado = criar_estado(**modelo);
  ASSERT_TRUE(estado);
  auto fala = teste::fala_16k("Bom dia.");
  ASSERT_TRUE(fala) << fala.error();
  EXPECT_TRUE(decodificar(**modelo, *estado, *fala, 2, ""));

  o.estado = 48;  // not a whole number of 32-value blocks
  EXPECT_FALSE(gravar_modelo_whisper_minusculo(p.caminho() / "torto.bin", o));
}

}  // namespace
}  // namespace quorlane

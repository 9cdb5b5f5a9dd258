#pragma once
// The processor kernels of the speech library. ggml ships them as plug-ins,
// one per family of x86-64 processors ("libggml-cpu-x64.so" runs anywhere,
// "libggml-cpu-haswell.so" needs AVX2 and FMA, "libggml-cpu-zen4.so"
// AVX-512, ...), in the folder of the speech libraries. The best one this
// processor runs is loaded once, before the first model: nothing is taken
// from the working folder or the environment.
//
// Without a loaded plug-in the library has no processor to run on and would
// abort inside the model load; `abrir_modelo_de_fala` asks here first.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.hpp"

namespace quorlane {

inline constexpr std::string_view kPrefixoDoPluginDaCpu = "libggml-cpu-";

// Beside the plug-ins, the SHA-256 of each as it was built, written by the
// build into build/lib and by `cmake --install` from the installed files:
// one "<digest>  <file name>" line per plug-in, as sha256sum writes them.
// A plug-in damaged in place (a bad sector, a write cut short inside the
// file) keeps its length and its headers, and loading it can end the
// process in the loader or in its score function: each is compared with its
// digest before it is ever loaded.
inline constexpr std::string_view kDigestosDosPlugins = "cpu-plugins.sha256";

// One plug-in file and what it says of this processor: 0 when it cannot run
// here, more for a better fit.
struct PluginDaCpu {
  std::string variante;  // "haswell" for "libggml-cpu-haswell.so"
  std::filesystem::path arquivo;
  int nota = 0;
  bool inteiro = true;  // false: arquivo_elf_inteiro refused it, and it was never loaded
  // false: whole, but not the file whose digest was recorded beside it (or
  // none was), and it was never loaded
  bool confere = true;
};

// The digests recorded in `pasta` (kDigestosDosPlugins), by file name, and
// what makes the list unusable, whole or in part: "não existe", "é um link
// simbólico", "não é um arquivo comum", "é grande demais para ser a lista",
// "está vazia", "tem uma linha que não é um digesto e um nome de arquivo (a
// linha 3)" (that line left out, the others read), or "não pôde ser lida
// (permissão negada)" with the system's text.
struct ListaDeDigestos {
  std::map<std::string, std::string> digestos;
  std::optional<std::string> defeito;
};
ListaDeDigestos ler_lista_de_digestos(const std::filesystem::path& pasta);

// Its digests alone: empty when the file is missing, unreadable or a link.
std::map<std::string, std::string> ler_digestos_dos_plugins(const std::filesystem::path& pasta);

// Whether the file holds everything its own ELF headers say it holds (an
// x86-64 shared library whose program headers, sections and dynamic table
// lie within the file's length, the dynamic table with its symbol and string
// tables). A library cut short (an interrupted copy or update, a full disk)
// ends the whole process with a bus error inside the loader as soon as a
// page past its end is touched: such a file is never loaded.
bool arquivo_elf_inteiro(const std::filesystem::path& arquivo);

// The folder of the speech libraries: where libggml.so itself was loaded
// from (build/lib in the build tree, lib/ when installed).
std::filesystem::path pasta_das_bibliotecas_de_fala();

// Every plug-in file of `pasta` checked, none loaded: whole by its ELF
// headers (`inteiro`) and the file whose digest `pasta` records
// (`confere`); every score 0. The check avaliar_plugins_da_cpu runs first,
// a few files at a time.
std::vector<PluginDaCpu> conferir_plugins_da_cpu(const std::filesystem::path& pasta);

// Every plug-in file of `pasta` with its score, best first (ties by name).
// A file that does not load or has no score counts 0, and so does one that
// arquivo_elf_inteiro refuses or whose digest differs from the one recorded
// in `pasta`: neither is ever loaded.
std::vector<PluginDaCpu> avaliar_plugins_da_cpu(const std::filesystem::path& pasta);

// Loads the best plug-in of the library folder that registers, once per
// process, and answers its variant name; later calls answer the same (the
// failure included). A plug-in that runs here but does not register, one
// cut short and one that differs from its recorded digest give way to the
// next best.
[[nodiscard]] Resultado<std::string> carregar_plugin_da_cpu();

// The variant in use, loading it when no call did yet.
[[nodiscard]] Resultado<std::string> variante_da_cpu();

// Puts the plug-in of `arquivo` in place of the one in use (benchmarks
// compare variants in one run), checked against the digests of its folder
// as the first load is. No model may be open.
[[nodiscard]] Resultado<std::string> trocar_plugin_da_cpu(const std::filesystem::path& arquivo);

// Tests only: the folder searched by the first load instead of the library
// folder (a folder without plug-ins shows what a processor none of them
// runs on gets).
void definir_pasta_dos_plugins_para_teste(std::filesystem::path pasta);

}  // namespace quorlane

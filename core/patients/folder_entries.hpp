#pragma once
// The entries of one folder (not of its sub-folders), read once with what
// the patient-folder commands need of each: type, size and last-write time,
// links followed.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/files.hpp"

namespace quorlane {

enum class TipoDeEntrada : std::uint8_t { arquivo, pasta, outro };

// A last-write time at the file system's full precision.
struct InstanteDoArquivo {
  std::int64_t segundos = 0;  // since 1970-01-01T00:00:00 UTC; negative before
  std::uint32_t nanos = 0;    // 0 to 999999999, always forward in time
  friend auto operator<=>(const InstanteDoArquivo&, const InstanteDoArquivo&) = default;
};

struct EntradaDaPasta {
  std::string nome;  // the name's bytes as the system gives them
  TipoDeEntrada tipo = TipoDeEntrada::outro;
  std::uint64_t tamanho = 0;
  InstanteDoArquivo modificado;
  bool link = false;  // a symbolic link (the type and the rest are its target's)
  // A link whose target cannot be reached now (a drive not plugged in, a
  // file moved away): of type `outro`, its size and time the link's own.
  bool partido = false;
};

// In listing order, "." and ".." left out; an entry whose type cannot be read
// is left out too, but for a link that leads nowhere (`partido`). A folder
// that is missing or cannot be listed gives none.
std::vector<EntradaDaPasta> listar_entradas_da_pasta(const std::filesystem::path& pasta);

// The same for a locked folder, through its descriptor.
std::vector<EntradaDaPasta> listar_entradas_da_pasta(const TravaDePasta& pasta);

// The same for a folder open at the descriptor `pasta` (which stays open).
std::vector<EntradaDaPasta> listar_entradas_da_pasta_aberta(int pasta);

// A file a copy, a move or a list passed over because it may be another
// patient's, and why: conferir_arquivo_proprio's refusal, which says which
// reason holds (a link, a mount, a second name) and where the link leads or
// the other name lies.
struct ArquivoRecusado {
  std::string nome;    // the entry's name in the folder
  std::string motivo;  // "o arquivo {path} é o mesmo arquivo que {other}, …"
};

// Whether the entry `nome` of the locked folder may be another patient's
// file; its refusal, or none. `nomes` as for conferir_arquivo_proprio.
std::optional<ArquivoRecusado> recusar_arquivo(const TravaDePasta& pasta, const std::string& nome, OutrosNomes& nomes);

// What a copy or a move says of the files it passed over, in name order,
// each with its own reason, after the participle of what was not done:
// "um arquivo não foi copiado: o arquivo {path} é …" (plural: "2 arquivos
// não foram copiados: o arquivo {path} é …. O arquivo {path} é …").
std::string aviso_de_arquivos_recusados(std::vector<ArquivoRecusado> recusados, std::string_view participio);

}  // namespace quorlane

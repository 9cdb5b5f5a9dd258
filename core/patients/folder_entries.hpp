#pragma once
// The entries of one folder (not of its sub-folders), read once with what
// the patient-folder commands need of each: type, size and last-write time,
// links followed.

#include <compare>
#include <cstdint>
#include <filesystem>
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
};

// In listing order, "." and ".." left out; an entry whose type cannot be read
// (a link that leads nowhere, say) is left out too. A folder that is missing
// or cannot be listed gives none.
std::vector<EntradaDaPasta> listar_entradas_da_pasta(const std::filesystem::path& pasta);

// The same for a locked folder, through its descriptor.
std::vector<EntradaDaPasta> listar_entradas_da_pasta(const TravaDePasta& pasta);

// The same for a folder open at the descriptor `pasta` (which stays open).
std::vector<EntradaDaPasta> listar_entradas_da_pasta_aberta(int pasta);

// The files a copy or a move passed over because each may be another
// patient's (conferir_arquivo_proprio), after the participle of what was not
// done to them: "não foi copiado, por ser atalho (link simbólico), vir de
// outro lugar montado na pasta ou ser o mesmo arquivo que um da pasta de
// outro paciente (link físico): a.jpg" (plural: "não foram copiados, por
// serem atalhos …, virem … ou serem …: a.jpg, b.pdf").
std::string aviso_de_arquivos_ligados(const std::vector<std::string>& nomes, std::string_view participio);

}  // namespace quorlane

#pragma once
// Merging two folders of one patient: the names a moved file takes when its
// own is taken in the target folder, and the reply that sums the merge up.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/patients/folder_entries.hpp"

namespace quorlane {

// Numbered names are tried from 2 up to this one; "(novo)" comes after.
inline constexpr unsigned kUltimoNumeroDeConflito = 999;

// "{stem} ({n}){ext}", the name split at its last "." (a name without one,
// or whose only one is its first character, is all stem); with n above
// kUltimoNumeroDeConflito, "{stem} (novo){ext}".
std::string nome_de_conflito(std::string_view nome, unsigned n);

// "{records} exame(s) e {files} arquivo(s) agora estão em {para}; {fate}.",
// the fate being "a pasta antiga foi apagada" or, when the source folder was
// archived, "o que sobrou foi para {its new path}".
std::string texto_da_juncao(std::uint64_t registros, std::uint64_t arquivos, std::string_view para,
                            const std::optional<std::string>& arquivada_em);

// What the merge left in the old folder because it may be another patient's,
// each file with its reason: "Um arquivo não foi movido: o arquivo {path} é
// o mesmo arquivo que {other}, na pasta de outro paciente (link físico); …."
// (plural: "2 arquivos não foram movidos: o arquivo …. O arquivo ….").
std::string aviso_de_arquivos_nao_movidos(const std::vector<ArquivoRecusado>& recusados);

}  // namespace quorlane

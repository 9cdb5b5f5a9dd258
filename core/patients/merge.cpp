/*
 * Builds the names and messages used when patient folders are joined; it touches no file itself.
 */
#include "core/patients/merge.hpp"

#include "core/common/text.hpp"
#include "core/patients/folder_entries.hpp"

namespace quorlane {

std::string nome_de_conflito(std::string_view nome, unsigned n) {
  const std::size_t ponto = nome.rfind('.');
  // The number goes before the last extension: "a.tar.gz" with 2 gives "a.tar (2).gz". Without a
  // dot, or with only a leading one, it goes at the end: ".perfil (2)".
  const std::size_t corte = ponto == std::string_view::npos || ponto == 0 ? nome.size() : ponto;
  // Past the last number the name no longer varies with `n`.
  const std::string marca = n > kUltimoNumeroDeConflito ? "novo" : std::to_string(n);
  return std::string(nome.substr(0, corte)) + " (" + marca + ")" + std::string(nome.substr(corte));
}

std::string texto_da_juncao(std::uint64_t registros, std::uint64_t arquivos, std::string_view para,
                            const std::optional<std::string>& arquivada_em) {
  std::string texto = std::to_string(registros) + (registros == 1 ? " exame e " : " exames e ") +
                      std::to_string(arquivos) + (arquivos == 1 ? " arquivo" : " arquivos") +
                      " agora estão em " + aparar(para) + "; ";
  texto += arquivada_em ? "o que sobrou foi para " + *arquivada_em : "a pasta antiga foi apagada";
  return texto + ".";
}

// Adds the capital and the full stop that aviso_de_arquivos_recusados leaves out.
std::string aviso_de_arquivos_nao_movidos(const std::vector<ArquivoRecusado>& recusados) {
  return capitalizar(aviso_de_arquivos_recusados(recusados, "movido")) + ".";
}

}  // namespace quorlane

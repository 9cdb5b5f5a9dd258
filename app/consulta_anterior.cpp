#include "app/consulta_anterior.hpp"

#include "app/armazenamento.hpp"
#include "core/previous_context.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

std::optional<std::string> ler_consulta_anterior(Aplicativo& app, std::string_view nome) {
  const auto pasta = resolver_pasta_do_paciente(app, nome);
  if (!pasta || !pasta->exists) return std::nullopt;
  return consulta_anterior_da_pasta(pasta->path, relogio::hoje());
}

}  // namespace quorlane

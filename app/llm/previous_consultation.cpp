#include "app/llm/previous_consultation.hpp"

#include "app/records/record_store.hpp"
#include "core/llm/previous_context.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

std::optional<std::string> ler_consulta_anterior(Aplicativo& app, std::string_view nome) {
  // Out of reach, the note is written without the earlier visit.
  const auto pasta = resolver_pasta_do_paciente(app, nome);
  if (!pasta || !*pasta || !(*pasta)->exists) return std::nullopt;
  return consulta_anterior_da_pasta((*pasta)->path, relogio::hoje());
}

}  // namespace quorlane

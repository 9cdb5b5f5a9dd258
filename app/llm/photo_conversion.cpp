#include "app/llm/photo_conversion.hpp"

#include "core/llm/photo_conversion.hpp"
#include "platform/process/process.hpp"

namespace quorlane {

std::optional<std::string> conversor_de_foto_disponivel() {
  auto pasta = PastaPrivada::criar();
  const std::filesystem::path onde = pasta ? pasta->caminho() : std::filesystem::path();
  std::optional<std::string> primeiro;
  for (const auto& c : comando_de_conversao_heic("", "")) {
    const auto fim = executar_programa({c.programa, std::string(kArgumentoDeVersao)},
                                       kEsperaPeloConversor, onde);
    if (fim && !primeiro) primeiro = c.programa;
  }
  return primeiro;
}

}  // namespace quorlane

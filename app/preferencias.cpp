#include "app/preferencias.hpp"

namespace quorlane {

Resultado<std::filesystem::path> caminho_das_preferencias(const Aplicativo& app) {
  if (app.pasta_de_dados().empty()) return falha("não consegui determinar a pasta de dados do aplicativo");
  return app.pasta_de_dados() / "preferencias.json";
}

// Reading and writing the document are still to come: every load gives the
// defaults for now.
Prefs carregar_preferencias(Aplicativo&) { return Prefs{}; }

Resultado<Prefs> gravar_preferencias(Aplicativo&, Prefs) {
  return falha("gravar as preferências ainda não está disponível");
}

}  // namespace quorlane

#include "app/banco.hpp"

#include "core/arquivos.hpp"

namespace quorlane {

Resultado<std::filesystem::path> caminho_do_banco(Aplicativo& app) {
  if (app.pasta_de_dados().empty())
    return falha("não consegui determinar a pasta de dados do aplicativo");
  QL_VERIFICAR(criar_pasta(app.pasta_de_dados()));
  return app.pasta_de_dados() / "medidas.sqlite3";
}

// The index itself comes next; for now the mirror only records success.
void atualizar_banco(Aplicativo& app, std::string_view, const std::filesystem::path&,
                     const std::vector<Record>&) {
  definir_erro_do_banco(app, std::nullopt);
}

void definir_erro_do_banco(Aplicativo& app, std::optional<std::string> texto) {
  auto guarda = app.erro_do_banco().texto.travar();
  if (!guarda) return;
  **guarda = std::move(texto);
}

std::optional<std::string> ler_erro_do_banco(Aplicativo& app) {
  auto guarda = app.erro_do_banco().texto.travar();
  if (!guarda) return std::nullopt;
  return **guarda;
}

}  // namespace quorlane

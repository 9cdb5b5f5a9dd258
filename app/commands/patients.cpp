#include "app/commands/patients.hpp"

#include "app/records/record_store.hpp"
#include "app/records/measures_index.hpp"
#include "core/common/files.hpp"

namespace quorlane {

Resultado<Json> ler_historico(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  return responder_historico(carregar_historico_do_paciente(app, nome));
}

Resultado<Json> pasta_do_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  auto pasta = resolver_pasta_do_paciente(app, nome);
  return pasta ? para_json(*pasta) : Json();
}

Resultado<Json> criar_pasta_do_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  auto pasta = resolver_pasta_do_paciente(app, nome);
  if (!pasta) return falha("informe a pasta de pacientes e o nome");
  QL_VERIFICAR(criar_pasta(pasta->path));
  pasta->exists = true;
  return para_json(*pasta);
}

Resultado<Json> erro_do_banco(Aplicativo& app, const Argumentos&) {
  auto texto = ler_erro_do_banco(app);
  return texto ? Json(std::move(*texto)) : Json();
}

}  // namespace quorlane

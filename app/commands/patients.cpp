// Commands of patient management: the history, the patient folder, the error
// text of the measures index, the preferences (read whole, saved whole) and
// the terms of use.
#include "app/commands/handlers.hpp"

#include "app/records/measures_index.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/common/files.hpp"
#include "core/patients/terms_of_use.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

namespace {

[[nodiscard]] Resultado<Json> responder_preferencias(const Resultado<Prefs>& prefs) {
  if (!prefs) return falha(prefs.error());
  return para_json(*prefs);
}

}  // namespace

Resultado<Json> aceitar_termo(Aplicativo& app, const Argumentos&) {
  const TermsAcceptance aceite = aceitar_termo_em(relogio::agora());
  return responder_preferencias(alterar_preferencias(app, [&](Prefs& p) { p.acceptedTerms = aceite; }));
}

Resultado<Json> aviso_de_uso(Aplicativo& app, const Argumentos&) {
  return responder_aviso_de_uso(carregar_preferencias_sem_chave(app).acceptedTerms);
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

Resultado<Json> ler_historico(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  return responder_historico(carregar_historico_do_paciente(app, nome));
}

Resultado<Json> ler_preferencias(Aplicativo& app, const Argumentos&) {
  return responder_preferencias(carregar_preferencias(app));
}

Resultado<Json> pasta_do_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  auto pasta = resolver_pasta_do_paciente(app, nome);
  return pasta ? para_json(*pasta) : Json();
}

Resultado<Json> salvar_preferencias(Aplicativo& app, const Argumentos& args) {
  Prefs prefs;
  QL_TENTAR(prefs, args.ler<ler_prefs>("preferencias"));
  auto gravadas = gravar_preferencias(app, std::move(prefs));
  if (gravadas) app.permitir_pasta_e_logo(*gravadas);
  return responder_preferencias(gravadas);
}

}  // namespace quorlane

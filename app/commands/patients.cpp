// Commands of patient management: the history, the patient folder, the error
// text of the measures index, the preferences (read whole, saved whole), the
// terms of use, the patient and call lists and the patient's contact.
#include "app/commands/handlers.hpp"

#include "app/records/measures_index.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/common/files.hpp"
#include "core/patients/patient_list.hpp"
#include "core/patients/recall_list.hpp"
#include "core/patients/terms_of_use.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

namespace {

[[nodiscard]] Resultado<Json> responder_preferencias(const Resultado<Prefs>& prefs) {
  if (!prefs) return falha(prefs.error());
  return para_json(*prefs);
}

// The patient list as of `hoje`, built from the folders on every call.
std::vector<PacienteDaLista> listar_pacientes_em(Aplicativo& app, Dia hoje) {
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  return listar_pacientes_das_pastas(prefs.patientsFolder, prefs.followUpMonths, hoje);
}

}  // namespace

[[nodiscard]] Resultado<Json> aceitar_termo(Aplicativo& app, const Argumentos&) {
  const TermsAcceptance aceite = aceitar_termo_em(relogio::agora());
  return responder_preferencias(alterar_preferencias(app, [&](Prefs& p) { p.acceptedTerms = aceite; }));
}

[[nodiscard]] Resultado<Json> aviso_de_uso(Aplicativo& app, const Argumentos&) {
  return responder_aviso_de_uso(carregar_preferencias_sem_chave(app).acceptedTerms);
}

[[nodiscard]] Resultado<Json> criar_pasta_do_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  auto pasta = resolver_pasta_do_paciente(app, nome);
  if (!pasta) return falha("informe a pasta de pacientes e o nome");
  QL_VERIFICAR(criar_pasta(pasta->path));
  pasta->exists = true;
  return para_json(*pasta);
}

[[nodiscard]] Resultado<Json> definir_contato(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  Contact contato;
  QL_TENTAR(contato, args.ler<ler_contact>("contato"));
  std::filesystem::path pasta;
  QL_TENTAR(pasta, garantir_pasta_do_paciente(app, nome));
  contato = normalize_contact(std::move(contato));
  return responder_historico(alterar_historico(app, nome, pasta, [&](History& h) -> Resultado<void> {
    if (contato.phone || contato.note) h.contact = contato;
    else h.contact.reset();
    return {};
  }));
}

Resultado<Json> erro_do_banco(Aplicativo& app, const Argumentos&) {
  auto texto = ler_erro_do_banco(app);
  return texto ? Json(std::move(*texto)) : Json();
}

[[nodiscard]] Resultado<Json> ler_historico(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  return responder_historico(carregar_historico_do_paciente(app, nome));
}

Resultado<Json> ler_preferencias(Aplicativo& app, const Argumentos&) {
  return responder_preferencias(carregar_preferencias(app));
}

[[nodiscard]] Resultado<Json> listar_pacientes(Aplicativo& app, const Argumentos&) {
  return para_json(listar_pacientes_em(app, relogio::hoje()));
}

[[nodiscard]] Resultado<Json> paciente_de_hoje(Aplicativo& app, const Argumentos&) {
  const Dia hoje = relogio::hoje();
  return valor_ou_nulo(escolher_paciente_de_hoje(listar_pacientes_em(app, hoje), hoje));
}

[[nodiscard]] Resultado<Json> pasta_do_paciente(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  auto pasta = resolver_pasta_do_paciente(app, nome);
  return pasta ? para_json(*pasta) : Json();
}

[[nodiscard]] Resultado<Json> quem_chamar(Aplicativo& app, const Argumentos&) {
  return para_json(montar_lista_de_chamada(listar_pacientes_em(app, relogio::hoje())));
}

Resultado<Json> salvar_preferencias(Aplicativo& app, const Argumentos& args) {
  Prefs prefs;
  QL_TENTAR(prefs, args.ler<ler_prefs>("preferencias"));
  auto gravadas = gravar_preferencias(app, std::move(prefs));
  if (gravadas) app.permitir_pasta_e_logo(*gravadas);
  return responder_preferencias(gravadas);
}

}  // namespace quorlane

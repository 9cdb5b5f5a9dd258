#include "app/records/record_store.hpp"

#include "app/records/measures_index.hpp"
#include "app/records/preferences.hpp"
#include "core/common/files.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

std::string mensagem_de_numero_invalido(const std::string& nome) {
  return "não consegui guardar o registro: o valor de " + nome + " não é um número válido";
}

}  // namespace

std::optional<PastaDoPaciente> resolver_pasta_do_paciente(Aplicativo& app, std::string_view nome) {
  return resolver_pasta_em(carregar_preferencias_sem_chave(app).patientsFolder, nome);
}

Resultado<fs::path> garantir_pasta_do_paciente(Aplicativo& app, std::string_view nome) {
  return garantir_pasta_em(carregar_preferencias_sem_chave(app).patientsFolder, nome);
}

Resultado<History> carregar_historico_do_paciente(Aplicativo& app, std::string_view nome) {
  auto pasta = resolver_pasta_do_paciente(app, nome);
  if (!pasta || !pasta->exists) return History{};
  return carregar_historico(pasta->path);
}

Resultado<History> gravar_registro(Aplicativo& app, std::string_view nome, const fs::path& pasta,
                                   Record registro) {
  // A number that is not finite would be written as null, which no reader
  // takes back: the whole history would become unreadable.
  if (auto invalido = primeiro_numero_nao_finito(registro))
    return falha(mensagem_de_numero_invalido(*invalido));

  return alterar_historico(app, nome, pasta, [&](History& historico) -> Resultado<void> {
    substituir_ou_acrescentar(historico, std::move(registro));
    return {};
  });
}

Resultado<History> alterar_historico(Aplicativo& app, std::string_view nome, const fs::path& pasta,
                                                   const std::function<Resultado<void>(History&)>& mudanca) {
  // From the read to the mirror, no other writer (another window, the
  // command-line tool, another thread) comes in between: each change builds
  // on the one before, and the index ends with the history's last state.
  QL_VERIFICAR(criar_pasta(pasta));
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta(pasta));
  return alterar_historico(app, nome, trava, mudanca);
}

Resultado<History> alterar_historico(Aplicativo& app, std::string_view nome, const TravaDePasta& trava,
                                     const std::function<Resultado<void>(History&)>& mudanca) {
  History historico;
  QL_TENTAR(historico, carregar_historico(trava.pasta()));
  QL_VERIFICAR(mudanca(historico));
  QL_VERIFICAR(gravar_historico(trava, historico));
  atualizar_banco(app, nome, trava.pasta(), historico.records);
  return historico;
}

}  // namespace quorlane

#include "app/application.hpp"

#include <cstdlib>
#include <string>

#include "app/speech/recording.hpp"
#include "core/common/files.hpp"
#include "platform/audio/capture_pulse.hpp"

namespace quorlane {

Aplicativo::Aplicativo(OpcoesDoAplicativo opcoes)
    : pasta_de_dados_(std::move(opcoes.pasta_de_dados)),
      emitir_(std::move(opcoes.emitir)),
      modelos_de_fala_(std::move(opcoes.modelos_de_fala)),
      autoridades_confiaveis_(std::move(opcoes.autoridades_confiaveis)),
      endereco_hospedado_(std::move(opcoes.endereco_hospedado)),
      audio_(opcoes.audio ? std::move(opcoes.audio) : std::shared_ptr<PlataformaDeAudio>(plataforma_pulse())),
      credenciais_(std::move(opcoes.credenciais)),
      volumes_(opcoes.volumes ? std::move(opcoes.volumes) : std::shared_ptr<Volumes>(volumes_do_sistema())),
      argumentos_(std::move(opcoes.argumentos)),
      permitir_pasta_e_logo_(std::move(opcoes.permitir_pasta_e_logo)),
      abridor_(opcoes.abridor ? std::move(opcoes.abridor) : criar_abridor_do_sistema()),
      tarefas_(std::make_unique<PoolDeTarefas>(opcoes.trabalhadores)) {}

// The pool goes first, so that no task outlives the states it uses; then a
// recording still running is stopped (its thread uses this handle) and the
// model preloading threads, which hold the model cache, are waited for.
Aplicativo::~Aplicativo() {
  tarefas_.reset();
  try {
    (void)parar_gravacao(*this);
  } catch (...) {
  }
  transcricao_.preparos->esperar();
}

void Aplicativo::emitir(std::string_view evento, const Json& dados) const {
  if (emitir_) emitir_(evento, dados);
}

void Aplicativo::permitir_pasta_e_logo(const Prefs& prefs) const {
  if (!permitir_pasta_e_logo_) return;
  try {
    permitir_pasta_e_logo_(prefs);
  } catch (...) {
    // The preferences are saved either way; the page just cannot show the
    // new folder's photos until the next start.
  }
}

std::filesystem::path pasta_de_dados_padrao() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / kIdentificadorDoAplicativo;
}

Resultado<std::filesystem::path> criar_pasta_nos_dados(const Aplicativo& app, std::string_view nome,
                                                       std::string_view falha_ao_criar) {
  if (app.pasta_de_dados().empty())
    return falha("não achei a pasta de dados do app: nem XDG_DATA_HOME nem HOME estão definidos");
  std::filesystem::path pasta = app.pasta_de_dados() / nome;
  if (auto criada = criar_pasta(pasta, TextoDoErro::so_o_motivo); !criada)
    return falha(std::string(falha_ao_criar) + criada.error());
  return pasta;
}

}  // namespace quorlane

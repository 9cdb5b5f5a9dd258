// Commands of the speech models and of the recording (transcription).
#include "app/commands/handlers.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "app/records/preferences.hpp"
#include "app/speech/conversation_corrections.hpp"
#include "app/speech/speech_models.hpp"
#include "core/speech/corrections.hpp"
#include "core/speech/vocabulary.hpp"

namespace quorlane {

namespace {

// "auto" and "light" choose the light model; only "precise" the precise one.
// The status is asked often, on the main thread: the credential store is left
// out of this read.
bool modelo_leve_escolhido(Aplicativo& app) {
  return carregar_preferencias_sem_chave(app).transcricao.model != SpeechModelChoice::precise;
}

}  // namespace

Resultado<Json> contexto_da_transcricao(Aplicativo&, const Argumentos& args) {
  std::string termos;
  QL_TENTAR(termos, args.texto("termos"));
  const InitialPrompt prompt = initial_prompt(termos);
  Json o = Json::objeto();
  o.com("text", prompt.text).com("used", prompt.used).com("total", prompt.total);
  return o;
}

Resultado<Json> ensinar_correcao(Aplicativo& app, const Argumentos& args) {
  std::string de, para;
  std::vector<std::string> textos;
  QL_TENTAR(de, args.texto("de"));
  QL_TENTAR(para, args.texto("para"));
  QL_TENTAR(textos, args.textos("textos"));
  Correction nova;
  QL_TENTAR(nova, conferir_correcao_ensinada(de, para));

  // The first taught correction turns the factory list into the clinic's own.
  auto gravadas = alterar_preferencias(app, [&](Prefs& p) {
    p.transcricao.corrections = ensinar_no_texto_de_correcoes(p.transcricao.corrections, nova);
  });
  if (!gravadas) return falha(std::move(gravadas).error());

  const std::vector<Correction> correcao = parse_corrections(linha_de_correcao(nova));
  corrigir_trechos_da_conversa(app.transcricao(), correcao);
  Json corrigidos = Json::lista();
  for (const auto& t : textos) corrigidos.acrescentar(apply_corrections(t, correcao));
  return corrigidos;
}

Resultado<Json> estado_da_transcricao(Aplicativo& app, const Argumentos&) {
  const bool leve = modelo_leve_escolhido(app);
  std::filesystem::path pasta;
  QL_TENTAR(pasta, pasta_dos_modelos(app));
  Json faltam = Json::lista();
  std::uint64_t bytes_que_faltam = 0;
  for (const auto& m : speech_models(app.modelos_de_fala(), leve)) {
    if (modelo_presente(pasta, m)) continue;
    faltam.acrescentar(para_json(m));
    bytes_que_faltam += m.bytes;
  }

  bool gravando = false;
  if (auto sessao = app.transcricao().sessao.travar()) {
    auto& slot = **sessao;
    // A recording that ended by itself is collected here, so that the next
    // start finds the slot empty.
    if (slot && slot->controle && slot->controle->terminou.load()) {
      if (slot->tarefa.joinable()) slot->tarefa.join();
      slot.reset();
    }
    gravando = slot.has_value();
  }

  Json o = Json::objeto();
  o.com("model", leve ? "light" : "precise")
      .com("gpu", false)
      .com("missing", std::move(faltam))
      .com("missingBytes", bytes_que_faltam)
      .com("recording", gravando);
  return o;
}

[[nodiscard]] Resultado<Json> baixar_modelos_da_transcricao(Aplicativo& app, const Argumentos&) {
  std::filesystem::path pasta;
  QL_TENTAR(pasta, pasta_dos_modelos(app));
  const auto modelos = speech_models(app.modelos_de_fala(), modelo_leve_escolhido(app));
  QL_VERIFICAR(baixar_modelos(app, pasta, modelos));
  return Json();
}

[[nodiscard]] Resultado<Json> preparar_transcricao(Aplicativo& app, const Argumentos&) {
  const bool leve = modelo_leve_escolhido(app);
  auto pasta = pasta_dos_modelos(app);
  if (!pasta) return Json();
  const ModeloDoCatalogo modelo = speech_models(app.modelos_de_fala(), leve).back();
  if (!modelo_presente(*pasta, modelo)) return Json();

  auto cache = app.transcricao().cache_do_modelo;
  auto preparos = app.transcricao().preparos;
  preparos->comecou();
  try {
    std::thread([modelo, leve, pasta = *pasta, cache, preparos] {
      // Linux keeps 15 characters of a thread name.
      pthread_setname_np(pthread_self(), "transcricao-pre");
      try {
        (void)carregar_modelo_de_fala(modelo, leve, pasta, *cache);
      } catch (...) {
        // The result, a failure included, is dropped.
      }
      preparos->terminou();
    }).detach();
  } catch (const std::system_error&) {
    preparos->terminou();  // a thread that cannot be created is ignored
  }
  return Json();
}

Resultado<Json> vocabulario_de_fabrica(Aplicativo&, const Argumentos&) {
  Json par = Json::lista();
  par.acrescentar(DEFAULT_TERMS).acrescentar(DEFAULT_CORRECTIONS);
  return par;
}

}  // namespace quorlane

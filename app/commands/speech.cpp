// Commands of the speech models, the recording (transcription) and the
// transcript: its text, its saving into the patient folder, and the
// conversation's speaker names.
#include "app/commands/handlers.hpp"

#include <pthread.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "app/llm/previous_consultation.hpp"
#include "app/llm/structured_note.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "app/speech/conversation_corrections.hpp"
#include "app/speech/recording.hpp"
#include "app/speech/recording_file.hpp"
#include "app/speech/speech_models.hpp"
#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"
#include "core/speech/corrections.hpp"
#include "core/speech/transcript.hpp"
#include "core/speech/vocabulary.hpp"
#include "platform/clock/clock.hpp"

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
    // A recording that ended by itself is collected here, so that the next
    // start finds the slot empty.
    recolher_gravacao_terminada(**sessao);
    gravando = (*sessao)->has_value();
  }

  Json o = Json::objeto();
  o.com("model", leve ? "light" : "precise")
      .com("gpu", false)
      .com("missing", std::move(faltam))
      .com("missingBytes", bytes_que_faltam)
      .com("recording", gravando);
  return o;
}

Resultado<Json> baixar_modelos_da_transcricao(Aplicativo& app, const Argumentos&) {
  std::filesystem::path pasta;
  QL_TENTAR(pasta, pasta_dos_modelos(app));
  const auto modelos = speech_models(app.modelos_de_fala(), modelo_leve_escolhido(app));
  QL_VERIFICAR(baixar_modelos(app, pasta, modelos));
  return Json();
}

Resultado<Json> preparar_transcricao(Aplicativo& app, const Argumentos&) {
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

Resultado<Json> estender_gravacao(Aplicativo& app, const Argumentos&) {
  // The next question comes 30 minutes of audio after the previous threshold.
  if (auto slot = app.transcricao().sessao.travar(); slot && **slot && (**slot)->controle) {
    ControleDaGravacao& controle = *(**slot)->controle;
    controle.perguntar_apos_segundos.store(controle.perguntar_apos_segundos.load(std::memory_order_relaxed) + 1800,
                                           std::memory_order_relaxed);
    if (auto perguntado = controle.perguntado_em.travar()) **perguntado = std::nullopt;
  }
  return Json();
}

Resultado<Json> guardar_transcricao(Aplicativo& app, const Argumentos& args) {
  std::string nome, texto;
  DataHora inicio;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(inicio, args.data_hora("inicio"));
  QL_TENTAR(texto, args.texto("texto"));
  if (so_espacos(texto)) return falha("não há texto para guardar");
  // The patient folder as checked, then "transcricoes" inside it, both
  // reached only through their descriptors from here on.
  PastaNova nova;
  TravaDePasta pasta;
  QL_TENTAR(pasta, travar_pasta_do_paciente(app, nome, &nova));

  std::optional<std::filesystem::path> gravacao;
  if (!carregar_preferencias_sem_chave(app).transcricao.discardAudio) {
    if (auto arquivo = arquivo_da_gravacao(app)) gravacao = std::move(*arquivo);
  }

  // Two saves of one consultation (two windows, a double click) write one after the other.
  TravaDePasta trava;
  QL_TENTAR(trava, travar_subpasta(pasta, kPastaDeTranscricoes, "não consegui criar a pasta de transcrições: "));

  std::optional<std::string> audio;
  std::error_code ec;
  if (gravacao && std::filesystem::exists(*gravacao, ec)) {
    std::string nome_do_audio = audio_file_name(inicio);
    // Copied whole under a temporary name, so a failed copy never spoils the previous one.
    if (auto copiado = copiar_arquivo_atomico(trava, *gravacao, nome_do_audio, TextoDoErro::so_o_motivo); !copiado)
      return falha("não consegui guardar o áudio: " + copiado.error());
    audio = std::move(nome_do_audio);
  }

  const std::string nome_do_arquivo = transcript_file_name(inicio);
  if (auto gravado = gravar_arquivo_atomico(trava, nome_do_arquivo, montar_arquivo_da_transcricao(inicio, audio, texto),
                                            TextoDoErro::so_o_motivo);
      !gravado)
    return falha("não consegui gravar " + nome_do_arquivo + ": " + gravado.error());

  std::string resposta = "Guardada em " + std::string(kPastaDeTranscricoes) + "/" + nome_do_arquivo;
  resposta += audio ? ", com o áudio em " + *audio + "." : std::string(".");
  return Json(std::move(resposta));
}

Resultado<Json> iniciar_transcricao(Aplicativo& app, const Argumentos& args) {
  bool continuar = false, teleconsulta = false, retorno = false;
  QL_TENTAR(continuar, args.booleano("continuar"));
  QL_TENTAR(teleconsulta, args.booleano("teleconsulta"));
  QL_TENTAR(retorno, args.booleano("retorno"));
  QL_VERIFICAR(ligar_gravacao(app, continuar, teleconsulta));

  // Also when the recording was already running.
  if (carregar_preferencias_sem_chave(app).transcricao.liveEnabled) {
    if (continuar && montar_vista_do_estruturado(app)) return Json();
    if (auto iniciado = iniciar_prontuario_estruturado(app, retorno); !iniciado) {
      try {
        app.emitir(kEventoDeErroDaTranscricao, Json("prontuário estruturado: " + iniciado.error()));
      } catch (...) {
        // The recording runs all the same.
      }
    }
  } else if (!continuar) {
    desligar_estruturado(app);
  }
  return Json();
}

Resultado<Json> limpar_transcricao(Aplicativo& app, const Argumentos&) {
  // A marked lock keeps the conversation as it is; the rest is done anyway.
  if (auto conversa = app.transcricao().conversa->travar()) **conversa = Conversa{};
  if (auto arquivo = arquivo_da_gravacao(app)) {
    std::error_code ignorado;
    std::filesystem::remove(*arquivo, ignorado);
  }
  desligar_estruturado(app);
  return Json();
}

Resultado<Json> mesmo_paciente(Aplicativo&, const Argumentos& args) {
  std::string a, b;
  QL_TENTAR(a, args.texto("a"));
  QL_TENTAR(b, args.texto("b"));
  // Unlike the matching of records, two empty names count as the same patient.
  return Json(minusculas(normalize_name(a)) == minusculas(normalize_name(b)));
}

Resultado<Json> nomear_pessoas(Aplicativo& app, const Argumentos& args) {
  std::vector<std::string> nomes;
  QL_TENTAR(nomes, args.textos("nomes"));
  if (auto conversa = app.transcricao().conversa->travar()) (*conversa)->nomes = std::move(nomes);
  return Json();
}

Resultado<Json> parar_transcricao(Aplicativo& app, const Argumentos&) {
  QL_VERIFICAR(parar_gravacao(app));
  return Json();
}

Resultado<Json> tem_consulta_anterior(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  // A drive not mounted is said, never taken for a first visit.
  QL_VERIFICAR(alcancar_pasta_de_pacientes(app));
  if (ler_consulta_anterior(app, nome)) return Json(true);
  auto historico = carregar_historico_do_paciente(app, nome);
  if (!historico) return Json(false);
  const Dia hoje = relogio::hoje();
  for (const Record& r : historico->records)
    if (r.measuredAt.dia < hoje) return Json(true);
  return Json(false);
}

Resultado<Json> texto_da_transcricao(Aplicativo&, const Argumentos& args) {
  std::vector<Segment> trechos;
  std::vector<std::string> nomes;
  QL_TENTAR(trechos, args.ler<ler_lista<ler_segment>>("trechos"));
  QL_TENTAR(nomes, args.textos("nomes"));
  return Json(montar_texto_da_transcricao(trechos, nomes));
}

}  // namespace quorlane

/*
 * Holds the life of the structured note: starting it from a template, building and sending its
 * view, taking hand edits, having the model revise it, and saving the final text. The open note is
 * a shared pointer behind one lock, and a null pointer means the note is off. Functions that
 * change it do so in a short locked block and close that block before emitting or calling the
 * model, since the view builder takes the same lock again. A generation number ties a revision's
 * answer to the note it was asked for. Saving uses only the text it is given, not the open note.
 */
#include "app/llm/structured_note.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/llm/chat_client.hpp"
#include "app/llm/live_structuring.hpp"
#include "app/llm/previous_consultation.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/llm/previous_context.hpp"

namespace quorlane {

namespace {

// The conversation's segment count; a marked lock counts none.
std::uint64_t contar_trechos(Aplicativo& app) {
  auto conversa = app.transcricao().conversa->travar();
  return conversa ? (*conversa)->trechos.size() : 0;
}

}  // namespace

Estruturado& obter_estruturado(Aplicativo& app) {
  return app.estruturado();
}

// Times stored in or compared with ultima_atualizacao should come from here, since the environment
// may supply its own clock in place of the steady one.
std::chrono::steady_clock::time_point agora_do_estruturado(Aplicativo& app) {
  const auto& agora = obter_estruturado(app).ambiente.agora;
  return agora ? agora() : std::chrono::steady_clock::now();
}

std::optional<VistaDoEstruturado> montar_vista_do_estruturado(Aplicativo& app) {
  // Counted before the session is locked, so the conversation's lock and the session's are not
  // held together here; the count may trail by a segment that arrives in between.
  const std::uint64_t trechos = contar_trechos(app);
  auto sessao = obter_estruturado(app).sessao.travar();
  // Two separate cases: the lock could not be had, or it was had and no note is open.
  if (!sessao || !**sessao) return std::nullopt;
  const SessaoEstruturada& s = ***sessao;
  return montar_vista(s.modelo, s.valores, s.erro, s.ocupado || s.revisando, s.processados,
                      trechos);
}

void emitir_estruturado(Aplicativo& app) {
  if (auto vista = montar_vista_do_estruturado(app))
    app.emitir("estruturado", serializar_vista_do_estruturado(*vista));
}

void desligar_estruturado(Aplicativo& app) {
  // ultima_geracao is left as it is, so a note started later still gets a number that no earlier
  // note had.
  if (auto sessao = obter_estruturado(app).sessao.travar()) (*sessao)->reset();
}

Resultado<VistaDoEstruturado> iniciar_prontuario_estruturado(Aplicativo& app, bool retorno) {
  // The templates need no API key: the credential store is left alone.
  const Prefs prefs = carregar_preferencias_sem_chave(app);
  StructuredTemplate modelo;
  QL_TENTAR(modelo, template_or_factory(retorno ? prefs.transcricao.liveTemplateReturn
                                                : prefs.transcricao.liveTemplate,
                                        retorno));

  auto nova = std::make_shared<SessaoEstruturada>();
  // Values pair with template fields by index, and the size must be read before modelo is moved
  // away on the next line.
  nova->valores.resize(modelo.fields.size());
  nova->modelo = std::move(modelo);
  // An hour back, so that the time rule lets what was said before the start go at once.
  nova->ultima_atualizacao = agora_do_estruturado(app) - std::chrono::hours(1);
  Estruturado& estruturado = obter_estruturado(app);
  {
    auto sessao = estruturado.sessao.travar();
    if (!sessao) return falha(std::string(kProntuarioEstruturadoTravado));
    // Numbered under the lock. A revision asked under generation 4 finds 5 after a restart and
    // drops its answer.
    nova->geracao = ++estruturado.ultima_geracao;
    **sessao = std::move(nova);
  }
  // Runs once the new note is in place and unlocked, because the trigger marks that note busy; the
  // view built next can then already show it.
  estruturar_se_preciso(app, true);
  auto vista = montar_vista_do_estruturado(app);
  if (!vista) return falha(std::string(kEstruturadoNaoComecou));
  return std::move(*vista);
}

Resultado<VistaDoEstruturado> editar_campo(Aplicativo& app, std::size_t indice,
                                           std::string_view texto) {
  {
    auto sessao = obter_estruturado(app).sessao.travar();
    if (!sessao) return falha(std::string(kProntuarioEstruturadoTravado));
    if (!**sessao) return falha(std::string(kEstruturadoDesligado));
    SessaoEstruturada& s = ***sessao;
    set_structured_field(s.valores, s.modelo.fields, indice, texto);
  }
  emitir_estruturado(app);
  auto vista = montar_vista_do_estruturado(app);
  if (!vista) return falha(std::string(kEstruturadoFoiDesligado));
  return std::move(*vista);
}

// Works in three steps: copy the note and conversation into a prompt, wait for the model with no
// lock held, then lock again and apply. Edits and live answers can land during the wait, so the
// answer is applied to the values as they stand then.
Resultado<VistaDoEstruturado> revisar_prontuario_estruturado(Aplicativo& app, std::string_view nome,
                                                             bool retorno) {
  const std::optional<std::string> anterior =
      retorno ? ler_consulta_anterior(app, nome) : std::nullopt;
  const CopiaDaConversa conversa = copiar_conversa(app);
  // Fixed at the copy, as the model sees no later speech: with 40 segments copied and 3 more
  // arriving during the request, only 40 are marked processed and the 3 stay for the live trigger.
  const std::uint64_t copiados = conversa.trechos.size();

  Estruturado& estruturado = obter_estruturado(app);
  std::uint64_t geracao = 0;
  std::string usuario;
  {
    auto sessao = estruturado.sessao.travar();
    if (!sessao) return falha(std::string(kProntuarioEstruturadoTravado));
    if (!**sessao) return falha(std::string(kEstruturadoDesligado));
    SessaoEstruturada& s = ***sessao;
    s.revisando = true;
    geracao = s.geracao;
    const std::string falas = aparar(falas_em_texto(conversa.trechos, conversa.nomes));
    if (!falas.empty())
      usuario =
          mensagem_da_revisao(linhas_dos_campos(s.modelo.fields, s.valores, true), anterior, falas);
  }
  emitir_estruturado(app);

  // Stands when there was no speech to send, so that case also passes through the block below,
  // which clears revisando and records the error.
  Resultado<std::string> resposta = falha(std::string(kSemConversaParaRevisar));
  if (!usuario.empty())
    resposta = pedir_campos_do_estruturado(app, mensagem_do_sistema_da_revisao(), usuario,
                                           kTokensDaRevisao);

  {
    auto sessao = estruturado.sessao.travar();
    if (!sessao) return falha(std::string(kProntuarioEstruturadoTravado));
    // A note started meanwhile is another template: the answer's field
    // numbers mean nothing there.
    if (!**sessao || (**sessao)->geracao != geracao)
      return falha(std::string(kEstruturadoFoiDesligado));
    SessaoEstruturada& s = ***sessao;
    s.revisando = false;
    Resultado<void> aplicada;
    if (resposta)
      aplicada = apply_model_answer(s.valores, s.modelo.fields, *resposta);
    else
      aplicada = falha(resposta.error());
    if (aplicada) {
      // A live answer that arrived meanwhile may have counted as far already.
      s.processados = std::max(s.processados, copiados);
      s.erro.reset();
    } else {
      // A failed request or unusable answer is kept in the note, and the caller still gets a view
      // carrying the error rather than a failure.
      s.erro = aplicada.error();
    }
  }
  emitir_estruturado(app);
  auto vista = montar_vista_do_estruturado(app);
  if (!vista) return falha(std::string(kEstruturadoFoiDesligado));
  return std::move(*vista);
}

Resultado<std::string> guardar_prontuario_estruturado(Aplicativo& app, std::string_view nome,
                                                      const DataHora& inicio,
                                                      std::string_view texto) {
  // Checked before any folder is touched.
  if (so_espacos(texto)) return falha(std::string(kProntuarioVazio));
  // Through the patient folder as checked, as the transcript beside it.
  PastaNova nova;
  TravaDePasta pasta;
  QL_TENTAR(pasta, travar_pasta_do_paciente(app, nome, &nova));
  TravaDePasta trava;
  QL_TENTAR(trava, travar_subpasta(pasta, kPastaDeTranscricoes, "não consegui criar a pasta de transcrições: "));
  // The name depends only on the start time, so saving again for the same start aims at the same
  // file.
  const std::string arquivo = structured_note_file_name(inicio);
  if (auto gravado = gravar_arquivo_atomico(
          trava, arquivo, montar_arquivo_do_estruturado(inicio, texto), TextoDoErro::so_o_motivo);
      !gravado)
    return falha("não consegui gravar " + arquivo + ": " + gravado.error());
  return "Guardado em " + std::string(kPastaDeTranscricoes) + "/" + arquivo + ".";
}

}  // namespace quorlane

#pragma once
// The open structured chart note of the consultation (at most one): its
// start from the visit's template, the page's view and the event
// "estruturado" after every change, the user's edits, switching it off, and
// the end-of-visit review. The note lives in the managed `Estruturado`, one
// lock around it; the conversation is always copied under its own lock
// first, and no lock is held across a model request, a file write or an
// event.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "core/common/result.hpp"
#include "core/llm/structured.hpp"

namespace quorlane {

struct SessaoEstruturada {
  StructuredTemplate modelo;
  std::vector<FieldValue> valores;  // one per template field
  std::optional<std::string> erro;  // of the last failed request or unusable answer
  // When the last live answer (good or bad) arrived.
  std::chrono::steady_clock::time_point ultima_atualizacao;
  std::uint64_t processados = 0;      // conversation segments already given to the model
  bool ocupado = false;               // a live request is in flight
  bool revisando = false;             // the end-of-visit review is in flight
  std::uint64_t geracao = 0;          // which start installed this note
  bool ultimo_pedido_falhou = false;  // the live trigger then waits before asking again
  // The recording ended while a request was in flight: its answer sends the
  // last segments at once.
  bool final_pendente = false;
};

inline constexpr std::string_view kEstruturadoDesligado =
    "o prontuário estruturado não está ligado";
inline constexpr std::string_view kEstruturadoFoiDesligado =
    "o prontuário estruturado foi desligado";
inline constexpr std::string_view kEstruturadoNaoComecou = "prontuário estruturado não começou";
inline constexpr std::string_view kSemConversaParaRevisar = "não há conversa para revisar";

Estruturado& obter_estruturado(Aplicativo& app);

// The live structuring's "now" (the environment's clock, or the monotonic one).
std::chrono::steady_clock::time_point agora_do_estruturado(Aplicativo& app);

// The view of the open note; none without one or with a marked lock.
std::optional<VistaDoEstruturado> montar_vista_do_estruturado(Aplicativo& app);

// Sends "estruturado" with the view; nothing without an open note.
void emitir_estruturado(Aplicativo& app);

// Switches the note off by emptying its slot; a marked lock leaves it as it is.
void desligar_estruturado(Aplicativo& app);

// Starts a note from the preference's template of the visit (blank: the
// factory one), replacing any open one, and structures at once what the
// conversation already holds.
[[nodiscard]] Resultado<VistaDoEstruturado> iniciar_prontuario_estruturado(Aplicativo& app,
                                                                           bool retorno);

// The user's edit of field `indice`, which locks it; the view after it.
[[nodiscard]] Resultado<VistaDoEstruturado> editar_campo(Aplicativo& app, std::size_t indice,
                                                         std::string_view texto);

// The end-of-visit review of every unlocked field against the whole
// conversation (and, at a return visit, the previous consultation). A failed
// request or an unusable answer is the view's error, not a failure; a note
// switched off or replaced meanwhile is ("o prontuário estruturado foi
// desligado") and nothing changes.
[[nodiscard]] Resultado<VistaDoEstruturado> revisar_prontuario_estruturado(Aplicativo& app,
                                                                           std::string_view nome,
                                                                           bool retorno);

// Writes the page's text of the note into the patient's "transcricoes" as
// "prontuario estruturado YYYY-MM-DD HHhMM.txt"; "Guardado em …".
[[nodiscard]] Resultado<std::string> guardar_prontuario_estruturado(Aplicativo& app,
                                                                    std::string_view nome,
                                                                    const DataHora& inicio,
                                                                    std::string_view texto);

}  // namespace quorlane

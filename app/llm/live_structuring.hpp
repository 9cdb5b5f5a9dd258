#pragma once
// Filling the open structured note while the consultation is recorded. The
// recording worker calls estruturar_se_preciso after every segment, every
// few seconds and once at the end; the note's start and each live answer
// call it too. When enough new speech has gathered it sends the new passage,
// a little context and the fields the model may still change, and applies
// the changes whose quotes match the new speech. One request per note at a
// time; after a failed one the trigger waits before asking again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "app/llm/chat_client.hpp"
#include "core/common/result.hpp"
#include "core/llm/ai_settings.hpp"
#include "core/speech/transcript.hpp"

namespace quorlane {

struct CopiaDaConversa {
  std::vector<Segment> trechos;
  std::vector<std::string> nomes;
};

// The conversation's segments and speaker names, copied under its lock; a
// marked lock gives an empty copy.
CopiaDaConversa copiar_conversa(Aplicativo& app);

// The settings of the structured note: the "ia" block with the live
// provider, model and address of the transcription block.
ia::Settings ajustes_do_estruturado(const Prefs& prefs);

// One chat request for a JSON object (temperature 0, at most `max_tokens`);
// the model's text, or why it could not be had (unconfigured settings send nothing).
[[nodiscard]] Resultado<std::string> pedir_campos_ao_modelo(const ia::Settings& ajustes,
                                                            std::string_view sistema,
                                                            std::string_view usuario,
                                                            int max_tokens,
                                                            const OpcoesDoCliente& opcoes);

// The same with the note's settings from the preferences (the API key from
// the credential store); never throws.
[[nodiscard]] Resultado<std::string> pedir_campos_do_estruturado(Aplicativo& app,
                                                                 std::string_view sistema,
                                                                 std::string_view usuario,
                                                                 int max_tokens);

// The trigger: decides whether the new speech is worth a request and, if so,
// marks the note busy, sends "estruturado" and starts the request through the
// environment's launcher. `final`: the recording ended (any new speech goes).
void estruturar_se_preciso(Aplicativo& app, bool final);

}  // namespace quorlane

#pragma once
// The AI settings as the language-model features use them: which server
// (the hosted OpenRouter service or a local OpenAI-compatible server), its
// base address, the model to ask for and whether anything can be sent at
// all; the Portuguese texts of a server's refusal; and reading the model
// list of the connection test.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/preferences.hpp"

namespace quorlane {

// The hosted service's API base address. A build constant: no setting or
// environment variable can send the API key anywhere else.
inline constexpr std::string_view kEnderecoDoServicoHospedado = "https://openrouter.ai/api/v1";
// The local server's default: Ollama on this computer.
inline constexpr std::string_view kEnderecoLocalPadrao = "http://127.0.0.1:11434/v1";
inline constexpr std::string_view kModeloHospedadoPadrao = "google/gemini-2.5-flash";
// Sent to the hosted service in "HTTP-Referer", with "X-Title".
inline constexpr std::string_view kEnderecoDoProjeto = "https://quorlane.tools";
inline constexpr std::string_view kTituloDoAplicativo = "Quorlane Tools";

inline constexpr std::chrono::seconds kTempoLimiteHospedado{180};
inline constexpr std::chrono::seconds kTempoLimiteLocal{600};
inline constexpr std::chrono::seconds kTempoLimiteDoTeste{20};

inline constexpr std::string_view kCaminhoDoChat = "/chat/completions";
inline constexpr std::string_view kCaminhoDaResposta = "/choices/0/message/content";
inline constexpr std::string_view kCaminhoDoDetalhe = "/error/message";

// "OpenRouter" or "servidor local", inside messages.
std::string_view rotulo_do_provedor(Provider p);

// The server's base address: the hosted one (whatever baseUrl holds), or the
// local one trimmed, without trailing "/", with "/v1" ensured; blank gives
// the local default.
std::string normalize_base_url(const ia::Settings& ajustes, std::string_view hospedado = kEnderecoDoServicoHospedado);

// The trimmed model, or the default: "google/gemini-2.5-flash" hosted, "" local.
std::string effective_model(const ia::Settings& ajustes);

// The credential text (hosted: the trimmed key; local: the trimmed model), or
// why nothing can be sent. A hosted key that could not be hidden in the
// answers (aviso_da_chave_guardada) is never sent: a server echoing it would
// put it on the screen and into the chart.
[[nodiscard]] Resultado<std::string> check_ai_configured(const ia::Settings& ajustes);

// The settings of a feature with its own server choice; a model chosen for
// one provider is never sent to the other.
ia::Settings override_ai_settings(const ia::Settings& base, std::optional<Provider> provedor,
                                  std::string_view modelo, std::string_view endereco);

// A refusal by status: "o OpenRouter recusou a chave: …" and the rest; the
// detail is "/error/message" of a JSON body, else its first 200 characters.
std::string mensagem_de_erro_da_ia(std::string_view rotulo, long status, std::string_view corpo);

// A key that can be told from the ordinary text of an answer: at least 20
// characters, no blank inside, letters and digits both, not words and
// numbers run together (letters three or more in a row make less than 60%
// of its letters and digits), and not made only of what a clinical text
// holds between its blanks: numbers, dates and times with their signs,
// words, and the letters and pairs of letters that stand alone there
// (units, the "x" of a dose, vitamins and elements, roman numerals, "já";
// every letter but "j" and "y"), and not made only of the pieces of a
// prescription: numbers, each with its unit ("1000mg", "2000kcal",
// "8368kJ", "4J/cm2", "808nm", "100mW", "30s"), multipliers ("3x",
// "x1000", "q8h"), routes ("IM-EV") and the signs between them.
// Otherwise hiding it, blanks left out, would eat the answers' own words,
// numbers and doses ("1234", "paciente", "Consulta 2025 paciente",
// "2 x 500 mg 1 x 1000 mg", "05/03/2025 10:30 12 mg"). A key of the hosted
// service holds what no such text does: "sk-or-v1-", two pairs of letters
// joined by a hyphen. The refusal says why and what to do: "a chave da IA
// tem só 4 caracteres; …", "a chave da IA tem espaços no meio; …", "a chave
// da IA parece uma palavra ou um número comum (…); …", "a chave da IA
// parece feita de palavras e números comuns, …; …", "a chave da IA parece
// feita só de números, datas, horas e abreviações comuns, …; …", "a chave
// da IA parece feita só de números com unidades, doses, vezes e vias, …;
// …". It never
// quotes the key. A blank key (none) passes.
inline constexpr std::size_t kMenorChaveDaIa = 20;
[[nodiscard]] Resultado<void> conferir_chave_da_ia(std::string_view chave);

// What the settings say of a stored key that conferir_chave_da_ia refuses
// (kept by an earlier version, or put there by hand): "a chave do
// OpenRouter guardada não é usada, porque o app não conseguiria escondê-la
// do texto das respostas: {why}"; none for a key that passes.
std::optional<std::string> aviso_da_chave_guardada(std::string_view chave);

// What a server echoes of the API key never reaches a text: the (trimmed)
// key becomes "[chave]" wherever it stands whole, however it is written,
// and nowhere else: not inside a longer word or number (the key followed or
// preceded by another letter or digit), not a part of it. Key and text are
// compared in a folded form: compatibility forms (full-width letters,
// ligatures, styled letters) as their plain letters, letter case ignored,
// combining marks dropped (an accent on every few characters), and format
// characters, controls, blanks and separators left out (an invisible
// character or a space slipped in every few characters). The text is also
// read with its percent-encoding ("%73%6B") and its HTML character
// references ("&#115;&#x6B;", "&lowbar;") decoded. A key that
// conferir_chave_da_ia refuses hides nothing: it cannot be told from the
// text (and check_ai_configured never lets it be sent).
inline constexpr std::string_view kChaveOculta = "[chave]";
std::string ocultar_chave(std::string_view texto, std::string_view chave);

// The model's answer with the key hidden the same way before anything reads
// it (what it says goes on the screen and, once saved, into the chart). An
// answer that holds a JSON value (as strip_code_fence cuts it out) has the
// key hidden in every text and member name of that value as its JSON
// escapes decode them ("\u0073k-…" is the key too); when any held it, the
// answer becomes that value written compactly. An answer that holds no key
// stays byte for byte, and any other answer is hidden as a text.
std::string ocultar_chave_na_resposta(std::string_view resposta, std::string_view chave);

// The identifiers of "data" of a model list, in order; the error when there
// are none ("o servidor respondeu, mas não listou modelo nenhum").
[[nodiscard]] Resultado<std::vector<std::string>> ids_dos_modelos(const Json& resposta);

}  // namespace quorlane

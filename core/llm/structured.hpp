#pragma once
// The structured chart note: the plain-text template the physician writes
// ("# title", "## group", "Label: kind | hint"), its two factory texts, the
// values of the fields, the note's plain text, the page's view, and what the
// language model sees and answers, both while the consultation is recorded
// (one change at a time, each backed by a quote of the new speech) and in the
// end-of-visit review (every field at once). Fields are "F1", "F2", … by
// their position in the template wherever a model sees them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/speech/transcript.hpp"

namespace quorlane {

// --- Template --------------------------------------------------------------------------

enum class FieldKind : std::uint8_t { text, list, yesNo, number, summary };

struct TemplateField {
  std::string label;    // trimmed, never empty
  std::string hint;     // trimmed, may be empty
  std::string section;  // the group; empty before the first group line
  FieldKind kind = FieldKind::text;
};

struct StructuredTemplate {
  std::string name;                   // never empty
  std::vector<TemplateField> fields;  // never empty
};

// The factory templates, exactly as served to the settings page.
std::string_view factory_template(bool retorno);

inline constexpr std::string_view kModeloSemCampos =
    "o modelo não tem nenhum campo: escreva um por linha, como \"Alergias: lista\"";
inline constexpr std::string_view kNomePadraoDoModelo = "Prontuário estruturado";

// The template of the text; a blank text is the first-visit factory template.
// Unknown kind words give text fields; the one error is a template without a
// field (kModeloSemCampos).
[[nodiscard]] Resultado<StructuredTemplate> parse_template(std::string_view texto);

// A blank text chooses the factory template of the visit; any other is parsed as it is.
[[nodiscard]] Resultado<StructuredTemplate> template_or_factory(std::string_view texto,
                                                                bool retorno);

// "texto", "lista", "sim/não", "número", "resumo": the kind's word in prompts.
std::string_view palavra_do_tipo(FieldKind tipo);

// Appends the member "kind" with "text", "list", "yesNo", "number" or "summary".
void escrever_tipo_de_campo(Json& objeto, FieldKind tipo);

// {"name", "fields": [{"label", "kind", "hint", "section"}, …]}.
Json para_json(const StructuredTemplate& modelo);

// --- Field values ----------------------------------------------------------------------

struct FieldValue {
  std::string text;                   // every kind but list
  std::vector<std::string> items;     // list fields
  std::vector<std::string> evidence;  // at most three quotes of the conversation
  bool locked = false;                // written by the user: the model never changes it again
};

// Two lines for the model: "F{n} {label} ({word})[ — {hint}]" and
// "   atual: {value}", "(vazio)" for nothing.
std::string field_prompt_line(std::size_t indice, const TemplateField& campo,
                              const FieldValue& valor);

// The note as plain text: the filled fields in template order, each group's
// heading in upper case before its first filled field, yes/no as "Sim"/"Não".
std::string texto_do_prontuario(std::span<const TemplateField> campos,
                                std::span<const FieldValue> valores);

// The user's edit of field `indice` (beyond the fields: nothing): a list is
// cut at line breaks and ";", any other field takes the trimmed text; the
// field is locked either way.
void set_structured_field(std::vector<FieldValue>& valores, std::span<const TemplateField> campos,
                          std::size_t indice, std::string_view texto);

inline constexpr std::string_view kRespostaForaDoFormato =
    "a resposta do modelo não veio no formato combinado";
inline constexpr std::string_view kRespostaSemCampos = "a resposta do modelo não trouxe os campos";
inline constexpr std::string_view kRespostaSemAlteracoes =
    "a resposta do modelo não trouxe a lista de alterações";

// The review's answer {"fields": {"F1": …, "F2": [ … ]}}: every unlocked
// field it names gets its new value (summary fields too); an empty value
// keeps the old one; evidence is left alone.
[[nodiscard]] Resultado<void> apply_model_answer(std::vector<FieldValue>& valores,
                                                 std::span<const TemplateField> campos,
                                                 std::string_view resposta);

// --- View ------------------------------------------------------------------------------

struct CampoDaVista {
  TemplateField campo;
  FieldValue valor;
};

struct VistaDoEstruturado {
  std::string name;
  std::vector<CampoDaVista> fields;
  std::string text;
  bool busy = false;
  std::optional<std::string> error;
  std::uint64_t pending = 0;
};

// The view of a note whose conversation holds `trechos` segments.
VistaDoEstruturado montar_vista(const StructuredTemplate& modelo,
                                std::span<const FieldValue> valores,
                                const std::optional<std::string>& erro, bool ocupado,
                                std::uint64_t processados, std::uint64_t trechos);

// Compact JSON in the page's key order.
Json serializar_vista_do_estruturado(const VistaDoEstruturado& vista);

// --- Saved note ------------------------------------------------------------------------

inline constexpr std::string_view kProntuarioVazio = "o prontuário estruturado está vazio";

// The header lines, a blank line, the trimmed text and a line break.
std::string montar_arquivo_do_estruturado(const DataHora& inicio, std::string_view texto);

// --- Live structuring ----------------------------------------------------------------------

// A request goes out for 600 characters of new speech, or 80 after 45 s
// without an update, or any at the final call; after a failed one, not before
// 30 s have passed.
inline constexpr std::size_t kCaracteresParaEnviar = 600;
inline constexpr std::size_t kCaracteresComTempo = 80;
inline constexpr double kSegundosDeEspera = 45.0;
inline constexpr double kSegundosAposFalha = 30.0;
inline constexpr std::size_t kTrechosDeContexto = 4;
inline constexpr int kTokensAoVivo = 1500;
inline constexpr int kTokensDaRevisao = 4000;

bool deve_estruturar(std::size_t caracteres, double segundos, bool final);

// "{speaker label}: {text}" per segment, joined by line breaks.
std::string falas_em_texto(std::span<const Segment> trechos, std::span<const std::string> nomes);

// The prompt lines of the fields the model may change, joined by line
// breaks, numbered by template position: every unlocked field, and summary
// fields only when `com_resumos` (the review). Empty when none qualifies.
std::string linhas_dos_campos(std::span<const TemplateField> campos,
                              std::span<const FieldValue> valores, bool com_resumos);

std::string_view mensagem_do_sistema_ao_vivo();
std::string mensagem_ao_vivo(std::string_view linhas, std::string_view contexto,
                             std::string_view trecho_novo);

std::string_view mensagem_do_sistema_da_revisao();
std::string mensagem_da_revisao(std::string_view linhas, const std::optional<std::string>& anterior,
                                std::string_view conversa);

// Two thirds or more of the quote's significant words, repeats counted, are
// words of the passage; a quote without such words never passes.
bool evidencia_confere(std::string_view evidencia, std::string_view trecho);

// The live answer {"updates": [{"field", "action", "value", "evidence"}, …]}:
// the usable changes applied in order (an unusable one is dropped).
[[nodiscard]] Resultado<void> aplicar_alteracoes_ao_vivo(std::vector<FieldValue>& valores,
                                                         std::span<const TemplateField> campos,
                                                         std::string_view resposta,
                                                         std::string_view trecho_novo);

}  // namespace quorlane

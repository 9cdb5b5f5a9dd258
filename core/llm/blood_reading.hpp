#pragma once
// A laboratory report read by the language model. When a PDF has a text
// layer, only the lines that look like results go to the model, as plain
// text (text mode); otherwise the files themselves go through the exam-report
// request. The answer is mapped onto the blood catalogue and converted to its
// units; every result that was dropped or changed leaves a warning. A value
// is kept only as the number a physician reads off its line: one the
// analyte or count cannot have in its unit, one its own reference shows to
// be in another unit, one whose line allows two readings nothing settles,
// and one with a letter among its digits are left out, the warning quoting
// the line. Nothing is stored: the physician reviews the reading and stores
// it.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/imports/blood_records.hpp"

namespace quorlane {

// --- The request ---------------------------------------------------------------------

// The system prompt of both modes.
extern const std::string_view BLOOD_REPORT_PROMPT;
// The first part of the user message when the files themselves are sent.
inline constexpr std::string_view kInstrucaoDoExameDeSangue =
    "Extract every numeric laboratory result from this report.";

// Unit tokens that mark a result line, matched in the folded line with its
// blanks removed ("µ" is the micro sign).
extern const std::array<std::string_view, 20> RESULT_LINE_UNITS;

// Lines longer than this (in characters) are table dumps, not results.
inline constexpr std::size_t kMaximoDaLinhaDeResultado = 300;
// Bytes of kept lines (each plus its line feed) that one PDF may send.
inline constexpr std::size_t kOrcamentoDeLinhasPorArquivo = 12000;

// The lines of one PDF's text that look like laboratory results, trimmed, in
// text order: a digit and a catalogue name or a unit token, no more than 300
// characters; once the next line would pass the file's byte budget, no more.
std::vector<std::string> selecionar_linhas_de_resultado(std::string_view texto);

// Text mode's chat-completions body: the prompt and "Laboratory report
// lines:" followed by the lines, as one plain text.
Json corpo_do_pedido_de_linhas(std::string modelo, std::string_view linhas);

// --- The answer ----------------------------------------------------------------------

// Each result as the page reviews it and then stores it: the catalogue key
// (empty outside the catalogue), the label shown, the value in `unit`, the
// printed range.
struct RespostaDoExameDeSangue {
  std::vector<BloodResult> results;  // in answer order, repeats kept
  std::optional<std::string> collectedAt;      // as written, trimmed, unchecked
  std::optional<std::string> laboratory;
  std::vector<std::string> warnings;
};

// The model's answer read and mapped onto the catalogue. Fails with "a
// resposta não veio em JSON: …", "o modelo não devolveu a lista de
// resultados" or "o modelo não encontrou resultado nenhum no laudo".
[[nodiscard]] Resultado<RespostaDoExameDeSangue> ler_resposta_do_exame_de_sangue(
    std::string_view resposta);

// The reply of the reading command.
struct BloodReportReading {
  RespostaDoExameDeSangue leitura;
  std::string model;
  std::vector<std::string> files;  // every path chosen, read or not
  bool fromText = false;
  std::size_t sentCharacters = 0;  // characters of the lines sent; 0 in file mode
};

// {"results","collectedAt","laboratory","warnings","model","files","fromText","sentCharacters"}
Json escrever_leitura_de_sangue(const BloodReportReading& leitura);

// The warning for a file chosen together with a PDF whose result lines were
// sent: that file itself went nowhere.
std::string aviso_de_arquivo_nao_lido(std::string_view nome);

}  // namespace quorlane

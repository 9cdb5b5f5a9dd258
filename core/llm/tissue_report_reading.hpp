#pragma once
// Subcutaneous ultrasound and DEXA reports read by the language model: the
// two fixed prompts, and the answer turned into the form's values. Both
// readings take each item from the first of its answer keys that holds a
// number, decide the report's unit from the largest value (centimetres or
// millimetres; kilograms or grams), drop implausible values with a warning
// and list the labels they filled. Nothing is stored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/evaluations/dexa.hpp"
#include "core/evaluations/ultrasound.hpp"

namespace quorlane {

// --- Prompts -----------------------------------------------------------------------------

extern const std::string_view kPromptDoUltrassom;
inline constexpr std::string_view kInstrucaoDoUltrassom =
    "Extract the subcutaneous thickness values from this report.";
extern const std::string_view kPromptDaDexa;
inline constexpr std::string_view kInstrucaoDaDexa =
    "Extract the DXA fat mass values from this report.";

// --- Unit decision -----------------------------------------------------------------------

// A report whose largest thickness is below this was written in centimetres.
inline constexpr double kLimiteDeCentimetros = 4;
// A report whose largest mass is below this was written in kilograms.
inline constexpr double kLimiteDeQuilogramas = 400;

// --- Readings ----------------------------------------------------------------------------

struct LeituraDeUltrassom {
  UltrasoundInput measurements;  // millimetres
  std::vector<std::string> filled;
  std::vector<std::string> warnings;
  bool convertedFromCm = false;
};

struct LeituraDeDexa {
  FatMasses fat;  // grams
  std::optional<double> bmi;
  std::optional<std::string> device;    // as written, trimmed
  std::optional<std::string> examDate;  // as written, trimmed, unchecked
  std::vector<std::string> filled;
  std::vector<std::string> warnings;
  bool convertedFromKg = false;
};

// Fail with "a resposta não veio em JSON: …", or with "o modelo não encontrou
// espessura nenhuma no laudo" / "o modelo não encontrou nenhum valor no
// laudo" when nothing was filled (the warnings are then dropped).
[[nodiscard]] Resultado<LeituraDeUltrassom> ler_resposta_de_ultrassom(std::string_view resposta);
[[nodiscard]] Resultado<LeituraDeDexa> ler_resposta_de_dexa(std::string_view resposta);

// The replies, with the model that answered and the names of the files.
// {"measurements","filled","warnings","convertedFromCm","model","files"}
Json escrever_leitura_de_ultrassom(const LeituraDeUltrassom& l, std::string_view modelo,
                                   const std::vector<std::string>& arquivos);
// {"fat","bmi","device","examDate","filled","warnings","convertedFromKg","model","files"}
Json escrever_leitura_de_dexa(const LeituraDeDexa& l, std::string_view modelo,
                              const std::vector<std::string>& arquivos);

}  // namespace quorlane

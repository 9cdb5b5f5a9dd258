#pragma once
// Readers of the structured arguments that several commands share: the
// weighing (`exame`), the sex (`sexo`), the tape and ultrasound measurements
// (`medidas`), the DEXA input (`input`), the clinical form (`ficha`), one leg
// (`direita`, `esquerda`), the iron input (`entrada`) and a plain text. Each
// refusal is the shell's invalid-argument text naming the key and the command.

#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/evaluations/dexa.hpp"
#include "core/evaluations/iron.hpp"
#include "core/evaluations/tape.hpp"
#include "core/evaluations/ultrasound.hpp"
#include "core/records/record_inputs.hpp"
#include "platform/shell/arguments.hpp"

namespace quorlane {

[[nodiscard]] Resultado<Measurement> ler_medicao(const Argumentos& args);               // `exame`
[[nodiscard]] Resultado<Sex> ler_sexo(const Argumentos& args);                          // `sexo`
[[nodiscard]] Resultado<TapeMeasurements> ler_medidas_de_fita(const Argumentos& args);  // `medidas`
[[nodiscard]] Resultado<IronInput> ler_entrada_de_ferro(const Argumentos& args);        // `entrada`
[[nodiscard]] Resultado<DexaInput> ler_entrada_de_dexa(const Argumentos& args);  // `input`
[[nodiscard]] Resultado<UltrasoundInput> ler_medidas_de_ultrassom(
    const Argumentos& args);                                                       // `medidas`
[[nodiscard]] Resultado<ClinicalInput> ler_ficha_clinica(const Argumentos& args);  // `ficha`

// One leg: {circumferencesCm, lengthCm} or the array of the two.
[[nodiscard]] Resultado<LimbInput> ler_argumento_perna(const Argumentos& args,
                                                       std::string_view chave);

// Any JSON number as a 64-bit float; an absent key or null is none.
[[nodiscard]] Resultado<std::optional<double>> ler_argumento_numero_opcional(const Argumentos& args,
                                                                           std::string_view chave);

// A JSON text, the empty text included.
[[nodiscard]] Resultado<std::string> ler_texto_do_argumento(const Argumentos& args, std::string_view chave);

}  // namespace quorlane

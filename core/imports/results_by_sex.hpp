#pragma once
// Results whose reference the laboratory prints per sex: while the patient's
// sex is not known they are rated against nothing, and every place that
// shows or prints the ratings says so, naming the sex as what is missing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/imports/reference_ranges.hpp"
#include "core/records/history.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

// A stored result as it is rated: its value, unit, bound's mark and key.
ResultadoParaAvaliar resultado_da_metrica(const Metric& m);

// Whether the reference rates the result only once the patient's sex is
// known: no rating without it, and a rating for a woman or for a man.
bool avaliacao_pede_o_sexo(const ResultadoParaAvaliar& resultado, std::string_view referencia);

// How many numbers of a blood record, each against its own reference, go
// unrated for want of the patient's sex; 0 once it is known.
std::size_t resultados_sem_o_sexo(const Record& sangue, std::optional<Sex> sexo);

// "Sexo do paciente não informado: 12 resultados com referência por sexo
// não foram comparados à faixa." ("1 resultado … não foi comparado").
std::string aviso_sem_o_sexo(std::size_t resultados);

}  // namespace quorlane

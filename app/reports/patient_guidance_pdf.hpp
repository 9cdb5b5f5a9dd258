#pragma once
// The patient handout as printed, in 11 pt for the patient: the plan, the
// return date, what to bring, the day's main measures and symptom scores,
// and when to seek care before the return. Saved in the patient folder as
// "Orientacoes YYYY-MM-DD.pdf".

#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/result.hpp"
#include "core/records/preferences.hpp"
#include "core/reports/patient_guidance.hpp"

namespace quorlane {

// "Orientacoes " + the day + ".pdf" (no accent in the file name).
std::string nome_das_orientacoes_pdf(Dia dia);

// Draws the handout and saves it into the locked folder `pasta`, replacing a
// file of the same day; the path of the file. Errors: those of the page writer.
[[nodiscard]] Resultado<std::filesystem::path> escrever_orientacoes_pdf(
    const TravaDePasta& pasta, std::string_view nome, const ReportHeader& cabecalho,
    const OrientacoesDaConsulta& orientacoes);

}  // namespace quorlane

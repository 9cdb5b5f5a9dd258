#pragma once
// The clinical form as printed: the count of clinical criteria present, the
// examination findings and the alerts, under the clinic's heading, saved in
// the patient folder as "Ficha clinica YYYY-MM-DD.pdf".

#include <filesystem>
#include <string_view>

#include "core/common/date_time.hpp"
#include "core/common/result.hpp"
#include "core/records/preferences.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

// "Ficha clinica " + the day + ".pdf" (no accent in the file name).
std::string nome_da_ficha_pdf(Dia dia);

// Draws the form and saves it into `pasta`, replacing a file of the same day;
// the path of the file. Errors: those of the page writer.
[[nodiscard]] Resultado<std::filesystem::path> escrever_ficha_pdf(
    const std::filesystem::path& pasta, const ReportHeader& cabecalho, std::string_view nome,
    const ClinicalInput& ficha, Dia dia);

}  // namespace quorlane

#pragma once
// The consultation report as printed: the questionnaire total, the symptom
// scores and the measures with their earlier values, the change since the
// reference consultation, up to three evolution charts, the day's findings
// and notes, the visit photo, the latest blood tests, the plan, where each
// record came from, what the report lacks, the disclaimer and the footer.
// Saved in the patient folder as "Laudo YYYY-MM-DD.pdf".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/preferences.hpp"

namespace quorlane {

// The visit photo as read from the patient folder.
struct FotoDoLaudo {
  std::string nome;                     // its file name, the caption
  std::optional<std::string> conteudo;  // its bytes; none when they could not be read
};

// What the report carries besides the consultation and its series.
struct ExtrasDoLaudo {
  std::optional<std::string> pendencias;     // the checklist sentence
  std::optional<FotoDoLaudo> foto;             // the visit photo
  const Record* sangue = nullptr;              // the blood results (juntar_coletas_do_dia)
  // The history's records, where a repeated result finds its earlier like.
  const std::vector<Record>* registros = nullptr;
  std::optional<std::string> aviso_do_sangue;  // its due notice
  std::optional<Sex> sexo;                     // the patient's, for the blood table's ratings
};

// "Laudo " + the day + ".pdf".
std::string nome_do_laudo_pdf(Dia dia);

// Draws the report and saves it into the locked folder `pasta`, replacing a
// file of the same day; the path of the file. Errors: those of the page
// writer. A photo that cannot be used, like any section whose text draws
// nothing, is left out with its title.
[[nodiscard]] Resultado<std::filesystem::path> escrever_laudo_pdf(
    const TravaDePasta& pasta, std::string_view nome, const ReportHeader& cabecalho,
    const Consultation& consulta, const std::vector<MetricSeries>& series,
    const std::optional<ConsultationComparison>& comparacao, const ExtrasDoLaudo& extras);

}  // namespace quorlane

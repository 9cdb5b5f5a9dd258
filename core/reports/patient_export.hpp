#pragma once
// Everything of one patient copied into a folder of the user's choice: the
// history spreadsheet, the blood spreadsheet, the consultation summaries and
// a copy of every regular file lying directly in the patient folder.
//
// The export folder "<name key> YYYY-MM-DD" is built under a hidden
// temporary name beside it and moved into place only when every file is in
// it, so a failure leaves nothing half-exported. Exporting again the same day
// replaces the files of that name in the existing folder.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"
#include "core/records/history_queries.hpp"

namespace quorlane {

// The text of one consultation's summary, given the patient's latest blood
// record on or before its day (nullptr when none).
using ResumirConsulta = std::function<std::string(const Consultation&, const Record* sangue)>;

struct ArquivoGerado {
  std::string nome;
  std::string conteudo;
};

// "historico.csv" always; "exames-de-sangue.csv" when a record is of kind
// blood; "resumos.txt" (newest consultation first, separated by a line of ten
// hyphens between empty lines) when `resumir` is given and the text is not
// empty.
std::vector<ArquivoGerado> arquivos_da_exportacao(const History& historico, const ResumirConsulta& resumir);

// "<name key> YYYY-MM-DD".
std::string nome_da_exportacao(std::string_view chave, Dia hoje);

struct ExportacaoFeita {
  std::filesystem::path path;
  std::size_t files = 0;   // written plus copied
  std::size_t copied = 0;
};

// {"path", "files", "copied"}.
Json para_json(const ExportacaoFeita& e);

// Writes the generated files and copies the regular files of the patient
// folder (names beginning with "." and links left out; sub-folders are not
// entered; a folder that cannot be listed gives no copies) into `exportacao`,
// creating its parents. Errors: "não consegui criar {folder}: {system text}",
// "não consegui gravar {file}: {system text}", "não consegui copiar {source}:
// {system text}"; on any of them the export folder is left as it was.
[[nodiscard]] Resultado<ExportacaoFeita> exportar_para_pasta(const std::filesystem::path& pasta_do_paciente,
                                                             const std::filesystem::path& exportacao,
                                                             const std::vector<ArquivoGerado>& gerados);

}  // namespace quorlane

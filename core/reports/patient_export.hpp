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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"
#include "core/records/history_queries.hpp"

namespace quorlane {

// The text of one consultation's summary, given the blood results of the
// latest blood day on or before its day, all its collections together
// (juntar_coletas_do_dia; nullptr when none).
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
  std::optional<std::string> warning;  // what the copy lacks, for the user (the files passed over as links)
  std::vector<std::string> copiados;   // the patient folder's names that were copied
};

// {"path", "files", "copied", "warning" (text or null)}.
Json para_json(const ExportacaoFeita& e);

// The warning of an export whose history could not be read (`erro`, the
// reader's text): the spreadsheets and summaries hold no record, and the
// history file itself "foi copiado como está" when it was copied (a regular
// file), or "não foi copiado" when it was not (a folder, a pipe, a link).
std::string aviso_de_historico_ilegivel(std::string_view erro, bool copiado);

// The name under which a file of the patient folder is copied: its own, or,
// when a generated file or another copy already has that name, the name with
// " (da pasta do paciente)" (then " 2", " 3"…) before its extension, so that
// neither replaces the other.
std::string nome_da_copia(const std::string& nome, const std::vector<std::string>& ocupados);

// Writes the generated files and copies the regular files of the locked
// patient folder, through its descriptor (names beginning with "." left out;
// sub-folders are not entered; a file named like a generated one under
// nome_da_copia; nothing is copied when `pasta_do_paciente` is null) into
// `exportacao`. A file that may be another patient's (a link, a mount, a
// second name in another patient's folder: conferir_arquivo_proprio) is not
// copied, and `warning` names it. Each file
// is written once under its final name in the export's own hidden folder, so
// every file counted is a file in the copy. The export folder is built under
// a hidden name in its parent and moved into place; an existing plain folder
// of that name takes the files, an existing link is refused
// (texto_de_pasta_ligada). Errors: "não consegui criar {folder}: {system
// text}", "não consegui gravar {file}: {system text}", "não consegui copiar
// {source}: {system text}"; on any of them the export folder is left as it
// was.
//
// The parent folder is opened through the nearest folder of its path that
// exists, and each missing level is made through the descriptor of the one
// above it. `conferir_destino` (when given) is asked about that existing
// folder before anything is made below it, about the parent once it is
// made, about an existing export folder, and about each leftover below;
// its refusal is the error, and the levels this call made go again.
//
// Hidden folders that earlier exports of the same patient ended part-way
// left in the parent folder ("." + "<name key> YYYY-MM-DD" + "." + 16 hex
// digits, the key of `exportacao`'s name, any day) are removed first, each
// only when it holds nothing but regular files, lies on the parent's own
// mount (no mount point) and `conferir_destino` accepts it. Every other
// entry, another patient's leftover included, stays as it is.
[[nodiscard]] Resultado<ExportacaoFeita> exportar_para_pasta(const TravaDePasta* pasta_do_paciente,
                                                             const std::filesystem::path& exportacao,
                                                             const std::vector<ArquivoGerado>& gerados,
                                                             const ConferirDestino& conferir_destino = {});

}  // namespace quorlane

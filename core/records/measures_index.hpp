#pragma once
// The measures index "medidas.sqlite3": a copy of every patient's records,
// metrics and findings, so that questions across all patients can be put in
// SQL. The patient folders stay the source of truth; a patient's rows are
// rewritten whole from the history after every change.

#include <filesystem>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/result.hpp"
#include "core/common/sqlite.hpp"
#include "core/records/history.hpp"

namespace quorlane {

// The kind as the index (and the exports) name it: "Bioimpedância", "DEXA", ...
std::string_view rotulo_do_tipo(RecordKind k);

// Opens (creating when missing) with a busy timeout of 5000 ms, switches
// foreign keys on and runs the schema script (tables created only when
// missing, never altered). Errors: "não consegui abrir {path}: {text}",
// the pragma's text alone, "não consegui criar as tabelas: {text}".
[[nodiscard]] Resultado<BancoSqlite> abrir_banco(const std::filesystem::path& caminho, OpcoesDoBanco opcoes = {});

// Rewrites one patient's rows inside the caller's transaction: the pacientes
// row (inserted, or its folder updated), then every record with its metrics
// and findings, after deleting the old ones. A name blank after trimming
// writes nothing. The error is the library's text.
[[nodiscard]] Resultado<void> gravar_paciente_no_banco(BancoSqlite& banco, std::string_view nome,
                                         std::string_view pasta,
                                         const std::vector<Record>& registros);

// One transaction around gravar_paciente_no_banco: "BEGIN DEFERRED", the
// mirror, "COMMIT"; rolled back on any failure, whose text is the result.
[[nodiscard]] Resultado<void> espelhar_paciente(BancoSqlite& banco, std::string_view nome, std::string_view pasta,
                                  const std::vector<Record>& registros);

// The folders (as the index holds them, the patients folder joined with the
// folder's name) of every patient whose rows hold the record `registro`, in
// name order. The error is the library's text.
[[nodiscard]] Resultado<std::vector<std::string>> pastas_com_o_registro(BancoSqlite& banco, std::string_view registro);

// Every patient row that names its folder, with how many exams it holds:
// (folder as the index holds it, exams), in name order. The error is the
// library's text.
[[nodiscard]] Resultado<std::vector<std::pair<std::string, std::int64_t>>> exames_por_pasta(BancoSqlite& banco);

// Closes the connection (its cached statements first); never fails.
void fechar_banco(BancoSqlite banco);

}  // namespace quorlane

#pragma once
// The measures index seen from the application: its path in the data folder,
// the mirror of one patient after every change of a history, and the text of
// the last failed mirror kept in ErroDoBanco for the database panel.

#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"
#include "core/records/patients_folder.hpp"

namespace quorlane {

// <data folder>/medidas.sqlite3, the data folder created first; or
// "não consegui criar {folder}: {system text}".
[[nodiscard]] Resultado<std::filesystem::path> caminho_do_banco(Aplicativo& app);

// Rewrites the patient's rows in one transaction and records the outcome in
// ErroDoBanco (none on success, the text on failure); never fails its caller.
// The row is keyed by the folder's name; `nome` is the name as the command
// received it.
void atualizar_banco(Aplicativo& app, std::string_view nome, const std::filesystem::path& pasta,
                     const std::vector<Record>& registros);

// The names of the folders of the patients folder, other than `propria` (a
// patient's folder), whose history holds a record that `e_este` takes for
// the one sought. The index finds the patients with a record of id
// `registro`; each one's own history, read from its folder, decides. Nothing
// when the index cannot be read, and a patient not indexed is not found.
std::vector<std::string> outros_pacientes_com_o_registro(Aplicativo& app, std::string_view registro,
                                                         const std::filesystem::path& propria,
                                                         const std::function<bool(const Record&)>& e_este);

// The patients the index holds in the patients folder `base` (rows whose
// folder lies right in it), by folder name, with how many exams each. Empty
// when the index does not exist yet or cannot be read; nothing is created.
std::map<std::string, std::int64_t> exames_do_indice_na_pasta(Aplicativo& app, const std::filesystem::path& base);

// How many of them hold exams: a row without any (a folder that never had
// a history, an edit that wrote nothing) is no sign of a patient's records.
std::size_t contar_pacientes_com_exames(const std::map<std::string, std::int64_t>& exames);

// That count for the folder `base`, asked when the patients folder cannot
// tell whether it is the clinic's (conferir_pasta_de_pacientes_aberta).
PacientesDoIndice pacientes_do_indice(Aplicativo& app, const std::filesystem::path& base);

// Replaces the text of ErroDoBanco; dropped when its lock is poisoned.
void definir_erro_do_banco(Aplicativo& app, std::optional<std::string> texto);

// A copy of that text; none when there is none or the lock is poisoned.
std::optional<std::string> ler_erro_do_banco(Aplicativo& app);

}  // namespace quorlane

#pragma once
// What was recorded at the patient's previous consultation, for the chart
// note of a return visit: the latest structured chart note saved before today
// in the folder "transcricoes", or the latest visit note written for a day
// before today (with its addenda), whichever belongs to the later day.

#include <filesystem>
#include <optional>
#include <string>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"

namespace quorlane {

// "prontuario estruturado 2025-03-14 09h05.txt": the name under which each
// structured chart note is saved in "transcricoes".
std::string structured_note_file_name(const DataHora& salvo_em);

// How much of the previous record the model is shown.
inline constexpr std::size_t kLimiteDaConsultaAnterior = 6000;

// "Consulta de DD/MM/YYYY:\n" + the record, cut to its first 6000 characters
// and trimmed; none when the patient folder holds nothing before `hoje`. Every
// failure (no folder, unreadable files, an invalid chart) only removes its
// source; nothing is reported. Everything is read through the locked folder
// ("transcricoes" opened through it, never through a link), so a folder
// swapped for a link to another patient's gives none, never that patient's
// record; a patient folder that is itself a link gives none. A chart note or
// structured note that may be another patient's (a link, a mount, a second
// name in another patient's folder; "transcricoes" itself mounted there) is
// never read (ler_arquivo_proprio): it gives none.
std::optional<std::string> consulta_anterior_da_pasta(const TravaDePasta& pasta_do_paciente, Dia hoje);

// The same for the folder at the path, locked for the reading.
std::optional<std::string> consulta_anterior_da_pasta(const std::filesystem::path& pasta_do_paciente,
                                                      Dia hoje);

}  // namespace quorlane

#pragma once
// The evolution charts: every metric of a patient as a series, the stored
// history joined with the body-contour measurements. Those live as one
// "medidas.json" per dated folder of the patient folder's "contorno" and
// become records only for the answer; they are never stored.

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/imports/body_contour.hpp"
#include "core/records/history.hpp"
#include "core/records/history_queries.hpp"

namespace quorlane {

inline constexpr std::string_view kPastaDoContorno = "contorno";

// The two legs, in the order their metrics come.
struct LadoDoContorno {
  std::string_view letra;    // the key of the file's maps: "D", "E"
  std::string_view curto;    // of the metric keys: "dir", "esq"
  std::string_view palavra;  // of the labels: "direita", "esquerda"
};

inline constexpr std::array<LadoDoContorno, 2> CONTOUR_SIDES{{
    {"D", "dir", "direita"},
    {"E", "esq", "esquerda"},
}};

// The time a measurement folder's name gives: exactly "%Y-%m-%d_%H%M%S"
// ("2024-03-05_143210"), nothing before or after; none otherwise.
std::optional<DataHora> ler_nome_da_pasta_de_contorno(std::string_view nome);

// The record of one measurement ("contorno-" and the time, source
// "Contorno"): per side the leg volume by slices, by truncated cones and each
// level's circumference, then hip, waist and estimated height. Only values
// that are there, finite and above zero count; none at all gives no record.
std::optional<Record> montar_registro_de_contorno(const Session& sessao, const DataHora& quando);

// The records of the usable measurement folders under "contorno" of the
// locked patient folder, in listing order, each folder and file reached
// through the descriptor of the one above it. A missing or unreadable
// folder, a name outside the pattern, a missing, unreadable or malformed
// file and a measurement without any usable value are all skipped without a
// word; so is anything that may be another patient's (a link, a mount, a
// second name in another patient's folder: ler_arquivo_proprio).
std::vector<Record> ler_sessoes_de_contorno(const TravaDePasta& pasta_do_paciente);

// The series of the history joined with the contour records: a contour
// record whose id is already there (stored, or an earlier contour record)
// is left out.
std::vector<MetricSeries> series_com_contorno(History historico, std::vector<Record> contorno);

// The reply of the evolution commands: the array of series, or the error.
[[nodiscard]] Resultado<Json> responder_evolucao(Resultado<std::vector<MetricSeries>> series);

}  // namespace quorlane

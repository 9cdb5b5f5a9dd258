#pragma once
// The memory card of the body-composition scale: finding its data folder on a
// disk, reading the one comma-separated file per user slot ("DATA1.CSV" to
// "DATA4.CSV") into weighings, and pointing out the weighings of a slot that
// do not seem to belong to the same person.
//
// The scale writes each weighing as one line of code/value pairs ("DT",
// "03/15/2024", "GE", 2, "Hm", 165.5, ...); the codes are case-sensitive.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

// --- Finding the data folder --------------------------------------------------------

struct CardLocation {
  std::filesystem::path dataDir;
  std::string label;
};

// The data folder reached from `caminho` (the folder itself, its DATA,
// GRAPHV1/DATA or TANITA/GRAPHV1/DATA; a file gives its own folder), or none.
// `raizes` are the mount points of the media: each counts as a root with no
// name, as a drive root does, when the label is chosen. A data file counts
// only as a regular file of its own, never as a link. Reads only metadata.
std::optional<CardLocation> achar_cartao_no_disco(
    const std::filesystem::path& caminho, std::span<const std::filesystem::path> raizes = {});

// The cards on the given media roots, in their order; at most one per root.
std::vector<CardLocation> listar_cartoes(std::span<const std::filesystem::path> raizes);

// {"dataDir", "label"}. A data folder whose name is not UTF-8 cannot be sent
// to the page: "path contains invalid UTF-8 characters".
[[nodiscard]] Resultado<Json> serializar_cartao(const CardLocation& cartao);
// The array of the cards, in order; fails as above on the first bad one.
[[nodiscard]] Resultado<Json> serializar_cartoes(std::span<const CardLocation> cartoes);

// --- Reading the card -----------------------------------------------------------------

inline constexpr std::size_t kMaiorArquivoDoCartao = 64u << 20;  // a real slot file holds a few KiB

struct RowError {
  std::uint8_t slot = 0;
  std::uint64_t line = 0;
  std::string reason;
};

struct IdentityCheck {
  std::uint8_t slot = 0;
  std::string suspicion;  // sexDiffers, heightDiffers, ageImpossible, dateOrderUnclear,
                          // heightDiffersFromHistory, sexDiffersFromHistory,
                          // ageDiffersFromHistory, sexDiffersFromChoice, notConfirmed,
                          // storedForAnotherPatient
  std::string detail;     // shown as written: decimals with a comma, as the page writes them
  std::vector<std::uint64_t> ids;
};

// How the date (DT) of a row reads: in the scale's own order, month first
// ("01/13/2016"); day first, the only way it reads ("13/01/2016"); or both
// ways ("12/01/2016": 1 December or 12 January), read month first.
enum class OrdemDaData : std::uint8_t { mes_primeiro, dia_primeiro, as_duas };

struct CardReading {
  CardLocation location;
  std::vector<Measurement> measurements;
  std::vector<RowError> errors;
  std::vector<IdentityCheck> checks;
  // How each weighing's date read, by position (not part of the reply).
  std::vector<OrdemDaData> ordens;
};

// The fields of one line: commas split outside double quotes (the quotes stay
// in the field), each field trimmed.
std::vector<std::string> campos_da_linha(std::string_view linha);

// A value of the card as a number: commas read as points, then a plain
// decimal number ("+1.5", "-2", "3e2"); blanks, text or a non-finite result
// give none.
std::optional<double> card_field_number(std::string_view valor);

// One line as a weighing (id and slot left at 0), or the reason it cannot be
// read: "sem data (DT)", "data inválida: … (esperado MM/DD/AAAA)", "sem sexo
// (GE)", "sexo desconhecido (GE): …", "sem idade (AG)", "sem altura (Hm)",
// "sem peso (Wk)". A date that cannot be month first but can be day first
// ("13/01/2016") reads day first; `ordem` tells how it read.
[[nodiscard]] Resultado<Measurement> ler_linha_do_cartao(std::string_view linha);
[[nodiscard]] Resultado<Measurement> ler_linha_do_cartao(std::string_view linha,
                                                         OrdemDaData& ordem);

// Adds the weighings and row errors of one slot's file (its bytes, decoded
// leniently as UTF-8) to `leitura`; ids continue from the weighings before.
void ler_arquivo_do_cartao(std::string_view bytes, std::uint8_t slot, CardReading& leitura);

// On a card that holds rows written day first, each weighing whose date
// reads both ways takes the reading nearer in time to the nearest weighings
// of its slot that read one way only (month first when it has none), and
// the doubt is said: one check "dateOrderUnclear" per such weighing, its id
// alone, naming both readings and the one kept. Nothing on a card whose
// rows all read month first.
std::vector<IdentityCheck> datar_pesagens_ambiguas(CardReading& leitura);

// Each later weighing of a slot against the slot's first one: sex, height
// (more than 3 cm) and age (more than a year off what the dates imply).
std::vector<IdentityCheck> conferir_identidades(std::span<const Measurement> pesagens);

// Reads DATA1.CSV to DATA4.CSV of the location; missing or unreadable files,
// and links, are skipped. A file larger than kMaiorArquivoDoCartao is
// refused: "o arquivo {path} tem mais de 64 MiB e não parece ser da balança".
// The checks hold, slot by slot, the identity checks and then the date
// doubts (datar_pesagens_ambiguas).
[[nodiscard]] Resultado<CardReading> ler_cartao(const CardLocation& cartao);

// --- Replies --------------------------------------------------------------------------

Json escrever_suspeita_de_identidade(const IdentityCheck& c);
Json para_json(const RowError& e);
// {"location", "measurements", "errors", "checks"}; fails like serializar_cartao.
[[nodiscard]] Resultado<Json> para_json(const CardReading& leitura);

}  // namespace quorlane

#pragma once
// Calendar days and local date-times without zone, with the texts that the
// documents, replies, file names and the index use.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace quorlane {

struct Dia {
  int ano = 1970;
  unsigned mes = 1;
  unsigned dia = 1;
  friend auto operator<=>(const Dia&, const Dia&) = default;
};

struct DataHora {
  Dia dia;
  unsigned hora = 0;
  unsigned minuto = 0;
  unsigned segundo = 0;  // 60 for a leap second
  std::uint32_t nanos = 0;
  friend auto operator<=>(const DataHora&, const DataHora&) = default;
};

bool dia_valido(int ano, unsigned mes, unsigned dia);

// Days since 1970-01-01 and back (proleptic Gregorian calendar).
std::int64_t dias_desde_epoca(Dia d);
Dia dia_de_dias(std::int64_t dias);
// Days from `de` to `ate`: negative when `ate` is the earlier day.
std::int64_t dias_entre(Dia de, Dia ate);
// 0 = Sunday ... 6 = Saturday.
unsigned dia_da_semana(Dia d);

// Whole seconds since 1970-01-01T00:00:00 of a local date-time taken as if it
// were UTC (for differences and arithmetic only, never for zones).
std::int64_t segundos_desde_epoca(const DataHora& t);
DataHora data_hora_de_segundos(std::int64_t segundos, std::uint32_t nanos = 0);

// "YYYY-MM-DD".
std::string texto_do_dia(Dia d);
// "YYYY-MM-DDTHH:MM:SS", then ".fff", ".ffffff" or ".fffffffff" when the time
// has a fraction (the shortest of the three that holds it exactly).
std::string texto_da_data_hora(const DataHora& t);
// The index form: as above with a blank in place of the "T".
std::string texto_da_data_hora_do_indice(const DataHora& t);

// strftime-like, locale-free: %Y %y %m %d %H %M %S and %%; anything else is
// copied as it stands. Used for identifiers ("%Y%m%dT%H%M%S"), file stamps
// ("%Y-%m-%d %Hh%M") and the texts shown in documents ("%d/%m/%Y").
std::string formatar_data_hora(const DataHora& t, std::string_view formato);
std::string formatar_dia(Dia d, std::string_view formato);

// Readers of the two text forms as the documents write them. Only blanks may
// follow within the text; a zone letter, an offset or a missing time is
// refused. A fraction of one or more digits is accepted, the first nine
// counting; second 60 is a leap second.
std::optional<Dia> ler_dia(std::string_view texto);
std::optional<DataHora> ler_data_hora(std::string_view texto);

// The lenient readers of the texts the page sends: each number may have
// fewer digits (the year up to four, or more after an explicit sign), white
// space may come before a number or a separator and after the whole, the
// fraction keeps nine digits. No zone, no offset. The error is the reason:
// "input is out of range", "input contains invalid characters", "premature
// end of input" or "trailing input". A year outside 0 to 9999 is out of
// range, since the documents could not hold it.
[[nodiscard]] Resultado<Dia> analisar_dia(std::string_view texto);
[[nodiscard]] Resultado<DataHora> analisar_data_hora(std::string_view texto);

}  // namespace quorlane

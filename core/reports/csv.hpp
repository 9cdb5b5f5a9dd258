#pragma once
// The text of every spreadsheet the program writes: cells separated by ";",
// lines by one line feed and no line feed after the last line. Text taken
// from the records goes through csv_field; days, times and numbers are
// written as they are, numbers with a decimal comma (valor_com_unidade).
// The commands that write a file add the byte-order mark and a final line
// feed (arquivo_de_planilha).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/records/history.hpp"

namespace quorlane {

// A cell of text: wrapped in double quotes, each one doubled, when it holds
// ";", a double quote or a line feed. A text that begins with "=", "+", "-",
// "@", a tab or a carriage return first gets a leading apostrophe, so that a
// name read from an outside report is never taken for a formula.
std::string csv_field(std::string_view texto);

// The content of a spreadsheet file: the UTF-8 byte-order mark (so the
// spreadsheet program reads the accents), the text and one line feed.
std::string arquivo_de_planilha(std::string_view texto);

// The history spreadsheet: "Data", then one column per metric series
// ("label (unit)"); one line per consultation day, oldest first. A history
// without records gives "Data" alone.
std::string build_export_table(const History& historico);

// The blood spreadsheet: one row per analyte key (order of first appearance,
// oldest exam first), labelled with what all its results are (rotulo_comum:
// a fasting glucose beside an untimed one is "Glicose"), one column per
// blood record by collection time (two exams of a day are two columns,
// headed with the day and their times, "06/05/2024 07:00"), then the
// laboratory reference of the newest exam that has one. An exam that holds
// an analyte more than once (no time tells them apart) puts its second
// result on a second row of the key, "Glicose (2ª dosagem)", and so on, the
// first then read "Glicose (1ª dosagem)": every result is on the sheet, and
// each row's reference is that of its own results. Empty when no record is
// of kind blood.
std::string blood_results_csv(const std::vector<Record>& registros);

// One measure of the measures index, as the spreadsheet of every measure
// lists it.
struct IndexMeasureRow {
  std::string patient;
  DataHora measuredAt;
  std::string kind;
  std::string label;
  double value = 0;
  std::string unit;
  std::optional<std::string> source;
  std::optional<std::string> qualifier = std::nullopt;  // a bound's mark ("<", "≥")
};

// The spreadsheet of every measure: a header of eight cells and one line
// per row, in the given order (an empty list gives the header alone).
std::string measures_csv(const std::vector<IndexMeasureRow>& linhas);

}  // namespace quorlane

#pragma once
// The patient a report names: the name a laboratory prints beside its
// label ("Paciente: Marta Ramos", "Nome do paciente ....: MARTA RAMOS"),
// read from the report's text and compared with the patient it is read
// for, as the program compares names everywhere (accents and case aside),
// so that another person's report is never stored without a word.

#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// The names the text prints after a patient label, each once (by name),
// in order, as printed. A label counts at the start of a line or after a
// gap of the line's layout (two blanks, a tab, " - ", "|"), followed by a
// colon; the name ends at the next gap, a digit, a separator or the next
// label of the line ("Data da coleta:").
std::vector<std::string> nomes_no_laudo(std::string_view texto);

// The names among `nomes` that are not the patient's (names_match).
std::vector<std::string> nomes_de_outra_pessoa(const std::vector<std::string>& nomes, std::string_view paciente);

// "O laudo traz o nome Marta Ramos, e o paciente no topo é Helena Duarte.
// Confira de quem é o laudo antes de guardar." ("os nomes A e B").
std::string aviso_de_outra_pessoa(const std::vector<std::string>& outros, std::string_view paciente);

}  // namespace quorlane

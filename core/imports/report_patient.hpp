#pragma once
// The patient a report names: the name a laboratory prints beside its
// label ("Paciente: Marta Ramos", "Nome do paciente ....: MARTA RAMOS",
// "Paciente(a) - Sr(a). Marta Ramos", the label alone with the name on the
// next line), read from the report's text and compared with the patient it
// is read for, so that another person's report is never stored without a
// word, and her own, however fully the laboratory spells her, never asks.

#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// Whether the name a report prints is the patient's: the same name
// (names_match: accents, case and spacing aside), or her name spelled more
// or less fully, the first and the last name the same and each middle name
// of the shorter among the longer's, in order, or as its initial ("Helena
// Maria Duarte", "HELENA M. DUARTE" and "Helena Duarte" are one person;
// "Helena Duarte Souza" and "Helena Cristina Duarte" are not "Helena Maria
// Duarte"). The particles "da", "de", "do", "das", "dos" and "e" count for
// nothing.
bool nome_da_mesma_pessoa(std::string_view no_laudo, std::string_view paciente);

// The names the text prints after a patient label, each once (by
// nome_da_mesma_pessoa), in order, as printed. A label ("Paciente", "Nome",
// "Cliente", "Paciente/Cliente", a bracketed gender ending as in
// "Paciente(a)") counts at the start of a line or after a gap of the line's
// layout (two blanks, a tab, " - ", "|"), followed by a colon, a dash or a
// run of dots, or alone before a dash or a gap; a form of address ("Sr.",
// "Sra.", "Sr(a).", "Dr(a).") is no part of the name. The name ends at the
// next gap, a digit, a separator or the next label of the line ("Data da
// coleta:"). A label alone at the end of its line takes the next line's
// first part when it is a whole name of two words or more; so does a label
// alone before a gap ("Paciente    Marta Ramos").
std::vector<std::string> nomes_no_laudo(std::string_view texto);

// The names among `nomes` that are not the patient's (nome_da_mesma_pessoa).
std::vector<std::string> nomes_de_outra_pessoa(const std::vector<std::string>& nomes, std::string_view paciente);

// "O laudo traz o nome Marta Ramos, e o paciente no topo é Helena Duarte.
// Confira de quem é o laudo antes de guardar." ("os nomes A e B").
std::string aviso_de_outra_pessoa(const std::vector<std::string>& outros, std::string_view paciente);

}  // namespace quorlane

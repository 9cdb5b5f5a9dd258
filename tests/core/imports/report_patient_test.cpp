/*
 * Pins down, through tables of examples, how names are taken from the text of a laboratory report
 * and weighed against the patient in hand. nomes_no_laudo turns the text into a list of names,
 * nomes_de_outra_pessoa keeps from such a list those that do not fit the given patient, and
 * aviso_de_outra_pessoa puts the remaining names into a warning sentence. The tests call the three
 * separately with literal input, so a failure points at one step. An empty list is an ordinary
 * result of the first two steps, not an error.
 */
#include "core/imports/report_patient.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

// The patient's name as laboratories print it, and text that names no
// patient or someone else beside a patient label.
TEST(PacienteDoLaudo, NomesComoOLaboratorioImprime) {
  const struct {
    // The name has to end without help from the layout. In "Paciente: Marta Ramos Idade 45 anos"
    // single blanks separate everything, so the word Idade must stop it; elsewhere a comma, a bar,
    // a tab, a line end or a spaced hyphen does. A hyphen inside a word, as in Souza-Lima, must
    // not.
    const char* texto;
    // Names keep the report's own spelling and the order of first appearance, so MARTA RAMOS stays
    // in capitals. When a name comes back in another spelling, the first one met is kept.
    std::vector<std::string> nomes;
  } casos[] = {
      {"Paciente: Marta Ramos", {"Marta Ramos"}},
      {"LABORATORIO SAO LUCAS\nPaciente: Marta Ramos   Data da coleta: 05/03/2025", {"Marta Ramos"}},
      {"Paciente: Marta Ramos Data da coleta: 05/03/2025", {"Marta Ramos"}},
      {"PACIENTE: MARTA RAMOS\tSEXO: F", {"MARTA RAMOS"}},
      {"Paciente:          Conceição Araújo          DN: 12/04/1980", {"Conceição Araújo"}},
      {"Nome do paciente ....: Helena Duarte", {"Helena Duarte"}},
      {"Nome do(a) paciente: Sra. Helena Duarte", {"Helena Duarte"}},
      {"Nome: Marta Ramos Sexo: F Idade: 45", {"Marta Ramos"}},
      {"Paciente: Marta Ramos Idade 45 anos", {"Marta Ramos"}},
      {"Paciente: Marta Ramos, 45 anos", {"Marta Ramos"}},
      {"Laboratório Análises Clínicas - Paciente: Conceição Araújo", {"Conceição Araújo"}},
      {"Paciente: Ana D'Ávila Souza-Lima.", {"Ana D'Ávila Souza-Lima"}},
      {"Cliente: Rita Alves | Convênio: Particular", {"Rita Alves"}},
      // The label forms laboratories print: a hyphen, dots, a bracketed
      // gender ending, forms of address, the name alone on the next line.
      {"Paciente: Sr(a). Marta Ramos", {"Marta Ramos"}},
      {"Paciente: Sr. Marcos Ramos", {"Marcos Ramos"}},
      {"Paciente: Sra. Marta Ramos", {"Marta Ramos"}},
      {"Paciente: Dr(a). Marta Ramos", {"Marta Ramos"}},
      {"Paciente: Dr. João Pereira", {"João Pereira"}},
      {"Paciente: SR(A). MARTA RAMOS", {"MARTA RAMOS"}},
      {"Paciente: Sarah Ramos", {"Sarah Ramos"}},
      {"Paciente - Marta Ramos", {"Marta Ramos"}},
      {"Paciente - Marta Ramos - Data da coleta: 05/03/2025", {"Marta Ramos"}},
      {"Paciente    - Marta Ramos", {"Marta Ramos"}},
      {"Paciente-Marta Ramos", {"Marta Ramos"}},
      {"Paciente – Marta Ramos", {"Marta Ramos"}},
      {"Paciente........: Marta Ramos", {"Marta Ramos"}},
      {"Paciente........ Marta Ramos", {"Marta Ramos"}},
      {"Paciente . . . . Marta Ramos", {"Marta Ramos"}},
      {"Paciente(a): Marta Ramos", {"Marta Ramos"}},
      {"Paciente (a): Marta Ramos", {"Marta Ramos"}},
      {"PACIENTE(A): MARTA RAMOS   SEXO: F", {"MARTA RAMOS"}},
      {"Cliente(a): Marta Ramos", {"Marta Ramos"}},
      {"Paciente:\nMarta Ramos", {"Marta Ramos"}},
      {"Paciente:\r\n\r\n  MARTA RAMOS       Data da coleta: 05/03/2025", {"MARTA RAMOS"}},
      {"Paciente:\nSr(a). Marta Ramos", {"Marta Ramos"}},
      {"Paciente    Marta Ramos    Idade: 45", {"Marta Ramos"}},
      {"Nome: Marta Ramos", {"Marta Ramos"}},
      {"Nome completo: Marta Ramos", {"Marta Ramos"}},
      {"Cliente: Marta Ramos", {"Marta Ramos"}},
      {"Paciente/Cliente: Marta Ramos", {"Marta Ramos"}},
      {"PACIENTE/CLIENTE ....: MARTA RAMOS", {"MARTA RAMOS"}},
      {"Nome do(a) cliente: Marta Ramos", {"Marta Ramos"}},
      // Her name spelled more fully further down is her name still.
      {"Paciente: Helena Duarte\nNome: HELENA MARIA DUARTE", {"Helena Duarte"}},
      // Each name once, whatever its spelling; another one after it too.
      {"Paciente: Marta Ramos\nPágina 2 - Paciente: MARTA RAMOS\nPaciente: Joana Lima", {"Marta Ramos", "Joana Lima"}},
      // Labels that are not the patient's, and no name after the label.
      {"Médico do paciente: Dr. João Pereira", {}},
      {"Nome da mãe: Maria Ramos", {}},
      {"Nome do exame: Hemograma", {}},
      {"Pacientes atendidos: 120", {}},
      {"Paciente: 000123", {}},
      {"Paciente:", {}},
      {"Paciente em jejum de 8 horas", {}},
      // A label alone is a heading unless a whole name follows it.
      {"Nome    Resultado    Unidade", {}},
      {"Paciente    Idade    Sexo", {}},
      {"Paciente:\nHemoglobina 12,4 g/dL 12,0 a 16,0", {}},
      {"Paciente:\nData da coleta: 05/03/2025", {}},
      {"Paciente:\nHemograma completo 12,4", {}},
      {"Paciente:", {}},
      {"Paciente - 000123", {}},
      {"Paciente(s) atendidos: 120", {}},
      {"Usuário: Carlos Mendes   Impresso em 06/03/2025", {}},
      {"Paciente: marta@exemplo.com", {}},
      {"Hemoglobina 12,4 g/dL 12,0 a 16,0", {}},
  };
  // The lists must match in order and byte for byte, accents included. EXPECT lets the remaining
  // rows run after a failure, and the printed text tells which row it was.
  for (const auto& c : casos) EXPECT_EQ(nomes_no_laudo(c.texto), c.nomes) << c.texto;
}

// Compared as names are compared everywhere: accents, case and spacing aside.
TEST(PacienteDoLaudo, OutraPessoa) {
  // First and last names must both agree, so "H. Duarte" and "Helena D." count as someone else.
  // Middle names may be missing on either side or cut to an initial, but may not contradict:
  // "Helena M. Duarte" fits Helena Maria Duarte, "Helena C. Duarte" does not. Small words such as
  // "de" do not count, which is how "Helena Maria de Souza Duarte" fits "Helena M. S. Duarte".
  const struct {
    std::vector<std::string> nomes;
    const char* paciente;
    // What is returned is the name as the report spells it, not the simplified form used to
    // compare. Names that fit the patient drop out one by one: from Helena Duarte and Marta Ramos
    // only the second is left.
    std::vector<std::string> outros;
  } casos[] = {
      {{"Marta Ramos"}, "Helena Duarte", {"Marta Ramos"}},
      {{"MARTA RAMOS"}, "marta ramos", {}},
      {{"Conceicao Araujo"}, "Conceição Araújo", {}},
      {{"Conceição  Araújo"}, " conceição araújo ", {}},
      {{"Helena Duarte Souza"}, "Helena Duarte", {"Helena Duarte Souza"}},
      {{"Helena Maria Duarte"}, "Helena Duarte", {}},
      {{"Helena Duarte"}, "Helena Maria Duarte", {}},
      {{"HELENA MARIA DUARTE"}, "helena duarte", {}},
      {{"Helena M. Duarte"}, "Helena Maria Duarte", {}},
      {{"Helena M Duarte"}, "Helena Duarte", {}},
      {{"Helena Maria da Conceição Duarte"}, "Helena Conceicao Duarte", {}},
      {{"Helena Maria de Souza Duarte"}, "Helena M. S. Duarte", {}},
      {{"Hélena Maria Duárte"}, "Helena Duarte", {}},
      {{"Helena Cristina Duarte"}, "Helena Maria Duarte", {"Helena Cristina Duarte"}},
      {{"Helena C. Duarte"}, "Helena Maria Duarte", {"Helena C. Duarte"}},
      {{"H. Duarte"}, "Helena Duarte", {"H. Duarte"}},
      {{"Helena D."}, "Helena Duarte", {"Helena D."}},
      {{"Helena"}, "Helena Duarte", {"Helena"}},
      {{"Maria Duarte"}, "Helena Maria Duarte", {"Maria Duarte"}},
      {{"Helena Souza Duarte"}, "Helena Maria Duarte", {"Helena Souza Duarte"}},
      {{"João Pereira Filho"}, "João Pereira", {"João Pereira Filho"}},
      {{"Helena Duarte", "Marta Ramos"}, "Helena Duarte", {"Marta Ramos"}},
      {{}, "Helena Duarte", {}},
  };
  // Many rows share the patient Helena Duarte, so on a failure the two printed lists identify the
  // row better than the message does.
  for (const auto& c : casos) EXPECT_EQ(nomes_de_outra_pessoa(c.nomes, c.paciente), c.outros) << c.paciente;
  // One name takes the singular, "o nome"; the plural wording is checked below.
  EXPECT_EQ(aviso_de_outra_pessoa({"Marta Ramos"}, "Helena Duarte"),
            "O laudo traz o nome Marta Ramos, e o paciente no topo é Helena Duarte. Confira de quem é o laudo antes "
            "de guardar.");
  // Three names show both separators, commas first and " e " before the last. The patient is
  // passed with a trailing blank, which must not appear before the comma or full stop that follows
  // the name.
  EXPECT_EQ(aviso_de_outra_pessoa({"Marta Ramos", "Joana Lima", "Rita Alves"}, "Helena Duarte "),
            "O laudo traz os nomes Marta Ramos, Joana Lima e Rita Alves, e o paciente no topo é Helena Duarte. "
            "Confira de quem é o laudo antes de guardar.");
}

}  // namespace
}  // namespace quorlane

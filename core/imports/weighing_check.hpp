#pragma once
// What the page needs about a weighing picked from the scale's card before
// it is stored: whether its height fits the patient's stored weighings, and
// the tab-separated line that the clinic pastes into its spreadsheet.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/evaluations/bioimpedance.hpp"
#include "core/imports/scale_card.hpp"
#include "core/records/history.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

// Stored weighings that were filed over a doubt (guardada_com_duvida) are
// not the patient's to compare with: every check below passes them by.

// --- Height against the history ---------------------------------------------------

// The newest bioimpedance record with usable "peso" and "imc" implies a
// height; a weighing more than 3 cm away from it gives a
// "heightDiffersFromHistory" check (slot and id of the weighing). None when
// nothing implies a height or the height fits.
std::optional<IdentityCheck> conferir_altura_com_historico(const Measurement& pesagem,
                                                           const History& historico);

// --- Sex against the history ------------------------------------------------------

// The newest stored weighing whose sex differs from this one's gives a
// "sexDiffersFromHistory" check (slot and id of the weighing): "a pesagem é
// de sexo masculino e as consultas guardadas são de sexo feminino (consulta
// de 01/02/2026)". None when every stored weighing has its sex, or there is none.
std::optional<IdentityCheck> conferir_sexo_com_historico(const Measurement& pesagem, const History& historico);

// --- Age against the history ------------------------------------------------------

// The newest stored weighing with an age, carried to this weighing's day,
// against this one's age: more than a year off gives an
// "ageDiffersFromHistory" check ("a pesagem tem 29 anos de idade e as
// consultas guardadas indicam cerca de 47 (consulta de 20/03/2025)").
std::optional<IdentityCheck> conferir_idade_com_historico(const Measurement& pesagem, const History& historico);

// --- Everything known of the patient ---------------------------------------------

// What the page knows beyond her history: whether the clinician picked this
// weighing on the card for her (the card's own newest, or one left on the
// screen from the patient before, was not), and the sex the clinician chose
// at the top for her (none when nobody chose it).
struct EscolhasDoClinico {
  bool pesagem_escolhida = true;
  std::optional<Sex> sexo;
};

// Whether the weighing is plainly the patient's: the first doubt of, in
// order, another sex than her stored weighings, another sex than the one
// chosen at the top ("sexDiffersFromChoice"), another height, another age;
// and, for a weighing nobody picked for her with no stored weighing of hers
// to agree with, "notConfirmed" (the sex chosen at the top, which any
// weighing of that sex agrees with, confirms nothing by itself). None when it
// is hers.
std::optional<IdentityCheck> conferir_pesagem_com_a_paciente(const Measurement& pesagem, const History& historico,
                                                             const EscolhasDoClinico& escolhas);

// --- The weighing in another patient's history ---------------------------------------

// Whether a stored record is this very weighing of the card: a bioimpedance
// record whose weighing has the same time, slot, sex, height and weight.
bool e_a_mesma_pesagem(const Record& registro, const Measurement& pesagem);

// The check naming the patients (their folders' names) whose history already
// holds the weighing, a "storedForAnotherPatient" check: "esta pesagem já
// está no histórico de Roberto Alves" ("de A, B e C" for several).
IdentityCheck pesagem_de_outro_paciente(const Measurement& pesagem, const std::vector<std::string>& nomes);

// --- Spreadsheet line ---------------------------------------------------------------

// Six decimals with a point, then trailing zeros and point removed (70, 0.5,
// -0); empty for none or a value that is not finite.
std::string format_trimmed_number(std::optional<double> valor);

// The 36 column names joined by tabs.
std::string cabecalho_da_planilha();

// The 36 cells of the weighing and its evaluation joined by tabs; `nome` goes
// in as given (a tab in it is not escaped).
std::string linha_da_planilha(const Measurement& pesagem, const BioimpedanceEvaluation& avaliacao,
                              std::string_view nome);

}  // namespace quorlane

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

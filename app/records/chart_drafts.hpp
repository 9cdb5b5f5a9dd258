#pragma once
// The chart notes typed and not stored yet, one document per patient in
// <data folder>/rascunhos (see core/records/chart_draft.hpp): written as the
// clinician types, removed once the note is stored or emptied, read when
// the patient is accepted again, whatever happened to the window or the
// page in between.

#include <optional>
#include <string_view>

#include "app/application.hpp"
#include "core/common/result.hpp"
#include "core/records/chart_draft.hpp"

namespace quorlane {

// Writes her draft (signed with `nome` and written now), or removes it when
// none is given or all its texts are blank. A name with an empty key keeps
// nothing. Errors: "não consegui determinar a pasta de dados do
// aplicativo", the folder's and the file's writing texts.
[[nodiscard]] Resultado<void> gravar_rascunho_da_evolucao(const Aplicativo& app, std::string_view nome,
                                                           std::optional<RascunhoDaEvolucao> rascunho);

// Her draft, or none (nothing kept, a name with an empty key, or a document
// of another name key). Errors: the reading texts, and "o rascunho da
// evolução guardado em {path} está ilegível: {fault}".
[[nodiscard]] Resultado<std::optional<RascunhoDaEvolucao>> carregar_rascunho_da_evolucao(const Aplicativo& app,
                                                                                   std::string_view nome);

}  // namespace quorlane

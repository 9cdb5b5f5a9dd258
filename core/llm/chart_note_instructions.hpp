#pragma once
// The factory instructions for turning a consultation transcript into a SOAP
// chart note: one text for a first visit, one for a return visit. Used when
// the preferences hold no instructions of their own.

#include <string_view>

namespace quorlane {

std::string_view instrucoes_de_fabrica(bool retorno);

}  // namespace quorlane

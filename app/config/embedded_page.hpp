#pragma once
// The page's files, embedded in the program when it is built (the source is
// generated from the page's build by ui/scripts/build.mjs).

#include <span>

#include "platform/shell/context.hpp"

namespace quorlane {

std::span<const ArquivoDaPagina> arquivos_da_pagina_embutida();

}  // namespace quorlane

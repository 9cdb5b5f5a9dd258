#pragma once
// The application configuration: the product's identity, its one window, the
// embedded page with its Content-Security-Policy, and the shell operations the
// page is granted.

#include "core/common/result.hpp"
#include "platform/shell/context.hpp"

namespace quorlane {

inline constexpr const char* kPoliticaDeConteudo =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' appimg: data: blob:; "
    "font-src 'self'; connect-src 'none'; media-src 'none'; object-src 'none'; frame-src 'none'; "
    "worker-src 'none'; base-uri 'none'; form-action 'none'";

// Built once at start-up, on its own thread; fails when the embedded page
// lacks its document.
[[nodiscard]] Resultado<ContextoDaAplicacao> montar_contexto_da_aplicacao();

}  // namespace quorlane

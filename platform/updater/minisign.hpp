#pragma once
// Checking a minisign signature with libsodium: Ed25519 over the file itself
// ("Ed") or over its BLAKE2b-512 digest ("ED"), with the key id of the
// public key, and the global signature over the trusted comment. The public
// key and the signature come as the base64 text of their whole files (a
// comment line and a key or signature line), as update manifests carry them.

#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace quorlane {

struct AssinaturaVerificada {
  std::string comentario_confiavel;  // the text after "trusted comment: "
};

// The error names what failed: "a assinatura do pacote não confere com a chave
// da atualização", "assinatura ilegível", "chave pública ilegível".
[[nodiscard]] Resultado<AssinaturaVerificada> verificar_minisign(std::string_view conteudo,
                                                                std::string_view assinatura_base64,
                                                                std::string_view chave_publica_base64);

}  // namespace quorlane

#pragma once
// A self-signed certificate for 127.0.0.1, made once per test program with
// the openssl command, for the HTTPS servers that stand in for the model
// host and the language-model service. The client trusts it through
// OpcoesDoAplicativo::autoridades_confiaveis.

#include <filesystem>

namespace quorlane::teste {

struct CertificadoDeTeste {
  std::filesystem::path certificado;  // PEM, also the trust file of the client
  std::filesystem::path chave;        // PEM, unencrypted
};

// Fails the calling test (and returns empty paths) when openssl cannot make it.
const CertificadoDeTeste& certificado_de_teste();

}  // namespace quorlane::teste

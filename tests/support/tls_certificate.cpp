#include "tests/support/tls_certificate.hpp"

#include <gtest/gtest.h>

#include "tests/support/audio_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane::teste {

const CertificadoDeTeste& certificado_de_teste() {
  static PastaTemporaria pasta;
  static const CertificadoDeTeste feito = [] {
    CertificadoDeTeste c{pasta.caminho() / "certificado.pem", pasta.caminho() / "chave.pem"};
    const int r = executar({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                            "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", c.chave.string(), "-out",
                            c.certificado.string(), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                            "subjectAltName=IP:127.0.0.1"});
    if (r != 0) return CertificadoDeTeste{};
    return c;
  }();
  EXPECT_FALSE(feito.certificado.empty()) << "o openssl não fez o certificado de teste";
  return feito;
}

}  // namespace quorlane::teste

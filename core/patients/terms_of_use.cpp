#include "core/patients/terms_of_use.hpp"

namespace quorlane {

std::string juntar_termo_de_uso() {
  std::string texto;
  for (std::string_view paragrafo : TERMO_DE_USO) {
    if (!texto.empty()) texto += ' ';
    texto += paragrafo;
  }
  return texto;
}

bool termo_aceito(const std::optional<TermsAcceptance>& aceite) {
  return aceite && aceite->version >= VERSAO_DO_TERMO;
}

TermsAcceptance aceitar_termo_em(const DataHora& agora) { return TermsAcceptance{VERSAO_DO_TERMO, agora}; }

Json responder_aviso_de_uso(const std::optional<TermsAcceptance>& aceite) {
  Json o = Json::objeto();
  o.com("full", juntar_termo_de_uso())
      .com("short", AVISO_CURTO)
      .com("footer", RODAPE)
      .com("version", VERSAO_DO_TERMO)
      .com("accepted", termo_aceito(aceite))
      .com("acceptedAt", aceite ? Json(texto_da_data_hora(aceite->at)) : Json());
  return o;
}

}  // namespace quorlane

#include "core/llm/ai_settings.hpp"

#include "core/common/text.hpp"

namespace quorlane {

std::string_view rotulo_do_provedor(Provider p) {
  return p == Provider::local ? "servidor local" : "OpenRouter";
}

std::string normalize_base_url(const ia::Settings& ajustes, std::string_view hospedado) {
  if (ajustes.provider != Provider::local) return std::string(hospedado);
  std::string endereco = aparar(ajustes.baseUrl);
  while (!endereco.empty() && endereco.back() == '/') endereco.pop_back();
  if (endereco.empty()) return std::string(kEnderecoLocalPadrao);
  if (endereco.ends_with("/v1")) return endereco;
  return endereco + "/v1";
}

std::string effective_model(const ia::Settings& ajustes) {
  std::string modelo = aparar(ajustes.model);
  if (!modelo.empty()) return modelo;
  return ajustes.provider == Provider::local ? std::string() : std::string(kModeloHospedadoPadrao);
}

Resultado<std::string> check_ai_configured(const ia::Settings& ajustes) {
  if (ajustes.provider == Provider::local) {
    std::string modelo = aparar(ajustes.model);
    if (modelo.empty())
      return falha(
          "escolha o modelo do servidor local em Configurações: o nome precisa ser o mesmo que o "
          "Ollama ou o LM Studio mostra");
    return modelo;
  }
  std::string chave = aparar(ajustes.apiKey);
  if (chave.empty()) return falha("informe a chave do OpenRouter em Configurações");
  return chave;
}

ia::Settings override_ai_settings(const ia::Settings& base, std::optional<Provider> provedor,
                                  std::string_view modelo, std::string_view endereco) {
  ia::Settings a;
  a.apiKey = base.apiKey;
  a.provider = provedor.value_or(base.provider);
  if (!so_espacos(modelo)) {
    a.model = aparar(modelo);
  } else if (!provedor || *provedor == base.provider) {
    a.model = base.model;
  }
  a.baseUrl = so_espacos(endereco) ? base.baseUrl : aparar(endereco);
  return a;
}

std::string mensagem_de_erro_da_ia(std::string_view rotulo, long status, std::string_view corpo) {
  std::string detalhe;
  auto json = ler_json(corpo, {.posicoes = false});
  const Json* mensagem = json ? valor_no_ponteiro(*json, kCaminhoDoDetalhe) : nullptr;
  if (mensagem && mensagem->e_texto())
    detalhe = mensagem->texto();
  else
    detalhe = primeiros_caracteres(corpo, 200);
  const std::string r(rotulo);
  switch (status) {
    case 401:
    case 403: return "o " + r + " recusou a chave: " + detalhe;
    case 402: return "sem créditos no " + r + ": " + detalhe;
    case 404: return "modelo não encontrado: " + detalhe;
    case 413: return "o laudo ficou grande demais para enviar: mande menos páginas por vez";
    case 429: return "o " + r + " pediu para esperar um pouco: " + detalhe;
    default: return "o " + r + " respondeu " + std::to_string(status) + ": " + detalhe;
  }
}

Resultado<std::vector<std::string>> ids_dos_modelos(const Json& resposta) {
  std::vector<std::string> ids;
  const Json* dados = resposta.e_objeto() ? resposta.membro("data") : nullptr;
  if (dados && dados->e_lista()) {
    for (const Json& e : dados->elementos()) {
      const Json* id = e.e_objeto() ? e.membro("id") : nullptr;
      if (id && id->e_texto()) ids.push_back(id->texto());
    }
  }
  if (ids.empty()) return falha("o servidor respondeu, mas não listou modelo nenhum");
  return ids;
}

}  // namespace quorlane

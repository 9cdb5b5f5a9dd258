#include "core/llm/ai_settings.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/common/text.hpp"

namespace quorlane {

namespace {

// Characters that show nothing: a server (or a copy through a web page) may
// slip them into an echoed key.
bool invisivel(UChar32 c) {
  return u_charType(c) == U_FORMAT_CHAR || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// One visible character of a text: its case-folded value and its bytes.
struct CaractereVisivel {
  char32_t dobrado;
  std::size_t inicio, fim;
};

std::vector<CaractereVisivel> caracteres_visiveis(std::string_view texto) {
  std::vector<CaractereVisivel> r;
  const auto n = static_cast<std::int32_t>(texto.size());
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t inicio = i;
    UChar32 c;
    U8_NEXT(texto.data(), i, n, c);
    if (c < 0) {
      // A malformed byte never matches a key character.
      r.push_back({U'\uFFFD', static_cast<std::size_t>(inicio), static_cast<std::size_t>(i)});
      continue;
    }
    if (invisivel(c)) continue;
    r.push_back({static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)), static_cast<std::size_t>(inicio),
                 static_cast<std::size_t>(i)});
  }
  return r;
}

}  // namespace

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

std::string ocultar_chave(std::string_view texto, std::string_view chave) {
  std::u32string dobrada;
  for (const auto& c : caracteres_visiveis(aparar(chave))) dobrada.push_back(c.dobrado);
  if (dobrada.size() < 4) return std::string(texto);
  const std::size_t trecho = std::min<std::size_t>(8, dobrada.size());

  // Every run of `trecho` characters of the key; a longer run of the key in
  // the text is a chain of such windows.
  std::unordered_set<std::u32string_view> janelas;
  const std::u32string_view k(dobrada);
  for (std::size_t i = 0; i + trecho <= k.size(); ++i) janelas.insert(k.substr(i, trecho));

  const auto visiveis = caracteres_visiveis(texto);
  std::u32string t;
  t.reserve(visiveis.size());
  for (const auto& c : visiveis) t.push_back(c.dobrado);
  const std::u32string_view tv(t);
  std::vector<bool> coberto(visiveis.size(), false);
  for (std::size_t i = 0; i + trecho <= tv.size(); ++i)
    if (janelas.contains(tv.substr(i, trecho)))
      std::fill(coberto.begin() + static_cast<std::ptrdiff_t>(i),
                coberto.begin() + static_cast<std::ptrdiff_t>(i + trecho), true);

  // Each covered stretch goes whole, the invisible characters inside it too.
  std::string r;
  std::size_t copiado = 0;
  for (std::size_t i = 0; i < visiveis.size();) {
    if (!coberto[i]) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j + 1 < visiveis.size() && coberto[j + 1]) ++j;
    r.append(texto.substr(copiado, visiveis[i].inicio - copiado));
    r.append(kChaveOculta);
    copiado = visiveis[j].fim;
    i = j + 1;
  }
  r.append(texto.substr(copiado));
  return r;
}

}  // namespace quorlane

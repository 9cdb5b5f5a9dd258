/*
 * Turns parsed Json values into C++ values, or into an error text telling what was found, what was
 * wanted and where. A reader checks the JSON kind first and the content second, and the erro_de_*
 * builders word the failures, adding the position last. That suffix is empty when no position was
 * recorded, so one set of readers serves input with and without positions. Nothing is kept between
 * calls.
 */
#include "core/common/json_readers.hpp"

#include <limits>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"

namespace quorlane {

std::string descrever_valor(const Json& v) {
  switch (v.tipo()) {
    case Json::Tipo::nulo: return "null";
    case Json::Tipo::booleano: return v.booleano() ? "boolean `true`" : "boolean `false`";
    case Json::Tipo::numero: {
      const auto& n = v.numero();
      switch (n.forma) {
        // Printed from the exact 64-bit field, since the double in valor rounds large integers:
        // 9007199254740993 would show as 9007199254740992.
        case Json::Numero::Forma::sem_sinal: return "integer `" + std::to_string(n.sem_sinal) + "`";
        case Json::Numero::Forma::negativo: return "integer `" + std::to_string(n.negativo) + "`";
        case Json::Numero::Forma::real: return "floating point `" + numero_json(n.valor) + "`";
      }
      return {};
    }
    // texto_json supplies the surrounding quotes and escapes quotes and line breaks inside the
    // text.
    case Json::Tipo::texto: return "string " + texto_json(citar_valor(v.texto()));
    case Json::Tipo::lista: return "sequence";
    case Json::Tipo::objeto: return "map";
  }
  return {};
}

// For a value of the wrong JSON kind; erro_de_valor is for the right kind with unacceptable
// content. Read as u8, "x" fails here, while 300 gives "invalid value: integer `300`, expected
// u8".
std::unexpected<std::string> erro_de_tipo(const Json& v, std::string_view esperado) {
  return falha("invalid type: " + descrever_valor(v) + ", expected " + std::string(esperado) +
               sufixo_de_posicao(v.posicao()));
}

std::unexpected<std::string> erro_de_valor(const Json& v, std::string_view esperado) {
  return falha("invalid value: " + descrever_valor(v) + ", expected " + std::string(esperado) +
               sufixo_de_posicao(v.posicao()));
}

// The spelling comes separately from v because in the object form it is the member's key, not v's
// own text. The position is still that of v.
std::unexpected<std::string> erro_de_variante(const Json& v, std::string_view texto,
                                              std::span<const std::string_view> nomes) {
  std::string s = "unknown variant `" + citar_valor(texto) + "`, expected ";
  if (nomes.size() == 1) {
    s += "`" + std::string(nomes[0]) + "`";
  } else if (nomes.size() == 2) {
    s += "`" + std::string(nomes[0]) + "` or `" + std::string(nomes[1]) + "`";
  } else {
    s += "one of ";
    for (std::size_t k = 0; k < nomes.size(); ++k) {
      if (k) s += ", ";
      s += "`" + std::string(nomes[k]) + "`";
    }
  }
  return falha(s + sufixo_de_posicao(v.posicao()));
}

std::unexpected<std::string> erro_de_comprimento(const Json& v, std::size_t achado,
                                                 std::string_view esperado) {
  return falha("invalid length " + std::to_string(achado) + ", expected " + std::string(esperado) +
               sufixo_de_posicao(v.posicao()));
}

// An absent key has no place in the text, so the position is where the enclosing object ended.
std::unexpected<std::string> erro_de_campo_ausente(const Json& objeto, std::string_view chave) {
  return falha("missing field `" + std::string(chave) + "`" + sufixo_de_posicao(objeto.posicao()));
}

std::unexpected<std::string> erro_de_campo_duplicado(const Membro& m) {
  // Points at the key of the member passed in; ler_estrutura passes the repeated one, not the
  // first.
  return falha("duplicate field `" + citar_valor(m.chave) + "`" + sufixo_de_posicao(m.pos_chave));
}

namespace detalhe {
std::string esperado_estrutura(std::string_view nome, std::size_t n) {
  return "struct " + std::string(nome) + " with " + std::to_string(n) +
         (n == 1 ? " element" : " elements");
}
}  // namespace detalhe

Resultado<std::string> ler_texto(const Json& v) {
  if (!v.e_texto()) return erro_de_tipo(v, "a string");
  return v.texto();
}

Resultado<bool> ler_booleano(const Json& v) {
  if (!v.e_booleano()) return erro_de_tipo(v, "a boolean");
  return v.booleano();
}

// Integer literals are accepted too, because valor is filled for every form; beyond 2^53 they may
// be rounded.
Resultado<double> ler_f64(const Json& v) {
  if (!v.e_numero()) return erro_de_tipo(v, "f64");
  return v.numero().valor;
}

namespace {

template <class U>
[[nodiscard]] Resultado<U> ler_sem_sinal(const Json& v, std::string_view nome) {
  // A number in real form is refused as a type error even when it is whole, so 5.0 is not read as
  // 5.
  if (!v.e_numero() || !v.numero().inteiro()) return erro_de_tipo(v, nome);
  const auto& n = v.numero();
  // The sign must be tested as well as the range: a negative number leaves sem_sinal at 0, so -3
  // would otherwise be read as 0. For u8, 255 passes and 256 fails, which keeps the cast below
  // lossless.
  if (n.forma == Json::Numero::Forma::negativo || n.sem_sinal > std::numeric_limits<U>::max())
    return erro_de_valor(v, nome);
  return static_cast<U>(n.sem_sinal);
}

}  // namespace

Resultado<std::uint8_t> ler_u8(const Json& v) { return ler_sem_sinal<std::uint8_t>(v, "u8"); }
Resultado<std::uint32_t> ler_u32(const Json& v) { return ler_sem_sinal<std::uint32_t>(v, "u32"); }
Resultado<std::uint64_t> ler_u64(const Json& v) { return ler_sem_sinal<std::uint64_t>(v, "u64"); }
Resultado<std::uint64_t> ler_usize(const Json& v) { return ler_sem_sinal<std::uint64_t>(v, "usize"); }

Resultado<Dia> ler_dia_json(const Json& v) {
  if (!v.e_texto()) return erro_de_tipo(v, "a day in the form YYYY-MM-DD");
  auto d = ler_dia(v.texto());
  if (!d) return erro_de_valor(v, "a day in the form YYYY-MM-DD");
  return *d;
}

Resultado<DataHora> ler_data_hora_json(const Json& v) {
  constexpr std::string_view kEsperado = "a local date-time in the form YYYY-MM-DDTHH:MM:SS";
  if (!v.e_texto()) return erro_de_tipo(v, kEsperado);
  auto t = ler_data_hora(v.texto());
  if (!t) return erro_de_valor(v, kEsperado);
  return *t;
}

Resultado<Dia> ler_dia_do_argumento(const Json& v) {
  if (!v.e_texto()) return erro_de_tipo(v, "a formatted date string");
  return analisar_dia(v.texto());
}

Resultado<DataHora> ler_data_hora_do_argumento(const Json& v) {
  if (!v.e_texto()) return erro_de_tipo(v, "a formatted date and time string");
  return analisar_data_hora(v.texto());
}

Resultado<std::size_t> ler_variante(const Json& v, std::string_view tipo,
                                    std::span<const std::string_view> nomes) {
  const std::string* texto = nullptr;
  if (v.e_texto()) {
    texto = &v.texto();
  } else if (v.e_objeto() && v.membros().size() == 1 && v.membros()[0].valor.nulo()) {
    texto = &v.membros()[0].chave;
  } else {
    return erro_de_tipo(v, "enum " + std::string(tipo));
  }
  // The index returned follows the caller's order of nomes, so reordering that table changes what
  // the result means.
  for (std::size_t k = 0; k < nomes.size(); ++k)
    if (nomes[k] == *texto) return k;
  return erro_de_variante(v, *texto, nomes);
}

Resultado<std::map<Dia, std::string>> ler_mapa_de_dias(const Json& v) {
  if (!v.e_objeto()) return erro_de_tipo(v, "a map");
  std::map<Dia, std::string> saida;
  for (const Membro& m : v.membros()) {
    auto d = ler_dia(m.chave);
    if (!d) {
      // The key is wrapped in a Json with its own position so that the error quotes the key and
      // points at it, not at the member's value.
      Json chave(m.chave);
      chave.definir_posicao(m.pos_chave);
      return erro_de_valor(chave, "a day in the form YYYY-MM-DD");
    }
    std::string texto;
    QL_TENTAR(texto, ler_texto(m.valor));
    // Assignment through operator[] lets a later duplicate replace the earlier text; emplace would
    // keep the first. The map is ordered by day, so the order of the members is not kept.
    saida[*d] = std::move(texto);
  }
  return saida;
}

}  // namespace quorlane

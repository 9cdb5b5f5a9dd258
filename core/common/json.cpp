/*
 * Parses JSON text into a tree of values, looks values up by key or by pointer, and writes trees
 * back as compact or indented text. Reading is one recursive descent over a single cursor: a byte
 * offset, a line and a column that move together, so a failure can report where it stopped.
 * Failures travel as English text with a position suffix, and a separate step turns that text into
 * Portuguese by matching it exactly against a table. Objects keep their members in insertion
 * order, duplicates included, and lookup, comparison and writing all follow from that. The reader
 * and the string writer share one UTF-8 check, which makes the reader refuse malformed bytes and
 * the writer replace them.
 */
#include "core/common/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/common/numbers.hpp"

namespace quorlane {

// The wording is a contract: erro_de_json_em_portugues searches for these same " at line " and "
// column " fragments to split the position off again. An unknown position yields an empty suffix.
std::string sufixo_de_posicao(Posicao p) {
  if (!p.conhecida()) return {};
  return " at line " + std::to_string(p.linha) + " column " + std::to_string(p.coluna);
}

namespace {

// Every fault the reader names, in the same words.
constexpr std::pair<std::string_view, std::string_view> kFaltasEmPortugues[] = {
    {"EOF while parsing a value", "o texto acabou antes de um valor"},
    {"EOF while parsing a list", "o texto acabou no meio de uma lista"},
    {"EOF while parsing an object", "o texto acabou no meio de um objeto"},
    {"EOF while parsing a string", "o texto acabou no meio de um texto entre aspas"},
    {"expected value", "esperava um valor JSON"},
    {"expected ident", "esperava null, true ou false"},
    {"expected `,` or `]`", "esperava uma vírgula ou o fim da lista"},
    {"expected `,` or `}`", "esperava uma vírgula ou o fim do objeto"},
    {"expected `:`", "esperava dois-pontos depois do nome do campo"},
    {"key must be a string", "o nome do campo precisa vir entre aspas"},
    {"trailing comma", "vírgula sobrando antes do fim"},
    {"trailing characters", "texto sobrando depois do JSON"},
    {"invalid number", "número mal escrito"},
    {"number out of range", "número grande demais"},
    {"invalid escape", "sequência de escape inválida num texto"},
    {"invalid unicode code point", "caractere \\u inválido num texto"},
    {"lone leading surrogate in hex escape", "caractere \\u inválido num texto"},
    {"unexpected end of hex escape", "caractere \\u inválido num texto"},
    {"control character (\\u0000-\\u001F) found while parsing a string",
     "caractere de controle dentro de um texto"},
    {"recursion limit exceeded", "listas e objetos aninhados demais"},
};

// An empty text is not a number here, so a suffix with a missing line or column is not taken for a
// position.
bool so_digitos(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string erro_de_json_em_portugues(std::string_view erro) {
  std::string_view motivo = erro;
  std::string posicao;
  constexpr std::string_view kLinha = " at line ";
  constexpr std::string_view kColuna = " column ";
  // Searches from the end because the position is a suffix; the same words earlier in the message
  // stay part of the reason.
  if (const auto l = erro.rfind(kLinha); l != std::string_view::npos) {
    const std::string_view resto = erro.substr(l + kLinha.size());
    const auto c = resto.find(kColuna);
    if (c != std::string_view::npos && so_digitos(resto.substr(0, c)) &&
        so_digitos(resto.substr(c + kColuna.size()))) {
      motivo = erro.substr(0, l);
      posicao = " na linha " + std::string(resto.substr(0, c)) + ", coluna " +
                std::string(resto.substr(c + kColuna.size()));
    }
  }
  // The match is on the whole reason, so text passed to erro in the reader and its entry in the
  // table must change together.
  for (const auto& [ingles, portugues] : kFaltasEmPortugues)
    if (motivo == ingles) return std::string(portugues) + posicao;
  // An unlisted reason comes back whole, with its English position still attached, so no detail is
  // lost.
  return std::string(erro);
}

// Walks backwards so that the last of several members with the same key wins: {"a":1,"a":2} gives
// 2 for "a". Returns null both when the key is absent and when this value is not an object. The
// pointer refers to storage inside the tree, so it must not outlive it.
const Json* Json::membro(std::string_view chave) const {
  if (!e_objeto()) return nullptr;
  const auto& ms = membros();
  for (auto it = ms.rbegin(); it != ms.rend(); ++it)
    if (it->chave == chave) return &it->valor;
  return nullptr;
}

// Appends without looking for an existing key. Adding a key twice keeps both members: membro then
// finds the newer one, while the writers emit both. Returning *this lets calls be chained.
Json& Json::com(std::string chave, Json valor) {
  membros().push_back(Membro{std::move(chave), std::move(valor), {}});
  return *this;
}

Json& Json::acrescentar(Json valor) {
  elementos().push_back(std::move(valor));
  return *this;
}

// JSON has no spelling for NaN or infinity, so those become null. The overload below treats an
// empty optional the same way.
Json numero_ou_nulo(double v) { return std::isfinite(v) ? Json(v) : Json(); }
Json numero_ou_nulo(const std::optional<double>& v) { return v ? numero_ou_nulo(*v) : Json(); }

Json lista_de_textos(std::span<const std::string> textos) {
  Json lista = Json::lista();
  for (const auto& t : textos) lista.acrescentar(t);
  return lista;
}

// Structural equality that ignores the recorded positions. Member order counts: {"a":1,"b":2}
// differs from {"b":2,"a":1}.
bool operator==(const Json& a, const Json& b) {
  if (a.tipo() != b.tipo()) return false;
  switch (a.tipo()) {
    case Json::Tipo::nulo: return true;
    case Json::Tipo::booleano: return a.booleano() == b.booleano();
    case Json::Tipo::numero: {
      const auto &x = a.numero(), &y = b.numero();
      // Numbers held in different forms are unequal even when their values agree, so an unsigned 1
      // does not equal a real 1. Real values use the plain == of double: NaN differs from itself,
      // and 0.0 equals -0.0.
      if (x.forma != y.forma) return false;
      if (x.forma == Json::Numero::Forma::sem_sinal) return x.sem_sinal == y.sem_sinal;
      if (x.forma == Json::Numero::Forma::negativo) return x.negativo == y.negativo;
      return x.valor == y.valor;
    }
    case Json::Tipo::texto: return a.texto() == b.texto();
    case Json::Tipo::lista: return a.elementos() == b.elementos();
    case Json::Tipo::objeto: {
      const auto &x = a.membros(), &y = b.membros();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].chave != y[i].chave || !(x[i].valor == y[i].valor)) return false;
      return true;
    }
  }
  return false;
}

// --- Reader ----------------------------------------------------------------

namespace {

// Length of the well-formed UTF-8 sequence at the start of `t`, or 0.
std::size_t sequencia_utf8_valida(std::string_view t) {
  // Reads the first byte at once, so the caller must pass a non-empty view. Unsigned bytes keep
  // the range comparisons below correct where char is signed.
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  const unsigned char c = p[0];
  // The bounds test comes first, so a sequence cut off by the end of the text fails instead of
  // reading past it.
  auto cont = [&](std::size_t k) { return k < t.size() && (p[k] & 0xC0) == 0x80; };
  if (c < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which
  // already fit in one byte.
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    // After 0xE0 a second byte below 0xA0 would be an overlong form of a value below 0x800. After
    // 0xED, one from 0xA0 up would encode a surrogate, U+D800 to U+DFFF.
    if (c == 0xE0 && p[1] < 0xA0) return 0;
    if (c == 0xED && p[1] >= 0xA0) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    // The same idea for four bytes: 0xF0 with a second byte below 0x90 is overlong, and 0xF4 with
    // 0x90 or more lies beyond U+10FFFF.
    if (c == 0xF0 && p[1] < 0x90) return 0;
    if (c == 0xF4 && p[1] >= 0x90) return 0;
    return 4;
  }
  return 0;
}



// Deeper nesting than this is refused rather than risking the stack.
constexpr int kProfundidadeMaxima = 128;

// Reads one document per instance. It holds a view, so the text must outlive it. The methods
// consume an offending byte before calling erro, which makes the reported position that of the
// byte itself; at the end of the text it is the last byte consumed.
class Leitor {
 public:
  Leitor(std::string_view texto, OpcoesDeLeitura opcoes) : t_(texto), opcoes_(opcoes) {}

  [[nodiscard]] Resultado<Json> documento() {
    pular_brancos();
    Json v;
    QL_TENTAR(v, valor(0));
    pular_brancos();
    // One value is the whole document: after it only white space may follow, so "1 2" fails at
    // column 3.
    if (i_ < t_.size()) {
      avancar();
      return erro("trailing characters");
    }
    return v;
  }

 private:
  // Position of the last byte consumed.
  Posicao aqui() const { return Posicao{linha_, coluna_ == 0 ? 1 : coluna_}; }

  std::unexpected<std::string> erro(std::string_view motivo) const {
    return falha(std::string(motivo) + sufixo_de_posicao(Posicao{linha_, coluna_}));
  }

  // Needs a byte to be left; callers test fim() first. Columns count bytes. A line break resets
  // the column to 0, so the next byte lands on column 1.
  void avancar() {
    if (t_[i_] == '\n') {
      ++linha_;
      coluna_ = 0;
    } else {
      ++coluna_;
    }
    ++i_;
  }

  bool fim() const { return i_ >= t_.size(); }

  void pular_brancos() {
    while (!fim()) {
      char c = t_[i_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      avancar();
    }
  }

  // Runs after the value has been consumed, so the stored position is that of its last byte: in
  // "[1, 23]" the 23 is marked at column 6, and a list or object at its closing bracket.
  void marcar(Json& v) const {
    if (opcoes_.posicoes) v.definir_posicao(aqui());
  }

  // Chooses the kind of value from its first byte alone. White space must already be skipped,
  // since a blank here counts as "expected value". The depth is that of the enclosing container.
  [[nodiscard]] Resultado<Json> valor(int profundidade) {
    if (fim()) return erro("EOF while parsing a value");
    char c = t_[i_];
    Json v;
    switch (c) {
      case 'n': QL_VERIFICAR(palavra("null")); v = Json(nullptr); break;
      case 't': QL_VERIFICAR(palavra("true")); v = Json(true); break;
      case 'f': QL_VERIFICAR(palavra("false")); v = Json(false); break;
      case '"': {
        avancar();
        std::string s;
        QL_TENTAR(s, texto());
        v = Json(std::move(s));
        break;
      }
      // Each list or object adds one level and scalars add none. The outermost container is level
      // 1, so 128 nested brackets are accepted and the 129th is refused.
      case '[': QL_TENTAR(v, lista(profundidade + 1)); break;
      case '{': QL_TENTAR(v, objeto(profundidade + 1)); break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          QL_TENTAR(v, numero());
          break;
        }
        avancar();
        return erro("expected value");
    }
    marcar(v);
    return v;
  }

  // Consumes before comparing, so the error points at the first wrong letter: "nulo" fails at
  // column 4. Nothing is checked after the word; in "nullx" the x is left for the caller to
  // reject.
  [[nodiscard]] Resultado<void> palavra(std::string_view p) {
    for (char esperado : p) {
      if (fim()) return erro("EOF while parsing a value");
      char c = t_[i_];
      avancar();
      if (c != esperado) return erro("expected ident");
    }
    return {};
  }

  static bool digito(char c) { return c >= '0' && c <= '9'; }

  // Decimal exponent of the first significant digit of a well-formed literal,
  // roughly: positive means the value is at least 1.
  static long ordem_de_grandeza(std::string_view lit) {
    long expoente = 0;
    const auto e = lit.find_first_of("eE");
    if (e != std::string_view::npos) {
      std::string_view x = lit.substr(e + 1);
      const bool menos = !x.empty() && x[0] == '-';
      if (!x.empty() && (x[0] == '-' || x[0] == '+')) x.remove_prefix(1);
      // The cap keeps a very long exponent from overflowing: the running value is at most 100000
      // before each multiplication by ten.
      for (char c : x) expoente = std::min(expoente * 10 + (c - '0'), 100000L);
      if (menos) expoente = -expoente;
      lit = lit.substr(0, e);
    }
    if (!lit.empty() && lit[0] == '-') lit.remove_prefix(1);
    const auto ponto = lit.find('.');
    const std::string_view inteira = lit.substr(0, ponto);
    const auto primeiro = inteira.find_first_not_of('0');
    // Counts integer digits from the first non-zero one: "1e400" gives 400 + 1 = 401.
    if (primeiro != std::string_view::npos) return expoente + static_cast<long>(inteira.size() - primeiro);
    const std::string_view fracao = ponto == std::string_view::npos ? "" : lit.substr(ponto + 1);
    const auto nz = fracao.find_first_not_of('0');
    if (nz == std::string_view::npos) return -100000;  // zero
    // With no integer part, zeros after the point lower the order: "0.001e-400" gives -400 - 2 =
    // -402.
    return expoente - static_cast<long>(nz);
  }

  // Checks the JSON grammar by hand first, then converts the slice. The scan is needed because
  // from_chars also accepts forms that JSON forbids, such as leading zeros.
  Resultado<Json> numero() {
    const std::size_t inicio = i_;
    bool negativo = false, real = false;
    if (t_[i_] == '-') {
      negativo = true;
      avancar();
    }
    if (fim()) return erro("EOF while parsing a value");
    // A leading zero must stand alone before the point or exponent, so "01" is refused at its
    // second digit.
    if (t_[i_] == '0') {
      avancar();
      if (!fim() && digito(t_[i_])) {
        avancar();
        return erro("invalid number");
      }
    } else if (digito(t_[i_])) {
      while (!fim() && digito(t_[i_])) avancar();
    } else {
      avancar();
      return erro("invalid number");
    }
    if (!fim() && t_[i_] == '.') {
      real = true;
      avancar();
      if (fim()) return erro("EOF while parsing a value");
      if (!digito(t_[i_])) {
        avancar();
        return erro("invalid number");
      }
      while (!fim() && digito(t_[i_])) avancar();
    }
    if (!fim() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      real = true;
      avancar();
      if (!fim() && (t_[i_] == '+' || t_[i_] == '-')) avancar();
      if (fim()) return erro("EOF while parsing a value");
      if (!digito(t_[i_])) {
        avancar();
        return erro("invalid number");
      }
      while (!fim() && digito(t_[i_])) avancar();
    }
    const std::string_view lit = t_.substr(inicio, i_ - inicio);
    const char* a = lit.data();
    const char* b = lit.data() + lit.size();
    // Without a point or exponent the number stays an exact integer, signed if it has a minus and
    // unsigned otherwise. 18446744073709551615 fits; one more overflows from_chars and falls
    // through to the double conversion, which may round it.
    if (!real) {
      if (negativo) {
        std::int64_t n = 0;
        auto r = std::from_chars(a, b, n);
        if (r.ec == std::errc() && r.ptr == b) return Json(n);
      } else {
        std::uint64_t n = 0;
        auto r = std::from_chars(a, b, n);
        if (r.ec == std::errc() && r.ptr == b) return Json(n);
      }
      // Integers beyond 64 bits are read as doubles.
    }
    double d = 0;
    auto r = std::from_chars(a, b, d);
    // from_chars gives the same error code for too large and too small, so the decimal order of
    // the literal decides: "1e400" has order 401 and fails, "1e-400" has order -399 and becomes
    // zero.
    if (r.ec == std::errc::result_out_of_range) {
      // Underflow reads as (signed) zero; overflow is a fault.
      if (ordem_de_grandeza(lit) > 0) return erro("number out of range");
      d = negativo ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != b) {
      return erro("invalid number");
    }
    if (!std::isfinite(d)) return erro("number out of range");
    return Json(d);
  }

  // Reads exactly four hex digits, shifting the value by four bits for each. "00e9" gives 0xE9.
  // The result is one UTF-16 unit, which the caller may have to pair with another.
  [[nodiscard]] Resultado<unsigned> hex4() {
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      if (fim()) return falha("EOF while parsing a string" + sufixo_de_posicao(aqui()));
      char c = t_[i_];
      avancar();
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else return erro("invalid escape");
    }
    return v;
  }

  // Encodes one code point in one to four bytes: 0xE9 becomes C3 A9. It does no checking; texto
  // has already refused lone surrogates, and a combined pair cannot exceed 0x10FFFF.
  static void utf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Length of the well-formed UTF-8 sequence at i_, or 0.
  std::size_t sequencia_utf8() const { return sequencia_utf8_valida(t_.substr(i_)); }


  // After the opening quote; consumes the closing one.
  Resultado<std::string> texto() {
    std::string s;
    while (true) {
      // A run of plain ASCII (no quote, backslash or control) goes in at once;
      // it holds no line break, so the column moves by its length.
      std::size_t j = i_;
      while (j < t_.size()) {
        const auto b = static_cast<unsigned char>(t_[j]);
        if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
        ++j;
      }
      if (j > i_) {
        s.append(t_.data() + i_, j - i_);
        coluna_ += static_cast<std::uint32_t>(j - i_);
        i_ = j;
      }
      // The run stopped either at the end of the text or at a byte that needs a decision, so past
      // this test t_[i_] can be read.
      if (fim()) return erro("EOF while parsing a string");
      const unsigned char c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') {
        avancar();
        return s;
      }
      if (c < 0x20) {
        avancar();
        return erro("control character (\\u0000-\\u001F) found while parsing a string");
      }
      if (c == '\\') {
        avancar();
        if (fim()) return erro("EOF while parsing a string");
        const char e = t_[i_];
        avancar();
        switch (e) {
          case '"': s += '"'; break;
          case '\\': s += '\\'; break;
          case '/': s += '/'; break;
          case 'b': s += '\b'; break;
          case 'f': s += '\f'; break;
          case 'n': s += '\n'; break;
          case 'r': s += '\r'; break;
          case 't': s += '\t'; break;
          case 'u': {
            unsigned cp = 0;
            QL_TENTAR(cp, hex4());
            // A low surrogate has meaning only after a high one, so meeting it first is a fault.
            if (cp >= 0xDC00 && cp <= 0xDFFF) return erro("lone leading surrogate in hex escape");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              if (fim() || t_[i_] != '\\') return erro("unexpected end of hex escape");
              avancar();
              if (fim() || t_[i_] != 'u') return erro("unexpected end of hex escape");
              avancar();
              unsigned baixo = 0;
              QL_TENTAR(baixo, hex4());
              if (baixo < 0xDC00 || baixo > 0xDFFF) return erro("lone leading surrogate in hex escape");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (baixo - 0xDC00);
            }
            utf8(s, cp);
            break;
          }
          default: return erro("invalid escape");
        }
        continue;
      }
      const std::size_t n = sequencia_utf8();
      if (n == 0) {
        avancar();
        return erro("invalid unicode code point");
      }
      // Valid multi-byte text is copied unchanged. The cursor is moved by hand, which is sound
      // because such a sequence contains no line break.
      s.append(t_.substr(i_, n));
      // A multi-byte character counts as one byte column per byte.
      coluna_ += static_cast<std::uint32_t>(n);
      i_ += n;
    }
  }

  [[nodiscard]] Resultado<Json> lista(int profundidade) {
    avancar();  // '['
    // The depth is tested before any element is read, so recursion stops here rather than one
    // level further down.
    if (profundidade > kProfundidadeMaxima) return erro("recursion limit exceeded");
    Json::Lista elementos;
    pular_brancos();
    // The empty list is settled before the loop. A ']' seen at the top of the loop can then only
    // come after a comma, which is why it is reported as a trailing comma.
    if (!fim() && t_[i_] == ']') {
      avancar();
      return Json(std::move(elementos));
    }
    while (true) {
      pular_brancos();
      if (fim()) return erro("EOF while parsing a list");
      if (t_[i_] == ']') {
        avancar();
        return erro("trailing comma");
      }
      Json v;
      QL_TENTAR(v, valor(profundidade));
      elementos.push_back(std::move(v));
      pular_brancos();
      if (fim()) return erro("EOF while parsing a list");
      const char c = t_[i_];
      avancar();
      if (c == ']') return Json(std::move(elementos));
      if (c != ',') return erro("expected `,` or `]`");
    }
  }

  // Same shape as lista, with a quoted key and a colon before each value. Repeated keys are not
  // rejected; every member is stored in the order read.
  [[nodiscard]] Resultado<Json> objeto(int profundidade) {
    avancar();  // '{'
    if (profundidade > kProfundidadeMaxima) return erro("recursion limit exceeded");
    Json::Objeto membros;
    pular_brancos();
    if (!fim() && t_[i_] == '}') {
      avancar();
      return Json(std::move(membros));
    }
    while (true) {
      pular_brancos();
      if (fim()) return erro("EOF while parsing an object");
      if (t_[i_] == '}') {
        avancar();
        return erro("trailing comma");
      }
      if (t_[i_] != '"') {
        avancar();
        return erro("key must be a string");
      }
      avancar();
      Membro m;
      QL_TENTAR(m.chave, texto());
      // Must happen before the blanks are skipped: the last byte consumed is still the closing
      // quote of the key, and that is the position kept.
      if (opcoes_.posicoes) m.pos_chave = aqui();
      pular_brancos();
      if (fim()) return erro("EOF while parsing an object");
      if (t_[i_] != ':') {
        avancar();
        return erro("expected `:`");
      }
      avancar();
      pular_brancos();
      QL_TENTAR(m.valor, valor(profundidade));
      membros.push_back(std::move(m));
      pular_brancos();
      if (fim()) return erro("EOF while parsing an object");
      const char c = t_[i_];
      avancar();
      if (c == '}') return Json(std::move(membros));
      if (c != ',') return erro("expected `,` or `}`");
    }
  }

  std::string_view t_;
  OpcoesDeLeitura opcoes_;
  std::size_t i_ = 0;
  // Lines start at 1, while column 0 means that nothing on the current line has been consumed yet.
  std::uint32_t linha_ = 1;
  std::uint32_t coluna_ = 0;
};

}  // namespace

Resultado<Json> ler_json(std::string_view texto, OpcoesDeLeitura opcoes) {
  return Leitor(texto, opcoes).documento();
}

// --- Pointers ----------------------------------------------------------------

const Json* valor_no_ponteiro(const Json& valor, std::string_view ponteiro) {
  // Follows one step per '/'. An empty pointer is the whole value, and any other must begin with
  // '/'. "/a~1b/0" takes member "a/b", then its element 0. Null means that the path does not exist
  // or is malformed. The result points into the given tree.
  const Json* atual = &valor;
  if (ponteiro.empty()) return atual;
  if (ponteiro.front() != '/') return nullptr;
  std::size_t i = 1;
  while (true) {
    const std::size_t fim = std::min(ponteiro.find('/', i), ponteiro.size());
    std::string passo;
    for (std::size_t k = i; k < fim; ++k) {
      // Both escapes are decoded in one pass, so "~01" becomes "~1" and is not decoded again into
      // "/". A '~' before any other character is kept as it is.
      if (ponteiro[k] == '~' && k + 1 < fim && (ponteiro[k + 1] == '0' || ponteiro[k + 1] == '1')) {
        passo += ponteiro[k + 1] == '0' ? '~' : '/';
        ++k;
      } else {
        passo += ponteiro[k];
      }
    }
    if (atual->e_objeto()) {
      // Uses membro, so a repeated key resolves to its last value here too.
      atual = atual->membro(passo);
    } else if (atual->e_lista()) {
      // An index is decimal digits without a leading zero (but "0" itself).
      if (passo.empty() || (passo.size() > 1 && passo[0] == '0') ||
          passo.find_first_not_of("0123456789") != std::string::npos || passo.size() > 18)
        return nullptr;
      // The checks above leave 1 to 18 digits, which fit in 64 bits, so stoull cannot throw.
      const auto indice = std::stoull(passo);
      if (indice >= atual->elementos().size()) return nullptr;
      atual = &atual->elementos()[indice];
    } else {
      return nullptr;
    }
    if (!atual) return nullptr;
    // The end is tested after the step is taken, so a final slash counts as one more, empty step:
    // "/a/" looks for the key "" inside a.
    if (fim == ponteiro.size()) return atual;
    i = fim + 1;
  }
}

// --- Writers -----------------------------------------------------------------

void acrescentar_texto_json(std::string& saida, std::string_view texto) {
  static constexpr char kHex[] = "0123456789abcdef";
  saida += '"';
  std::size_t i = 0;
  while (i < texto.size()) {
    // Plain ASCII goes out in runs.
    std::size_t j = i;
    while (j < texto.size()) {
      const auto b = static_cast<unsigned char>(texto[j]);
      if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
      ++j;
    }
    saida.append(texto.data() + i, j - i);
    i = j;
    // The run may have reached the end of the text, and reading texto[i] would then go past it.
    if (i == texto.size()) break;
    const auto c = static_cast<unsigned char>(texto[i]);
    if (c >= 0x80) {
      // Bytes that are not UTF-8 (a file name from a foreign disk, say) would
      // make the whole text unreadable: each becomes U+FFFD.
      const std::size_t n = sequencia_utf8_valida(texto.substr(i));
      if (n == 0) {
        saida += "\xEF\xBF\xBD";
        // Moves one byte only, so a valid character right after a bad byte is still recognised.
        ++i;
      } else {
        saida.append(texto.data() + i, n);
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': saida += "\\\""; break;
      case '\\': saida += "\\\\"; break;
      case '\b': saida += "\\b"; break;
      case '\f': saida += "\\f"; break;
      case '\n': saida += "\\n"; break;
      case '\r': saida += "\\r"; break;
      case '\t': saida += "\\t"; break;
      default:
        saida += "\\u00";
        saida += kHex[c >> 4];
        saida += kHex[c & 0xF];
    }
    ++i;
  }
  saida += '"';
}

std::string texto_json(std::string_view texto) {
  std::string s;
  acrescentar_texto_json(s, texto);
  return s;
}

namespace {

// Integers are printed from their own 64-bit field without passing through double, so large ones
// keep all their digits.
void escrever_numero(std::string& saida, const Json::Numero& n) {
  switch (n.forma) {
    case Json::Numero::Forma::sem_sinal: saida += std::to_string(n.sem_sinal); break;
    case Json::Numero::Forma::negativo: saida += std::to_string(n.negativo); break;
    case Json::Numero::Forma::real: acrescentar_numero_json(saida, n.valor); break;
  }
}

// Writes v recursively at the end of saida. nivel is the depth of v itself: its children are
// indented one level more, and the closing bracket returns to nivel. Indented, [1] gives "[", then
// "1" after two spaces, then "]", on three lines.
void escrever(std::string& saida, const Json& v, int nivel, bool indentar) {
  auto quebra = [&](int n) {
    if (!indentar) return;
    saida += '\n';
    saida.append(static_cast<std::size_t>(n) * 2, ' ');
  };
  switch (v.tipo()) {
    case Json::Tipo::nulo: saida += "null"; break;
    case Json::Tipo::booleano: saida += v.booleano() ? "true" : "false"; break;
    case Json::Tipo::numero: escrever_numero(saida, v.numero()); break;
    case Json::Tipo::texto: acrescentar_texto_json(saida, v.texto()); break;
    case Json::Tipo::lista: {
      const auto& es = v.elementos();
      saida += '[';
      for (std::size_t k = 0; k < es.size(); ++k) {
        if (k) saida += ',';
        quebra(nivel + 1);
        escrever(saida, es[k], nivel + 1, indentar);
      }
      // Skipped for an empty list, which stays "[]" on one line even when indenting; objects do
      // the same with "{}".
      if (!es.empty()) quebra(nivel);
      saida += ']';
      break;
    }
    case Json::Tipo::objeto: {
      const auto& ms = v.membros();
      saida += '{';
      for (std::size_t k = 0; k < ms.size(); ++k) {
        if (k) saida += ',';
        quebra(nivel + 1);
        acrescentar_texto_json(saida, ms[k].chave);
        saida += indentar ? ": " : ":";
        escrever(saida, ms[k].valor, nivel + 1, indentar);
      }
      if (!ms.empty()) quebra(nivel);
      saida += '}';
      break;
    }
  }
}

}  // namespace

std::string escrever_compacto(const Json& valor) {
  std::string s;
  s.reserve(256);
  escrever(s, valor, 0, false);
  return s;
}

// The output has no line break at its end; a caller that wants one must add it.
std::string escrever_indentado(const Json& valor) {
  std::string s;
  escrever(s, valor, 0, true);
  return s;
}

}  // namespace quorlane

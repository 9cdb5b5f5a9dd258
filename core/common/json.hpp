#pragma once
// JSON: one ordered value type for the whole program (documents, command
// arguments, replies, HTTP bodies), a strict reader and two writers.
//
// The reader keeps members in text order, duplicates included, so that typed
// readers decide what a repeated key means; it tells integer literals from
// float literals and can remember where each value ended in the text, so that
// typed readers can say where a document went wrong.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/common/result.hpp"

namespace quorlane {

// Line and column (1-based, counted in bytes) of the last byte of a value in
// the text it was read from; 0 when the value was not read from text.
struct Posicao {
  std::uint32_t linha = 0;
  std::uint32_t coluna = 0;
  bool conhecida() const { return linha != 0; }
};

// " at line L column C", or "" when the position is unknown.
std::string sufixo_de_posicao(Posicao p);

struct Membro;

class Json {
 public:
  enum class Tipo : std::uint8_t { nulo, booleano, numero, texto, lista, objeto };

  // A number remembers how it was written: integer literals (within 64 bits)
  // keep their exact value, everything else is a double.
  struct Numero {
    enum class Forma : std::uint8_t { sem_sinal, negativo, real };
    Forma forma = Forma::real;
    std::uint64_t sem_sinal = 0;  // Forma::sem_sinal
    std::int64_t negativo = 0;    // Forma::negativo (always < 0)
    double valor = 0.0;           // every form, as a double
    bool inteiro() const { return forma != Forma::real; }
  };

  using Lista = std::vector<Json>;
  using Objeto = std::vector<Membro>;

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool b) : v_(b) {}
  Json(std::string s) : v_(std::move(s)) {}
  Json(std::string_view s) : v_(std::string(s)) {}
  Json(const char* s) : v_(std::string(s)) {}
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Json(I i) : v_(de_inteiro(i)) {}
  Json(double d) : v_(Numero{Numero::Forma::real, 0, 0, d}) {}
  Json(Lista l) : v_(std::move(l)) {}
  Json(Objeto o) : v_(std::move(o)) {}

  static Json lista() { return Json(Lista{}); }
  static Json objeto() { return Json(Objeto{}); }

  Tipo tipo() const { return static_cast<Tipo>(v_.index()); }
  bool nulo() const { return tipo() == Tipo::nulo; }
  bool e_booleano() const { return tipo() == Tipo::booleano; }
  bool e_numero() const { return tipo() == Tipo::numero; }
  bool e_texto() const { return tipo() == Tipo::texto; }
  bool e_lista() const { return tipo() == Tipo::lista; }
  bool e_objeto() const { return tipo() == Tipo::objeto; }

  // Accessors; calling one of the wrong type is a programming error.
  bool booleano() const { return std::get<bool>(v_); }
  const Numero& numero() const { return std::get<Numero>(v_); }
  const std::string& texto() const { return std::get<std::string>(v_); }
  const Lista& elementos() const { return std::get<Lista>(v_); }
  Lista& elementos() { return std::get<Lista>(v_); }
  const Objeto& membros() const { return std::get<Objeto>(v_); }
  Objeto& membros() { return std::get<Objeto>(v_); }

  // The value of the last member with this key (a later duplicate overrides an
  // earlier one, as for command arguments), or nullptr.
  const Json* membro(std::string_view chave) const;

  // Appends a member (object) or an element (list); returns *this.
  Json& com(std::string chave, Json valor);
  Json& acrescentar(Json valor);

  Posicao posicao() const { return pos_; }
  void definir_posicao(Posicao p) { pos_ = p; }

  friend bool operator==(const Json& a, const Json& b);

 private:
  template <class I>
  static Numero de_inteiro(I i) {
    Numero n;
    if constexpr (std::is_signed_v<I>) {
      if (i < 0) {
        n.forma = Numero::Forma::negativo;
        n.negativo = static_cast<std::int64_t>(i);
        n.valor = static_cast<double>(i);
        return n;
      }
    }
    n.forma = Numero::Forma::sem_sinal;
    n.sem_sinal = static_cast<std::uint64_t>(i);
    n.valor = static_cast<double>(n.sem_sinal);
    return n;
  }

  std::variant<std::monostate, bool, Numero, std::string, Lista, Objeto> v_;
  Posicao pos_;
};

struct Membro {
  std::string chave;
  Json valor;
  Posicao pos_chave;  // last byte of the key's closing quote, when read from text
};

// The value at a JSON pointer ("/choices/0/message/content"): object members
// by key ("~1" is "/", "~0" is "~"), list elements by decimal index; nullptr
// when any step is missing. The empty pointer is the value itself.
const Json* valor_no_ponteiro(const Json& valor, std::string_view ponteiro);

// --- Absent values ---------------------------------------------------------

// A double as a JSON value: finite values as numbers, anything else as null.
Json numero_ou_nulo(double v);
Json numero_ou_nulo(const std::optional<double>& v);

// Any other optional value (text, boolean, integer): the value, or null when
// none. Doubles take numero_ou_nulo, which also keeps non-finite values out.
template <class T>
  requires(!std::is_floating_point_v<T>)
Json valor_ou_nulo(const std::optional<T>& v) {
  return v ? Json(*v) : Json();
}

// A list of texts as a JSON array, in order.
Json lista_de_textos(std::span<const std::string> textos);

// --- Reading ---------------------------------------------------------------

struct OpcoesDeLeitura {
  // Remember where each value ended, for error positions. Command arguments
  // are read without, so that their messages carry no position.
  bool posicoes = true;
};

// Reads exactly one JSON value surrounded only by JSON white space. The error
// names the fault and ends with " at line L column C".
[[nodiscard]] Resultado<Json> ler_json(std::string_view texto, OpcoesDeLeitura opcoes = {});

// The reader's description of a fault said in Portuguese, for a text that a
// person reads beside what a model or a server sent: "expected value at line
// 1 column 1" becomes "esperava um valor JSON na linha 1, coluna 1". A
// description it does not know stays as it is.
std::string erro_de_json_em_portugues(std::string_view erro);

// --- Writing ---------------------------------------------------------------

// Compact: no white space outside strings (command replies).
std::string escrever_compacto(const Json& valor);

// Indented: two spaces per level, one member or element per line, "{}" and
// "[]" when empty, no line break after the root (the documents).
std::string escrever_indentado(const Json& valor);

// A JSON string literal, escaped as the documents require ("/" and non-ASCII
// kept as they are; control characters as \b \t \n \f \r or \u00xx).
void acrescentar_texto_json(std::string& saida, std::string_view texto);
std::string texto_json(std::string_view texto);

}  // namespace quorlane

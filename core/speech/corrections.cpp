/*
 * Reads the corrections text into pairs of a wrong and a right form, replaces the wrong forms in a
 * text, and rewrites the corrections text when a pair is taught. Reading and teaching both split
 * lines with separar_correcao and put DEFAULT_CORRECTIONS in place of a blank text.
 * parse_corrections sets the order of the pairs; apply_corrections keeps the order it is given.
 * ensinar_no_texto_de_correcoes does not check its pair, so conferir_correcao_ensinada has to come
 * first.
 */
#include "core/speech/corrections.hpp"

#include <algorithm>

#include <unicode/uchar.h>

#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

const std::string_view DEFAULT_CORRECTIONS =
    "monjaro = Mounjaro\n"
    "munjaro = Mounjaro\n"
    "tirsepatida = tirzepatida\n"
    "tirzepati da = tirzepatida\n"
    "ozempique = Ozempic\n"
    "quorlina = quorlane\n"
    "quorleane = quorlane\n"
    "linfadema = linfedema\n"
    "bioimpedânsia = bioimpedância\n"
    "bioimpedante = bioimpedância\n"
    "dexa = DEXA\n"
    "evorix = Evorix\n"
    "drenagem ilinfática = drenagem linfática\n"
    "eco doppler = ecodoppler\n"
    "eco-doppler = ecodoppler\n"
    "venvance = Venvanse\n"
    "assimoto = Hashimoto\n"
    "ashimoto = Hashimoto\n"
    "hashimotto = Hashimoto\n"
    "levou tiroxina = levotiroxina\n"
    "levo tiroxina = levotiroxina\n"
    "doença seríaca = doença celíaca";

namespace {

constexpr std::string_view kEmBranco = "escreva a palavra errada e a certa";
constexpr std::string_view kSemIgualNemQuebra = "a correção não pode ter “=” nem quebra de linha";

std::optional<Correction> ler_correcao(std::string_view linha) {
  const auto lados = separar_correcao(linha);
  if (!lados) return std::nullopt;
  // Trimming comes before the empty test, so a side made only of blanks drops the line as well.
  Correction c{aparar(lados->antes), aparar(lados->depois)};
  if (c.wrong.empty() || c.right.empty()) return std::nullopt;
  return c;
}

// One character for one: the simple lower-case mapping.
char32_t minuscula(char32_t c) {
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

std::u32string em_minusculas_simples(std::u32string s) {
  // Mapping in place keeps the length, which lets a match be measured by the size of the wrong
  // form.
  for (auto& c : s) c = minuscula(c);
  return s;
}

// Expects the wrong form already in lower case; only the text is folded here. The size test comes
// first so that the loop never reads past the end.
bool casa_em(const std::u32string& texto, std::size_t i, const std::u32string& errada_minuscula) {
  if (i + errada_minuscula.size() > texto.size()) return false;
  for (std::size_t k = 0; k < errada_minuscula.size(); ++k)
    if (minuscula(texto[i + k]) != errada_minuscula[k]) return false;
  return true;
}

std::string aplicar_uma(std::string_view texto, const Correction& c) {
  // Works on whole characters, not UTF-8 bytes, so an accented letter is one step and the
  // neighbours tested below are real characters.
  const std::u32string origem = para_caracteres(texto);
  const std::u32string errada = em_minusculas_simples(para_caracteres(c.wrong));
  const std::u32string certa = para_caracteres(c.right);
  // An empty wrong form could match without moving i forward, and the loop would not end.
  if (errada.empty()) return std::string(texto);
  std::u32string saida;
  saida.reserve(origem.size());
  std::size_t i = 0;
  while (i < origem.size()) {
    const std::size_t fim = i + errada.size();
    // The neighbours are read from the source, not from the output. "dexa" matches at the start of
    // "dexametasona", but the "m" after it is a letter, so the word is copied unchanged.
    if (casa_em(origem, i, errada) && (i == 0 || !letra_ou_digito(origem[i - 1])) &&
        (fim == origem.size() || !letra_ou_digito(origem[fim]))) {
      saida += certa;
      i = fim;
    } else {
      saida.push_back(origem[i]);
      ++i;
    }
  }
  return de_caracteres(saida);
}

}  // namespace

std::optional<LadosDaCorrecao> separar_correcao(std::string_view linha) {
  // Precedence goes by separator, not by position: "a -> b = c" splits at "=" into "a -> b " and "
  // c". Both sides are views into the line, so its text must outlive them.
  for (const std::string_view separador :
       {std::string_view("="), std::string_view("→"), std::string_view("->")}) {
    const std::size_t p = linha.find(separador);
    if (p != std::string_view::npos)
      return LadosDaCorrecao{linha.substr(0, p), linha.substr(p + separador.size())};
  }
  return std::nullopt;
}

std::vector<Correction> parse_corrections(std::string_view texto) {
  std::vector<Correction> lista;
  for (const std::string_view linha :
       dividir_em_linhas(so_espacos(texto) ? DEFAULT_CORRECTIONS : texto))
    if (auto c = ler_correcao(linha)) lista.push_back(std::move(*c));
  // Length is counted in characters: "bioimpedânsia" is 13, though it takes 14 bytes. The stable
  // sort leaves forms of equal length in line order, so of two lines for the same wrong form the
  // earlier is applied first.
  std::stable_sort(lista.begin(), lista.end(), [](const Correction& a, const Correction& b) {
    return contar_caracteres(a.wrong) > contar_caracteres(b.wrong);
  });
  return lista;
}

std::string apply_corrections(std::string_view texto, const std::vector<Correction>& correcoes) {
  std::string resultado(texto);
  // A right form can be changed by a later pair: "abc = de" followed by "de = f" turns "abc" into
  // "f".
  for (const auto& c : correcoes) resultado = aplicar_uma(resultado, c);
  return resultado;
}

Resultado<Correction> conferir_correcao_ensinada(std::string_view de, std::string_view para) {
  Correction c{aparar(de), aparar(para)};
  if (c.wrong.empty() || c.right.empty()) return falha(std::string(kEmBranco));
  // An arrow may stand in either form, because the stored line is written with "=" and that
  // separator is tried first.
  if (c.wrong.find('\n') != std::string::npos || c.wrong.find('=') != std::string::npos ||
      c.right.find('\n') != std::string::npos)
    return falha(std::string(kSemIgualNemQuebra));
  return c;
}

std::string linha_de_correcao(const Correction& c) {
  return c.wrong + " = " + c.right;
}

std::string ensinar_no_texto_de_correcoes(std::string_view atual, const Correction& nova) {
  const std::string errada = minusculas(nova.wrong);
  std::string texto;
  for (const std::string_view linha :
       dividir_em_linhas(so_espacos(atual) ? DEFAULT_CORRECTIONS : atual)) {
    const auto lados = separar_correcao(linha);
    // The loop goes on after a match, so all earlier lines for this wrong form are dropped,
    // whatever their case.
    if (lados && minusculas(aparar(lados->antes)) == errada) continue;
    texto += linha;
    // Each kept line ends with its own break, so the new pair starts on a fresh line: teaching "a
    // = d" over "x = y" and "A = c" leaves "x = y", then "a = d".
    texto += '\n';
  }
  return texto + linha_de_correcao(nova);
}

}  // namespace quorlane

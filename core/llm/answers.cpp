/*
 * Turns a model's loosely written reply into values the program can use. ler_json_da_resposta
 * passes the reply through strip_code_fence and parses what is left; the answer_ functions then
 * pick members out of that value by lists of synonym keys. Report masses, list items and quotes
 * gather in objects the caller owns, changed in place, and nothing is remembered here between
 * calls. Words and list items are compared through normalize_name and lower case, so both sides
 * must take the same path. detect_file_type stands apart and works on raw bytes and a file name.
 */
#include "core/llm/answers.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/evaluations/measure_ranges.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace {

constexpr std::string_view kCerca = "```";
constexpr std::string_view kCercaJson = "```json";

// Changes only the bytes A to Z, so the bytes of a multi-byte UTF-8 letter pass through intact.
char minuscula_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string minusculas_ascii(std::string_view s) {
  std::string saida(s);
  std::transform(saida.begin(), saida.end(), saida.begin(), minuscula_ascii);
  return saida;
}

// A whole number of grams as the warning shows it.
std::string gramas_inteiros(double g) {
  if (std::isnan(g)) return "NaN";
  if (std::isinf(g)) return g < 0 ? "-inf" : "inf";
  return numero_com_virgula(g, 0);
}

bool e_digito(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// --- The JSON object of an answer ------------------------------------------------------

std::string strip_code_fence(std::string_view resposta) {
  // resto below is a view into aparada, which therefore has to stay alive and unchanged until the
  // fence has been dealt with.
  const std::string aparada = aparar(resposta);
  std::string texto = aparada;
  std::string_view resto;
  bool cercada = true;
  // The longer mark is tried first: "```json" also starts with "```", and the other order would
  // leave the word "json" in front of the content.
  if (aparada.starts_with(kCercaJson))
    resto = std::string_view(aparada).substr(kCercaJson.size());
  else if (aparada.starts_with(kCerca))
    resto = std::string_view(aparada).substr(kCerca.size());
  else
    cercada = false;
  if (cercada) {
    // The end is already trimmed, so trimming both ends trims the start.
    const std::string interno = aparar(resto);
    // Without a closing fence texto keeps the whole trimmed answer, opening mark included, and
    // only the brace cut below can remove it.
    if (interno.size() >= kCerca.size() && interno.ends_with(kCerca))
      texto = aparar(std::string_view(interno).substr(0, interno.size() - kCerca.size()));
  }
  const std::size_t abre = texto.find('{');
  const std::size_t fecha = texto.rfind('}');
  // "Segue: {"a":1}. Fim" gives {"a":1}. With no pair in this order the text goes on whole, and
  // the parser reports what is wrong with it.
  if (abre != std::string::npos && fecha != std::string::npos && fecha > abre)
    return texto.substr(abre, fecha - abre + 1);
  return texto;
}

Resultado<Json> ler_json_da_resposta(std::string_view resposta) {
  auto json = ler_json(strip_code_fence(resposta));
  if (!json) return falha("a resposta não veio em JSON: " + erro_de_json_em_portugues(json.error()));
  return json;
}

std::string answer_text(const Json& resposta, Sinonimos chaves) {
  if (!resposta.e_objeto()) return {};
  for (const std::string_view chave : chaves) {
    const Json* v = resposta.membro(chave);
    // Only an absent key leads to the next synonym. A key present with null ends the search with
    // an empty text, unlike in answer_first_text, which goes on looking.
    if (!v) continue;
    switch (v->tipo()) {
      case Json::Tipo::nulo:
        return {};
      case Json::Tipo::texto:
        return aparar(v->texto());
      case Json::Tipo::lista: {
        std::string linhas;
        for (const Json& e : v->elementos()) {
          // Elements that are not strings leave no line behind: ["a", 3, "b"] gives "- a" and "-
          // b", with a break only between them.
          if (!e.e_texto()) continue;
          if (!linhas.empty()) linhas += '\n';
          linhas += "- " + aparar(e.texto());
        }
        return linhas;
      }
      default:
        return escrever_compacto(*v);
    }
  }
  return {};
}

std::optional<std::string> answer_first_text(const Json& resposta, Sinonimos chaves) {
  if (!resposta.e_objeto()) return std::nullopt;
  for (const std::string_view chave : chaves) {
    const Json* v = resposta.membro(chave);
    if (!v || !v->e_texto()) continue;
    std::string t = aparar(v->texto());
    if (!t.empty() && minusculas_ascii(t) != "null") return t;
  }
  return std::nullopt;
}

std::optional<double> answer_number(const Json& valor) {
  if (valor.e_numero()) return valor.numero().valor;
  if (!valor.e_texto()) return std::nullopt;
  const auto n = ler_numero_do_texto(valor.texto());
  // A number read from a text may come out infinite or NaN; it then counts as absent.
  if (!n || !std::isfinite(n->valor)) return std::nullopt;
  return n->valor;
}

// --- Report fields -----------------------------------------------------------------------

std::optional<double> report_mass_g(ContextoDasMassas& contexto, std::string_view rotulo,
                                    std::optional<double> valor) {
  // An absent mass is not an error: it adds neither a filled label nor a warning.
  if (!valor) return std::nullopt;
  double g = *valor;
  // Converted before the range check, so that the check, the returned mass and the warning are all
  // in grams: 1.2 in a report in kilograms is tested as 1200.
  if (contexto.quilogramas) g *= 1000;
  if (dentro_da_faixa_de_medida("tissueMassG", g)) {
    contexto.preenchidos.emplace_back(rotulo);
    return g;
  }
  contexto.avisos.push_back(std::string(rotulo) + ": " + gramas_inteiros(g) +
                            " g está fora do esperado e não foi preenchido");
  return std::nullopt;
}

std::optional<UltrasoundGrade> ultrasound_grade_from_text(std::string_view texto) {
  const std::string t = minusculas(texto);
  // Tested before the digits, so a text with both "normal" and a number gives normal.
  if (t.find("normal") != std::string::npos) return UltrasoundGrade::normal;
  // Only the first digit counts: "grau 2 de 4" is grade 2, and a first digit of 0 gives none even
  // if a valid one follows.
  const auto digito = std::find_if(t.begin(), t.end(), e_digito);
  if (digito == t.end()) return std::nullopt;
  switch (*digito) {
    case '1':
      return UltrasoundGrade::grade1;
    case '2':
      return UltrasoundGrade::grade2;
    case '3':
      return UltrasoundGrade::grade3;
    case '4':
      return UltrasoundGrade::grade4;
    default:
      return std::nullopt;
  }
}

// --- Words ---------------------------------------------------------------------------------

std::vector<std::string> significant_words(std::string_view texto) {
  // Split as whole characters, not UTF-8 bytes, so the minimum of three counts letters.
  const std::u32string caracteres = para_caracteres(minusculas(normalize_name(texto)));
  std::vector<std::string> palavras;
  std::size_t inicio = 0;
  // Runs one step past the last character: the end acts as a separator and closes the final word.
  for (std::size_t i = 0; i <= caracteres.size(); ++i) {
    if (i < caracteres.size() && letra_ou_digito(caracteres[i])) continue;
    // In "dor no joelho" the pieces are 3, 2 and 6 long, so "no" is dropped. Two separators in a
    // row give a length of 0, dropped the same way.
    if (i - inicio >= 3)
      palavras.push_back(de_caracteres(std::u32string_view(caracteres).substr(inicio, i - inicio)));
    inicio = i + 1;
  }
  return palavras;
}

// --- Structured-note values -------------------------------------------------------------

std::optional<std::size_t> field_index(std::string_view chave, std::size_t campos) {
  std::string t = aparar(chave);
  std::string_view resto = t;
  while (!resto.empty() && (resto.front() == 'F' || resto.front() == 'f')) resto.remove_prefix(1);
  // std::from_chars does not accept a leading "+", so one is taken off here; a second one fails
  // the digit test.
  if (resto.starts_with('+')) resto.remove_prefix(1);
  if (resto.empty() || !std::all_of(resto.begin(), resto.end(), e_digito)) return std::nullopt;
  std::size_t n = 0;
  const auto [fim, erro] = std::from_chars(resto.data(), resto.data() + resto.size(), n);
  // A run of digits too long for size_t is reported as an error here and gives none.
  if (erro != std::errc{} || fim != resto.data() + resto.size()) return std::nullopt;
  // Positions are written from 1 and returned from 0: with three fields "F3" gives 2 and "F4"
  // none. Zero must be refused before the subtraction, which would wrap around.
  if (n == 0 || n > campos) return std::nullopt;
  return n - 1;
}

std::string value_text(const Json& valor) {
  switch (valor.tipo()) {
    case Json::Tipo::nulo:
      return {};
    case Json::Tipo::booleano:
      return valor.booleano() ? "sim" : "não";
    case Json::Tipo::texto:
      return aparar(valor.texto());
    default:
      return escrever_compacto(valor);
  }
}

bool same_item(std::string_view a, std::string_view b) {
  return minusculas(normalize_name(a)) == minusculas(normalize_name(b));
}

// The item must not be a view of an element of the same list: erasing moves the strings while the
// comparison is still reading it.
void remove_item(std::vector<std::string>& lista, std::string_view item) {
  std::erase_if(lista, [&](const std::string& x) { return same_item(x, item); });
}

void add_evidence(std::vector<std::string>& citacoes, std::string_view citacao) {
  std::string c = aparar(citacao);
  // The first quotes to arrive are kept; once the field is full, later ones are dropped.
  if (c.empty() || citacoes.size() >= kCitacoesPorCampo) return;
  // Quotes are compared exactly after trimming, so two that differ only in case or accents both
  // stay.
  if (std::find(citacoes.begin(), citacoes.end(), c) != citacoes.end()) return;
  citacoes.push_back(std::move(c));
}

// --- Report files --------------------------------------------------------------------------

ReportFileType detect_file_type(std::string_view b, std::string_view nome) {
  const auto comeca = [&](std::string_view prefixo) { return b.starts_with(prefixo); };
  if (comeca("%PDF")) return ReportFileType::Pdf;
  if (comeca("\xFF\xD8\xFF")) return ReportFileType::Jpeg;
  if (comeca(std::string_view("\x89PNG\r\n\x1A\n", 8))) return ReportFileType::Png;
  if (comeca("GIF87a") || comeca("GIF89a")) return ReportFileType::Gif;
  if (comeca("BM")) return ReportFileType::Bmp;
  // The lengths are given because both signatures hold a zero byte, at which a plain C string
  // would end, leaving "II*" and "MM".
  if (comeca(std::string_view("II*\0", 4)) || comeca(std::string_view("MM\0*", 4)))
    return ReportFileType::Tiff;
  // Twelve bytes guarantee that the four-byte pieces at 4 and 8 are complete.
  if (b.size() >= 12) {
    // RIFF is a container shared with sound and video, so the name at byte 8 has to confirm the
    // picture.
    if (comeca("RIFF") && b.substr(8, 4) == "WEBP") return ReportFileType::Webp;
    if (b.substr(4, 4) == "ftyp") {
      std::vector<std::string_view> marcas;
      const std::size_t fim = std::min<std::size_t>(b.size(), 64);
      // Brands are four bytes each, starting at byte 8; the limit keeps a large file from being
      // walked whole. With 24 bytes the pieces start at 8, 12, 16 and 20.
      for (std::size_t i = 8; i + 4 <= fim; i += 4) marcas.push_back(b.substr(i, 4));
      const auto tem = [&](std::initializer_list<std::string_view> procuradas) {
        return std::any_of(marcas.begin(), marcas.end(), [&](std::string_view m) {
          return std::find(procuradas.begin(), procuradas.end(), m) != procuradas.end();
        });
      };
      // Tested before HEIC because AVIF files commonly list "mif1" too, which the next test would
      // take for Heic.
      if (tem({"avif", "avis"})) return ReportFileType::Avif;
      if (tem({"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1"}))
        return ReportFileType::Heic;
    }
  }
  // Reached when the bytes settled nothing, including an "ftyp" file with none of the brands
  // above. The last dot counts: "exame.final.JPG" is looked up as "jpg".
  const std::size_t ponto = nome.rfind('.');
  if (ponto == std::string_view::npos) return ReportFileType::Unknown;
  const std::string extensao = minusculas(nome.substr(ponto + 1));
  // The count must match the rows: a larger one would add rows with an empty extension and the
  // enum's first value, Pdf, which a name ending in a dot would match.
  static constexpr std::array<std::pair<std::string_view, ReportFileType>, 12> kPorExtensao{{
      {"pdf", ReportFileType::Pdf},
      {"jpg", ReportFileType::Jpeg},
      {"jpeg", ReportFileType::Jpeg},
      {"png", ReportFileType::Png},
      {"webp", ReportFileType::Webp},
      {"gif", ReportFileType::Gif},
      {"bmp", ReportFileType::Bmp},
      {"tif", ReportFileType::Tiff},
      {"tiff", ReportFileType::Tiff},
      {"heic", ReportFileType::Heic},
      {"heif", ReportFileType::Heic},
      {"avif", ReportFileType::Avif},
  }};
  for (const auto& [e, tipo] : kPorExtensao)
    if (e == extensao) return tipo;
  return ReportFileType::Unknown;
}

}  // namespace quorlane

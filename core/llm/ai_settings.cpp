#include "core/llm/ai_settings.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/text.hpp"
#include "core/llm/answers.hpp"

namespace quorlane {

namespace {

// Characters that show nothing, and the blanks and separators a server (or
// a copy through a web page) may slip between the characters of an echoed
// key: left out of the comparison.
bool ignorado(UChar32 c) {
  const std::int8_t tipo = static_cast<std::int8_t>(u_charType(c));
  return tipo == U_FORMAT_CHAR || tipo == U_CONTROL_CHAR || tipo == U_SPACE_SEPARATOR ||
         tipo == U_LINE_SEPARATOR || tipo == U_PARAGRAPH_SEPARATOR || u_isUWhiteSpace(c) ||
         u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool marca_combinante(UChar32 c) {
  return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

// The characters one character of a text counts as: its compatibility form
// (full-width "ｓ" is "s", "ﬁ" is "fi", "𝐬" is "s"), case-folded, without
// combining marks ("é" is "e") and without what `ignorado` leaves out. May
// be none.
void dobrar(UChar32 c, std::u32string& saida) {
  if (c < 0x80) {
    if (!ignorado(c)) saida.push_back(static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    return;
  }
  UErrorCode erro = U_ZERO_ERROR;
  static const icu::Normalizer2* const compatibilidade = icu::Normalizer2::getNFKDInstance(erro);
  icu::UnicodeString s(c);
  // Decomposed, folded, decomposed again: a folded character may itself
  // have a compatibility form.
  for (int passo = 0; passo < 2 && compatibilidade; ++passo) {
    UErrorCode e = U_ZERO_ERROR;
    icu::UnicodeString d = compatibilidade->normalize(s, e);
    if (U_FAILURE(e)) break;
    s = passo == 0 ? d.foldCase(U_FOLD_CASE_DEFAULT) : d;
  }
  for (std::int32_t i = 0; i < s.length();) {
    const UChar32 x = s.char32At(i);
    i += U16_LENGTH(x);
    if (!ignorado(x) && !marca_combinante(x)) saida.push_back(static_cast<char32_t>(x));
  }
}

// The folded form of a text, each folded character with the bytes of the
// character it came from.
struct TextoDobrado {
  std::u32string caracteres;
  std::vector<std::size_t> inicio, fim;  // per folded character
};

int valor_hexadecimal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Decodificado {
  UChar32 c;
  std::size_t fim;  // the byte after the encoded form
};

// "%73", or the UTF-8 bytes of one character each written so ("%C3%A9").
std::optional<Decodificado> decodificar_porcento(std::string_view t, std::size_t i) {
  char bytes[4];
  std::size_t n = 0, j = i;
  while (n < 4 && j + 2 < t.size() && t[j] == '%' && valor_hexadecimal(t[j + 1]) >= 0 &&
         valor_hexadecimal(t[j + 2]) >= 0) {
    bytes[n++] = static_cast<char>(valor_hexadecimal(t[j + 1]) * 16 + valor_hexadecimal(t[j + 2]));
    j += 3;
    const auto b = static_cast<unsigned char>(bytes[0]);
    const std::size_t precisa = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (n < precisa) continue;
    std::int32_t k = 0;
    UChar32 c;
    U8_NEXT(bytes, k, static_cast<std::int32_t>(n), c);
    if (c < 0 || static_cast<std::size_t>(k) != n) return std::nullopt;
    return Decodificado{c, j};
  }
  return std::nullopt;
}

// "&#115;", "&#x73;" (the ";" may be missing) or one of the named
// references a key's characters or its neighbours may come as.
std::optional<Decodificado> decodificar_referencia(std::string_view t, std::size_t i) {
  if (i + 2 >= t.size() || t[i] != '&') return std::nullopt;
  if (t[i + 1] == '#') {
    const bool hexa = t[i + 2] == 'x' || t[i + 2] == 'X';
    std::size_t j = i + (hexa ? 3 : 2);
    const std::size_t inicio = j;
    std::uint32_t valor = 0;
    for (; j < t.size() && j - inicio < 8; ++j) {
      const int d = valor_hexadecimal(t[j]);
      if (d < 0 || (!hexa && d > 9)) break;
      valor = valor * (hexa ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    if (j == inicio || valor > 0x10FFFF || (valor >= 0xD800 && valor <= 0xDFFF)) return std::nullopt;
    if (j < t.size() && t[j] == ';') ++j;
    return Decodificado{static_cast<UChar32>(valor), j};
  }
  static constexpr std::pair<std::string_view, UChar32> kNomes[] = {
      {"amp;", '&'},    {"lt;", '<'},     {"gt;", '>'},      {"quot;", '"'},    {"apos;", '\''},
      {"lowbar;", '_'}, {"UnderBar;", '_'}, {"period;", '.'}, {"colon;", ':'},   {"sol;", '/'},
      {"plus;", '+'},   {"equals;", '='}, {"num;", '#'},     {"percnt;", '%'},  {"excl;", '!'},
      {"quest;", '?'},  {"commat;", '@'}, {"dollar;", '$'},  {"ast;", '*'},     {"comma;", ','},
      {"nbsp;", 0xA0}};
  for (const auto& [nome, c] : kNomes)
    if (t.substr(i + 1, nome.size()) == nome) return Decodificado{c, i + 1 + nome.size()};
  return std::nullopt;
}

// `decodificar`: a character written percent-encoded or as an HTML character
// reference counts as the character itself, its folded form standing for
// all the bytes of its encoded form; a "+" counts as a blank, as in a form
// body.
TextoDobrado dobrar_texto(std::string_view texto, bool decodificar = false) {
  TextoDobrado r;
  const auto n = static_cast<std::int32_t>(texto.size());
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t inicio = i;
    std::optional<Decodificado> d;
    const char b = texto[static_cast<std::size_t>(i)];
    if (decodificar && b == '%') d = decodificar_porcento(texto, static_cast<std::size_t>(i));
    if (decodificar && b == '&') d = decodificar_referencia(texto, static_cast<std::size_t>(i));
    // A form body writes a blank as "+".
    if (decodificar && b == '+') d = Decodificado{' ', static_cast<std::size_t>(i) + 1};
    UChar32 c;
    if (d) {
      c = d->c;
      i = static_cast<std::int32_t>(d->fim);
    } else {
      U8_NEXT(texto.data(), i, n, c);
    }
    if (c < 0) {
      r.caracteres.push_back(U'\uFFFD');  // a malformed byte never matches a key character
    } else {
      dobrar(c, r.caracteres);
    }
    r.inicio.resize(r.caracteres.size(), static_cast<std::size_t>(inicio));
    r.fim.resize(r.caracteres.size(), static_cast<std::size_t>(i));
  }
  return r;
}

// Letters that stand alone between the blanks of a clinical text: words
// ("a", "e", "o", "é"), the "x" of a dose, units and their prefixes (g, h,
// l, m, s, w, µ), vitamins and elements (B, C, D, K, P), roman numerals (I,
// V), a sex (F, M), a count (n), a correlation (r), a z-score, "q" of "q8h"
// or written for "que", the Greek letters of a marker (β-HCG, cadeias κ e
// λ, ω-3). Folded: lower-case, without accents. Only "j" and "y" never do.
constexpr std::u32string_view kLetrasSoltas = U"abcdefghiklmnopqrstuvwxzαβγδκλμω";

// Pairs of letters that stand alone too although a letter of theirs never
// does: "já", "Jr.", a registry's state (CRM-RJ).
constexpr std::u32string_view kParesSoltos[] = {U"ja", U"jr", U"rj"};

bool letra_solta(char32_t c) {
  return kLetrasSoltas.find(c) != std::u32string_view::npos;
}

// Whether a run of letters of a key may be words of a text with its blanks
// left out: three letters or more may be a word or several; one or two
// must be letters or a pair that stand alone.
bool letras_de_texto_comum(std::u32string_view letras) {
  if (letras.size() >= 3) return true;
  if (std::all_of(letras.begin(), letras.end(), letra_solta)) return true;
  return std::find(std::begin(kParesSoltos), std::end(kParesSoltos), letras) != std::end(kParesSoltos);
}

// Whether the folded key may be a clinical text with its blanks left out:
// every run of its letters may be words (letras_de_texto_comum) and no
// hyphen joins two runs of two letters ("sk-or-v1": a text's hyphen joins
// words or numbers, not two abbreviations). Digits and signs are any
// text's: numbers, dates ("2025-03-05"), times ("10:30"), ranges, doses.
bool feita_de_texto_comum(std::u32string_view k) {
  const auto letra = [](char32_t c) { return u_isalpha(static_cast<UChar32>(c)) != 0; };
  std::size_t par_antes = std::u32string_view::npos;  // the hyphen right after a run of two letters
  for (std::size_t i = 0; i < k.size();) {
    if (!letra(k[i])) {
      ++i;
      continue;
    }
    std::size_t fim = i;
    while (fim < k.size() && letra(k[fim])) ++fim;
    const std::u32string_view letras = k.substr(i, fim - i);
    if (!letras_de_texto_comum(letras)) return false;
    const bool par = letras.size() == 2;
    if (par && par_antes != std::u32string_view::npos && par_antes + 1 == i) return false;
    par_antes = par && fim < k.size() && k[fim] == U'-' ? fim : std::u32string_view::npos;
    i = fim;
  }
  return true;
}

// Units a clinical text writes right after a number (folded: lower-case,
// without accents): mass, volume, energy, units of activity, length, power
// and light, time, frequency, pressure, the forms a dose comes in. "x" is a
// multiplier ("3x", "2x/dia").
constexpr std::u32string_view kUnidades[] = {
    U"kg",   U"g",    U"mg",   U"mcg",  U"ug",   U"μg",   U"ng",   U"pg",   U"l",    U"ml",   U"dl",   U"ul",
    U"μl",   U"cc",   U"kcal", U"cal",  U"kj",   U"j",    U"ui",   U"u",    U"mui",  U"meq",  U"mmol", U"umol",
    U"μmol", U"mol",  U"mosm", U"nm",   U"um",   U"μm",   U"mm",   U"cm",   U"m",    U"km",   U"w",    U"mw",
    U"kw",   U"hz",   U"khz",  U"mhz",  U"s",    U"seg",  U"min",  U"h",    U"hs",   U"hr",   U"d",    U"dia",
    U"dias", U"sem",  U"mes",  U"meses", U"a",   U"ano",  U"anos", U"bpm",  U"rpm",  U"irpm", U"mmhg", U"cmh2o",
    U"x",    U"cp",   U"cps",  U"comp", U"cap",  U"caps", U"gt",   U"gts",  U"gota", U"gotas", U"amp", U"fa",
    U"dose", U"doses", U"sache", U"ml/h", U"%"};

// Routes and frequencies that stand between doses: intramuscular,
// endovenous, by mouth, under the skin or the tongue.
constexpr std::u32string_view kVias[] = {U"im", U"ev", U"iv", U"vo", U"sc", U"sl", U"id", U"sn", U"acm"};

// Signs that join numbers and units in a dose or a prescription.
bool sinal_de_dose(char32_t c) {
  return c == U'-' || c == U'/' || c == U'+' || c == U':' || c == U'.' || c == U',' || c == U'(' || c == U')' ||
         c == U';' || c == U'=' || c == U'°' || c == U'º' || c == U'%';
}

bool algarismo(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// Whether the folded key is made only of what a prescription or a dose
// holds between its blanks: numbers, each unit right after a number (or
// after a "/", as in "mg/kg/dia"), the "x" or "q" before a number ("x1000",
// "q8h"), routes ("IM-EV") and the signs between them. The key is read as
// any split into such pieces would read it, so "2808nm" may be "2 808 nm".
bool feita_de_doses(std::u32string_view k) {
  // The kinds of piece a position may follow.
  enum Depois : std::uint8_t { inicio = 1, numero = 2, unidade = 4, barra = 8, sinal = 16, via = 32, prefixo = 64 };
  std::vector<std::uint8_t> pode(k.size() + 1, 0);
  pode[0] = inicio;
  const auto chegar = [&](std::size_t fim, Depois d) { pode[fim] |= d; };
  for (std::size_t i = 0; i < k.size(); ++i) {
    const std::uint8_t aqui = pode[i];
    if (aqui == 0) continue;
    const bool nao_prefixo = (aqui & ~prefixo) != 0;
    // A number: any run of digits ("1.000" and "2,5" are numbers and signs).
    for (std::size_t j = i; j < k.size() && algarismo(k[j]);) chegar(++j, numero);
    if (!nao_prefixo) continue;  // after "x" or "q" only a number
    for (const std::u32string_view u : kUnidades)
      if ((aqui & (numero | barra)) && k.substr(i, u.size()) == u) chegar(i + u.size(), unidade);
    for (const std::u32string_view v : kVias)
      if (k.substr(i, v.size()) == v) chegar(i + v.size(), via);
    if (k[i] == U'x' || k[i] == U'q') chegar(i + 1, prefixo);
    if (k[i] == U'/') chegar(i + 1, barra);
    else if (sinal_de_dose(k[i])) chegar(i + 1, sinal);
  }
  return (pode[k.size()] & ~(prefixo | inicio)) != 0;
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
  if (auto aviso = aviso_da_chave_guardada(chave)) return falha(std::move(*aviso));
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

Resultado<void> conferir_chave_da_ia(std::string_view chave) {
  const std::string aparada = aparar(chave);
  if (aparada.empty()) return {};
  const std::string saida = "; copie de novo a chave inteira, como o site do OpenRouter a mostra";
  for (const char c : aparada)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
      return falha("a chave da IA tem espaços no meio" + saida + ", sem espaços");
  const std::u32string dobrada = dobrar_texto(aparada).caracteres;
  if (dobrada.size() < kMenorChaveDaIa)
    return falha("a chave da IA tem só " + std::to_string(dobrada.size()) +
                 " caracteres, pouco para distingui-la do texto das respostas (as do OpenRouter têm dezenas)" + saida);
  const bool letra = std::any_of(dobrada.begin(), dobrada.end(), [](char32_t c) { return u_isalpha(c); });
  const bool algarismo = std::any_of(dobrada.begin(), dobrada.end(), [](char32_t c) { return u_isdigit(c); });
  if (!letra || !algarismo)
    return falha("a chave da IA parece uma palavra ou um número comum (uma chave mistura letras e algarismos)" +
                 saida);
  // Words and numbers run together ("consulta2025paciente") are what an
  // answer holds with blanks between them ("Consulta 2025 paciente"), and
  // the comparison leaves blanks out. Their letters come in words: three or
  // more in a row make most of the key. A key of the hosted service
  // ("sk-or-v1-" and 64 hexadecimal digits) mixes letters and digits every
  // few characters: rarely a third of it is letters in such rows, never
  // near the 60% refused here.
  std::size_t letras_e_algarismos = 0, em_palavras = 0, seguidas = 0;
  for (const char32_t c : dobrada + U' ') {
    if (u_isalpha(c)) {
      ++seguidas;
    } else {
      if (seguidas >= 3) em_palavras += seguidas;
      seguidas = 0;
    }
    if (u_isalnum(c)) ++letras_e_algarismos;
  }
  if (em_palavras * 5 >= letras_e_algarismos * 3)
    return falha("a chave da IA parece feita de palavras e números comuns, que as respostas também trazem (uma "
                 "chave mistura letras e algarismos a cada poucos caracteres)" +
                 saida);
  if (feita_de_texto_comum(dobrada))
    return falha("a chave da IA parece feita só de números, datas, horas e abreviações comuns, como as de uma dose "
                 "ou de um exame, que as respostas também trazem (a do OpenRouter começa com “sk-or-”)" +
                 saida);
  if (feita_de_doses(dobrada))
    return falha("a chave da IA parece feita só de números com unidades, doses, vezes e vias, como os de uma "
                 "prescrição (“1000mg”, “3x”, “IM”), que as respostas também trazem (a do OpenRouter começa com "
                 "“sk-or-”)" +
                 saida);
  return {};
}

std::optional<std::string> aviso_da_chave_guardada(std::string_view chave) {
  auto conferida = conferir_chave_da_ia(chave);
  if (conferida) return std::nullopt;
  return "a chave do OpenRouter guardada não é usada, porque o app não conseguiria escondê-la do texto das "
         "respostas: " +
         conferida.error();
}

namespace {

bool letra_ou_algarismo(char32_t c) {
  return u_isalnum(static_cast<UChar32>(c));
}

// Whether the bytes [de, ate) of the text, left out of its folded form, part
// two words: anything but combining marks (a blank, a separator, an
// invisible character, an encoded one).
bool separa(std::string_view texto, std::size_t de, std::size_t ate) {
  for (auto i = static_cast<std::int32_t>(de); i < static_cast<std::int32_t>(ate);) {
    UChar32 c;
    U8_NEXT(texto.data(), i, static_cast<std::int32_t>(ate), c);
    if (c < 0 || !marca_combinante(c)) return true;
  }
  return false;
}

}  // namespace

std::string ocultar_chave(std::string_view texto, std::string_view chave) {
  if (!conferir_chave_da_ia(chave)) return std::string(texto);
  const std::u32string k = dobrar_texto(aparar(chave)).caracteres;
  if (k.empty()) return std::string(texto);

  // Each whole key found goes, from the first byte of its first character to
  // the last of its last: whatever was slipped in between (blanks, invisible
  // characters, accents) and the accents on its last character go with it.
  // The text is read as written and with its percent and HTML encodings
  // decoded; a key found either way goes.
  std::vector<std::pair<std::size_t, std::size_t>> trechos;
  for (const bool decodificar : {false, true}) {
    const TextoDobrado t = dobrar_texto(texto, decodificar);
    const std::u32string_view tv(t.caracteres);
    for (std::size_t i = tv.find(k); i != std::u32string_view::npos; i = tv.find(k, i + 1)) {
      const std::size_t j = i + k.size() - 1;  // its last character
      // Inside a longer word or number it is that word, not the key.
      const bool antes = i == 0 || !letra_ou_algarismo(k.front()) || !letra_ou_algarismo(tv[i - 1]) ||
                         separa(texto, t.fim[i - 1], t.inicio[i]);
      const bool depois = j + 1 == tv.size() || !letra_ou_algarismo(k.back()) || !letra_ou_algarismo(tv[j + 1]) ||
                          separa(texto, t.fim[j], t.inicio[j + 1]);
      if (!antes || !depois) continue;
      std::size_t fim = t.fim[j];
      while (fim < texto.size()) {
        const auto n = static_cast<std::int32_t>(texto.size());
        auto p = static_cast<std::int32_t>(fim);
        UChar32 c;
        U8_NEXT(texto.data(), p, n, c);
        if (c < 0 || !marca_combinante(c)) break;
        fim = static_cast<std::size_t>(p);
      }
      trechos.emplace_back(t.inicio[i], fim);
    }
  }
  std::sort(trechos.begin(), trechos.end());

  std::string r;
  std::size_t copiado = 0;
  for (const auto& [inicio, fim] : trechos) {
    if (inicio >= copiado) {
      r.append(texto.substr(copiado, inicio - copiado));
      r.append(kChaveOculta);
    }
    copiado = std::max(copiado, fim);
  }
  r.append(texto.substr(copiado));
  return r;
}

namespace {

// Hides the key in every text and member name below `valor`; whether any held it.
bool ocultar_chave_no_valor(Json& valor, std::string_view chave) {
  bool achou = false;
  const auto ocultar = [&](const std::string& texto) -> std::optional<std::string> {
    std::string oculto = ocultar_chave(texto, chave);
    if (oculto == texto) return std::nullopt;
    achou = true;
    return oculto;
  };
  if (valor.e_texto()) {
    if (auto t = ocultar(valor.texto())) valor = Json(std::move(*t));
  } else if (valor.e_lista()) {
    for (Json& e : valor.elementos()) achou = ocultar_chave_no_valor(e, chave) || achou;
  } else if (valor.e_objeto()) {
    for (Membro& m : valor.membros()) {
      if (auto t = ocultar(m.chave)) m.chave = std::move(*t);
      achou = ocultar_chave_no_valor(m.valor, chave) || achou;
    }
  }
  return achou;
}

}  // namespace

std::string ocultar_chave_na_resposta(std::string_view resposta, std::string_view chave) {
  if (so_espacos(chave)) return std::string(resposta);
  auto json = ler_json(strip_code_fence(resposta), {.posicoes = false});
  if (json && ocultar_chave_no_valor(*json, chave)) return escrever_compacto(*json);
  return ocultar_chave(resposta, chave);
}

}  // namespace quorlane

#include "core/reports/pdf_layout.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"

namespace quorlane {

double mm_para_pontos(double mm) {
  return mm * 72.0 / 25.4;
}

double avanco_de_linha(double pontos) {
  return 0.42 * pontos + 1.6;
}

// --- Cursor --------------------------------------------------------------------

bool descer(CursorDaPagina& cursor, double mm) {
  cursor.y -= mm;
  if (cursor.y >= kLimiteInferiorMm) return false;
  cursor.y = kTopoDoTextoMm;
  ++cursor.paginas;
  return true;
}

bool garantir_espaco(CursorDaPagina& cursor, double altura) {
  if (cursor.y - altura >= kLimiteInferiorMm) return false;
  cursor.y = kTopoDoTextoMm;
  ++cursor.paginas;
  return true;
}

// --- Text ----------------------------------------------------------------------

std::size_t caracteres_por_linha(double pontos) {
  const double n = std::floor(174.0 / (0.19 * pontos));
  return n >= 20.0 ? static_cast<std::size_t>(n) : 20;
}

std::vector<std::string> quebrar_em_linhas(std::string_view texto, double pontos) {
  const std::size_t maximo = caracteres_por_linha(pontos);
  std::vector<std::string> linhas;
  std::string linha;
  std::size_t tamanho = 0;  // characters of `linha`
  for (const auto palavra : dividir_em_palavras(texto)) {
    const std::size_t n = contar_caracteres(palavra);
    if (tamanho > 0 && tamanho + 1 + n <= maximo) {
      linha += ' ';
      linha += palavra;
      tamanho += 1 + n;
      continue;
    }
    if (tamanho > 0) linhas.push_back(std::move(linha));
    linha = std::string(palavra);
    tamanho = n;
  }
  if (tamanho > 0 || linhas.empty()) linhas.push_back(std::move(linha));
  return linhas;
}

std::string formatar_valor(double valor, std::string_view unidade) {
  std::string texto = valor_com_unidade(valor, unidade);
  if (!unidade.empty()) {
    texto += ' ';
    texto += unidade;
  }
  return texto;
}

namespace {

// The code page's bytes 0x80–0x9F; 0 where it has none.
constexpr char16_t kFaixa80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// The byte of a character the code page holds, or 0.
unsigned char byte_winansi(UChar32 c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned k = 0; k < 32; ++k)
    if (kFaixa80[k] != 0 && static_cast<UChar32>(kFaixa80[k]) == c)
      return static_cast<unsigned char>(0x80 + k);
  return 0;
}

// Letters and marks with no decomposition to a base letter, and the dashes
// and quotes that have a plain neighbour in the code page.
struct Substituto {
  char32_t de;
  std::string_view para;  // code-page bytes
};
constexpr Substituto kSubstitutos[] = {
    {U'Ł', "L"},      {U'ł', "l"},       {U'Đ', "D"},      {U'đ', "d"},       {U'Ħ', "H"},
    {U'ħ', "h"},      {U'ı', "i"},       {U'Ŀ', "L"},      {U'ŀ', "l"},       {U'Ŧ', "T"},
    {U'ŧ', "t"},      {U'Ŋ', "N"},       {U'ŋ', "n"},      {U'ĸ', "k"},       {U'ẞ', "\xDF"},
    {U'Ɗ', "D"},      {U'ɗ', "d"},       {U'Ƙ', "K"},      {U'ƙ', "k"},       {U'Ɲ', "N"},
    {U'ɲ', "n"},      {U'Ƴ', "Y"},       {U'ƴ', "y"},      {U'Ə', "E"},       {U'ə', "e"},
    {U'\u2010', "-"}, {U'\u2011', "-"},  {U'\u2012', "-"}, {U'\u2212', "-"},  {U'\u2015', "\x97"},
    {U'\u201B', "'"}, {U'\u201F', "\""}, {U'\u2032', "'"}, {U'\u2033', "\""},
};

const icu::Normalizer2& normalizador(bool nfc) {
  UErrorCode erro = U_ZERO_ERROR;
  const icu::Normalizer2* n =
      nfc ? icu::Normalizer2::getNFCInstance(erro) : icu::Normalizer2::getNFKDInstance(erro);
  return *n;  // ICU's own data, always present
}

bool marca_ou_invisivel(UChar32 c) {
  return (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_CC_MASK | U_GC_CF_MASK)) != 0;
}

// One character that the code page lacks.
void substituir(UChar32 c, std::string& saida) {
  for (const auto& s : kSubstitutos)
    if (static_cast<UChar32>(s.de) == c) {
      saida += s.para;
      return;
    }
  if (u_isUWhiteSpace(c)) {
    saida += ' ';
    return;
  }
  if (marca_ou_invisivel(c)) return;
  // The compatibility decomposition's letters: the base letter of "Ș",
  // full-width forms, ligatures.
  UErrorCode erro = U_ZERO_ERROR;
  const icu::UnicodeString partes = normalizador(false).normalize(icu::UnicodeString(c), erro);
  std::string base;
  for (int32_t i = 0; U_SUCCESS(erro) && i < partes.length(); i = partes.moveIndex32(i, 1)) {
    const UChar32 p = partes.char32At(i);
    if (const unsigned char b = byte_winansi(p); b != 0 && !marca_ou_invisivel(p))
      base += static_cast<char>(b);
  }
  saida += base.empty() ? std::string("?") : base;
}

}  // namespace

std::string texto_em_winansi(std::string_view texto) {
  // Composed first, so that a letter sent as base + accent finds its own byte.
  UErrorCode erro = U_ZERO_ERROR;
  const icu::UnicodeString composto =
      normalizador(true).normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                       texto.data(), static_cast<int32_t>(texto.size()))),
                                   erro);
  std::string saida;
  saida.reserve(texto.size());
  for (int32_t i = 0; i < composto.length(); i = composto.moveIndex32(i, 1)) {
    const UChar32 c = composto.char32At(i);
    if (const unsigned char b = byte_winansi(c); b != 0)
      saida += static_cast<char>(b);
    else
      substituir(c, saida);
  }
  return saida;
}

// --- Heading block ---------------------------------------------------------------

std::vector<LinhaDoBloco> linhas_do_cabecalho(const ReportHeader& cabecalho,
                                              std::string_view titulo, std::string_view paciente,
                                              Dia dia) {
  using F = FonteDoPdf;
  std::vector<LinhaDoBloco> linhas;
  if (!cabecalho.clinic.empty()) linhas.push_back({F::negrito, 13.0, cabecalho.clinic, 7.06});
  if (!cabecalho.clinician.empty()) {
    std::string linha = cabecalho.clinician;
    if (!cabecalho.credential.empty()) linha += " · " + cabecalho.credential;
    linhas.push_back({F::regular, 9.5, std::move(linha), 5.59});
  }
  if (!cabecalho.address.empty()) linhas.push_back({F::regular, 8.5, cabecalho.address, 5.17});
  if (!cabecalho.contact.empty()) linhas.push_back({F::regular, 8.5, cabecalho.contact, 5.17});
  linhas.push_back({F::regular, 0.0, "", 4.0});
  linhas.push_back({F::negrito, 16.0, std::string(titulo), 8.32});
  std::string nome = aparar(paciente);
  if (nome.empty()) nome = "Paciente não informado";
  linhas.push_back({F::regular, 10.5, nome + " · " + formatar_dia(dia, "%d/%m/%Y"), 6.01});
  return linhas;
}

// --- Content-stream operators ------------------------------------------------------

namespace {

std::string numero(double v) {
  return numero_com_ponto(v, 3);
}

std::string pontos_de(double mm) {
  return numero(mm_para_pontos(mm));
}

}  // namespace

std::string operador_de_texto(FonteDoPdf fonte, double pontos, double x_mm, double y_mm,
                              std::string_view texto) {
  const std::string bytes = texto_em_winansi(texto);
  if (bytes.empty()) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const unsigned char b : bytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 0xF];
  }
  const std::string_view recurso = fonte == FonteDoPdf::negrito ? kRecursoNegrito : kRecursoRegular;
  return "BT /" + std::string(recurso) + " " + numero(pontos) + " Tf " + pontos_de(x_mm) + " " +
         pontos_de(y_mm) + " Td <" + hex + "> Tj ET\n";
}

std::string operador_de_linha(std::span<const PontoMm> pontos, double cinza, double largura_pt) {
  if (pontos.size() < 2) return {};
  std::string s = "q " + numero(std::clamp(cinza, 0.0, 1.0)) + " G " + numero(largura_pt) + " w";
  for (std::size_t k = 0; k < pontos.size(); ++k)
    s += " " + pontos_de(pontos[k].x) + " " + pontos_de(pontos[k].y) + (k == 0 ? " m" : " l");
  return s + " S Q\n";
}

std::string operador_de_imagem(std::string_view recurso, double x_mm, double y_mm,
                               double largura_mm, double altura_mm) {
  return "q " + pontos_de(largura_mm) + " 0 0 " + pontos_de(altura_mm) + " " + pontos_de(x_mm) +
         " " + pontos_de(y_mm) + " cm /" + std::string(recurso) + " Do Q\n";
}

// --- JPEG ------------------------------------------------------------------------

Resultado<CabecalhoJpeg> ler_cabecalho_jpeg(std::string_view bytes) {
  const auto recusar = [] { return falha("a imagem não é um JPEG legível"); };
  const auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto u16 = [&](std::size_t i) {
    return static_cast<std::uint32_t>(u8(i) << 8 | u8(i + 1));
  };
  if (bytes.size() < 4 || u8(0) != 0xFF || u8(1) != 0xD8) return recusar();
  CabecalhoJpeg c;
  std::size_t i = 2;
  while (i + 4 <= bytes.size()) {
    if (u8(i) != 0xFF) return recusar();
    const unsigned marcador = u8(i + 1);
    if (marcador == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marcador == 0x01 || (marcador >= 0xD0 && marcador <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    const std::size_t tamanho = u16(i + 2);
    if (tamanho < 2 || i + 2 + tamanho > bytes.size()) return recusar();
    const std::size_t dados = i + 4;
    if (marcador == 0xEE && tamanho >= 7 && bytes.substr(dados, 5) == "Adobe") c.adobe = true;
    const bool quadro = marcador >= 0xC0 && marcador <= 0xCF && marcador != 0xC4 &&
                        marcador != 0xC8 && marcador != 0xCC;
    if (quadro) {
      if (tamanho < 8 || u8(dados) != 8) return recusar();  // 8 bits per sample only
      c.altura = u16(dados + 1);
      c.largura = u16(dados + 3);
      c.componentes = u8(dados + 5);
      if (c.largura == 0 || c.altura == 0 ||
          (c.componentes != 1 && c.componentes != 3 && c.componentes != 4))
        return recusar();
      return c;
    }
    if (marcador == 0xDA || marcador == 0xD9) return recusar();  // image data before any frame
    i += 2 + tamanho;
  }
  return recusar();
}

}  // namespace quorlane

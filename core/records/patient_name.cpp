/*
 * Folds text into name keys, changes its case and tells what a patient folder still holds.
 * normalize_name decomposes the text first, so that an accent becomes a separate mark it can drop,
 * then rebuilds it character by character. It keeps letter case, so names_match lower-cases both
 * keys before comparing them.
 */
#include "core/records/patient_name.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "core/records/history.hpp"

namespace quorlane {

namespace {

// The nine characters a Windows folder name cannot hold.
bool proibido(UChar32 c) {
  switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return false;
  }
}

bool controle(UChar32 c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string normalize_name(std::string_view nome) {
  UErrorCode estado = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(estado);
  const icu::UnicodeString origem = icu::UnicodeString::fromUTF8(
      icu::StringPiece(nome.data(), static_cast<std::int32_t>(nome.size())));
  // If ICU fails, the text goes on undecomposed: separators are still folded, but precomposed
  // accented letters keep their accents.
  icu::UnicodeString decomposto = U_SUCCESS(estado) ? nfd->normalize(origem, estado) : origem;
  if (U_FAILURE(estado)) decomposto = origem;

  icu::UnicodeString chave;
  bool espaco_pendente = false;
  for (std::int32_t i = 0; i < decomposto.length();) {
    const UChar32 c = decomposto.char32At(i);
    i += U16_LENGTH(c);
    if (U_GET_GC_MASK(c) & U_GC_M_MASK) continue;
    if (controle(c) || proibido(c) || u_isUWhiteSpace(c)) {
      // A space is only noted here and written before the next kept character, so none leads or
      // trails and runs become one: " Ana / Lúcia " gives "Ana Lucia".
      espaco_pendente = !chave.isEmpty();
      continue;
    }
    if (espaco_pendente) chave.append(static_cast<UChar>(' '));
    espaco_pendente = false;
    chave.append(c);
  }
  std::string saida;
  chave.toUTF8String(saida);
  return saida;
}

namespace {

// The root locale keeps the result the same whatever the system's language.
std::string mudar_caixa(std::string_view texto, bool para_maiusculas) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(texto.data(), static_cast<std::int32_t>(texto.size())));
  if (para_maiusculas)
    u.toUpper(icu::Locale::getRoot());
  else
    u.toLower(icu::Locale::getRoot());
  std::string saida;
  u.toUTF8String(saida);
  return saida;
}

}  // namespace

std::string minusculas(std::string_view texto) {
  return mudar_caixa(texto, false);
}

std::string maiusculas(std::string_view texto) {
  return mudar_caixa(texto, true);
}

bool names_match(std::string_view a, std::string_view b) {
  const std::string chave_a = minusculas(normalize_name(a));
  // Without this, two names made only of blanks or forbidden characters would count as the same
  // patient.
  if (chave_a.empty()) return false;
  return chave_a == minusculas(normalize_name(b));
}

ConteudoDaPasta folder_contents_check(const std::vector<std::string>& arquivos,
                                      std::uint64_t registros) {
  ConteudoDaPasta c;
  for (const auto& nome : arquivos)
    if (!nome.starts_with('.') && nome != kArquivoDoHistorico) ++c.files;
  c.records = registros;
  // Either count is enough: one "exame.pdf" with 0 records gives true, as do 3 records with no
  // files.
  c.something_remains = c.files > 0 || c.records > 0;
  return c;
}

}  // namespace quorlane

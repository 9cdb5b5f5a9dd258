/*
 * Turns the preferences document into a Prefs and back, and tidies a Prefs before it is saved.
 * Reading runs on tables: a row pairs a JSON key with a presence rule and a reader that fills one
 * member, and the table for Prefs reaches the nested blocks through their own readers. Writing is
 * spelt out by hand in para_json, so a new setting needs both a table row and a line there.
 * Reading, cleaning and writing do not call one another; the caller runs them in turn, and they
 * share nothing but constant tables.
 */
#include "core/records/preferences.hpp"

#include <array>
#include <filesystem>

#include "core/common/json_readers.hpp"
#include "core/common/text.hpp"

namespace quorlane {

namespace {

// Position is the link to the enum: ler_nome casts the index found here to the enumerator, and
// nome_do_provedor indexes with the enumerator. Reordering one side alone would silently swap
// providers.
constexpr std::array<std::string_view, 2> kProvedores{"openRouter", "local"};
// In the order of SpeechModelChoice: "precise" is at index 2 and becomes
// SpeechModelChoice::precise, while "auto" at 0 stands for automatico.
constexpr std::array<std::string_view, 3> kModelosDeFala{"auto", "light", "precise"};

// Enumerated values are texts spelt exactly; the one-member object form that
// other readers take is not a text and is refused here.
template <class E, std::size_t N>
[[nodiscard]] Resultado<E> ler_nome(const Json& v, std::string_view tipo,
                      const std::array<std::string_view, N>& nomes) {
  if (!v.e_texto()) return erro_de_tipo(v, "enum " + std::string(tipo));
  std::size_t k = 0;
  QL_TENTAR(k, ler_variante(v, tipo, nomes));
  // The cast is sound only while E numbers its values from 0 without gaps and has one for each
  // name in the array.
  return static_cast<E>(k);
}

[[nodiscard]] Resultado<Provider> ler_provedor(const Json& v) {
  return ler_nome<Provider>(v, "Provider", kProvedores);
}
[[nodiscard]] Resultado<SpeechModelChoice> ler_modelo_de_fala(const Json& v) {
  return ler_nome<SpeechModelChoice>(v, "SpeechModelChoice", kModelosDeFala);
}

// Every block is an object; the array form of records is not taken here.
template <class T, std::size_t N>
[[nodiscard]] Resultado<T> ler_objeto(const Json& v, std::string_view nome,
                        const std::array<Campo<T>, N>& campos) {
  if (!v.e_objeto()) return erro_de_tipo(v, "struct " + std::string(nome));
  return ler_estrutura<T>(v, nome, campos);
}

// In the tables below, P goes with std::optional members read through ler_opcional, O with members
// that have no usable default, and D with the rest.
constexpr auto O = Presenca::obrigatorio;
constexpr auto P = Presenca::opcional;
constexpr auto D = Presenca::padrao;

using RH = ReportHeader;
// The array size is written by hand: a row too many does not compile, but a size larger than the
// rows compiles and leaves blank rows at the end. Change both together.
const std::array<Campo<RH>, 6> kCamposDoCabecalho{{
    {"clinician", D, &ler_membro<&RH::clinician, ler_texto, RH>},
    {"credential", D, &ler_membro<&RH::credential, ler_texto, RH>},
    {"clinic", D, &ler_membro<&RH::clinic, ler_texto, RH>},
    {"address", D, &ler_membro<&RH::address, ler_texto, RH>},
    {"contact", D, &ler_membro<&RH::contact, ler_texto, RH>},
    {"logoPath", P, &ler_membro<&RH::logoPath, ler_opcional<ler_texto>, RH>},
}};

const std::array<Campo<Template>, 2> kCamposDoModelo{{
    {"name", O, &ler_membro<&Template::name, ler_texto, Template>},
    {"text", O, &ler_membro<&Template::text, ler_texto, Template>},
}};

using IA = ia::Settings;
const std::array<Campo<IA>, 4> kCamposDaIa{{
    {"provider", D, &ler_membro<&IA::provider, ler_provedor, IA>},
    {"apiKey", D, &ler_membro<&IA::apiKey, ler_texto, IA>},
    {"model", D, &ler_membro<&IA::model, ler_texto, IA>},
    {"baseUrl", D, &ler_membro<&IA::baseUrl, ler_texto, IA>},
}};

using TS = transcricao::Settings;
// Keys and their order match the transcricao block in para_json, so what is written there can be
// read back here.
const std::array<Campo<TS>, 16> kCamposDaTranscricao{{
    {"model", D, &ler_membro<&TS::model, ler_modelo_de_fala, TS>},
    {"chartPrompt", D, &ler_membro<&TS::chartPrompt, ler_texto, TS>},
    {"chartPromptReturn", D, &ler_membro<&TS::chartPromptReturn, ler_texto, TS>},
    {"chartModel", D, &ler_membro<&TS::chartModel, ler_texto, TS>},
    {"terms", D, &ler_membro<&TS::terms, ler_texto, TS>},
    {"corrections", D, &ler_membro<&TS::corrections, ler_texto, TS>},
    {"liveEnabled", D, &ler_membro<&TS::liveEnabled, ler_booleano, TS>},
    {"liveTemplate", D, &ler_membro<&TS::liveTemplate, ler_texto, TS>},
    {"liveTemplateReturn", D, &ler_membro<&TS::liveTemplateReturn, ler_texto, TS>},
    {"liveProvider", P, &ler_membro<&TS::liveProvider, ler_opcional<ler_provedor>, TS>},
    {"liveModel", D, &ler_membro<&TS::liveModel, ler_texto, TS>},
    {"liveBaseUrl", D, &ler_membro<&TS::liveBaseUrl, ler_texto, TS>},
    {"teleconsultation", D, &ler_membro<&TS::teleconsultation, ler_booleano, TS>},
    {"silenceStopMinutes", P, &ler_membro<&TS::silenceStopMinutes, ler_opcional<ler_u32>, TS>},
    {"maxMinutes", P, &ler_membro<&TS::maxMinutes, ler_opcional<ler_u32>, TS>},
    {"discardAudio", D, &ler_membro<&TS::discardAudio, ler_booleano, TS>},
}};

using TA = TermsAcceptance;
// Both keys are required, so an acceptance without its version or time is refused instead of
// passing as version 0. Having accepted nothing is told by the absence of the whole block.
const std::array<Campo<TA>, 2> kCamposDoAceite{{
    {"version", O, &ler_membro<&TA::version, ler_u32, TA>},
    {"at", O, &ler_membro<&TA::at, ler_data_hora_json, TA>},
}};

// These block readers give each table the one-argument shape a row takes as a template argument,
// so they must stand before the table for Prefs.
[[nodiscard]] Resultado<ReportHeader> ler_cabecalho(const Json& v) {
  return ler_objeto<ReportHeader>(v, "ReportHeader", kCamposDoCabecalho);
}
[[nodiscard]] Resultado<Template> ler_modelo(const Json& v) {
  return ler_objeto<Template>(v, "Template", kCamposDoModelo);
}
[[nodiscard]] Resultado<ia::Settings> ler_ia(const Json& v) {
  return ler_objeto<ia::Settings>(v, "Settings", kCamposDaIa);
}
[[nodiscard]] Resultado<transcricao::Settings> ler_transcricao(const Json& v) {
  return ler_objeto<transcricao::Settings>(v, "Settings", kCamposDaTranscricao);
}
[[nodiscard]] Resultado<TermsAcceptance> ler_aceite(const Json& v) {
  return ler_objeto<TermsAcceptance>(v, "TermsAcceptance", kCamposDoAceite);
}

// An absent followUpMonths stays none, distinct from a written 0.
const std::array<Campo<Prefs>, 8> kCamposDasPreferencias{{
    {"patientsFolder", P, &ler_membro<&Prefs::patientsFolder, ler_opcional<ler_texto>, Prefs>},
    {"reportHeader", D, &ler_membro<&Prefs::reportHeader, ler_cabecalho, Prefs>},
    {"followUpMonths", P, &ler_membro<&Prefs::followUpMonths, ler_opcional<ler_u32>, Prefs>},
    {"planTemplates", D, &ler_membro<&Prefs::planTemplates, ler_lista<ler_modelo>, Prefs>},
    // An older name of the block; both together count as a repeated key.
    {"ia", D, &ler_membro<&Prefs::ia, ler_ia, Prefs>, "openrouter"},
    {"photoInReport", D, &ler_membro<&Prefs::photoInReport, ler_booleano, Prefs>},
    {"transcricao", D, &ler_membro<&Prefs::transcricao, ler_transcricao, Prefs>},
    {"acceptedTerms", P, &ler_membro<&Prefs::acceptedTerms, ler_opcional<ler_aceite>, Prefs>},
}};

// Template names compare with A to Z folded and every other byte exact.
bool mesmo_nome_de_modelo(std::string_view a, std::string_view b) {
  // Folding maps one byte to one byte, so unequal sizes can never match; this also keeps b[k] in
  // range below. "Retorno" equals "RETORNO", but "É" and "é" differ.
  if (a.size() != b.size()) return false;
  auto dobrar = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t k = 0; k < a.size(); ++k)
    if (dobrar(a[k]) != dobrar(b[k])) return false;
  return true;
}

bool arquivo_existente(const std::string& caminho) {
  std::error_code ec;
  // With the error_code overload, a path that cannot be examined gives false instead of throwing.
  // A folder gives false too.
  return std::filesystem::is_regular_file(std::filesystem::path(caminho), ec);
}

}  // namespace

std::string_view nome_do_provedor(Provider p) {
  // The view points at a string literal, so it stays valid for the whole run.
  return kProvedores[static_cast<std::size_t>(p)];
}

void escrever_provedor(Provider p, std::string& saida) {
  acrescentar_texto_json(saida, nome_do_provedor(p));
}

std::string_view nome_do_modelo_de_fala(SpeechModelChoice m) {
  return kModelosDeFala[static_cast<std::size_t>(m)];
}

Resultado<Prefs> ler_prefs(const Json& v) {
  return ler_objeto<Prefs>(v, "Prefs", kCamposDasPreferencias);
}

std::optional<Prefs> ler_documento_de_preferencias(std::string_view bytes) {
  // The three checks go from bytes to JSON to fields, and each failure ends in the same empty
  // result, so a caller cannot tell which rule was broken.
  if (!utf8_valido(bytes)) return std::nullopt;
  auto json = ler_json(bytes);
  if (!json) return std::nullopt;
  auto prefs = ler_prefs(*json);
  if (!prefs) return std::nullopt;
  return std::move(*prefs);
}

Prefs limpar_preferencias(Prefs p) {
  auto& c = p.reportHeader;
  for (std::string* t : {&c.clinician, &c.credential, &c.clinic, &c.address, &c.contact})
    *t = aparar(*t);
  // The test is made at the moment of cleaning: a logo on a drive that is not reachable then is
  // dropped from the result.
  if (c.logoPath && !arquivo_existente(*c.logoPath)) c.logoPath.reset();

  std::vector<Template> modelos;
  for (auto& m : p.planTemplates) {
    Template limpo{aparar(m.name), aparar(m.text)};
    // Tested after trimming, so a text of spaces counts as blank. Skipping before the name
    // comparison means a blank template does not claim its name: "Rotina" with no text followed by
    // "rotina" with text keeps the second.
    if (limpo.name.empty() || limpo.text.empty()) continue;
    bool repetido = false;
    for (const auto& ficou : modelos)
      repetido = repetido || mesmo_nome_de_modelo(ficou.name, limpo.name);
    // The first of a repeated name wins, with its own spelling, text and place in the list.
    if (!repetido) modelos.push_back(std::move(limpo));
  }
  p.planTemplates = std::move(modelos);

  p.ia.apiKey = aparar(p.ia.apiKey);
  p.ia.model = aparar(p.ia.model);
  p.ia.baseUrl = aparar(p.ia.baseUrl);
  // The prompts, terms, corrections and live texts of this block pass through as held.
  p.transcricao.chartModel = aparar(p.transcricao.chartModel);
  return p;
}

Json escrever_modelos(const std::vector<Template>& modelos) {
  Json lista = Json::lista();
  for (const auto& m : modelos) {
    Json o = Json::objeto();
    o.com("name", m.name).com("text", m.text);
    lista.acrescentar(std::move(o));
  }
  return lista;
}

Json para_json(const Prefs& p) {
  const auto& c = p.reportHeader;
  Json cabecalho = Json::objeto();
  cabecalho.com("clinician", c.clinician)
      .com("credential", c.credential)
      .com("clinic", c.clinic)
      .com("address", c.address)
      .com("contact", c.contact)
      .com("logoPath", valor_ou_nulo(c.logoPath));

  // Written under "ia" even when the block was read from "openrouter", so a saved document carries
  // the newer key alone.
  Json ia = Json::objeto();
  ia.com("provider", nome_do_provedor(p.ia.provider))
      .com("apiKey", p.ia.apiKey)
      .com("model", p.ia.model)
      .com("baseUrl", p.ia.baseUrl);

  const auto& t = p.transcricao;
  Json transcricao = Json::objeto();
  transcricao.com("model", nome_do_modelo_de_fala(t.model))
      .com("chartPrompt", t.chartPrompt)
      .com("chartPromptReturn", t.chartPromptReturn)
      .com("chartModel", t.chartModel)
      .com("terms", t.terms)
      .com("corrections", t.corrections)
      .com("liveEnabled", t.liveEnabled)
      .com("liveTemplate", t.liveTemplate)
      .com("liveTemplateReturn", t.liveTemplateReturn)
      .com("liveProvider", t.liveProvider ? Json(nome_do_provedor(*t.liveProvider)) : Json())
      .com("liveModel", t.liveModel)
      .com("liveBaseUrl", t.liveBaseUrl)
      .com("teleconsultation", t.teleconsultation)
      .com("silenceStopMinutes", valor_ou_nulo(t.silenceStopMinutes))
      .com("maxMinutes", valor_ou_nulo(t.maxMinutes))
      .com("discardAudio", t.discardAudio);

  // Stays null unless terms were accepted, which reads back as none.
  Json aceite;
  if (p.acceptedTerms) {
    aceite = Json::objeto();
    aceite.com("version", p.acceptedTerms->version)
        .com("at", texto_da_data_hora(p.acceptedTerms->at));
  }

  Json o = Json::objeto();
  o.com("patientsFolder", valor_ou_nulo(p.patientsFolder))
      .com("reportHeader", std::move(cabecalho))
      .com("followUpMonths", valor_ou_nulo(p.followUpMonths))
      .com("planTemplates", escrever_modelos(p.planTemplates))
      .com("ia", std::move(ia))
      .com("photoInReport", p.photoInReport)
      .com("transcricao", std::move(transcricao))
      .com("acceptedTerms", std::move(aceite));
  return o;
}

std::string escrever_preferencias_json(const Prefs& p) {
  // Works on a copy so that the caller's Prefs keeps its key. Reading this text back gives an
  // empty apiKey, which the caller has to fill again.
  Prefs sem_chave = p;
  sem_chave.ia.apiKey.clear();
  return escrever_indentado(para_json(sem_chave));
}

}  // namespace quorlane

#pragma once
// The preferences document "preferencias.json": every setting of the program,
// read anew by every use. Defaults are what a missing or unusable document
// yields.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

struct ReportHeader {
  std::string clinician;
  std::string credential;
  std::string clinic;
  std::string address;
  std::string contact;
  std::optional<std::string> logoPath;
};

struct Template {
  std::string name;
  std::string text;
};

enum class Provider : std::uint8_t { openRouter, local };
enum class SpeechModelChoice : std::uint8_t { automatico, light, precise };  // "auto", "light", "precise"

namespace ia {
struct Settings {
  Provider provider = Provider::openRouter;
  std::string apiKey;  // held in the credential store, never in the document
  std::string model;
  std::string baseUrl;
};
}  // namespace ia

namespace transcricao {
struct Settings {
  SpeechModelChoice model = SpeechModelChoice::automatico;
  std::string chartPrompt;
  std::string chartPromptReturn;
  std::string chartModel;
  std::string terms;
  std::string corrections;
  bool liveEnabled = false;
  std::string liveTemplate;
  std::string liveTemplateReturn;
  std::optional<Provider> liveProvider;
  std::string liveModel;
  std::string liveBaseUrl;
  bool teleconsultation = false;
  std::optional<std::uint32_t> silenceStopMinutes;
  std::optional<std::uint32_t> maxMinutes;
  bool discardAudio = false;
};
}  // namespace transcricao

struct TermsAcceptance {
  std::uint32_t version = 0;
  DataHora at;
};

struct Prefs {
  std::optional<std::string> patientsFolder;
  ReportHeader reportHeader;
  std::optional<std::uint32_t> followUpMonths;
  std::vector<Template> planTemplates;
  ia::Settings ia;
  bool photoInReport = false;
  transcricao::Settings transcricao;
  std::optional<TermsAcceptance> acceptedTerms;
};

// --- Names -------------------------------------------------------------------

std::string_view nome_do_provedor(Provider p);  // "openRouter" / "local"
// Appends the provider as a JSON string; the document and the replies share it.
void escrever_provedor(Provider p, std::string& saida);
std::string_view nome_do_modelo_de_fala(SpeechModelChoice m);  // "auto" / "light" / "precise"

// --- Reading -------------------------------------------------------------------

// Strict reading, the same for the document and the argument of
// salvar_preferencias: objects only, every key optional (a template needs name
// and text, a terms acceptance version and at), null only where a value is
// optional, whole numbers as integer literals within 32 bits, names spelt
// exactly, a repeated key refused ("ia" and "openrouter" are one key).
[[nodiscard]] Resultado<Prefs> ler_prefs(const Json& v);

// The document's bytes read by the rules above; none when they are not UTF-8,
// not exactly one JSON value or break any rule. Nothing is normalised.
std::optional<Prefs> ler_documento_de_preferencias(std::string_view bytes);

// --- Cleaning --------------------------------------------------------------------

// What every save does before writing: header texts trimmed, a logo that is not
// an existing file dropped, templates trimmed with blank and repeated names
// dropped (A to Z compared without case), the ia texts and chartModel trimmed.
Prefs limpar_preferencias(Prefs p);

// --- Writing ---------------------------------------------------------------------

// Every key in document order, absent values as null; apiKey as held.
Json para_json(const Prefs& p);

// Templates as an array of {name, text} in list order.
Json escrever_modelos(const std::vector<Template>& modelos);

// The document text: indented, with apiKey always written empty (the key
// lives in the credential store).
std::string escrever_preferencias_json(const Prefs& p);

}  // namespace quorlane

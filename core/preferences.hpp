#pragma once
// The preferences document "preferencias.json": every setting of the program,
// read anew by every use. Defaults are what a missing or unusable document
// yields.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data_hora.hpp"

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

}  // namespace quorlane

#pragma once
// Loading and saving the preferences of the running application. The
// document lives in the data folder; the language-model API key lives in the
// credential store and is put into (and taken out of) the value here.

#include <filesystem>
#include <functional>
#include <mutex>

#include "app/application.hpp"
#include "core/common/result.hpp"
#include "core/records/patients_folder.hpp"
#include "core/records/preferences.hpp"

namespace quorlane {

// <data folder>/preferencias.json, or the message when there is no data folder.
[[nodiscard]] Resultado<std::filesystem::path> caminho_das_preferencias(const Aplicativo& app);

// The preferences as stored, or the defaults on any failure; never fails.
// apiKey comes from the credential store; a key still found in the document
// is moved into the store and the document rewritten without it.
Prefs carregar_preferencias(Aplicativo& app);

// The document's settings alone, apiKey left empty and the credential store
// not asked: for the frequent reads that need no key (the patient folder is
// resolved at every keystroke of the patient field). Never fails.
Prefs carregar_preferencias_sem_chave(const Aplicativo& app);

// The key stored now, trimmed: the document's while an older one still
// holds it, else the credential store's (empty when there is none or it
// cannot be read). Asking it changes nothing of what a later save does with
// an empty key.
std::string ler_chave_guardada(Aplicativo& app);

// Cleans, stores the key, writes the whole document and returns the cleaned
// value (apiKey included).
[[nodiscard]] Resultado<Prefs> gravar_preferencias(Aplicativo& app, Prefs prefs);

// One load-change-save under the process-wide preferences lock, so that two
// changes never undo one another: aceitar_termo, ensinar_correcao and the like.
[[nodiscard]] Resultado<Prefs> alterar_preferencias(Aplicativo& app, const std::function<void(Prefs&)>& mudanca);

// What the program remembers of the patients folder, read from its
// document beside the preferences (kArquivoDaLembranca); none when there is
// none or it cannot be read (then nothing is remembered, as before the
// first look).
std::optional<LembrancaDaPasta> carregar_lembranca_da_pasta(const Aplicativo& app);

// Writes that document whole, under the lock of every save of the
// preferences. A failure leaves the one before it, and the next look that
// finds the folder changed tries again.
void lembrar_pasta_de_pacientes(const Aplicativo& app, const LembrancaDaPasta& lembranca);

// The process-wide lock that every save and every load-change-save holds
// (with it, the outermost holder takes the data folder's lock, which other
// processes take too).
std::recursive_mutex& trava_das_preferencias();

}  // namespace quorlane

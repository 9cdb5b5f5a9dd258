#pragma once
// The application handle that every command, task and thread reaches: the
// data folder, the three managed states, the event sink and the task pool.
// The desktop shell and quorlane-cli each build one.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/speech/model_catalogue.hpp"
#include "app/state.hpp"
#include "app/task_pool.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/records/preferences.hpp"
#include "platform/audio/capture.hpp"
#include "platform/credentials/credentials.hpp"
#include "platform/opener/opener.hpp"
#include "platform/shell/protocol.hpp"
#include "platform/volumes/volumes.hpp"

namespace quorlane {

// Lets the page show photos below the patients folder and the report logo;
// the window fills it, and it runs after every successful save of the
// preferences. Its failures are its own business.
using PermissaoDePastaELogo = std::function<void(const Prefs&)>;

struct OpcoesDoAplicativo {
  std::filesystem::path pasta_de_dados;
  EmissorDeEventos emitir;  // none: events are dropped
  unsigned trabalhadores = 8;
  // The speech-model files to download and load; tests give their own.
  CatalogoDeModelos modelos_de_fala = catalogo_de_fabrica();
  // Microphone and computer audio; none: PulseAudio. Tests give WAV files.
  std::shared_ptr<PlataformaDeAudio> audio = nullptr;
  // Where the language-model API key lives; none: no store can be reached.
  std::shared_ptr<CofreDeCredenciais> credenciais = nullptr;
  PermissaoDePastaELogo permitir_pasta_e_logo = nullptr;  // none: nothing to allow
  // Shows folders in the file manager; none: the desktop's.
  std::shared_ptr<Abridor> abridor = nullptr;
  // The certificate authorities that the HTTPS clients trust (a PEM file);
  // none: the system's. Tests give the one of their local server.
  std::filesystem::path autoridades_confiaveis = {};
  // The mounted media where scale cards are looked for; none: the system's.
  std::shared_ptr<Volumes> volumes = nullptr;
  // The program's arguments after its name (the first may name a card).
  std::vector<std::string> argumentos = {};
  // The hosted language-model service's address; none: the build's. Only
  // tests give another, as a C++ value: nothing a user or the environment
  // sets can send the API key elsewhere.
  std::string endereco_hospedado = {};
};

// What this run last learnt of the credential store's key. A key that could
// not be read must not be removed by a later save of a form that showed it
// empty.
enum class ConhecimentoDaChave : std::uint8_t { nada, leitura_falhou, sem_chave, com_chave };

class Aplicativo {
 public:
  explicit Aplicativo(OpcoesDoAplicativo opcoes);
  ~Aplicativo();

  // The per-user application data folder (preferences, index, models).
  const std::filesystem::path& pasta_de_dados() const { return pasta_de_dados_; }

  ErroDoBanco& erro_do_banco() { return erro_do_banco_; }
  Transcricao& transcricao() { return transcricao_; }
  Estruturado& estruturado() { return estruturado_; }

  void emitir(std::string_view evento, const Json& dados) const;

  // The credential store, or nullptr when none is configured.
  CofreDeCredenciais* credenciais() const { return credenciais_.get(); }
  std::atomic<ConhecimentoDaChave>& conhecimento_da_chave() { return conhecimento_da_chave_; }

  // Runs the window's hook, if any; never throws.
  void permitir_pasta_e_logo(const Prefs& prefs) const;
  // For a window that is built after the application handle.
  void definir_permitir_pasta_e_logo(PermissaoDePastaELogo f) { permitir_pasta_e_logo_ = std::move(f); }

  Abridor& abridor() { return *abridor_; }

  PoolDeTarefas& tarefas() { return *tarefas_; }

  const CatalogoDeModelos& modelos_de_fala() const { return modelos_de_fala_; }
  const std::filesystem::path& autoridades_confiaveis() const { return autoridades_confiaveis_; }
  const std::string& endereco_hospedado() const { return endereco_hospedado_; }
  PlataformaDeAudio& audio() { return *audio_; }
  const std::shared_ptr<Volumes>& volumes() const { return volumes_; }
  const std::vector<std::string>& argumentos_do_programa() const { return argumentos_; }

 private:
  std::filesystem::path pasta_de_dados_;
  EmissorDeEventos emitir_;
  CatalogoDeModelos modelos_de_fala_;
  std::filesystem::path autoridades_confiaveis_;
  std::string endereco_hospedado_;
  std::shared_ptr<PlataformaDeAudio> audio_;
  std::shared_ptr<CofreDeCredenciais> credenciais_;
  std::shared_ptr<Volumes> volumes_;
  std::vector<std::string> argumentos_;
  std::atomic<ConhecimentoDaChave> conhecimento_da_chave_{ConhecimentoDaChave::nada};
  PermissaoDePastaELogo permitir_pasta_e_logo_;
  std::shared_ptr<Abridor> abridor_;
  ErroDoBanco erro_do_banco_;
  Transcricao transcricao_;
  Estruturado estruturado_;
  std::unique_ptr<PoolDeTarefas> tarefas_;
};

// $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier>.
std::filesystem::path pasta_de_dados_padrao();

// A folder of the data folder ("modelos", "gravacoes"), created with every
// missing parent. Errors: "não achei a pasta de dados do app: ..." without a
// data folder, else `falha_ao_criar` followed by the system's text.
[[nodiscard]] Resultado<std::filesystem::path> criar_pasta_nos_dados(const Aplicativo& app, std::string_view nome,
                                                                   std::string_view falha_ao_criar);

inline constexpr std::string_view kIdentificadorDoAplicativo = "br.quorlane.tools";

}  // namespace quorlane

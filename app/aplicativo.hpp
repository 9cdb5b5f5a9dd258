#pragma once
// The application handle that every command, task and thread reaches: the
// data folder, the three managed states, the event sink and the task pool.
// The desktop shell and quorlane-cli each build one.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "app/catalogo_de_modelos.hpp"
#include "app/estado.hpp"
#include "app/pool.hpp"
#include "core/json.hpp"
#include "platform/audio/captura.hpp"

namespace quorlane {

// Receives every event for the page; may be called from any thread and must
// not wait for the main thread.
using EmissorDeEventos = std::function<void(std::string_view nome, const Json& dados)>;

struct OpcoesDoAplicativo {
  std::filesystem::path pasta_de_dados;
  EmissorDeEventos emitir;  // none: events are dropped
  unsigned trabalhadores = 8;
  // The speech-model files to download and load; tests give their own.
  CatalogoDeModelos modelos_de_fala = catalogo_de_fabrica();
  // Microphone and computer audio; none: PulseAudio. Tests give WAV files.
  std::shared_ptr<PlataformaDeAudio> audio = nullptr;
};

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

  PoolDeTarefas& tarefas() { return *tarefas_; }

  const CatalogoDeModelos& modelos_de_fala() const { return modelos_de_fala_; }
  PlataformaDeAudio& audio() { return *audio_; }

 private:
  std::filesystem::path pasta_de_dados_;
  EmissorDeEventos emitir_;
  CatalogoDeModelos modelos_de_fala_;
  std::shared_ptr<PlataformaDeAudio> audio_;
  ErroDoBanco erro_do_banco_;
  Transcricao transcricao_;
  Estruturado estruturado_;
  std::unique_ptr<PoolDeTarefas> tarefas_;
};

// $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier>.
std::filesystem::path pasta_de_dados_padrao();

inline constexpr std::string_view kIdentificadorDoAplicativo = "br.quorlane.tools";

}  // namespace quorlane

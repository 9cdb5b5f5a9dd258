// quorlane-cli: runs one command through the real dispatcher against a data
// folder, as the page would, and prints the answer.
//
//   quorlane-cli [--data-dir DIR] [--modelos-de-fala=FILE] call NAME 'JSON' [NAME 'JSON' ...]
//   quorlane-cli [--data-dir DIR] [--modelos-de-fala=FILE] call -
//   quorlane-cli versoes      (the speech libraries built in)
//   quorlane-cli [--data-dir DIR] guardar-registro NOME 'RECORD'
//
// "call -" reads the commands from standard input, one "NAME JSON" per line,
// and runs each as its line arrives, in one application: a script can start a
// recording, play sound, and stop it when it chooses. --modelos-de-fala names
// a catalogue of speech models (a JSON list of four entries with file, url,
// sha256, purpose and bytes: detector, speaker model, precise model, light
// model) in place of the program's own, so that a recording runs on the
// synthetic test models (make-tiny-whisper-model, make-tiny-speaker-model)
// placed in DIR/modelos.
//
// guardar-registro stores one record (the history document's form of a
// record) for the patient NOME exactly as the storing commands end: the
// patient folder, the record store and the mirror into the measures index.
// It prints the stored history; a failed mirror's text goes to standard
// error as "erro do banco: TEXT" (the store itself still succeeds).
//
// The reply goes to standard output as compact JSON (exit 0); a rejection goes
// to standard error as its text (exit 1). Asynchronous commands are waited
// for. Several commands after "call" run one after the other in one
// application, so that they share its state (an open structured note); the
// exit is 1 when any was rejected. Events go to standard error, one per line:
// "evento NAME JSON".
// QUORLANE_AGORA="YYYY-MM-DDTHH:MM:SS" fixes the clock.
// QUORLANE_MIDIAS="DIR:DIR" makes those folders the inserted media (in that
// order) for the scale-card commands, in place of the mounted ones.
//
// The language-model API key goes to the desktop's credential store (the
// Secret Service, through libsecret), as in the application. Without a
// session bus or a keyring the store cannot be reached, and then:
// ler_preferencias answers an empty apiKey; salvar_preferencias with an empty
// apiKey saves (there is no known key to remove); salvar_preferencias with a
// key is rejected with the store's text and writes nothing; a key found in an
// old "preferencias.json" stays in use and in the file until a store is
// reachable. To try the store by hand:
//   dbus-run-session -- bash -c 'echo -n x | gnome-keyring-daemon --unlock
//     --components=secrets >/dev/null; quorlane-cli ...'   (one line)

#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "app/application.hpp"
#include "app/dispatch/dispatcher.hpp"
#include "app/records/measures_index.hpp"
#include "app/records/record_store.hpp"
#include "app/speech/engine/cpu_backend.hpp"
#include "app/speech/engine/versions.hpp"
#include "app/speech/model_catalogue.hpp"
#include "core/common/text.hpp"
#include "platform/clock/clock.hpp"
#include "platform/credentials/credentials.hpp"
#include "platform/volumes/volumes_fixed.hpp"

namespace {

int uso() {
  std::cerr << "uso: quorlane-cli [--data-dir PASTA] [--modelos-de-fala=CATALOGO] call NOME 'JSON' [NOME 'JSON' ...]\n"
               "     quorlane-cli [--data-dir PASTA] [--modelos-de-fala=CATALOGO] call -   (NOME JSON por linha)\n"
               "     quorlane-cli [--data-dir PASTA] guardar-registro PACIENTE 'REGISTRO'\n"
               "     quorlane-cli versoes\n";
  return 2;
}

// Stores one record for a patient, as a storing command would.
int guardar_registro(quorlane::Aplicativo& app, const std::string& paciente, const quorlane::Json& json) {
  using namespace quorlane;
  auto registro = ler_record(json);
  if (!registro) {
    std::cerr << "registro inválido: " << registro.error() << "\n";
    return 2;
  }
  auto pasta = garantir_pasta_do_paciente(app, paciente);
  if (!pasta) {
    std::cerr << pasta.error() << "\n";
    return 1;
  }
  auto historico = gravar_registro(app, paciente, *pasta, std::move(*registro));
  if (!historico) {
    std::cerr << historico.error() << "\n";
    return 1;
  }
  if (auto erro = ler_erro_do_banco(app)) std::cerr << "erro do banco: " << *erro << "\n";
  std::cout << escrever_compacto(para_json(*historico)) << "\n";
  return 0;
}

// Runs one command and prints its answer; 0 when it was accepted.
int chamar(quorlane::Aplicativo& app, std::mutex& saida, const std::string& nome, quorlane::Json argumentos) {
  using namespace quorlane;
  if (nome.starts_with("plugin:")) {
    std::cerr << "os serviços da janela (" << nome << ") não existem fora dela\n";
    return 1;
  }
  std::promise<Resposta> prometida;
  auto futura = prometida.get_future();
  Chamada chamada{nome, std::move(argumentos),
                  CanalDeResposta([&prometida](Resposta r) { prometida.set_value(std::move(r)); })};
  if (!despachar_comando(app, std::move(chamada))) {
    std::cerr << texto_de_comando_inexistente(nome) << "\n";
    return 1;
  }
  Resposta r = futura.get();
  std::lock_guard trava(saida);
  if (r.sucesso) {
    std::cout << r.json << std::endl;
    return 0;
  }
  auto texto = ler_json(r.json, {.posicoes = false});
  std::cerr << (texto && texto->e_texto() ? texto->texto() : r.json) << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorlane;
  if (argc == 2 && std::string(argv[1]) == "versoes") {
    std::cout << "whisper.cpp " << versao_do_whisper() << "\nsherpa-onnx " << versao_do_sherpa_onnx() << "\n";
    const auto cpu = variante_da_cpu();
    std::cout << "variante da CPU: " << (cpu ? *cpu : "nenhuma (" + cpu.error() + ")") << "\n";
    return 0;
  }
  std::filesystem::path pasta;
  std::optional<CatalogoDeModelos> catalogo;
  int i = 1;
  if (i + 1 < argc && std::string(argv[i]) == "--data-dir") {
    pasta = argv[i + 1];
    i += 2;
  }
  if (i < argc && std::string_view(argv[i]).starts_with("--modelos-de-fala=")) {
    auto lido = ler_catalogo_de_modelos(std::string_view(argv[i]).substr(18));
    if (!lido) {
      std::cerr << "--modelos-de-fala: " << lido.error() << "\n";
      return 2;
    }
    catalogo = std::move(*lido);
    ++i;
  }
  const bool da_entrada = argc - i == 2 && std::string(argv[i]) == "call" && std::string(argv[i + 1]) == "-";
  if (!da_entrada && (argc - i < 3 || (argc - i) % 2 != 1)) return uso();
  const bool guardar = std::string(argv[i]) == "guardar-registro";
  if (!guardar && std::string(argv[i]) != "call") return uso();
  if (guardar && argc - i != 3) return uso();
  std::vector<std::pair<std::string, Json>> chamadas;
  for (int k = i + 1; !da_entrada && k + 1 < argc; k += 2) {
    auto argumentos = ler_json(argv[k + 1], {.posicoes = false});
    if (!argumentos) {
      std::cerr << "argumentos não são JSON: " << argumentos.error() << "\n";
      return 2;
    }
    chamadas.emplace_back(argv[k], std::move(*argumentos));
  }
  if (const char* agora = std::getenv("QUORLANE_AGORA"); agora && *agora) {
    if (!relogio::fixar_pelo_texto(agora)) {
      std::cerr << "QUORLANE_AGORA inválido: " << agora << "\n";
      return 2;
    }
  }
  if (pasta.empty()) pasta = pasta_de_dados_padrao();

  std::mutex saida;
  OpcoesDoAplicativo opcoes;
  opcoes.pasta_de_dados = pasta;
  opcoes.credenciais = criar_cofre_do_sistema();
  opcoes.volumes = volumes_do_ambiente();
  if (catalogo) opcoes.modelos_de_fala = std::move(*catalogo);
  opcoes.emitir = [&saida](std::string_view evento, const Json& dados) {
    std::lock_guard trava(saida);
    std::cerr << "evento " << evento << " " << escrever_compacto(dados) << "\n";
  };
  Aplicativo app(std::move(opcoes));

  if (guardar) return guardar_registro(app, chamadas[0].first, chamadas[0].second);

  int codigo = 0;
  for (auto& [nome, argumentos] : chamadas)
    if (chamar(app, saida, nome, std::move(argumentos)) != 0) codigo = 1;
  if (!da_entrada) return codigo;
  // One command per line as it arrives; a line that is not "NAME JSON"
  // counts as a rejection and the rest still runs.
  for (std::string linha; std::getline(std::cin, linha);) {
    const std::string_view l = aparar_inicio(linha);
    if (l.empty()) continue;
    const auto espaco = l.find(' ');
    auto argumentos = ler_json(espaco == std::string_view::npos ? std::string_view("{}") : l.substr(espaco + 1),
                               {.posicoes = false});
    if (!argumentos) {
      std::lock_guard trava(saida);
      std::cerr << "argumentos não são JSON: " << argumentos.error() << "\n";
      codigo = 1;
      continue;
    }
    if (chamar(app, saida, std::string(l.substr(0, espaco)), std::move(*argumentos)) != 0) codigo = 1;
  }
  return codigo;
}

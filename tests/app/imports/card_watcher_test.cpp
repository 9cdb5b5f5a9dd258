/*
 * Checks that the card watcher tells the page about a change in the set of card folders, and only
 * about a change. The first two tests call vigiar_uma_vez by hand and pass the set it returns into
 * the next look, since that set is all the memory the watcher has. The last one runs the endless
 * loop on a detached thread and watches the events arrive. EventosOuvidos stands where the page
 * would be and stores each payload under a lock, because in that last test it is written and read
 * by different threads.
 */
#include "app/imports/card_watcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/volumes/volumes_fixed.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the page would have heard.
struct EventosOuvidos {
  std::mutex trava;
  std::vector<std::string> cargas;

  // The function returned points back to this object, which must therefore outlive the application
  // it is given to.
  EmissorDeEventos emissor() {
    return [this](std::string_view nome, const Json& dados) {
      EXPECT_EQ(nome, "cartoes-alterados");
      std::lock_guard g(trava);
      cargas.push_back(escrever_compacto(dados));
    };
  }
  std::vector<std::string> copiar() {
    std::lock_guard g(trava);
    return cargas;
  }
};

// Writes the expected payload by hand, with the folders in the order given. Paths are not escaped
// and the label is fixed, so it suits plain paths whose last folder is DATA.
std::string lista_de(std::initializer_list<fs::path> pastas) {
  std::string s = "[";
  for (const auto& p : pastas) {
    if (s.size() > 1) s += ",";
    s += "{\"dataDir\":\"" + p.string() + "\",\"label\":\"DATA\"}";
  }
  return s + "]";
}

TEST(VigiaDeCartoes, AvisaSoQuandoOConjuntoMuda) {
  teste::PastaTemporaria pasta;
  const fs::path a = pasta.caminho() / "A", b = pasta.caminho() / "B";
  fs::create_directories(a);
  fs::create_directories(b);
  EventosOuvidos ouvidos;
  OpcoesDoAplicativo o;
  o.emitir = ouvidos.emissor();
  Aplicativo app(std::move(o));
  VolumesFixos midias({b, a});

  std::set<fs::path> vistos;
  // The returned set must be fed to the next call. With an empty set each time, a card that stays
  // inserted would be announced again at every look.
  vistos = vigiar_uma_vez(app, midias, vistos);
  EXPECT_TRUE(ouvidos.copiar().empty()) << "no card at start: nothing to say";

  teste::escrever_arquivo(a / "TANITA/GRAPHV1/DATA/DATA1.CSV", "");
  vistos = vigiar_uma_vez(app, midias, vistos);
  vistos = vigiar_uma_vez(app, midias, vistos);
  teste::escrever_arquivo(b / "DATA/DATA4.CSV", "");
  vistos = vigiar_uma_vez(app, midias, vistos);
  // The same folders behind other media: the labels and media play no part.
  midias.definir({a, b});
  vistos = vigiar_uma_vez(app, midias, vistos);
  fs::remove_all(a / "TANITA");
  fs::remove_all(b / "DATA");
  vistos = vigiar_uma_vez(app, midias, vistos);
  vistos = vigiar_uma_vez(app, midias, vistos);

  // Seven looks give three events: A appears, B appears, and both vanish together. In the second,
  // B comes first because the media were listed as {b, a} at that moment.
  EXPECT_EQ(ouvidos.copiar(),
            (std::vector<std::string>{lista_de({a / "TANITA/GRAPHV1/DATA"}),
                                      lista_de({b / "DATA", a / "TANITA/GRAPHV1/DATA"}), "[]"}));
  EXPECT_TRUE(vistos.empty());
}

TEST(VigiaDeCartoes, PastaComNomeInvalidoNaoEAvisadaMasConta) {
  teste::PastaTemporaria pasta;
  // The byte 0xFF never occurs in valid UTF-8, so this path cannot be written as JSON text.
  const fs::path ruim = pasta.caminho() / "X\xFF";
  teste::escrever_arquivo(ruim / "DATA1.CSV", "");
  EventosOuvidos ouvidos;
  OpcoesDoAplicativo o;
  o.emitir = ouvidos.emissor();
  Aplicativo app(std::move(o));
  VolumesFixos midias({ruim});

  auto vistos = vigiar_uma_vez(app, midias, {});
  // The folder enters the set although it cannot be announced, so its removal still counts as a
  // change and sends the empty list below.
  EXPECT_EQ(vistos.size(), 1u);
  vistos = vigiar_uma_vez(app, midias, vistos);
  EXPECT_TRUE(ouvidos.copiar().empty());
  fs::remove(ruim / "DATA1.CSV");
  vistos = vigiar_uma_vez(app, midias, vistos);
  EXPECT_EQ(ouvidos.copiar(), std::vector<std::string>{"[]"});
}

TEST(VigiaDeCartoes, ThreadAvisaUmaVezPorInsercaoERemocao) {
  // The watcher never returns: what it holds lives until the process ends.
  static auto* pasta = new teste::PastaTemporaria;
  static auto* ouvidos = new EventosOuvidos;
  static auto* midias = new VolumesFixos({pasta->caminho()});
  OpcoesDoAplicativo o;
  o.emitir = ouvidos->emissor();
  static auto* app = new Aplicativo(std::move(o));
  std::thread([] { vigiar_cartoes(*app, *midias, 10ms); }).detach();

  const auto esperar = [](std::size_t n) {
    // Waits up to 5 seconds (500 times 10 ms) and then returns without a word; the comparison
    // after it reports a missing event.
    for (int i = 0; i < 500 && ouvidos->copiar().size() < n; ++i) std::this_thread::sleep_for(10ms);
  };
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(ouvidos->copiar().empty());
  teste::escrever_arquivo(pasta->caminho() / "DATA/DATA2.CSV", "");
  esperar(1);
  std::this_thread::sleep_for(100ms);  // ten more looks while it stays
  EXPECT_EQ(ouvidos->copiar(), std::vector<std::string>{lista_de({pasta->caminho() / "DATA"})});
  fs::remove_all(pasta->caminho() / "DATA");
  esperar(2);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ouvidos->copiar(),
            (std::vector<std::string>{lista_de({pasta->caminho() / "DATA"}), "[]"}));
  // The folder object is never destroyed, so the directory is removed by hand.
  fs::remove_all(pasta->caminho());  // the watcher goes on finding nothing
}

}  // namespace
}  // namespace quorlane

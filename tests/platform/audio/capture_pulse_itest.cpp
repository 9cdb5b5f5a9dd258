// PulseAudio capture against the private servers of com_servidor_pulse.sh:
// espeak-ng speech played into the virtual microphone and into the speakers
// reaches the capture that should hear it, and only that one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "platform/audio/capture_pulse.hpp"
#include "tests/support/audio_support.hpp"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

std::vector<float> gravar(FonteDeAudio& f, std::chrono::milliseconds duracao) {
  std::vector<float> a;
  const auto fim = std::chrono::steady_clock::now() + duracao;
  while (std::chrono::steady_clock::now() < fim) {
    Leitura l = f.ler_ate(fim);
    if (l.tipo == Leitura::Tipo::fechado) break;
    if (l.tipo == Leitura::Tipo::quadro) {
      EXPECT_EQ(l.quadro.size(), kAmostrasPorQuadro);
      a.insert(a.end(), l.quadro.begin(), l.quadro.end());
    }
  }
  return a;
}

class CapturaPulse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pasta_ = new teste::PastaTemporaria;
    ASSERT_TRUE(teste::falar("Bom dia. A senhora sente dor nas pernas?",
                             pasta_->caminho() / "fala.wav"));
  }
  static void TearDownTestSuite() { delete pasta_; }

  // Plays the speech (into a sink, or the default one) while every source
  // records; the levels, in order.
  std::vector<double> tocar_e_gravar(const char* saida, std::vector<FonteDeAudio*> fontes) {
    // A null sink that nobody listened to yet renders one 2 s block before it
    // takes the capture's latency: wait until every capture is live.
    for (auto* f : fontes) EXPECT_EQ(f->ler_ate(std::chrono::steady_clock::now() + 5s).tipo, Leitura::Tipo::quadro);
    std::vector<std::future<std::vector<float>>> gravacoes;
    for (auto* f : fontes) gravacoes.push_back(std::async(std::launch::async, [f] { return gravar(*f, 3500ms); }));
    std::this_thread::sleep_for(300ms);
    std::vector<std::string> comando = {"paplay"};
    if (saida) comando.insert(comando.end(), {"-d", saida});
    comando.push_back((pasta_->caminho() / "fala.wav").string());
    EXPECT_EQ(teste::executar(comando), 0);
    std::vector<double> niveis;
    for (auto& g : gravacoes) {
      const auto a = g.get();
      EXPECT_GT(a.size(), 16000u * 2);  // frames keep coming, silence included
      niveis.push_back(teste::nivel(a));
    }
    return niveis;
  }

  std::unique_ptr<PlataformaDeAudio> plataforma_ = plataforma_pulse();
  static teste::PastaTemporaria* pasta_;
};
teste::PastaTemporaria* CapturaPulse::pasta_ = nullptr;

TEST_F(CapturaPulse, MicrofoneOuveOMicrofone) {
  auto mic = plataforma_->abrir_microfone();
  ASSERT_TRUE(mic) << mic.error();
  EXPECT_EQ((*mic)->taxa_do_dispositivo(), 16000u);
  auto pc = plataforma_->abrir_audio_do_computador(AudioDoComputador::tudo);
  ASSERT_TRUE(pc) << pc.error();
  EXPECT_EQ((*pc)->taxa_do_dispositivo(), 48000u);

  const auto niveis = tocar_e_gravar("micsink", {mic->get(), pc->get()});
  EXPECT_GT(niveis[0], 0.01) << "microfone";
  EXPECT_LT(niveis[1], 0.001) << "áudio do computador";
}

TEST_F(CapturaPulse, AudioDoComputadorOuveOsAltoFalantes) {
  auto mic = plataforma_->abrir_microfone();
  ASSERT_TRUE(mic) << mic.error();
  auto pc = plataforma_->abrir_audio_do_computador(AudioDoComputador::tudo);
  ASSERT_TRUE(pc) << pc.error();
  auto mistura = plataforma_->abrir_audio_do_computador(AudioDoComputador::misturado);
  ASSERT_TRUE(mistura) << mistura.error();

  const auto niveis = tocar_e_gravar(nullptr, {mic->get(), pc->get(), mistura->get()});
  EXPECT_LT(niveis[0], 0.001) << "microfone";
  EXPECT_GT(niveis[1], 0.01) << "áudio do computador";
  EXPECT_GT(niveis[2], 0.01) << "mistura";
  EXPECT_TRUE((*pc)->avisos().empty());
}

TEST_F(CapturaPulse, MisturaOuveOMicrofoneTambem) {
  auto mistura = plataforma_->abrir_audio_do_computador(AudioDoComputador::misturado);
  ASSERT_TRUE(mistura) << mistura.error();
  const auto niveis = tocar_e_gravar("micsink", {mistura->get()});
  EXPECT_GT(niveis[0], 0.01);
}

// With only a monitor as the default source (no microphone plugged in), the
// "microphone" would record the speakers: it counts as no microphone.
TEST_F(CapturaPulse, MonitorComoFontePadraoNaoEMicrofone) {
  ASSERT_EQ(teste::executar({"pactl", "set-default-source", "speakers.monitor"}), 0);
  auto mic = plataforma_->abrir_microfone();
  ASSERT_EQ(teste::executar({"pactl", "set-default-source", "mic"}), 0);
  ASSERT_FALSE(mic);
  EXPECT_EQ(mic.error(), "nenhum microfone encontrado — confira se há um conectado e ligado");
}

TEST_F(CapturaPulse, ServidorSemDispositivos) {
  const char* vazio = std::getenv("QUORLANE_PULSE_SEM_DISPOSITIVOS");
  ASSERT_NE(vazio, nullptr);
  const std::string antes = std::getenv("PULSE_SERVER");
  ::setenv("PULSE_SERVER", vazio, 1);
  auto mic = plataforma_->abrir_microfone();
  ASSERT_FALSE(mic);
  EXPECT_EQ(mic.error(), "nenhum microfone encontrado — confira se há um conectado e ligado");
  auto pc = plataforma_->abrir_audio_do_computador(AudioDoComputador::tudo);
  ASSERT_FALSE(pc);
  EXPECT_EQ(pc.error(), "não consegui ouvir o áudio do computador: não há saída de som padrão");
  ::setenv("PULSE_SERVER", antes.c_str(), 1);
}

}  // namespace
}  // namespace quorlane

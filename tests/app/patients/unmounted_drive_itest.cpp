// The patients folder on a drive or network share, mounted (a bind mount of
// the drive's own folder) at the folder the settings name, in a mount
// namespace of this program's own (with_private_mounts.sh). Unmounted, its
// path is the empty mount point on the machine's own disk: every command says
// the folder is out of reach, nothing is written there, and the index stays.
// Unmounted while a rebuild or a store runs (umount -l, as a share that drops
// does), at the moments forced by holding an opening, and blind: never a
// success without the drive's patients, never a write onto the mount point.
//
// QUORLANE_RODADAS_DA_CORRIDA=N runs the blind race N times (60 by default).
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "core/patients/measures_panel.hpp"
#include "core/patients/patient_list.hpp"
#include "core/records/patients_folder.hpp"
#include "tests/support/folder_snapshot.hpp"
#include "tests/support/held_open.hpp"
#include "app/records/preferences.hpp"
#include "tests/support/patient_commands.hpp"
#include "tests/support/three_patients_fixture.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

int rodadas() {
  const char* n = std::getenv("QUORLANE_RODADAS_DA_CORRIDA");
  return n ? std::max(1, std::atoi(n)) : 60;
}

class DiscoDesmontado : public ComTresPacientes {
 protected:
  // The drive's folder, mounted at the patients folder before the patients
  // are written onto it.
  void montar_pacientes() override {
    disco_ = raiz_ / "disco";
    fs::create_directories(disco_);
    fs::create_directories(pacientes_);
    montado_ = montar();
    ComTresPacientes::montar_pacientes();
  }
  void TearDown() override {
    if (montado_) desmontar();
    ComTresPacientes::TearDown();
  }

  bool montar() { return montar(disco_); }
  bool montar(const fs::path& de) {
    montado_ = ::mount(de.c_str(), pacientes_.c_str(), nullptr, MS_BIND, nullptr) == 0;
    return montado_;
  }
  // As a share that drops: detached at once, whatever still holds it open.
  void desmontar() {
    if (::umount2(pacientes_.c_str(), MNT_DETACH) == 0) montado_ = false;
  }

  std::string fora() const {
    return texto_de_pasta_de_pacientes_a_confirmar(pacientes_, motivo_da_pasta_sem_pacientes(3));
  }

  fs::path disco_;
  std::atomic<bool> montado_{false};
};

#define EXIGIR_MONTAGEM()                                                   \
  do {                                                                      \
    if (!montado_) GTEST_SKIP() << "sem permissão para montar uma pasta";   \
  } while (0)

// The drive not mounted: its mount point is empty, no mark of the clinic's
// in it. Every command refuses and nothing lands on the machine's disk;
// mounted again, everything is as before, and a store goes onto the drive.
TEST_F(DiscoDesmontado, PontoDeMontagemVazioNaoEUmaClinicaSemPacientes) {
  EXIGIR_MONTAGEM();
  ASSERT_TRUE(fs::is_regular_file(disco_ / std::string(kMarcaDaPastaDePacientes)));
  const auto do_disco = retratar_arvore(disco_);
  desmontar();
  ASSERT_TRUE(fs::is_empty(pacientes_));

  conferir_que_todo_comando_recusa(fora());
  EXPECT_TRUE(fs::is_empty(pacientes_));
  EXPECT_EQ(retratar_arvore(disco_), do_disco);

  ASSERT_TRUE(montar());
  EXPECT_EQ(resposta("reconstruir_banco"), antes_);
  const Resposta r = chamar("guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":79},"sexo":"female",)"
                                           R"("data":"2025-03-20T09:00:00"})");
  EXPECT_TRUE(r.sucesso) << r.json;
  desmontar();
  EXPECT_TRUE(fs::is_empty(pacientes_));
  EXPECT_NE(ler_arquivo(disco_ / "Ana" / "historico-quorlane.json").find("79.0"), std::string::npos);
}

// The share dropped while the rebuild works, at three moments forced by
// holding an opening: as the patients folder is opened to be listed (each
// patient's folder is gone by her turn), as Ana's history is read (Bia's and
// Pac25's folders are gone), as Pac25's, the last, is read (the second look
// finds the empty mount point). Each time nothing is rebuilt, and the
// answer says why.
TEST_F(DiscoDesmontado, CompartilhamentoQueCaiDuranteAReconstrucao) {
  EXIGIR_MONTAGEM();
  const auto saiu = [&](const char* nome) { return PacienteNaoLido{nome, texto_de_pasta_que_saiu(pacientes_ / nome)}; };
  const struct {
    const char* quando;
    fs::path aberto;  // whose opening drops the share
    std::string recusa;
  } casos[] = {
      {"ao abrir a pasta de pacientes", pacientes_, texto_de_pacientes_nao_lidos({saiu("Ana"), saiu("Bia"), saiu("Pac25")})},
      {"ao ler a Ana", historico("Ana"), texto_de_pacientes_nao_lidos({saiu("Bia"), saiu("Pac25")})},
      {"ao ler a última", historico("Pac25"), texto_do_banco_nao_refeito(fora())},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quando);
    std::string texto;
    {
      AberturaRetida abertura(c.aberto, [&](int n) {
        if (n == 1) desmontar();
      });
      if (!abertura.disponivel()) GTEST_SKIP() << "sem permissão para reter a abertura de um arquivo";
      texto = recusa("reconstruir_banco");
      EXPECT_EQ(abertura.aberturas(), 1);
    }
    EXPECT_EQ(texto, c.recusa);
    EXPECT_TRUE(fs::is_empty(pacientes_));
    indice_como_antes(c.quando);
    ASSERT_TRUE(montar());
  }
  EXPECT_EQ(resposta("reconstruir_banco"), antes_);
}

// The same made blind: the share dropped at a random moment of each
// rebuild (between its start and the time one takes), a few dozen
// times. Each rebuild holds every exam of all three, or is refused and
// leaves the index as it was.
TEST_F(DiscoDesmontado, CompartilhamentoQueCaiAsCegas) {
  EXIGIR_MONTAGEM();
  // How long one takes, at the quickest of a few.
  auto uma = std::chrono::microseconds::max();
  for (int i = 0; i < 5; ++i) {
    const auto inicio = std::chrono::steady_clock::now();
    ASSERT_EQ(resposta("reconstruir_banco"), antes_);
    uma = std::min(uma, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio));
  }
  std::minstd_rand sorteio(std::random_device{}());
  const int n = rodadas();
  Placar placar;
  for (int i = 0; i < n; ++i) {
    const auto espera = std::chrono::microseconds(sorteio() % (uma.count() + 1));
    // Counted from the call, not from the thread's start.
    std::atomic<bool> vai{false};
    std::thread queda([&] {
      while (!vai.load()) std::this_thread::yield();
      std::this_thread::sleep_for(espera);
      desmontar();
    });
    vai = true;
    const Resposta r = chamar("reconstruir_banco", "{}");
    queda.join();
    conferir_rodada(r, i, placar);
    EXPECT_TRUE(fs::is_empty(pacientes_));
    ASSERT_TRUE(montar());
  }
  mostrar(placar, n, "cada uma com uma queda (uma leva " + std::to_string(uma.count()) + " µs)");
}

// A store while the share drops, at each opening of the patients folder the
// store makes in turn (its checks, the look for her folder, the making of a
// new patient's folder): refused, out of reach, with nothing written onto
// the mount point nor onto the drive; past the last opening the share
// stays, and the store goes onto the drive. One of those moments is the one
// after every check, between it and the folder's making, when only the
// patients folder's path, looked at again, or her folder, once locked,
// tells it is not on the drive any more. For her stored tape, a new
// patient's folder made by itself, and a new patient's first chart note.
TEST_F(DiscoDesmontado, GravacaoEnquantoOCompartilhamentoCai) {
  EXIGIR_MONTAGEM();
  ASSERT_TRUE(alterar_preferencias(*app_, [](Prefs& p) {
    p.reportHeader.clinician = "Dra. Ana";
    p.reportHeader.credential = "CRM 123";
  }));
  const struct {
    const char* comando;
    std::string argumentos;
    fs::path gravado;  // on the drive, once it stays
  } casos[] = {
      {"guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":79},"sexo":"female","data":"2025-03-20T09:00:00"})",
       disco_ / "Ana" / "historico-quorlane.json"},
      {"criar_pasta_do_paciente", R"({"nome":"Nova"})", disco_ / "Nova"},
      {"guardar_evolucao", R"({"nome":"Outra","evolucao":{"visitDate":null,"subjective":"dor","amends":null}})",
       disco_ / "Outra" / "prontuario.json"},
  };
  const std::string inacessivel = "a pasta de pacientes " + pacientes_.string() + " não está acessível (";
  const std::string trocada =
      texto_de_pasta_de_pacientes_inacessivel(pacientes_, "ela foi desmontada ou trocada por outra durante a operação");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    const auto do_disco = retratar_arvore(disco_);
    const std::string banco_antes = resposta("estado_do_banco");
    std::vector<std::string> recusas;
    for (int k = 1; k <= 12; ++k) {
      SCOPED_TRACE(k);
      std::atomic<bool> caiu{false};
      Resposta r;
      {
        AberturaRetida abertura(pacientes_, [&](int n) {
          if (n != k) return;
          desmontar();
          caiu = true;
        });
        if (!abertura.disponivel()) GTEST_SKIP() << "sem permissão para reter a abertura de uma pasta";
        r = chamar(c.comando, c.argumentos);
      }
      if (!caiu) {
        EXPECT_TRUE(r.sucesso) << r.json;
        EXPECT_TRUE(fs::exists(c.gravado)) << c.gravado;
        break;
      }
      ASSERT_FALSE(r.sucesso);
      recusas.push_back(ler_json(r.json)->texto());
      EXPECT_TRUE(recusas.back().starts_with(inacessivel)) << recusas.back();
      EXPECT_TRUE(fs::is_empty(pacientes_));
      EXPECT_EQ(retratar_arvore(disco_), do_disco);
      EXPECT_EQ(resposta("estado_do_banco"), banco_antes);
      ASSERT_TRUE(montar());
    }
    for (const std::string& texto : recusas) std::cout << "  " << c.comando << " recusada: " << texto << "\n";
    ASSERT_FALSE(recusas.empty());
    EXPECT_NE(std::find(recusas.begin(), recusas.end(), trocada), recusas.end());
  }
}

// The drive away where the index cannot tell whose patients the folder
// holds (missing, damaged, of chart notes only): the folder remembered,
// with its mark, as one that held patients, says its empty mount point is
// not the clinic's. Every store refuses, a store that would be refused for
// another reason too (a note with no clinician in the settings), and
// nothing is written under the mount point; back, everything is as before.
TEST_F(DiscoDesmontado, DiscoAusenteOndeOBancoNaoSabe) {
  EXIGIR_MONTAGEM();
  const std::string fora = texto_de_pasta_de_pacientes_a_confirmar(pacientes_, motivo_da_pasta_esvaziada());
  const auto do_disco = retratar_arvore(disco_);
  for (const auto b : {BancoQueNaoSabe::ausente, BancoQueNaoSabe::danificado, BancoQueNaoSabe::sem_exames}) {
    SCOPED_TRACE(como(b));
    estragar_o_banco(b);
    desmontar();
    ASSERT_TRUE(fs::is_empty(pacientes_));
    for (const ComandoDoPaciente& c : comandos_que_gravam("Ana", "Bia", "Pac25", (raiz_ / "Copias").string()))
      EXPECT_EQ(recusa(c.comando, c.argumentos), fora) << c.argumentos;
    EXPECT_EQ(recusa("guardar_evolucao", R"({"nome":"Nova","evolucao":{"visitDate":null,"subjective":"x",)"
                                         R"("amends":null}})"),
              fora);
    EXPECT_EQ(recusa("criar_pasta_do_paciente", R"({"nome":"Nova"})"), fora);
    EXPECT_EQ(recusa("listar_pacientes"), fora);
    EXPECT_EQ(recusa("reconstruir_banco"), texto_do_banco_nao_refeito(fora));
    EXPECT_TRUE(fs::is_empty(pacientes_));
    EXPECT_FALSE(fs::exists(raiz_ / "Copias"));
    ASSERT_TRUE(montar());
    EXPECT_EQ(retratar_arvore(disco_), do_disco);
    devolver_o_banco();
    EXPECT_EQ(resposta("reconstruir_banco"), antes_);
  }
}

// The clinic's folder on the machine's own disk, its visible patient
// folders moved onto a new drive mounted at the same path and its hidden
// mark left behind. The drive away, the folder left (the mark alone) is no
// clinic without patients: every command refuses, with the index or
// without it, and nothing is written there. The drive mounted, its folder
// lacks the mark remembered: refused too, until the clinic confirms it;
// then it is the clinic's, and the folder left on the disk stays refused.
TEST_F(DiscoDesmontado, PastasLevadasParaOutroDiscoComAMarcaDeixada) {
  EXIGIR_MONTAGEM();
  // The clinic as it was before the new drive: everything on the disk.
  desmontar();
  fs::copy(disco_, pacientes_, fs::copy_options::recursive);
  ASSERT_EQ(resposta("reconstruir_banco"), antes_);
  const fs::path novo = raiz_ / "disco novo";
  fs::create_directories(novo);
  for (const char* nome : {"Ana", "Bia", "Pac25"}) fs::rename(pacientes_ / nome, novo / nome);
  const auto deixado = retratar_arvore(pacientes_);
  ASSERT_EQ(deixado.size(), 1u);  // the mark

  const auto todos_recusam = [&](const std::string& fora) {
    EXPECT_EQ(recusa("listar_pacientes"), fora);
    EXPECT_EQ(recusa("reconstruir_banco"), texto_do_banco_nao_refeito(fora));
    for (const ComandoDoPaciente& c : comandos_que_gravam("Ana", "Bia", "Pac25", (raiz_ / "Copias").string()))
      EXPECT_EQ(recusa(c.comando, c.argumentos), fora) << c.argumentos;
  };
  todos_recusam(fora());
  estragar_o_banco(BancoQueNaoSabe::ausente);
  todos_recusam(texto_de_pasta_de_pacientes_a_confirmar(pacientes_, motivo_da_pasta_esvaziada()));
  devolver_o_banco();
  EXPECT_EQ(retratar_arvore(pacientes_), deixado);

  ASSERT_TRUE(montar(novo));
  const auto do_novo = retratar_arvore(novo);
  todos_recusam(texto_de_pasta_de_pacientes_a_confirmar(pacientes_, motivo_da_marca_que_falta()));
  EXPECT_EQ(retratar_arvore(novo), do_novo);
  EXPECT_EQ(resposta("reconstruir_banco", R"({"confirmarPasta":)" + texto_json(pacientes_.string()) + "}"), antes_);
  EXPECT_TRUE(chamar("guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":79},"sexo":"female",)"
                                     R"("data":"2025-03-20T09:00:00"})")
                  .sucesso);
  desmontar();
  EXPECT_EQ(retratar_arvore(pacientes_), deixado);
  EXPECT_TRUE(recusa("listar_pacientes").starts_with("a pasta de pacientes " + pacientes_.string() + " não está"));
  EXPECT_EQ(retratar_arvore(pacientes_), deixado);
  ASSERT_TRUE(montar(novo));
  EXPECT_EQ(ler_json(resposta("listar_pacientes"))->elementos().size(), 3u);
  desmontar();
  fs::remove(pacientes_ / std::string(kMarcaDaPastaDePacientes));
}

}  // namespace
}  // namespace quorlane::teste

// The patients folder, or one patient's folder, out of reach while the list
// and the rebuild of the measures index read it, through the real
// dispatcher: a drive not plugged in (the folder renamed away), a folder this
// user cannot read, a patient folder that is a link to a drive not mounted, a
// patient folder renamed for a moment as a sync client renames it, a history
// deleted and written again as a sync client does, a history of no real
// size, a store that would write a history over the size read back. The rebuild then changes nothing and says which; the list
// says the patients folder is out of reach instead of showing it empty, and
// lists every other patient.
//
// QUORLANE_RODADAS_DA_CORRIDA=N runs the blind races N times (200 and 40 by
// default).
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "core/common/files.hpp"
#include "core/common/system_reasons.hpp"
#include "core/patients/measures_panel.hpp"
#include "core/patients/patient_list.hpp"
#include "core/records/record_store.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/held_open.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/three_patients_fixture.hpp"
#include "tests/support/unreadable.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

int rodadas(int padrao = 200) {
  const char* n = std::getenv("QUORLANE_RODADAS_DA_CORRIDA");
  return n ? std::max(1, std::atoi(n)) : padrao;
}

using ForaDeAlcance = ComTresPacientes;

// The whole patients folder out of reach: renamed away (a drive not plugged
// in), a file at its name, a folder this user may not read. Nothing is
// rebuilt, the list and the call list say it is out of reach, and once it
// is back everything is as before.
TEST_F(ForaDeAlcance, PastaDePacientesForaDeAlcanceNaoEsvaziaOIndice) {
  const fs::path longe = raiz_ / "Pacientes no disco desconectado";
  const struct {
    const char* como;
    std::function<int()> tirar;  // the errno the program meets, or 0 for "cannot be made here"
    std::function<void()> devolver;
  } casos[] = {
      {"renomeada",
       [&] {
         fs::rename(pacientes_, longe);
         return ENOENT;
       },
       [&] { fs::rename(longe, pacientes_); }},
      {"um arquivo no lugar",
       [&] {
         fs::rename(pacientes_, longe);
         escrever_arquivo(pacientes_, "não é pasta");
         return ENOTDIR;
       },
       [&] {
         fs::remove(pacientes_);
         fs::rename(longe, pacientes_);
       }},
  };
  const auto conferir = [&](const std::string& como, int erro) {
    SCOPED_TRACE(como);
    const std::string fora = texto_de_pasta_de_pacientes_inacessivel(pacientes_, texto_do_sistema(erro));
    EXPECT_EQ(recusa("reconstruir_banco"), texto_do_banco_nao_refeito(fora));
    indice_como_antes(como);
    EXPECT_EQ(recusa("listar_pacientes"), fora);
    EXPECT_EQ(recusa("quem_chamar"), fora);
    EXPECT_EQ(resposta("paciente_de_hoje"), "null");
  };
  for (const auto& c : casos) {
    conferir(c.como, c.tirar());
    c.devolver();
    EXPECT_EQ(resposta("reconstruir_banco"), antes_) << c.como;
  }
  {
    Ilegivel ilegivel(pacientes_);
    if (!ilegivel.disponivel()) GTEST_SKIP() << "sem como tornar a pasta ilegível aqui";
    conferir("ilegível", ilegivel.erro());
  }
  EXPECT_EQ(resposta("reconstruir_banco"), antes_);
  EXPECT_EQ(ler_json(resposta("listar_pacientes"))->elementos().size(), 3u);
}

// Pac25's folder is a link to a drive not mounted: the list shows her as a
// patient out of reach (never as no patient), the rebuild names her and
// leaves the index as it was, and her history is refused by name.
TEST_F(ForaDeAlcance, PacienteQueEAtalhoParaUmDiscoDesmontado) {
  fs::rename(pacientes_ / "Pac25", raiz_ / "Pac25 guardada");
  const fs::path disco = raiz_ / "disco-desmontado" / "Pac25";
  fs::create_directory_symlink(disco, pacientes_ / "Pac25");
  const std::string ligada = texto_de_pasta_ligada(pacientes_ / "Pac25");
  EXPECT_EQ(ligada, "a pasta " + (pacientes_ / "Pac25").string() + " é um atalho (link simbólico) para " +
                        disco.string() +
                        ", que não está acessível agora (arquivo ou pasta inexistente; um disco desconectado?); por "
                        "segurança, nada é lido, gravado, movido ou apagado através dela. Para usá-la, troque o "
                        "atalho pela própria pasta: apague o atalho e, se " +
                        disco.string() + " for mesmo esta pasta, mova-a para o lugar dele");

  EXPECT_EQ(recusa("reconstruir_banco"), texto_de_pacientes_nao_lidos({{"Pac25", ligada}}));
  indice_como_antes("atalho para o disco desmontado");
  const Json lista = *ler_json(resposta("listar_pacientes"));
  ASSERT_EQ(lista.elementos().size(), 3u);
  EXPECT_EQ(escrever_compacto(*lista.elementos()[0].membro("records")), "2");
  EXPECT_EQ(lista.elementos()[2].membro("name")->texto(), "Pac25");
  EXPECT_EQ(lista.elementos()[2].membro("problem")->texto(), ligada);
  EXPECT_EQ(recusa("ler_historico", R"({"nome":"Pac25"})"), ligada);

  // Her drive mounted again (the folder back in place of the link): as before.
  fs::remove(pacientes_ / "Pac25");
  fs::rename(raiz_ / "Pac25 guardada", pacientes_ / "Pac25");
  EXPECT_EQ(resposta("reconstruir_banco"), antes_);
}

// Pac25's folder renamed for a moment, as a sync client renames a folder it
// works on, at three moments of the rebuild, each forced by holding an
// opening of a history: away once Ana's history is read (her folder is not
// there when her turn comes), hidden before the rebuild and back while
// Ana's history is read (the look found a hidden folder with a history),
// away while her own history is read (the second look finds the patients
// folder changed). Each time the rebuild is refused, saying which, and the
// index stays as it was.
TEST_F(ForaDeAlcance, PastaRenomeadaDuranteAReconstrucao) {
  const fs::path dela = pacientes_ / "Pac25", escondida = pacientes_ / ".Pac25.sync";
  const auto esconder = [&] { fs::rename(dela, escondida); };
  const auto devolver = [&] {
    if (fs::exists(escondida)) fs::rename(escondida, dela);
  };
  const struct {
    const char* quando;
    bool escondida_antes;
    fs::path arquivo;  // whose opening moves her
    std::string recusa;
  } casos[] = {
      {"saiu ao ler a Ana", false, historico("Ana"),
       texto_de_pacientes_nao_lidos({{"Pac25", texto_de_pasta_que_saiu(dela)}})},
      {"voltou ao ler a Ana", true, historico("Ana"), texto_de_pastas_escondidas({escondida})},
      {"saiu ao ler a própria", false, historico("Pac25"),
       texto_da_pasta_que_mudou({"apareceu: .Pac25.sync", "sumiu: Pac25"})},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quando);
    if (c.escondida_antes) esconder();
    std::string texto;
    {
      AberturaRetida abertura(c.arquivo, [&](int n) {
        if (n != 1) return;
        if (c.escondida_antes) devolver();
        else esconder();
      });
      if (!abertura.disponivel()) GTEST_SKIP() << "sem permissão para reter a abertura de um arquivo";
      texto = recusa("reconstruir_banco");
      EXPECT_EQ(abertura.aberturas(), 1);
    }
    devolver();
    EXPECT_EQ(texto, c.recusa);
    indice_como_antes(c.quando);
  }
  EXPECT_EQ(resposta("reconstruir_banco"), antes_);
}

// The same rename made blind, every 0 to 4 ms, over a few hundred rebuilds:
// each one either holds every exam of all three, or is refused and leaves
// the index as it was. Never a success without her.
TEST_F(ForaDeAlcance, SincronizacaoRenomeandoNuncaTiraAPacienteDoIndice) {
  const fs::path dela = pacientes_ / "Pac25", escondida = pacientes_ / ".Pac25.sync";
  std::atomic<bool> parar{false};
  std::atomic<int> renomeacoes{0};
  std::thread sincronizacao([&] {
    std::minstd_rand sorteio(std::random_device{}());
    bool fora = false;
    while (!parar.load()) {
      if (::rename(fora ? escondida.c_str() : dela.c_str(), fora ? dela.c_str() : escondida.c_str()) == 0) {
        fora = !fora;
        ++renomeacoes;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(sorteio() % 4000));
    }
    if (fora) (void)::rename(escondida.c_str(), dela.c_str());
  });
  const int n = rodadas();
  Placar placar;
  for (int i = 0; i < n; ++i) conferir_rodada(chamar("reconstruir_banco", "{}"), i, placar);
  parar = true;
  sincronizacao.join();
  mostrar(placar, n, std::to_string(renomeacoes) + " renomeações");
  EXPECT_EQ(resposta("reconstruir_banco"), antes_);
}

// A history of a size no history has (a 3 GB file, sparse here) is refused
// by its size, naming her, before a byte is read: the list shows everyone
// else as before, and the rebuild and her own commands say why.
TEST_F(ForaDeAlcance, HistoricoGrandeDemaisRecusadoPeloTamanho) {
  const std::uint64_t tamanho = std::uint64_t{3} << 30;
  {
    const int fd = ::open(historico("Pac25").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(tamanho)), 0);
    ::close(fd);
  }
  const std::string grande = texto_de_arquivo_grande_demais(historico("Pac25"), tamanho, kMaiorDocumento);
  EXPECT_EQ(grande, "o arquivo " + historico("Pac25").string() +
                        " tem 3,0 GB, muito mais do que um documento destes chega a ter (até 64 MB); por segurança, "
                        "ele não é lido. Confira o que é esse arquivo: pode ser outro arquivo salvo com esse nome");

  const Json lista = *ler_json(resposta("listar_pacientes"));
  ASSERT_EQ(lista.elementos().size(), 3u);
  EXPECT_EQ(escrever_compacto(*lista.elementos()[0].membro("records")), "2");
  EXPECT_EQ(escrever_compacto(*lista.elementos()[1].membro("records")), "1");
  EXPECT_EQ(lista.elementos()[2].membro("problem")->texto(), grande);
  EXPECT_EQ(recusa("reconstruir_banco"), texto_de_pacientes_nao_lidos({{"Pac25", grande}}));
  indice_como_antes("histórico grande demais");
  EXPECT_EQ(recusa("ler_historico", R"({"nome":"Pac25"})"), grande);
  EXPECT_EQ(recusa("guardar_fita", R"({"nome":"Pac25","medidas":{"waistCm":80},"sexo":"female",)"
                                   R"("data":"2025-03-20T09:00:00"})"),
            grande);
  EXPECT_EQ(fs::file_size(historico("Pac25")), tamanho);
}

// Pac25's history deleted while the rebuild reads her folder, as a sync
// client that deletes a file and writes it again: the index holds two exams
// of hers, so she is no new patient without records. The rebuild looks
// again (the second opening of her folder): written back by then, she is
// rebuilt with both exams; still missing, nothing is rebuilt, and the
// answer says whose history is missing.
TEST_F(ForaDeAlcance, HistoricoApagadoEGravadoDeNovoDuranteAReconstrucao) {
  const std::string dela = ler_arquivo(historico("Pac25"));
  const struct {
    const char* quando;
    bool volta;  // written back before the second look
    std::string resposta;
  } casos[] = {
      {"volta antes da segunda olhada", true, antes_},
      {"continua sumido", false,
       texto_de_pacientes_nao_lidos({{"Pac25", texto_de_historico_que_falta(historico("Pac25"), 2)}})},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quando);
    Resposta r;
    {
      AberturaRetida abertura(pacientes_ / "Pac25", [&](int n) {
        if (n == 1) fs::remove(historico("Pac25"));
        if (n == 2 && c.volta) escrever_arquivo(historico("Pac25"), dela);
      });
      if (!abertura.disponivel()) GTEST_SKIP() << "sem permissão para reter a abertura de uma pasta";
      r = chamar("reconstruir_banco", "{}");
      EXPECT_EQ(abertura.aberturas(), 2);
    }
    EXPECT_EQ(r.sucesso ? r.json : ler_json(r.json)->texto(), c.resposta);
    indice_como_antes(c.quando);
    if (!c.volta) escrever_arquivo(historico("Pac25"), dela);
  }
  EXPECT_EQ(texto_de_historico_que_falta("/p/Ana/historico-quorlane.json", 1),
            "o histórico /p/Ana/historico-quorlane.json não está na pasta, e o banco guarda 1 exame dela: talvez um "
            "programa de sincronização esteja gravando o arquivo de novo (espere ele terminar) ou ele foi apagado "
            "(ponha de volta uma cópia dele; se ele se perdeu de vez, guarde um exame novo para ela, ou tire-a da "
            "lista em Fotos (“Tirar este paciente da lista”), e o banco deixa de esperar os exames que ele tinha)");
  EXPECT_EQ(resposta("reconstruir_banco"), antes_);
}

// Her history lost for good (deleted, no copy to put back): the rebuild's
// refusal names the two ways out, and each works. A store for her starts a
// history that holds it; her removal takes her folder to the archive and her
// row out of the index. Either way the next rebuild holds everyone else.
TEST_F(ForaDeAlcance, HistoricoPerdidoDeVezTemSaida) {
  const std::string dela = ler_arquivo(historico("Pac25"));
  const std::string recusada =
      texto_de_pacientes_nao_lidos({{"Pac25", texto_de_historico_que_falta(historico("Pac25"), 2)}});
  const struct {
    const char* saida;
    const char* comando;
    std::string argumentos;
    const char* depois;  // what the rebuild then holds
  } casos[] = {
      {"um exame novo para ela", "guardar_fita",
       R"({"nome":"Pac25","medidas":{"waistCm":72},"sexo":"female","data":"2025-03-20T09:00:00"})",
       R"("patients":3,"exams":4)"},
      {"tirá-la da lista", "remover_paciente", R"({"nome":"Pac25","confirmacao":"pac25"})",
       R"("patients":2,"exams":3)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.saida);
    escrever_arquivo(pacientes_ / "Pac25" / "foto.jpg", "dela");
    fs::remove(historico("Pac25"));
    EXPECT_EQ(recusa("reconstruir_banco"), recusada);
    indice_como_antes(c.saida);
    EXPECT_TRUE(chamar(c.comando, c.argumentos).sucesso) << c.comando;
    const std::string refeito = resposta("reconstruir_banco");
    EXPECT_NE(refeito.find(c.depois), std::string::npos) << refeito;
    // As she was, for the next way out.
    if (!fs::exists(historico("Pac25"))) fs::rename(pacientes_ / "Arquivados" / "Pac25", pacientes_ / "Pac25");
    escrever_arquivo(historico("Pac25"), dela);
    ASSERT_EQ(resposta("reconstruir_banco"), antes_);
  }
  EXPECT_NE(recusada.find("se ele se perdeu de vez, guarde um exame novo para ela, ou tire-a da lista em Fotos"),
            std::string::npos);
}

// The same made blind: her history deleted and written again every 0 to 4
// ms over a few dozen rebuilds. Each one holds every exam of all three, or
// is refused and leaves the index as it was. Never a success without her.
TEST_F(ForaDeAlcance, SincronizacaoRegravandoNuncaTiraOsExamesDela) {
  const std::string dela = ler_arquivo(historico("Pac25"));
  std::atomic<bool> parar{false};
  std::atomic<int> regravacoes{0};
  std::thread sincronizacao([&] {
    std::minstd_rand sorteio(std::random_device{}());
    while (!parar.load()) {
      (void)::unlink(historico("Pac25").c_str());
      std::this_thread::sleep_for(std::chrono::microseconds(sorteio() % 4000));
      escrever_arquivo(historico("Pac25"), dela);
      ++regravacoes;
      std::this_thread::sleep_for(std::chrono::microseconds(sorteio() % 4000));
    }
  });
  const int n = rodadas(40);
  Placar placar;
  for (int i = 0; i < n; ++i) conferir_rodada(chamar("reconstruir_banco", "{}"), i, placar);
  parar = true;
  sincronizacao.join();
  mostrar(placar, n, std::to_string(regravacoes) + " regravações");
  EXPECT_EQ(resposta("reconstruir_banco"), antes_);
}

// Pac25's history, written compact by another program, is just under the
// size the program reads (64 MB): it reads. A store would write it indented
// and past that size, to be refused ever after: it is refused before a byte
// is written, naming her and the size, and her history, still read, and the
// index stay as they were.
TEST_F(ForaDeAlcance, GravacaoQuePassariaDoLimiteERecusadaAntes) {
  History h = *carregar_historico(pacientes_ / "Pac25");
  h.records[0].note = "";
  const std::size_t sem_nota = escrever_compacto(para_json(h)).size();
  h.records[0].note = std::string(kMaiorDocumento - 100 - sem_nota, 'x');
  const std::string compacto = escrever_compacto(para_json(h));
  ASSERT_EQ(compacto.size(), kMaiorDocumento - 100);
  escrever_arquivo(historico("Pac25"), compacto);
  ASSERT_EQ(ler_json(resposta("ler_historico", R"({"nome":"Pac25"})"))->membro("records")->elementos().size(), 2u);

  EXPECT_EQ(recusa("guardar_fita", R"({"nome":"Pac25","medidas":{"waistCm":80},"sexo":"female",)"
                                   R"("data":"2025-03-20T09:00:00"})"),
            "o histórico de Pac25 ficaria com 65 MB, mais do que o programa lê de volta (até 64 MB); por segurança, "
            "nada foi gravado. Confira o que há de tão grande em " +
                historico("Pac25").string());
  EXPECT_TRUE(ler_arquivo(historico("Pac25")) == compacto);
  EXPECT_FALSE(fs::exists(historico("Pac25").string() + ".novo"));
  indice_como_antes("gravação que passaria do limite");
  EXPECT_TRUE(chamar("ler_historico", R"({"nome":"Pac25"})").sucesso);
}

}  // namespace
}  // namespace quorlane::teste

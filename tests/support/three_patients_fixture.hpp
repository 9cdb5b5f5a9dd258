#pragma once
// Test helper: a patients folder with three patients and their tapes (Ana
// two, Bia one, Pac25 two, Pac25 last in the list's order), indexed by a
// first rebuild, on a fixed clock; and the checks the tests of a patients
// folder out of reach make of every command's answer and of the index.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/records/history.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/measures_index.hpp"
#include "core/records/record_store.hpp"
#include "core/patients/measures_panel.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patient_commands.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane::teste {

class ComTresPacientes : public ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-03-20T15:00:00"));
    montar_pacientes();
    antes_ = resposta("reconstruir_banco");
    ASSERT_NE(antes_.find(R"("patients":3,"exams":5)"), std::string::npos) << antes_;
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  // The three patients' folders, where a test wants them first (a drive
  // mounted at the patients folder).
  virtual void montar_pacientes() {
    paciente("Ana", {{"a1", "2025-03-01T09:00:00", 80}, {"a2", "2025-03-10T09:00:00", 81}});
    paciente("Bia", {{"b1", "2025-02-01T09:00:00", 90}});
    paciente("Pac25", {{"p1", "2025-01-05T09:00:00", 70}, {"p2", "2025-03-19T09:00:00", 71}});
  }

  struct Fita {
    const char* id;
    const char* quando;
    double cintura;
  };
  void paciente(const std::string& nome, std::vector<Fita> fitas) {
    History h;
    for (const Fita& f : fitas) {
      Record r;
      r.id = f.id;
      r.kind = RecordKind::tape;
      r.measuredAt = *ler_data_hora(f.quando);
      r.metrics = {new_metric("cintura", "Cintura", f.cintura, "cm")};
      h.records.push_back(std::move(r));
    }
    sort_records_by_date(h.records);
    ASSERT_TRUE(gravar_historico(pacientes_ / nome, h));
  }

  std::string resposta(const char* comando, std::string_view args = "{}") {
    const Resposta r = chamar(comando, args);
    EXPECT_TRUE(r.sucesso) << comando << ": " << r.json;
    return r.json;
  }
  // The rejection's text, or "aceita: " and the answer.
  std::string recusa(const char* comando, std::string_view args = "{}") {
    const Resposta r = chamar(comando, args);
    if (r.sucesso) return "aceita: " + r.json;
    return ler_json(r.json)->texto();
  }
  // The index as the panel shows it: unchanged since the first rebuild.
  void indice_como_antes(const std::string& onde) { EXPECT_EQ(resposta("estado_do_banco"), antes_) << onde; }

  // What the rebuilds of a race answered: how many held everyone, and each
  // refusal's text with how many times it came.
  struct Placar {
    int aceitas = 0;
    std::map<std::string, int> recusas;
  };
  // One rebuild raced against something that takes a patient away for a
  // moment: it holds every exam of all three (the first rebuild's answer),
  // or it is refused, in the rebuild's own words, and the index stays.
  void conferir_rodada(const Resposta& r, int rodada, Placar& placar) {
    if (r.sucesso) {
      ++placar.aceitas;
      EXPECT_EQ(r.json, antes_) << "rodada " << rodada;
    } else {
      const std::string texto = ler_json(r.json)->texto();
      EXPECT_TRUE(texto.starts_with(texto_do_banco_nao_refeito(""))) << texto;
      ++placar.recusas[texto];
    }
    indice_como_antes("rodada " + std::to_string(rodada));
  }
  // The race's count, on the test's output.
  static void mostrar(const Placar& placar, int rodadas, const std::string& contra) {
    std::cout << rodadas << " reconstruções, " << contra << ", " << placar.aceitas << " aceitas\n";
    for (const auto& [texto, vezes] : placar.recusas) std::cout << "  " << vezes << " recusadas: " << texto << "\n";
  }

  // With the patients folder out of reach, every command that reads or
  // writes patients (the rebuild, the lists, the index's summary and
  // export, each reader and each store, for Ana) refuses with `fora`, the
  // rebuild in its own words, and writes no copy anywhere; the weighing
  // screen goes without her earlier weighings; the index stays as it was.
  void conferir_que_todo_comando_recusa(const std::string& fora) {
    EXPECT_EQ(recusa("reconstruir_banco"), texto_do_banco_nao_refeito(fora));
    for (const char* lista : {"listar_pacientes", "quem_chamar"}) EXPECT_EQ(recusa(lista), fora) << lista;
    EXPECT_EQ(resposta("paciente_de_hoje"), "null");
    const std::filesystem::path copias = raiz_ / "Copias";
    std::vector<ComandoDoPaciente> casos = comandos_que_leem("Ana");
    for (ComandoDoPaciente c : {ComandoDoPaciente{"tem_consulta_anterior", R"({"nome":"Ana"})"},
                                {"pasta_do_paciente", R"({"nome":"Ana"})"},
                                {"estado_da_nuvem", R"({"nome":"Ana"})"},
                                {"resumo_do_periodo", R"({"de":"2025-01-01","ate":"2025-03-31"})"},
                                {"exportar_medidas", R"({"destino":)" + texto_json(copias.string()) + "}"}})
      casos.push_back(std::move(c));
    for (ComandoDoPaciente& c : comandos_que_gravam("Ana", "Bia", "Pac25", copias.string()))
      casos.push_back(std::move(c));
    for (const ComandoDoPaciente& c : casos) EXPECT_EQ(recusa(c.comando, c.argumentos), fora) << c.argumentos;
    const Resposta tela = chamar("tela_do_paciente", R"({"nome":"Ana","exame":)" + pesagem_de_teste() + "}");
    EXPECT_TRUE(tela.sucesso) << tela.json;
    EXPECT_FALSE(std::filesystem::exists(copias));
    indice_como_antes(fora);
  }

  // The index as a data folder may hold it where it cannot tell whose
  // patients a folder holds: missing (a new data folder, a reinstall),
  // damaged, or of patients with no exams (chart notes and transcripts
  // only). devolver_o_banco puts it back as it was.
  enum class BancoQueNaoSabe : std::uint8_t { ausente, danificado, sem_exames };
  static const char* como(BancoQueNaoSabe b) {
    switch (b) {
      case BancoQueNaoSabe::ausente: return "sem o banco";
      case BancoQueNaoSabe::danificado: return "com o banco danificado";
      case BancoQueNaoSabe::sem_exames: return "com o banco só de notas";
    }
    return "";
  }
  void estragar_o_banco(BancoQueNaoSabe b) {
    const std::filesystem::path banco = raiz_ / "dados" / "medidas.sqlite3";
    banco_guardado_ = ler_arquivo(banco);
    switch (b) {
      case BancoQueNaoSabe::ausente: std::filesystem::remove(banco); break;
      case BancoQueNaoSabe::danificado: escrever_arquivo(banco, "isto não é um banco de medidas"); break;
      case BancoQueNaoSabe::sem_exames: {
        auto aberto = abrir_banco(banco);
        ASSERT_TRUE(aberto);
        ASSERT_TRUE(aberto->executar("DELETE FROM exames"));
        fechar_banco(std::move(*aberto));
        break;
      }
    }
  }
  void devolver_o_banco() { escrever_arquivo(raiz_ / "dados" / "medidas.sqlite3", banco_guardado_); }

  std::string antes_;
  std::string banco_guardado_;
};

}  // namespace quorlane::teste

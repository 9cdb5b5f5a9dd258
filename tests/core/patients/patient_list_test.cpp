#include "core/patients/patient_list.hpp"

#include <gtest/gtest.h>

#include "core/common/text.hpp"
#include "core/records/record_store.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::PastaTemporaria;

Dia dia(const char* texto) { return *ler_dia(texto); }

Record registro(const char* quando) {
  Record r;
  r.id = std::string("fita-") + quando;
  r.kind = RecordKind::tape;
  r.measuredAt = *ler_data_hora(quando);
  return r;
}

History historico(std::vector<const char*> quandos, std::optional<std::uint32_t> meses = {}) {
  History h;
  for (const char* q : quandos) h.records.push_back(registro(q));
  h.followUpMonths = meses;
  return h;
}

std::string retorno(const History& h, std::uint32_t padrao, const char* hoje) {
  return escrever_compacto(para_json(montar_paciente_da_lista("P", "/p/P", h, padrao, dia(hoje)).followUp));
}

// The due day, the status and which interval applies, from the history.
TEST(ListaDePacientes, Vencimento) {
  struct Caso {
    History h;
    std::uint32_t padrao;
    const char* hoje;
    const char* esperado;
  };
  const Caso casos[] = {
      // 31 August plus 6 months: the last day of February, leap year or not.
      {historico({"2024-08-31T10:00:00"}), 6, "2025-02-27",
       R"({"intervalMonths":6,"lastVisit":"2024-08-31","dueOn":"2025-02-28","daysToDue":1,"status":"dueSoon"})"},
      {historico({"2023-08-31T10:00:00"}), 6, "2023-09-01",
       R"({"intervalMonths":6,"lastVisit":"2023-08-31","dueOn":"2024-02-29","daysToDue":181,"status":"upToDate"})"},
      // Due today, in 30 and in 31 days, yesterday.
      {historico({"2024-09-20T10:00:00"}), 6, "2025-03-20",
       R"({"intervalMonths":6,"lastVisit":"2024-09-20","dueOn":"2025-03-20","daysToDue":0,"status":"dueSoon"})"},
      {historico({"2024-10-20T10:00:00"}), 6, "2025-03-21",
       R"({"intervalMonths":6,"lastVisit":"2024-10-20","dueOn":"2025-04-20","daysToDue":30,"status":"dueSoon"})"},
      {historico({"2024-10-21T10:00:00"}), 6, "2025-03-21",
       R"({"intervalMonths":6,"lastVisit":"2024-10-21","dueOn":"2025-04-21","daysToDue":31,"status":"upToDate"})"},
      {historico({"2024-09-19T10:00:00"}), 6, "2025-03-20",
       R"({"intervalMonths":6,"lastVisit":"2024-09-19","dueOn":"2025-03-19","daysToDue":-1,"status":"overdue"})"},
      // The preferences' interval 0, and a patient's own 0 over the preferences' 12.
      {historico({"2024-09-19T10:00:00"}), 0, "2025-03-20",
       R"({"intervalMonths":0,"lastVisit":"2024-09-19","dueOn":null,"daysToDue":null,"status":"off"})"},
      {historico({"2020-01-01T10:00:00"}, 0), 12, "2025-03-20",
       R"({"intervalMonths":0,"lastVisit":"2020-01-01","dueOn":null,"daysToDue":null,"status":"off"})"},
      {historico({}, 0), 12, "2025-03-20",
       R"({"intervalMonths":0,"lastVisit":null,"dueOn":null,"daysToDue":null,"status":"off"})"},
      // The patient's own interval wins over the preferences'.
      {historico({"2025-01-10T10:00:00"}, 3), 12, "2025-03-20",
       R"({"intervalMonths":3,"lastVisit":"2025-01-10","dueOn":"2025-04-10","daysToDue":21,"status":"dueSoon"})"},
      // No records.
      {historico({}), 6, "2025-03-20",
       R"({"intervalMonths":6,"lastVisit":null,"dueOn":null,"daysToDue":null,"status":"noVisits"})"},
  };
  for (const auto& c : casos) EXPECT_EQ(retorno(c.h, c.padrao, c.hoje), c.esperado) << c.esperado;
}

History com_conduta(History h, std::map<Dia, std::string> planos) {
  h.plans = std::move(planos);
  return h;
}

// The return the plan names sets the recall too, as on the handout: in
// months, weeks, days, a half, a span's first day, the plan's own day; no
// return, a discharge or a return only if needed turn it off; her own
// interval still wins, and a plan the program cannot read leaves the
// clinic's.
TEST(ListaDePacientes, VencimentoPelaConduta) {
  struct Caso {
    History h;
    const char* hoje;
    const char* esperado;
  };
  const auto visita = [](std::map<Dia, std::string> planos, std::optional<std::uint32_t> meses = {}) {
    return com_conduta(historico({"2026-12-28T10:00:00"}, meses), std::move(planos));
  };
  const Dia dia_da_visita{2026, 12, 28};
  const Caso casos[] = {
      {visita({{dia_da_visita, "Meia 20-30 mmHg. Retorno em 3 meses."}}), "2027-03-01",
       R"({"intervalMonths":3,"lastVisit":"2026-12-28","dueOn":"2027-03-28","daysToDue":27,"status":"dueSoon","planReturn":"3 meses"})"},
      {visita({{dia_da_visita, "Controle em 8 semanas"}}), "2027-01-20",
       R"({"intervalMonths":0,"lastVisit":"2026-12-28","dueOn":"2027-02-22","daysToDue":33,"status":"upToDate","planReturn":"8 semanas"})"},
      {visita({{dia_da_visita, "Retorno quinzenal"}}), "2027-01-20",
       R"({"intervalMonths":0,"lastVisit":"2026-12-28","dueOn":"2027-01-12","daysToDue":-8,"status":"overdue","planReturn":"15 dias"})"},
      {visita({{dia_da_visita, "Retorno em 1 mês e meio"}}), "2027-01-20",
       R"({"intervalMonths":1,"lastVisit":"2026-12-28","dueOn":"2027-02-12","daysToDue":23,"status":"dueSoon","planReturn":"1 mês e meio"})"},
      {visita({{dia_da_visita, "Retorno em 3 a 4 meses"}}), "2027-03-01",
       R"({"intervalMonths":3,"lastVisit":"2026-12-28","dueOn":"2027-03-28","daysToDue":27,"status":"dueSoon","planReturn":"3 a 4 meses"})"},
      {visita({{dia_da_visita, "Retorno dia 15/03/2027"}}), "2027-03-01",
       R"({"intervalMonths":0,"lastVisit":"2026-12-28","dueOn":"2027-03-15","daysToDue":14,"status":"dueSoon","planReturn":"15/03/2027"})"},
      {visita({{dia_da_visita, "Alta do acompanhamento"}}), "2027-09-01",
       R"({"intervalMonths":0,"lastVisit":"2026-12-28","dueOn":null,"daysToDue":null,"status":"off","planReturn":"alta do acompanhamento"})"},
      {visita({{dia_da_visita, "Sem necessidade de retorno"}}), "2027-09-01",
       R"({"intervalMonths":0,"lastVisit":"2026-12-28","dueOn":null,"daysToDue":null,"status":"off","planReturn":"sem necessidade de retorno"})"},
      {visita({{dia_da_visita, "Retorno se necessário"}}), "2027-09-01",
       R"({"intervalMonths":0,"lastVisit":"2026-12-28","dueOn":null,"daysToDue":null,"status":"off","planReturn":"retorno se necessário"})"},
      // Her own interval wins; a plan that is not read, or names no return, leaves the clinic's.
      {visita({{dia_da_visita, "Retorno em 3 meses"}}, 6), "2027-03-01",
       R"({"intervalMonths":6,"lastVisit":"2026-12-28","dueOn":"2027-06-28","daysToDue":119,"status":"upToDate"})"},
      {visita({{dia_da_visita, "Retorno após os exames"}}), "2027-03-01",
       R"({"intervalMonths":6,"lastVisit":"2026-12-28","dueOn":"2027-06-28","daysToDue":119,"status":"upToDate"})"},
      {visita({{dia_da_visita, "Meia de compressão"}}), "2027-03-01",
       R"({"intervalMonths":6,"lastVisit":"2026-12-28","dueOn":"2027-06-28","daysToDue":119,"status":"upToDate"})"},
      // The latest plan up to today decides, counted from the later of her
      // last visit and its day; a plan dated after today is a slip.
      {visita({{Dia{2026, 9, 1}, "Retorno em 3 meses"}, {dia_da_visita, "Retorno em 2 meses"}}), "2027-02-01",
       R"({"intervalMonths":2,"lastVisit":"2026-12-28","dueOn":"2027-02-28","daysToDue":27,"status":"dueSoon","planReturn":"2 meses"})"},
      {visita({{dia_da_visita, "Retorno em 3 meses"}, {Dia{2027, 1, 4}, "Retorno em 1 mês"}}), "2027-01-20",
       R"({"intervalMonths":1,"lastVisit":"2026-12-28","dueOn":"2027-02-04","daysToDue":15,"status":"dueSoon","planReturn":"1 mês"})"},
      {visita({{dia_da_visita, "Retorno em 3 meses"}, {Dia{2027, 6, 1}, "Retorno em 1 mês"}}), "2027-03-01",
       R"({"intervalMonths":3,"lastVisit":"2026-12-28","dueOn":"2027-03-28","daysToDue":27,"status":"dueSoon","planReturn":"3 meses"})"},
      // A blood collection after the visit: counted from it.
      {com_conduta(historico({"2026-12-28T10:00:00", "2027-01-04T08:00:00"}), {{dia_da_visita, "Retorno em 3 meses"}}),
       "2027-03-01",
       R"({"intervalMonths":3,"lastVisit":"2027-01-04","dueOn":"2027-04-04","daysToDue":34,"status":"upToDate","planReturn":"3 meses"})"},
      // Seen again on the day the plan named: that day is spent, the clinic's interval counts.
      {com_conduta(historico({"2026-12-28T10:00:00", "2027-03-15T10:00:00"}), {{dia_da_visita, "Retorno dia 15/03/2027"}}),
       "2027-03-20",
       R"({"intervalMonths":6,"lastVisit":"2027-03-15","dueOn":"2027-09-15","daysToDue":179,"status":"upToDate"})"},
  };
  for (const auto& c : casos) EXPECT_EQ(retorno(c.h, 6, c.hoje), c.esperado) << c.esperado;
}

// The latest record counts, whatever the order of the document.
TEST(ListaDePacientes, UltimoRegistroEContato) {
  History h = historico({"2025-03-01T08:00:00", "2025-03-02T07:00:00", "2025-03-02T07:00:00.5",
                         "2025-02-28T23:59:59"});
  h.contact = Contact{"   ", std::nullopt};
  auto p = montar_paciente_da_lista("Ana", "/p/Ana", h, 6, dia("2025-03-20"));
  EXPECT_EQ(escrever_compacto(para_json(p)),
            R"({"name":"Ana","path":"/p/Ana","lastVisit":"2025-03-02","lastSaved":"2025-03-02T07:00:00.500",)"
            R"("records":4,"followUp":{"intervalMonths":6,"lastVisit":"2025-03-02","dueOn":"2025-09-02",)"
            R"("daysToDue":166,"status":"upToDate"},"contact":null,"problem":null})");

  // A blank phone beside a note: both reported exactly as stored.
  h.contact = Contact{"   ", " ligar à tarde"};
  p = montar_paciente_da_lista("Ana", "/p/Ana", h, 6, dia("2025-03-20"));
  EXPECT_EQ(escrever_compacto(para_json(p.contact)), R"({"phone":"   ","note":" ligar à tarde"})");
  h.contact = Contact{std::nullopt, "\t"};
  EXPECT_FALSE(montar_paciente_da_lista("Ana", "/p/Ana", h, 6, dia("2025-03-20")).contact);
}

TEST(ListaDePacientes, OrdemPelaChaveDoNome) {
  std::vector<PacienteDaLista> ps;
  for (const char* n : {"casa", "Bola", "ana#1", "Árvore", "Ana", "ana", "  Ana", "Ana Lu", "Zé", "Érica"}) {
    PacienteDaLista p;
    p.name = n;
    ps.push_back(p);
  }
  ordenar_pacientes(ps);
  std::vector<std::string> nomes;
  for (const auto& p : ps) nomes.push_back(p.name);
  // Equal keys keep their places; a key that is a prefix comes first; bytes
  // decide the rest (a blank before "#").
  EXPECT_EQ(nomes, (std::vector<std::string>{"Ana", "ana", "  Ana", "Ana Lu", "ana#1", "Árvore", "Bola",
                                             "casa", "Érica", "Zé"}));
}

TEST(ListaDePacientes, PacienteDeHoje) {
  auto paciente = [](const char* nome, std::vector<const char*> quandos) {
    return montar_paciente_da_lista(nome, "/p", historico(std::move(quandos)), 6, dia("2025-03-20"));
  };
  const Dia hoje = dia("2025-03-20");
  std::vector<PacienteDaLista> ps{
      paciente("Às nove", {"2025-03-20T09:00:00"}),
      paciente("Às dez e meia", {"2025-03-20T10:30:00", "2025-03-01T10:00:00"}),
      paciente("Ontem", {"2025-03-19T23:59:59"}),
      paciente("Sem registros", {}),
  };
  EXPECT_EQ(escolher_paciente_de_hoje(ps, hoje), "Às dez e meia");
  // The same time twice: the later in the list wins.
  ps.push_back(paciente("Também às dez e meia", {"2025-03-20T10:30:00"}));
  EXPECT_EQ(escolher_paciente_de_hoje(ps, hoje), "Também às dez e meia");
  // A record entered today for an earlier exam day does not count.
  EXPECT_EQ(escolher_paciente_de_hoje({paciente("Exame antigo", {"2025-03-10T12:00:00"})}, hoje), std::nullopt);
  EXPECT_EQ(escolher_paciente_de_hoje({}, hoje), std::nullopt);
}

// Plain files (and links to them), hidden folders and the archive (any
// letter case) are not patients; a history that cannot be read lists the
// folder as empty, with the reason, and so does a folder that is a link,
// even one to a drive not plugged in.
TEST(ListaDePacientes, DaPastaDePacientes) {
  PastaTemporaria t;
  const fs::path base = t.caminho() / "Pacientes";
  fs::create_directories(base / ".x");
  fs::create_directories(base / "Arquivados" / "Antiga");
  fs::create_directories(base / "arquivados");
  fs::create_directories(base / "ana");
  escrever_arquivo(base / "notas.txt", "não é paciente");
  ASSERT_TRUE(gravar_historico(base / "Maria", historico({"2025-03-01T10:00:00"})));
  escrever_arquivo(base / "Quebrado" / "historico-quorlane.json", "{\"version\": 1, \"records\": [");
  escrever_arquivo(base / "Jos\xE9" / "historico-quorlane.json", "{}");  // Latin-1 name, invalid document
  fs::create_directory_symlink(base / "Maria", base / "Maria atalho");
  fs::create_symlink(base / "notas.txt", base / "nota atalho");
  fs::create_directory_symlink("/media/disco-desconectado/Pac25", base / "Pac25");

  const auto lista = listar_pacientes_das_pastas(base.string(), std::nullopt, dia("2025-03-20"), {});
  ASSERT_TRUE(lista) << lista.error();
  const auto& ps = *lista;
  std::vector<std::string> nomes;
  for (const auto& p : ps) nomes.push_back(p.name);
  EXPECT_EQ(nomes, (std::vector<std::string>{"ana", "Jos\uFFFD", "Maria", "Maria atalho", "Pac25", "Quebrado"}));
  ASSERT_EQ(ps.size(), 6u);
  EXPECT_EQ(escrever_compacto(para_json(ps[0])),
            R"({"name":"ana","path":")" + (base / "ana").string() +
                R"(","lastVisit":null,"lastSaved":null,"records":0,"followUp":{"intervalMonths":6,)"
                R"("lastVisit":null,"dueOn":null,"daysToDue":null,"status":"noVisits"},"contact":null,)"
                R"("problem":null})");
  EXPECT_EQ(ps[1].path, (base / "Jos\uFFFD").string());
  EXPECT_EQ(ps[1].problem, substituir_utf8_invalido(carregar_historico(base / "Jos\xE9").error()));
  EXPECT_EQ(ps[2].records, 1u);
  EXPECT_EQ(ps[2].problem, std::nullopt);
  // A link to a folder is listed, as a folder whose history cannot be read:
  // nothing is read through it.
  EXPECT_EQ(ps[3].records, 0u);
  EXPECT_EQ(ps[3].problem, texto_de_pasta_ligada(base / "Maria atalho"));
  // A link to what cannot be reached now is a patient out of reach, never no patient.
  EXPECT_EQ(ps[4].records, 0u);
  EXPECT_EQ(ps[4].problem, texto_de_pasta_ligada(base / "Pac25"));
  EXPECT_NE(ps[4].problem->find("não está acessível agora"), std::string::npos);
  PacienteDaLista quebrado =
      montar_paciente_da_lista("Quebrado", (base / "Quebrado").string(), History{}, 6, dia("2025-03-20"));
  quebrado.problem = carregar_historico(base / "Quebrado").error();
  EXPECT_EQ(escrever_compacto(para_json(ps[5])), escrever_compacto(para_json(quebrado)));

  // The preferences' interval applies to each patient without one of its own.
  EXPECT_EQ(listar_pacientes_das_pastas(base.string(), 0, dia("2025-03-20"), {})->at(2).followUp.status,
            FollowUpStatus::off);
}

// No patients folder set (or one that is no absolute path) lists nobody; a
// patients folder set but out of reach is said, never listed as empty.
TEST(ListaDePacientes, SemPastaUtilizavel) {
  PastaTemporaria t;
  fs::create_directories(t.caminho() / "relativa" / "Ana");
  escrever_arquivo(t.caminho() / "arquivo", "x");
  const Dia hoje = dia("2025-03-20");
  for (const std::optional<std::string>& sem : {std::optional<std::string>(), std::optional<std::string>("relativa"),
                                                std::optional<std::string>("")}) {
    const auto lista = listar_pacientes_das_pastas(sem, std::nullopt, hoje, {});
    ASSERT_TRUE(lista) << lista.error();
    EXPECT_TRUE(lista->empty());
  }
  const struct {
    fs::path pasta;
    const char* motivo;
  } fora_de_alcance[] = {{t.caminho() / "falta", "arquivo ou pasta inexistente"},
                         {t.caminho() / "arquivo", "não é uma pasta"}};
  for (const auto& c : fora_de_alcance) {
    const auto lista = listar_pacientes_das_pastas(c.pasta.string(), std::nullopt, hoje, {});
    ASSERT_FALSE(lista) << c.pasta;
    EXPECT_EQ(lista.error(), texto_de_pasta_de_pacientes_inacessivel(c.pasta, c.motivo));
  }
  EXPECT_EQ(texto_de_pasta_de_pacientes_inacessivel("/media/clinica/Pacientes", "arquivo ou pasta inexistente"),
            "a pasta de pacientes /media/clinica/Pacientes não está acessível (arquivo ou pasta inexistente): "
            "confira se o disco onde ela fica está conectado e se ela não foi renomeada ou movida, ou escolha a "
            "pasta certa em Configurações");
}

}  // namespace
}  // namespace quorlane

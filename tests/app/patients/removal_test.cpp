// Removing a patient and merging two, through the real dispatcher on a
// temporary patients folder: what is deleted, what is archived and under
// which name, what moves, and that nothing is ever replaced or lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/patients/merge.hpp"
#include "app/records/measures_index.hpp"
#include "core/common/files.hpp"
#include "core/common/sqlite.hpp"
#include "core/patients/merge.hpp"
#include "core/records/measures_index.hpp"
#include "core/records/patients_folder.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/refused_rename.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

struct Reg {
  const char* id;
  const char* nota = nullptr;
};

// A history document holding these records, a day apart.
std::string historico_com(std::initializer_list<Reg> registros) {
  std::string s = R"({"version":1,"records":[)";
  int dia = 1;
  for (const Reg& r : registros) {
    if (dia > 1) s += ",";
    s += R"({"id":")" + std::string(r.id) + R"(","kind":"tape","measuredAt":"2025-01-)" +
         (dia < 10 ? "0" : "") + std::to_string(dia) + R"(T09:00:00","metrics":[])";
    if (r.nota) s += R"(,"note":)" + texto_json(r.nota);
    s += "}";
    ++dia;
  }
  return s + "]}";
}

// Every entry under a folder with its bytes (links as links), to tell that
// nothing changed.
std::map<std::string, std::string> retrato(const fs::path& raiz) {
  std::map<std::string, std::string> r;
  if (!fs::exists(raiz)) return r;
  for (const auto& e : fs::recursive_directory_iterator(raiz)) {
    const std::string nome = fs::relative(e.path(), raiz).string();
    // The mark the first look gives the patients folder is no patient's.
    if (nome == kMarcaDaPastaDePacientes) continue;
    if (e.is_symlink())
      r[nome] = "-> " + fs::read_symlink(e.path()).string();
    else
      r[nome] = e.is_regular_file() ? ler_arquivo(e.path()) : "/";
  }
  return r;
}

std::vector<std::string> ids(const fs::path& pasta) {
  auto h = carregar_historico(pasta);
  EXPECT_TRUE(h) << (h ? "" : h.error());
  std::vector<std::string> v;
  if (h)
    for (const Record& r : h->records) v.push_back(r.id);
  std::sort(v.begin(), v.end());
  return v;
}

class RemocaoEJuncao : public ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-03-07T10:00:00"));
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  std::string chamar(std::string nome, std::string_view argumentos) {
    const Resposta r = ComPacientes::chamar(std::move(nome), argumentos);
    return r.sucesso ? r.json : "recusada " + r.json;
  }
  static std::string recusa(const std::string& texto) { return "recusada " + texto_json(texto); }
  static std::string texto(const std::string& t) { return texto_json(t); }
  // A rejection whose text begins with this one.
  static bool recusa_com(const std::string& resposta, const std::string& inicio) {
    const std::string r = recusa(inicio);
    return resposta.starts_with(r.substr(0, r.size() - 1));
  }

  fs::path paciente(const std::string& nome,
                    const std::string& historico_json = historico_com({})) {
    escrever_arquivo(pacientes_ / nome / "historico-quorlane.json", historico_json);
    return pacientes_ / nome;
  }
  std::string remover(const std::string& nome, const std::string& confirmacao) {
    return chamar("remover_paciente", "{\"nome\":" + texto_json(nome) +
                                          ",\"confirmacao\":" + texto_json(confirmacao) + "}");
  }
  std::string juntar(const std::string& de, const std::string& para,
                     const std::string& confirmacao) {
    return chamar("juntar_pacientes", "{\"de\":" + texto_json(de) +
                                          ",\"para\":" + texto_json(para) +
                                          ",\"confirmacao\":" + texto_json(confirmacao) + "}");
  }
  // The patients of the index with their number of records.
  std::map<std::string, std::int64_t> indice() {
    std::map<std::string, std::int64_t> m;
    auto banco = abrir_banco(raiz_ / "dados" / "medidas.sqlite3");
    EXPECT_TRUE(banco);
    if (!banco) return m;
    auto i = banco->preparar(
        "SELECT p.nome, count(e.id) FROM pacientes p LEFT JOIN exames e ON e.paciente_id = p.id "
        "GROUP BY p.id");
    EXPECT_TRUE(i);
    while (i && (*i)->passo().value_or(false)) m[*(*i)->texto(0)] = (*i)->inteiro(1);
    return m;
  }
  fs::path arquivo() const { return pacientes_ / "Arquivados"; }
  // juntar_pastas as the merge calls it: both folders locked (the target
  // made first when missing).
  static Resultado<std::uint64_t> juntar_travadas(const fs::path& de, const fs::path& para,
                                                  const AntesDeMover& antes = {}) {
    fs::create_directories(para);
    TravaDePasta fonte, alvo;
    QL_TENTAR(fonte, travar_pasta(de));
    QL_TENTAR(alvo, travar_pasta(para));
    return juntar_pastas(fonte, alvo, antes);
  }
};

// --- Removing ----------------------------------------------------------------------------

TEST_F(RemocaoEJuncao, PastaSemNadaQueGuardarEApagada) {
  const fs::path ana = paciente("Ana Souza");
  escrever_arquivo(ana / ".DS_Store", "x");
  fs::create_directories(ana / "vazia");
  EXPECT_EQ(chamar("conferir_remocao", R"({"nome":"ana souza"})"),
            R"({"plan":"delete","files":0,"records":0})");
  // Letter case, accents and doubled spaces do not matter in the confirmation.
  EXPECT_EQ(remover("Ana Souza", "  ANA   Sóuza"), texto("Pasta vazia apagada."));
  EXPECT_FALSE(fs::exists(ana));
  EXPECT_FALSE(fs::exists(arquivo()));
  EXPECT_EQ(chamar("listar_pacientes", "{}"), "[]");
}

TEST_F(RemocaoEJuncao, PastaCheiaVaiParaOArquivoComODiaQuandoONomeEstaTomado) {
  const struct {
    const char* conteudo;  // what keeps each folder from being deleted
    const char* plano;
    const char* resposta;  // "" for the failure
  } vezes[] = {
      {"registros", R"({"plan":"archive","files":0,"records":2})", "Arquivado em {A}/Ana"},
      {"transcricao", R"({"plan":"archive","files":1,"records":0})",
       "Arquivado em {A}/Ana 2025-03-07"},
      {"nuvem", R"({"plan":"archive","files":2,"records":0})", ""},
  };
  for (const auto& v : vezes) {
    const std::string c = v.conteudo;
    const fs::path ana =
        paciente("Ana", c == "registros" ? historico_com({{"a"}, {"b"}}) : historico_com({}));
    if (c == "transcricao") escrever_arquivo(ana / "transcricoes" / "t1.txt", "fala");
    if (c == "nuvem") {
      fs::remove(ana / "historico-quorlane.json");
      escrever_arquivo(ana / ".historico-quorlane.json.icloud", "");
      escrever_arquivo(ana / ".foto.jpg.icloud", "");
    }
    EXPECT_EQ(chamar("conferir_remocao", R"({"nome":"Ana"})"), v.plano) << c;
    const auto antes = retrato(arquivo());
    const auto pasta_antes = retrato(ana);
    std::string esperado = v.resposta;
    if (esperado.empty()) {
      EXPECT_EQ(remover("Ana", "ana"),
                recusa("não consegui mover para " + (arquivo() / "Ana 2025-03-07").string() +
                       ": já existe um arquivo ou pasta com esse nome"));
      EXPECT_EQ(retrato(arquivo()), antes);
      EXPECT_EQ(retrato(ana), pasta_antes);
      continue;
    }
    esperado.replace(esperado.find("{A}"), 3, arquivo().string());
    EXPECT_EQ(remover("Ana", "ana"), texto(esperado)) << c;
    EXPECT_FALSE(fs::exists(ana));
    const fs::path nova = esperado.substr(std::string("Arquivado em ").size());
    EXPECT_EQ(retrato(nova), pasta_antes) << c;
  }
  // The patient list never shows the archive.
  EXPECT_EQ(chamar("listar_pacientes", "{}").find("Arquivados"), std::string::npos);
}

TEST_F(RemocaoEJuncao, RecusasDaRemocaoNaoMudamNada) {
  paciente("Ana", historico_com({{"a"}}));
  escrever_arquivo(arquivo() / "Velha" / "a.pdf", "x");
  escrever_arquivo(pacientes_ / "Ilegivel" / "historico-quorlane.json", "{");
  const std::string ilegivel =
      (pacientes_ / "Ilegivel" / "historico-quorlane.json").string() + " está ilegível: ";
  const struct {
    const char* args;
    std::string esperado;
  } casos[] = {
      {R"({"confirmacao":"Ana"})",
       "invalid args `nome` for command `remover_paciente`: command remover_paciente missing "
       "required key nome"},
      {R"({"nome":"Ana"})",
       "invalid args `confirmacao` for command `remover_paciente`: "
       "command remover_paciente missing required key confirmacao"},
      {R"({"nome":"Ana","confirmacao":"Bia"})", "digite o nome do paciente para confirmar"},
      {R"({"nome":"Ana","confirmacao":""})", "digite o nome do paciente para confirmar"},
      {R"({"nome":"???","confirmacao":"???"})", "digite o nome do paciente para confirmar"},
      {R"({"nome":"..","confirmacao":".."})", "paciente não encontrado"},
      {R"({"nome":"Arquivados","confirmacao":"arquivados"})", "paciente não encontrado"},
      {R"({"nome":"Nunca Veio","confirmacao":"nunca veio"})", "este paciente não tem pasta"},
  };
  const auto antes = retrato(pacientes_);
  for (const auto& c : casos)
    EXPECT_EQ(chamar("remover_paciente", c.args), recusa(c.esperado)) << c.args;
  // The history reader's text, whose cause is the JSON reader's.
  for (const char* comando : {"conferir_remocao", "remover_paciente"}) {
    const std::string r = chamar(comando, R"({"nome":"Ilegivel","confirmacao":"ilegivel"})");
    EXPECT_TRUE(recusa_com(r, ilegivel)) << r;
  }
  for (const char* nome : {"..", ".", "Arquivados", "Nunca Veio", "???"})
    EXPECT_EQ(chamar("conferir_remocao", "{\"nome\":" + texto_json(nome) + "}"), "null") << nome;
  EXPECT_EQ(retrato(pacientes_), antes);

  // Without a patients folder.
  ASSERT_TRUE(gravar_preferencias(*app_, Prefs{}));
  EXPECT_EQ(chamar("conferir_remocao", R"({"nome":"Ana"})"), "null");
  EXPECT_EQ(remover("Ana", "Ana"), recusa("informe a pasta de pacientes em Configurações"));
  EXPECT_EQ(retrato(pacientes_), antes);
}

TEST_F(RemocaoEJuncao, LinhaDoIndiceSaiEIndiceQueNaoAbreNaoImpede) {
  const fs::path ana = paciente("Ana Souza", historico_com({{"a"}})),
                 bia = paciente("Bia", historico_com({{"b"}}));
  for (const fs::path& p : {ana, bia})
    atualizar_banco(*app_, "", p, carregar_historico(p)->records);
  EXPECT_EQ(indice(), (std::map<std::string, std::int64_t>{{"Ana Souza", 1}, {"Bia", 1}}));
  // Another spelling of the name: the row is the folder's.
  EXPECT_EQ(remover("ANA SOUZA", "ana souza"),
            texto("Arquivado em " + (arquivo() / "Ana Souza").string()));
  EXPECT_EQ(indice(), (std::map<std::string, std::int64_t>{{"Bia", 1}}));

  // An index that cannot be opened: the folder step happens all the same.
  fs::remove(raiz_ / "dados" / "medidas.sqlite3");
  fs::create_directories(raiz_ / "dados" / "medidas.sqlite3");
  EXPECT_EQ(remover("Bia", "Bia"), texto("Arquivado em " + (arquivo() / "Bia").string()));
  const fs::path vazia = paciente("Carla");
  EXPECT_EQ(remover("Carla", "Carla"), texto("Pasta vazia apagada."));
  EXPECT_FALSE(fs::exists(vazia));
  EXPECT_EQ(chamar("erro_do_banco", "{}"), "null");
  EXPECT_EQ(ids(arquivo() / "Bia"), std::vector<std::string>{"b"});
}

// --- Merging ------------------------------------------------------------------------------

TEST_F(RemocaoEJuncao, JuntaArquivosSemSubstituirNadaEArquivaOQueSobrou) {
  const fs::path de = paciente("Ana S", historico_com({{"x", "nota da fonte"}, {"f1"}, {"f2"}}));
  const fs::path para = paciente("Ana Souza", historico_com({{"x", "nota do alvo"}, {"a1"}}));
  for (const char* nome : {"foto.jpg", "notas", "laudo.final.pdf", ".oculto", "transcricoes/t1.txt",
                           "prontuario.json"})
    escrever_arquivo(de / nome, std::string("fonte:") + nome);
  for (const char* nome : {"foto.jpg", "foto (2).jpg", "notas", "laudo.final.pdf"})
    escrever_arquivo(para / nome, std::string("alvo:") + nome);
  const auto alvo_antes = retrato(para);

  const fs::path sobra = arquivo() / "Ana S";
  EXPECT_EQ(juntar("Ana S", "  Ana Souza ", "ana s"),
            texto("4 exames e 4 arquivos agora estão em Ana Souza; o que sobrou foi para " +
                  sobra.string() + "."));

  // What the target held is untouched; the source's files arrive beside it.
  const auto alvo_depois = retrato(para);
  for (const auto& [nome, conteudo] : alvo_antes)
    if (nome != "historico-quorlane.json") {
      EXPECT_EQ(alvo_depois.at(nome), conteudo) << nome;
    }
  EXPECT_EQ(alvo_depois.at("foto (3).jpg"), "fonte:foto.jpg");
  EXPECT_EQ(alvo_depois.at("notas (2)"), "fonte:notas");
  EXPECT_EQ(alvo_depois.at("laudo.final (2).pdf"), "fonte:laudo.final.pdf");
  EXPECT_EQ(alvo_depois.at("prontuario.json"), "fonte:prontuario.json");
  // Hidden entries, sub-folders and the history stay with the source.
  EXPECT_EQ(
      retrato(sobra),
      (std::map<std::string, std::string>{
          {".oculto", "fonte:.oculto"},
          {"historico-quorlane.json", historico_com({{"x", "nota da fonte"}, {"f1"}, {"f2"}})},
          {"transcricoes", "/"},
          {"transcricoes/t1.txt", "fonte:transcricoes/t1.txt"}}));
  EXPECT_FALSE(fs::exists(de));

  // Every record of both patients is in the target's history, readable.
  EXPECT_EQ(ids(para), (std::vector<std::string>{"a1", "f1", "f2", "x"}));
  EXPECT_EQ(carregar_historico(para)->records.size(), 4u);
  EXPECT_NE(chamar("ler_historico", R"({"nome":"Ana Souza"})")
                .find(R"("note":"nota do alvo\nnota da fonte")"),
            std::string::npos);
}

TEST_F(RemocaoEJuncao, OrigemSoComHistoricoEApagada) {
  for (const bool alvo_existe : {true, false}) {
    SCOPED_TRACE(alvo_existe);
    apagar_pasta_de_pacientes();
    const fs::path de = paciente("Bia Lima", historico_com({{"f1"}, {"f2"}, {"f3"}}));
    escrever_arquivo(de / ".DS_Store", "x");
    const fs::path para = pacientes_ / "Beatriz Lima";
    if (alvo_existe) paciente("Beatriz Lima", historico_com({{"a1"}, {"a2"}}));
    atualizar_banco(*app_, "", de, carregar_historico(de)->records);

    EXPECT_EQ(juntar("Bia Lima", "Beatriz Lima", "BIA LIMA"),
              texto(std::string(alvo_existe ? "5 exames" : "3 exames") +
                    " e 0 arquivos agora estão em Beatriz Lima; a pasta antiga foi apagada."));
    EXPECT_FALSE(fs::exists(de));
    EXPECT_FALSE(fs::exists(arquivo()));
    EXPECT_EQ(ids(para), alvo_existe ? (std::vector<std::string>{"a1", "a2", "f1", "f2", "f3"})
                                     : (std::vector<std::string>{"f1", "f2", "f3"}));
    // The source's row left the index; the target's holds every record.
    EXPECT_EQ(indice(),
              (std::map<std::string, std::int64_t>{{"Beatriz Lima", alvo_existe ? 5 : 3}}));
  }
}

// A folder spelt with accents (made by hand beside the program's own) or in
// another letter case is a second folder of the same patient: each side of
// the merge is the folder named exactly as the page names it, so either can
// be kept. One folder under two spellings still is refused.
TEST_F(RemocaoEJuncao, PastaParecidaComOutraGrafiaEJuntadaPeloNomeExato) {
  for (const std::string parecida : {"Joana Três", "joana tres"}) {
    for (const bool fica_a_parecida : {false, true}) {
      SCOPED_TRACE(parecida + (fica_a_parecida ? " fica" : " sai"));
      apagar_pasta_de_pacientes();
      fs::remove(raiz_ / "dados" / "medidas.sqlite3");
      const fs::path da_chave = paciente("Joana Tres", historico_com({{"a1"}}));
      const fs::path outra = paciente(parecida, historico_com({{"f1"}}));
      escrever_arquivo(outra / "foto.jpg", "fonte");
      const std::string de = fica_a_parecida ? "Joana Tres" : parecida;
      const std::string para = fica_a_parecida ? parecida : "Joana Tres";
      const fs::path fica = fica_a_parecida ? outra : da_chave, sai = fica_a_parecida ? da_chave : outra;

      EXPECT_EQ(juntar(de, para, "joana tres"),
                texto("2 exames e " + std::string(fica_a_parecida ? "0 arquivos" : "1 arquivo") +
                      " agora estão em " + para + "; a pasta antiga foi apagada."));
      EXPECT_FALSE(fs::exists(sai));
      EXPECT_EQ(ids(fica), (std::vector<std::string>{"a1", "f1"}));
      EXPECT_TRUE(fs::exists(fica / "foto.jpg"));
      EXPECT_EQ(indice(), (std::map<std::string, std::int64_t>{{para, 2}}));
      EXPECT_EQ(juntar(para, "Joana Três", "joana tres"), recusa("os dois nomes apontam para a mesma pasta"));
    }
  }
  // A name that is a path is never taken as a folder name.
  paciente("Outra", historico_com({{"o"}}));
  EXPECT_EQ(juntar("../Pacientes/Outra", "Joana Tres", "../Pacientes/Outra"),
            recusa("cadastro de origem sem pasta"));
  EXPECT_TRUE(fs::exists(pacientes_ / "Outra" / "historico-quorlane.json"));
}

// The name typed as she writes it ("Conceição Araújo") leads to her own
// folder, spelt so, not to the program's without accents beside it, whose
// name leads there; the folder spelt as typed is kept when the page merges
// the other into it, as it does unless told otherwise.
TEST_F(RemocaoEJuncao, AGrafiaDigitadaFicaComOsExamesDaOutra) {
  const fs::path digitada = paciente("Conceição Araújo", historico_com({{"c1"}}));
  const fs::path da_chave = paciente("Conceicao Araujo", historico_com({{"k1"}, {"k2"}}));
  const auto pedido = [](const char* nome) { return "{\"nome\":" + texto_json(nome) + "}"; };
  const auto pasta_de = [&](const char* nome) {
    return *ler_json(chamar("pasta_do_paciente", pedido(nome)))->membro("folderName");
  };
  // The records' ids of the history the command reads for the name.
  const auto ids_lidos = [&](const char* nome) {
    std::vector<std::string> v;
    const auto historico = ler_json(chamar("ler_historico", pedido(nome)));
    for (const Json& r : historico->membro("records")->elementos()) v.push_back(r.membro("id")->texto());
    return v;
  };
  EXPECT_EQ(pasta_de("Conceição Araújo"), Json("Conceição Araújo"));
  EXPECT_EQ(pasta_de("conceição araújo"), Json("Conceição Araújo"));
  EXPECT_EQ(pasta_de("Conceicao Araujo"), Json("Conceicao Araujo"));
  // Her history, before the merge, is her own folder's.
  EXPECT_EQ(ids_lidos("Conceição Araújo"), (std::vector<std::string>{"c1"}));
  EXPECT_EQ(ids_lidos("Conceicao Araujo"), (std::vector<std::string>{"k1", "k2"}));
  EXPECT_EQ(juntar("Conceicao Araujo", "Conceição Araújo", "Conceição Araújo"),
            texto("3 exames e 0 arquivos agora estão em Conceição Araújo; a pasta antiga foi apagada."));
  EXPECT_FALSE(fs::exists(da_chave));
  EXPECT_EQ(ids(digitada), (std::vector<std::string>{"c1", "k1", "k2"}));
  // The one folder left is where the name leads now.
  EXPECT_EQ(*ler_json(chamar("pasta_do_paciente", R"({"nome":"Conceição Araújo"})"))->membro("folderName"),
            Json("Conceição Araújo"));
}

// The merge panel offers look-alike folders of the typed name, never the one
// the name itself leads to: the program drops the accent from the folder's
// name, and pasta_do_paciente names that folder as the patient list does.
TEST_F(RemocaoEJuncao, APastaAQueONomeLevaESuaPropriaNuncaOutroCadastro) {
  ASSERT_EQ(chamar("guardar_fita",
                   R"({"nome":"Luíza Andrade","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-05T09:00:00"})")
                .substr(0, 12),
            R"({"version":1)");
  const std::string propria = chamar("pasta_do_paciente", R"({"nome":"Luíza Andrade"})");
  const std::string caminho = (pacientes_ / "Luiza Andrade").string();
  EXPECT_EQ(propria, R"({"path":)" + texto_json(caminho) + R"(,"exists":true,"folderName":"Luiza Andrade"})");
  const std::string lista = chamar("listar_pacientes", "{}");
  EXPECT_NE(lista.find(R"({"name":"Luiza Andrade","path":)" + texto_json(caminho)), std::string::npos) << lista;
  // Offered anyway, the merge refuses it and nothing changes.
  const auto antes = retrato(pacientes_);
  EXPECT_EQ(juntar("Luiza Andrade", "Luíza Andrade", "Luiza Andrade"),
            recusa("os dois nomes apontam para a mesma pasta"));
  EXPECT_EQ(retrato(pacientes_), antes);
}

TEST_F(RemocaoEJuncao, RecusasDaJuncaoNaoMudamNada) {
  paciente("Ana", historico_com({{"a"}}));
  paciente("Bia", historico_com({{"b"}}));
  escrever_arquivo(arquivo() / "Velha" / "a.pdf", "x");
  fs::create_directory_symlink(pacientes_ / "Ana", pacientes_ / "Ana Ligada");
  const struct {
    const char* de;
    const char* para;
    const char* confirmacao;
    const char* esperado;
  } casos[] = {
      {"Ana", "Bia", "Bia", "digite o nome do cadastro que será juntado"},
      {"Ana", "Bia", "", "digite o nome do cadastro que será juntado"},
      {"Ana", "ANA", "ana", "os dois nomes apontam para a mesma pasta"},
      {"José", "Jose", "jose", "os dois nomes apontam para a mesma pasta"},
      {"Ana*Bia", "ana bia", "Ana Bia", "os dois nomes apontam para a mesma pasta"},
      {"..", "Bia", "..", "cadastro de origem sem pasta"},
      {"Arquivados", "Bia", "arquivados", "cadastro de origem sem pasta"},
      {"Ana", "..", "Ana", "informe a pasta de pacientes em Configurações e o nome do paciente"},
      {"Ana", "Arquivados", "Ana",
       "informe a pasta de pacientes em Configurações e o nome do paciente"},
      {"Nunca Veio", "Bia", "nunca veio", "o cadastro de origem não tem pasta"},
  };
  const auto antes = retrato(pacientes_);
  for (const auto& c : casos)
    EXPECT_EQ(juntar(c.de, c.para, c.confirmacao), recusa(c.esperado)) << c.de << " → " << c.para;
  // A link in the patients folder is no folder to merge, to itself or to any other.
  EXPECT_EQ(juntar("Ana Ligada", "Ana", "ana ligada"), recusa(texto_de_pasta_ligada(pacientes_ / "Ana Ligada")));
  EXPECT_EQ(chamar("juntar_pacientes", R"({"de":"Ana","para":"Bia"})"),
            recusa("invalid args `confirmacao` for command `juntar_pacientes`: "
                   "command juntar_pacientes missing required key confirmacao"));
  // A history that cannot be read stops the merge before anything is written.
  escrever_arquivo(pacientes_ / "Ilegivel" / "historico-quorlane.json", "{");
  const auto com_ilegivel = retrato(pacientes_);
  EXPECT_TRUE(recusa_com(
      juntar("Ilegivel", "Bia", "ilegivel"),
      (pacientes_ / "Ilegivel" / "historico-quorlane.json").string() + " está ilegível: "));
  EXPECT_EQ(retrato(pacientes_), com_ilegivel);
  fs::remove_all(pacientes_ / "Ilegivel");
  EXPECT_EQ(retrato(pacientes_), antes);

  // Without a patients folder nothing is created either.
  ASSERT_TRUE(gravar_preferencias(*app_, Prefs{}));
  EXPECT_EQ(juntar("Ana", "Carla", "Ana"), recusa("cadastro de origem sem pasta"));
  EXPECT_EQ(retrato(pacientes_), antes);
}

// An archive "Arquivados" that is a link (to a folder outside, to another
// patient's folder, to nothing) would take a whole patient folder wherever it
// points: removal and merge refuse it before anything changes, and nothing
// moves. A removal that deletes an empty folder does not need the archive.
TEST_F(RemocaoEJuncao, ArquivoQueELinkERecusadoENadaSeMove) {
  const fs::path fora = raiz_ / "Fora";
  escrever_arquivo(fora / "tese.docx", "a tese");
  for (const fs::path& aponta : {fora, pacientes_ / "Bia", raiz_ / "nenhum lugar"}) {
    SCOPED_TRACE(aponta);
    apagar_pasta_de_pacientes();
    paciente("Ana", historico_com({{"a"}}));
    escrever_arquivo(pacientes_ / "Ana" / "foto.jpg", "jpeg");
    paciente("Bia", historico_com({{"b"}}));
    paciente("Ana S", historico_com({{"s"}}));
    escrever_arquivo(pacientes_ / "Ana S" / "transcricoes" / "t.txt", "fala");
    atualizar_banco(*app_, "", pacientes_ / "Ana", carregar_historico(pacientes_ / "Ana")->records);
    fs::create_directory_symlink(aponta, arquivo());
    const auto antes = retrato(raiz_ / "Pacientes");
    const auto fora_antes = retrato(fora);
    const auto indice_antes = indice();
    const std::string recusada = recusa(texto_de_pasta_ligada(arquivo()));
    EXPECT_EQ(remover("Ana", "ana"), recusada);
    EXPECT_EQ(juntar("Ana S", "Ana", "ana s"), recusada);
    // Not even a new target folder is made.
    EXPECT_EQ(juntar("Ana S", "Nova", "ana s"), recusada);
    EXPECT_EQ(retrato(raiz_ / "Pacientes"), antes);
    EXPECT_EQ(retrato(fora), fora_antes);
    EXPECT_EQ(indice(), indice_antes);
    EXPECT_FALSE(fs::exists(raiz_ / "nenhum lugar"));
  }
  // Nothing to archive: an empty folder is still deleted.
  paciente("Vazia");
  EXPECT_EQ(remover("Vazia", "vazia"), texto("Pasta vazia apagada."));
  EXPECT_FALSE(fs::exists(pacientes_ / "Vazia"));
}

// --- Moving the files ------------------------------------------------------------------------

TEST_F(RemocaoEJuncao, ArquivoQueSurgeNoAlvoAntesDoMovimentoNaoESubstituido) {
  const fs::path de = pacientes_ / "De", para = pacientes_ / "Para";
  escrever_arquivo(de / "foto.jpg", "fonte");
  fs::create_directories(para);
  // Another program writes into the target between the look and the move,
  // twice.
  int intrusos = 0;
  auto movidos = juntar_travadas(de, para, [&](const fs::path& destino) {
    if (intrusos < 2) escrever_arquivo(destino, "intruso " + std::to_string(++intrusos));
  });
  ASSERT_TRUE(movidos) << movidos.error();
  EXPECT_EQ(*movidos, 1u);
  EXPECT_EQ(retrato(para), (std::map<std::string, std::string>{{"foto.jpg", "intruso 1"},
                                                               {"foto (2).jpg", "intruso 2"},
                                                               {"foto (3).jpg", "fonte"}}));
}

TEST_F(RemocaoEJuncao, DepoisDoUltimoNumeroVemNovoEDepoisNadaESubstituido) {
  const fs::path de = pacientes_ / "De", para = pacientes_ / "Para";
  escrever_arquivo(de / "x.txt", "fonte");
  escrever_arquivo(para / "x.txt", "alvo");
  for (unsigned n = 2; n <= kUltimoNumeroDeConflito; ++n)
    escrever_arquivo(para / ("x (" + std::to_string(n) + ").txt"), "alvo");
  ASSERT_EQ(juntar_travadas(de, para).value_or(0), 1u);
  EXPECT_EQ(ler_arquivo(para / "x (novo).txt"), "fonte");

  // With "(novo)" taken as well the file stays where it is.
  escrever_arquivo(de / "x.txt", "fonte 2");
  auto r = juntar_travadas(de, para);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "não consegui mover " + (de / "x.txt").string() + ": já existe um arquivo ou pasta com esse nome");
  EXPECT_EQ(ler_arquivo(de / "x.txt"), "fonte 2");
  EXPECT_EQ(ler_arquivo(para / "x (novo).txt"), "fonte");
  EXPECT_EQ(ler_arquivo(para / "x.txt"), "alvo");
}

TEST_F(RemocaoEJuncao, NomeForaDeUtf8TambemSeMove) {
  const fs::path de = pacientes_ / "De", para = pacientes_ / "Para";
  escrever_arquivo(de / "laudo \xff.pdf", "fonte");
  ASSERT_EQ(juntar_travadas(de, para).value_or(0), 1u);
  EXPECT_EQ(ler_arquivo(para / "laudo \xff.pdf"), "fonte");
}

}  // namespace
}  // namespace quorlane::teste

namespace quorlane::teste {
namespace {

// A photo that is a link leading nowhere now (to a drive not plugged in):
// her photo list says it, and neither the merge nor the removal deletes it
// with her old folder: the merge leaves it there, says so, and archives
// what is left; the removal archives the folder that holds it.
TEST_F(RemocaoEJuncao, FotoQueEAtalhoParaNadaFicaENaoSeApaga) {
  const fs::path disco = raiz_ / "disco-desconectado";
  const fs::path de = paciente("Ana S", historico_com({{"s"}}));
  fs::create_symlink(disco / "frente.jpg", de / "frente.jpg");
  paciente("Ana", historico_com({{"a"}}));
  const std::string ligada = texto_de_arquivo_ligado(de / "frente.jpg");
  EXPECT_NE(ligada.find("que não está acessível agora"), std::string::npos) << ligada;
  EXPECT_EQ(chamar("listar_fotos", R"({"nome":"Ana S"})"),
            R"([{"name":"frente.jpg","problem":)" + texto_json(ligada) + "}]");

  const fs::path sobra = arquivo() / "Ana S";
  EXPECT_EQ(juntar("Ana S", "Ana", "ana s"),
            texto("2 exames e 0 arquivos agora estão em Ana; o que sobrou foi para " + sobra.string() +
                  ". Um arquivo não foi movido: " + texto_de_arquivo_ligado(de / "frente.jpg") + "."));
  EXPECT_FALSE(fs::exists(fs::symlink_status(de)));
  EXPECT_EQ(fs::read_symlink(sobra / "frente.jpg"), disco / "frente.jpg");

  const fs::path bia = paciente("Bia");
  fs::create_symlink(disco / "costas.jpg", bia / "costas.jpg");
  EXPECT_EQ(chamar("conferir_remocao", R"({"nome":"Bia"})"), R"({"plan":"archive","files":1,"records":0})");
  EXPECT_EQ(remover("Bia", "bia"), texto("Arquivado em " + (arquivo() / "Bia").string()));
  EXPECT_EQ(fs::read_symlink(arquivo() / "Bia" / "costas.jpg"), disco / "costas.jpg");
}

// Where the file system refuses the one-step move that never replaces (as a
// user-space file system, a network or cloud share, answers "argumento
// inválido"), the removal, the merge and the export still move, and never
// over anything: a folder by a rename once its name is seen free, a file
// by a second name then the first one's removal. Where nothing works, the
// answer says what failed, nothing moved and no empty archive is left.
TEST_F(RemocaoEJuncao, SemOMovimentoDeUmPassoNadaESubstituido) {
  paciente("Bia", historico_com({{"b"}}));
  {
    RenomeacaoRecusada nada_serve({.link = true, .renomear = true});
    const auto antes = retrato(pacientes_);
    EXPECT_EQ(remover("Bia", "bia"),
              recusa("não consegui mover para " + (arquivo() / "Bia").string() +
                     ": o disco ou a pasta de rede onde ela fica não aceitou nenhuma das formas de mover sem o risco "
                     "de substituir o que já estiver lá (mover sem substituir: argumento inválido; renomear depois "
                     "de conferir que o nome está livre: erro de entrada/saída); nada foi movido"));
    EXPECT_EQ(retrato(pacientes_), antes);
    EXPECT_FALSE(fs::exists(arquivo()));
  }
  RenomeacaoRecusada sem_a_bandeira;
  // The removal, twice: the second under the dated name.
  for (const char* nome : {"Ana", "Ana 2025-03-07"}) {
    const fs::path ana = paciente("Ana", historico_com({{"a"}}));
    escrever_arquivo(ana / "foto.jpg", nome);
    EXPECT_EQ(remover("Ana", "ana"), texto("Arquivado em " + (arquivo() / nome).string()));
    EXPECT_EQ(ler_arquivo(arquivo() / nome / "foto.jpg"), nome);
  }
  // The merge: the photo arrives beside the target's own of that name.
  const fs::path de = paciente("Ana S", historico_com({{"s"}}));
  escrever_arquivo(de / "foto.jpg", "da fonte");
  const fs::path para = paciente("Ana Souza", historico_com({{"t"}}));
  escrever_arquivo(para / "foto.jpg", "do alvo");
  EXPECT_EQ(juntar("Ana S", "Ana Souza", "ana s"),
            texto("2 exames e 1 arquivo agora estão em Ana Souza; a pasta antiga foi apagada."));
  EXPECT_EQ(ler_arquivo(para / "foto.jpg"), "do alvo");
  EXPECT_EQ(ler_arquivo(para / "foto (2).jpg"), "da fonte");
  EXPECT_EQ(fs::hard_link_count(para / "foto (2).jpg"), 1u);
  // The export: its folder moved into place under the name of the day.
  const fs::path copias = raiz_ / "Copias";
  fs::create_directories(copias);
  const std::string exportada =
      chamar("exportar_paciente", R"({"nome":"Ana Souza","destino":)" + texto_json(copias.string()) + "}");
  EXPECT_FALSE(exportada.starts_with("recusada")) << exportada;
  std::vector<fs::path> feitas;
  for (const auto& e : fs::directory_iterator(copias)) feitas.push_back(e.path());
  ASSERT_EQ(feitas.size(), 1u) << exportada;
  EXPECT_EQ(ler_arquivo(feitas[0] / "foto (2).jpg"), "da fonte");
  EXPECT_GT(sem_a_bandeira.recusadas(), 3);
}

}  // namespace
}  // namespace quorlane::teste

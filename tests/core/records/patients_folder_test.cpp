// The patients folder known as the clinic's own: its mark and what the
// program remembers of it, a patient folder in it, or an index that knows
// none of its patients; else out of reach. And what a store does after the
// check: the patient folder made only through the folder checked, and found
// right in it once locked.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/common/system_reasons.hpp"
#include "core/records/patients_folder.hpp"
#include "core/records/record_store.hpp"
#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;

constexpr const char* kX = "0123456789abcdef0123456789abcdef";
constexpr const char* kY = "fedcba9876543210fedcba9876543210";

fs::path marca_em(const fs::path& pasta) { return pasta / std::string(kMarcaDaPastaDePacientes); }

// A mark as the program writes it, with this identity (none: as the version
// before identities wrote it).
void marcar(const fs::path& pasta, const char* id) {
  escrever_arquivo(marca_em(pasta), std::string("Esta é a pasta de pacientes do Quorlane Tools.\n") +
                                        (id && *id ? std::string("identidade: ") + id + "\n" : std::string()));
}

std::optional<std::string> identidade_da_marca(const fs::path& pasta) {
  if (!fs::is_regular_file(fs::symlink_status(marca_em(pasta)))) return std::nullopt;
  const std::string texto = teste::ler_arquivo(marca_em(pasta));
  const auto i = texto.find("\nidentidade: ");
  if (i == std::string::npos) return std::string();
  return texto.substr(i + 13, 32);
}

TEST(PastaDePacientes, SoAPastaDaClinicaOuUmaSemPacientesConhecidos) {
  const auto com_pacientes = [](const char* id) {
    return [id](const fs::path& p) {
      fs::create_directories(p / "Ana");
      if (id) marcar(p, id);
    };
  };
  const auto vazia_marcada = [](const char* id) {
    return [id](const fs::path& p) {
      fs::create_directories(p);
      marcar(p, id);
    };
  };
  const auto vazia = [](const fs::path& p) { fs::create_directories(p); };
  const auto nada = [](const fs::path&) {};
  const std::optional<LembrancaDaPasta> nenhuma;
  const auto lembrada = [](bool teve) { return std::optional<LembrancaDaPasta>(LembrancaDaPasta{"", kX, teve}); };
  enum Recusa { dentro, inacessivel, a_confirmar };
  const struct {
    const char* caso;
    std::function<void(const fs::path&)> montar;  // the patients folder as it stands
    std::optional<LembrancaDaPasta> lembranca;    // what the program remembers of it
    std::size_t no_indice;                        // her patients the index knows
    Recusa recusa;
    std::string motivo;
    std::optional<bool> lembra_depois;  // told to remember it anew, as having held patients or not
    bool marcada_depois;
  } casos[] = {
      // Nothing remembered yet: a clinic that used an earlier version, a
      // folder just chosen in the settings, a brand-new clinic.
      {"com pastas de pacientes e sem marca: de uma versão anterior", com_pacientes(nullptr), nenhuma, 3, dentro, "",
       true, true},
      {"marcada sem identidade e com pacientes", com_pacientes(""), nenhuma, 3, dentro, "", true, true},
      {"marcada e vazia, nenhum paciente conhecido", vazia_marcada(kX), nenhuma, 0, dentro, "", false, true},
      {"marcada e vazia, o banco conhece pacientes dela", vazia_marcada(kX), nenhuma, 3, a_confirmar,
       motivo_da_pasta_sem_pacientes(3), std::nullopt, true},
      {"vazia, o ponto de montagem de um disco ausente", vazia, nenhuma, 3, a_confirmar,
       motivo_da_pasta_sem_pacientes(3), std::nullopt, false},
      {"só o que não é de paciente", [](const fs::path& p) {
         fs::create_directories(p / "Arquivados" / "Bia");
         fs::create_directories(p / ".snapshots" / "Ana");
         fs::create_directories(p / "lost+found");
         fs::create_directories(p / "System Volume Information");
         fs::create_directories(p / "$RECYCLE.BIN");
         fs::create_directories(p / ".Trash-1000" / "files" / "Ana");
         escrever_arquivo(p / "leia-me.txt", "x");
       }, nenhuma, 1, a_confirmar, motivo_da_pasta_sem_pacientes(1), std::nullopt, false},
      {"a raiz de um disco, com pacientes", [](const fs::path& p) {
         fs::create_directories(p / "lost+found");
         fs::create_directories(p / "FOUND.000");
         fs::create_directories(p / "Ana");
       }, nenhuma, 1, dentro, "", true, true},
      {"só o atalho de uma paciente: não está vazia, nem é prova", [](const fs::path& p) {
         fs::create_directories(p);
         fs::create_directory_symlink(p.parent_path(), p / "Bia");
       }, nenhuma, 1, dentro, "", std::nullopt, false},
      {"uma marca que é um atalho não é marca", [](const fs::path& p) {
         escrever_arquivo(p.parent_path() / "marca", "x");
         fs::create_directories(p);
         fs::create_symlink(p.parent_path() / "marca", marca_em(p));
       }, nenhuma, 2, a_confirmar, motivo_da_pasta_sem_pacientes(2), std::nullopt, false},
      {"vazia e nenhum paciente conhecido: a primeira vez", vazia, nenhuma, 0, dentro, "", std::nullopt, false},
      {"ainda não criada, nenhum paciente conhecido", nada, nenhuma, 0, dentro, "", std::nullopt, false},
      {"sumiu, e o banco conhece pacientes dela", nada, nenhuma, 1, inacessivel, texto_do_sistema(ENOENT),
       std::nullopt, false},
      {"um arquivo no lugar", [](const fs::path& p) { escrever_arquivo(p, "x"); }, nenhuma, 0, inacessivel,
       texto_do_sistema(ENOTDIR), std::nullopt, false},
      // Remembered, with the mark kX: only that mark makes it the clinic's,
      // whatever the index holds.
      {"lembrada, com a marca e pacientes", com_pacientes(kX), lembrada(true), 0, dentro, "", std::nullopt, true},
      {"lembrada sem pacientes ainda, e agora com eles", com_pacientes(kX), lembrada(false), 0, dentro, "", true,
       true},
      {"lembrada, com a marca e sem pacientes ainda", vazia_marcada(kX), lembrada(false), 0, dentro, "",
       std::nullopt, true},
      {"lembrada, com a marca, esvaziada", vazia_marcada(kX), lembrada(true), 0, a_confirmar,
       motivo_da_pasta_esvaziada(), std::nullopt, true},
      {"lembrada, o ponto de montagem vazio e o banco perdido", vazia, lembrada(true), 0, a_confirmar,
       motivo_da_pasta_esvaziada(), std::nullopt, false},
      {"lembrada, pacientes deixados no disco do computador, sem a marca", com_pacientes(nullptr), lembrada(true), 3,
       a_confirmar, motivo_da_marca_que_falta(), std::nullopt, false},
      {"lembrada, com outra marca", com_pacientes(kY), lembrada(true), 3, a_confirmar, motivo_da_outra_marca(),
       std::nullopt, true},
      {"lembrada, com a marca sem identidade de antes", com_pacientes(""), lembrada(true), 3, a_confirmar,
       motivo_da_outra_marca(), std::nullopt, true},
      {"lembrada e sumida, o banco perdido", nada, lembrada(true), 0, inacessivel, texto_do_sistema(ENOENT),
       std::nullopt, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    teste::PastaTemporaria tmp;
    const fs::path base = tmp.caminho() / "Pacientes";
    c.montar(base);
    std::optional<LembrancaDaPasta> lembranca = c.lembranca;
    if (lembranca) lembranca->pasta = base.string() + "/";  // the same folder, however written
    std::optional<LembrancaDaPasta> lembrou;
    ConhecimentoDaPasta conhecimento([&] { return c.no_indice; });
    conhecimento.lembranca = lembranca;
    conhecimento.lembrar = [&](const LembrancaDaPasta& l) { lembrou = l; };
    const auto r = conferir_pasta_de_pacientes(base.string(), conhecimento);
    if (c.recusa == dentro) {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(r->identidade.has_value(), fs::is_directory(base));
      EXPECT_EQ(r->marcada, c.marcada_depois);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.recusa == a_confirmar ? texto_de_pasta_de_pacientes_a_confirmar(base, c.motivo)
                                                   : texto_de_pasta_de_pacientes_inacessivel(base, c.motivo));
    }
    EXPECT_EQ(identidade_da_marca(base).has_value(), c.marcada_depois);
    ASSERT_EQ(lembrou.has_value(), c.lembra_depois.has_value());
    if (lembrou) {
      // Remembered as the folder stands, with the identity its mark now carries.
      EXPECT_EQ(lembrou->pasta, base.string());
      EXPECT_EQ(lembrou->tevePacientes, *c.lembra_depois);
      ASSERT_EQ(lembrou->marca.size(), 32u);
      EXPECT_EQ(identidade_da_marca(base), lembrou->marca);
    }
  }
  EXPECT_EQ(motivo_da_pasta_sem_pacientes(1),
            "não há nenhuma pasta de paciente nela, mas o banco guarda exames de 1 paciente dela; é um disco ou uma "
            "pasta de rede que não está conectado?");
  EXPECT_EQ(texto_de_pasta_de_pacientes_a_confirmar("/media/Pacientes", motivo_da_pasta_esvaziada()),
            "a pasta de pacientes /media/Pacientes não está acessível (não há nenhuma pasta de paciente nela, mas ela "
            "já guardou pacientes; é um disco ou uma pasta de rede que não está conectado, ou as pastas dos pacientes "
            "foram levadas para outro lugar?): confira se o disco onde ela fica está conectado e se ela não foi "
            "renomeada ou movida, ou escolha a pasta certa em Configurações. Se esta é mesmo a pasta de pacientes da "
            "clínica, como ela está agora (as pastas dos pacientes esvaziadas ou levadas para ela de propósito), "
            "clique em “Esta é a pasta certa”, no aviso do alto da página: ela passa a ser a pasta da clínica e o "
            "banco de medidas é refeito com o que ela guarda");
}

// The clinic's word: the folder as it stands is its patients folder,
// whatever mark it holds or lacks and whatever the index says; its mark
// kept (another clinic's copy) or given, and remembered anew. Only a
// folder that is there can be confirmed.
TEST(PastaDePacientes, AConfirmacaoDaClinicaVale) {
  const struct {
    const char* caso;
    const char* marca;  // nullptr: none; "": one without identity
    bool com_pacientes;
  } casos[] = {
      {"esvaziada, com a marca", kX, false},
      {"sem a marca, com pacientes", nullptr, true},
      {"com outra marca", kY, true},
      {"com a marca de antes", "", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    teste::PastaTemporaria tmp;
    const fs::path base = tmp.caminho() / "Pacientes";
    fs::create_directories(base);
    if (c.com_pacientes) fs::create_directories(base / "Ana");
    if (c.marca) marcar(base, c.marca);
    std::optional<LembrancaDaPasta> lembrou;
    ConhecimentoDaPasta conhecimento([] { return std::size_t{3}; });
    conhecimento.lembranca = LembrancaDaPasta{base.string(), kX, true};
    conhecimento.lembrar = [&](const LembrancaDaPasta& l) { lembrou = l; };
    conhecimento.confirmada = true;
    const auto r = conferir_pasta_de_pacientes(base.string(), conhecimento);
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->marcada);
    ASSERT_TRUE(lembrou);
    EXPECT_EQ(lembrou->tevePacientes, c.com_pacientes);
    EXPECT_EQ(identidade_da_marca(base), lembrou->marca);
    if (c.marca && *c.marca) {
      EXPECT_EQ(lembrou->marca, c.marca);
    }
    // From now on the folder is what the program remembers.
    conhecimento.lembranca = lembrou;
    conhecimento.confirmada = false;
    conhecimento.pacientes = [] { return std::size_t{0}; };
    EXPECT_TRUE(conferir_pasta_de_pacientes(base.string(), conhecimento));
  }
  teste::PastaTemporaria tmp;
  ConhecimentoDaPasta conhecimento;
  conhecimento.confirmada = true;
  const auto sumida = conferir_pasta_de_pacientes((tmp.caminho() / "Sumida").string(), conhecimento);
  ASSERT_FALSE(sumida);
  EXPECT_EQ(sumida.error(), texto_de_pasta_de_pacientes_inacessivel(tmp.caminho() / "Sumida", texto_do_sistema(ENOENT)));
}

// The mark given to an unmarked clinic says what it is and carries its
// identity; it is never written over once it has one, and an earlier one
// without it gets one.
TEST(PastaDePacientes, AMarcaFicaEVale) {
  teste::PastaTemporaria tmp;
  const fs::path base = tmp.caminho() / "Pacientes", marca = marca_em(base);
  fs::create_directories(base / "Ana");
  const PacientesDoIndice um = [] { return std::size_t{1}; };
  ASSERT_TRUE(conferir_pasta_de_pacientes(base.string(), um));
  const std::string texto = teste::ler_arquivo(marca);
  EXPECT_TRUE(texto.starts_with("Esta é a pasta de pacientes do Quorlane Tools.")) << texto;
  const auto id = identidade_da_marca(base);
  ASSERT_TRUE(id && id->size() == 32) << texto;
  ASSERT_TRUE(conferir_pasta_de_pacientes(base.string(), um));
  EXPECT_EQ(teste::ler_arquivo(marca), texto);
  // One from before identities gets one, its first lines kept.
  marcar(base, "");
  ASSERT_TRUE(conferir_pasta_de_pacientes(base.string(), um));
  const auto nova = identidade_da_marca(base);
  ASSERT_TRUE(nova && nova->size() == 32);
  EXPECT_NE(*nova, *id);
  EXPECT_FALSE(fs::exists(marca.string() + ".novo"));
  // No folder set, or a relative one: nothing to check, nothing to reach.
  for (const std::optional<std::string>& sem : {std::optional<std::string>(), std::optional<std::string>("rel")}) {
    const auto r = conferir_pasta_de_pacientes(sem, um);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->identidade);
  }
}

// What the program remembers, as its document holds it.
TEST(PastaDePacientes, OQueOProgramaLembra) {
  const LembrancaDaPasta l{"/media/clinica/Pacientes", kX, true};
  const std::string texto = escrever_lembranca_da_pasta(l);
  EXPECT_EQ(texto, std::string("{\n  \"pasta\": \"/media/clinica/Pacientes\",\n  \"marca\": \"") + kX +
                       "\",\n  \"tevePacientes\": true\n}");
  const auto lida = ler_lembranca_da_pasta(texto);
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->pasta, l.pasta);
  EXPECT_EQ(lida->marca, l.marca);
  EXPECT_TRUE(lida->tevePacientes);
  for (const char* ruim : {"", "[]", R"({"pasta":"/p","marca":"x"})", R"({"pasta":1,"marca":"x","tevePacientes":true})"})
    EXPECT_FALSE(ler_lembranca_da_pasta(ruim)) << ruim;
  EXPECT_TRUE(e_a_mesma_pasta("/x/Pacientes/", "/x/Pacientes"));
  EXPECT_FALSE(e_a_mesma_pasta("/x/Pacientes", "/x/pacientes"));
}

// After the check: a patient folder is made through the folder checked and
// never the patients folder anew; a clinic's first patient makes the whole
// path as before, and the patients folder gets its mark before her folder is
// made. A folder made and then found apart from the path (the drive
// unmounted, the folder renamed) goes again. Once locked, a patient folder
// that is not right in the folder checked is the patients folder out of
// reach.
TEST(PastaDePacientes, OQueSeFazDepoisDaConferencia) {
  teste::PastaTemporaria tmp;
  const fs::path base = tmp.caminho() / "Pacientes", longe = tmp.caminho() / "Pacientes no disco";
  const PacientesDoIndice nenhum = [] { return std::size_t{0}; };
  std::optional<LembrancaDaPasta> lembrou;
  ConhecimentoDaPasta conhecimento(nenhum);
  conhecimento.lembrar = [&](const LembrancaDaPasta& l) { lembrou = l; };

  // The first patient of a clinic: the patients folder is made with her,
  // and marked first.
  auto antes = conferir_pasta_de_pacientes(base.string(), conhecimento);
  ASSERT_TRUE(antes && !antes->identidade);
  EXPECT_EQ(criar_pasta_de_paciente(*antes, base / "Ana").value_or(false), true);
  EXPECT_TRUE(fs::is_directory(base / "Ana"));
  ASSERT_TRUE(lembrou);
  EXPECT_FALSE(lembrou->tevePacientes);
  EXPECT_EQ(identidade_da_marca(base), lembrou->marca);

  auto conferida = conferir_pasta_de_pacientes(base.string(), conhecimento);
  ASSERT_TRUE(conferida && conferida->identidade && conferida->marcada);
  EXPECT_EQ(criar_pasta_de_paciente(*conferida, base / "Bia").value_or(false), true);
  EXPECT_EQ(criar_pasta_de_paciente(*conferida, base / "Bia").value_or(true), false);  // there already
  auto ana = travar_pasta(base / "Ana");
  ASSERT_TRUE(ana);
  EXPECT_TRUE(conferir_lugar_do_paciente(*conferida, *ana));
  EXPECT_TRUE(conferir_pasta_de_pacientes_no_lugar(*conferida));

  // The drive goes: its path leads nowhere, then to an empty folder. The
  // folder made through the one checked goes again, and nothing is made at
  // the path.
  fs::rename(base, longe);
  const auto criada = criar_pasta_de_paciente(*conferida, base / "Carla");
  ASSERT_FALSE(criada);
  EXPECT_EQ(criada.error(), texto_de_pasta_de_pacientes_inacessivel(base, texto_do_sistema(ENOENT)));
  EXPECT_FALSE(fs::exists(base));
  EXPECT_FALSE(fs::exists(longe / "Carla"));
  auto sumiu = conferir_pasta_de_pacientes_no_lugar(*conferida);
  ASSERT_FALSE(sumiu);
  EXPECT_EQ(sumiu.error(), texto_de_pasta_de_pacientes_inacessivel(base, texto_do_sistema(ENOENT)));

  fs::create_directories(base);
  const std::string trocada = texto_de_pasta_de_pacientes_inacessivel(
      base, "ela foi desmontada ou trocada por outra durante a operação");
  auto no_lugar = conferir_pasta_de_pacientes_no_lugar(*conferida);
  ASSERT_FALSE(no_lugar);
  EXPECT_EQ(no_lugar.error(), trocada);
  const auto no_vazio = criar_pasta_de_paciente(*conferida, base / "Carla");
  ASSERT_FALSE(no_vazio);
  EXPECT_EQ(no_vazio.error(), trocada);
  EXPECT_TRUE(fs::is_empty(base));
  EXPECT_FALSE(fs::exists(longe / "Carla"));
  // A patient folder made at the path by another (not through the folder
  // checked) is found apart from it once locked.
  fs::create_directories(base / "Carla");
  auto carla = travar_pasta(base / "Carla");
  ASSERT_TRUE(carla);
  auto lugar = conferir_lugar_do_paciente(*conferida, *carla);
  ASSERT_FALSE(lugar);
  EXPECT_EQ(lugar.error(), trocada);
  // Ana's folder, locked before, still lies in the folder checked.
  EXPECT_TRUE(conferir_lugar_do_paciente(*conferida, *ana));
}

// A folder a store made and then refused goes, with the empty folders made
// in it on the way; one that holds anything stays as it is.
TEST(PastaDePacientes, PastaFeitaEDesfeita) {
  teste::PastaTemporaria tmp;
  const fs::path base = tmp.caminho() / "Pacientes";
  fs::create_directories(base / "Ana");
  auto conferida = conferir_pasta_de_pacientes(base.string(), PacientesDoIndice());
  ASSERT_TRUE(conferida);
  ASSERT_EQ(criar_pasta_de_paciente(*conferida, base / "Nova").value_or(false), true);
  fs::create_directories(base / "Nova" / "transcricoes");
  desfazer_pasta_de_paciente(*conferida, base / "Nova");
  EXPECT_FALSE(fs::exists(base / "Nova"));
  ASSERT_EQ(criar_pasta_de_paciente(*conferida, base / "Nova").value_or(false), true);
  escrever_arquivo(base / "Nova" / "transcricoes" / "t.txt", "de outro programa");
  desfazer_pasta_de_paciente(*conferida, base / "Nova");
  EXPECT_TRUE(fs::is_regular_file(base / "Nova" / "transcricoes" / "t.txt"));
}

}  // namespace
}  // namespace quorlane

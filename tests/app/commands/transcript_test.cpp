// The transcript commands through the real dispatcher: the text of the
// segments, saving into the patient folder with the recording's copy, the
// patient comparison, the return-visit test and the conversation's names.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/records/record_store.hpp"
#include "app/speech/recording_file.hpp"
#include "core/records/chart.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;
using teste::ler_arquivo;

// Drives the transcript commands against a temporary patient folder and compares replies, file
// contents and folder listings. A test usually puts a recording in place with gravar_algo, saves
// through guardar, then looks at what landed in transcricoes. The expected document is kCabecalho,
// one sentence about the audio, kRodape and the trimmed text, in that order. Other tests go around
// the commands to prepare state, writing records to disk or locking the shared conversation, and
// then check how the commands respond to it.
constexpr std::string_view kCabecalho =
    "Transcrição automática da consulta de 03/05/2024, 14h05\n"
    "Texto gerado por reconhecimento de fala no próprio computador, sem revisão palavra a palavra: "
    "pode conter erros e trocas de quem falou. ";
// Ends with a blank line, which separates the notice from the transcript itself.
constexpr std::string_view kRodape =
    "Documento gerado pelo Quorlane Tools, software não certificado. A responsabilidade pelo "
    "conteúdo é de "
    "quem assina.\n\n";

class ComandosDaTranscricao : public teste::ComPacientes {
 protected:
  // The clock is pinned for the whole process, so it is released here or later tests would run on
  // the fixed date.
  void TearDown() override { relogio::fixar(std::nullopt); }

  fs::path gravacao() const { return raiz_ / "dados" / "gravacoes" / "em-andamento.wav"; }
  // The folder carries the name without its accent, although guardar sends "Maria João".
  fs::path transcricoes() const { return pacientes_ / "Maria Joao" / "transcricoes"; }
  // The start has 30 seconds, but header and file names stop at the minute: 14h05. Two saves with
  // the same start therefore aim at the same files.
  Resposta guardar(std::string_view texto) {
    return chamar("guardar_transcricao",
                  R"({"nome":"Maria João","inicio":"2024-05-03T14:05:30","texto":)" +
                      texto_json(texto) + "}");
  }
  // Opening an existing recording continues it, so repeated calls add samples instead of starting
  // over. The ASSERT macros leave only this helper when they fail, not the test that called it.
  void gravar_algo(std::size_t amostras) {
    ASSERT_EQ(arquivo_da_gravacao(*app_), gravacao());
    auto g = abrir_gravacao_wav(*app_, gravacao());
    ASSERT_TRUE(g);
    gravar_amostras_wav(g, std::vector<float>(amostras, 0.5f));
    ASSERT_TRUE(fechar_gravacao_wav(*g));
  }
  std::vector<std::string> arquivos(const fs::path& pasta) const {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta))
      nomes.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before any comparison.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
};

TEST_F(ComandosDaTranscricao, TextoDaTranscricao) {
  // Segments may be objects with keys in any order or arrays in the order start, end, speaker,
  // text. Neighbouring segments of one speaker are joined with a space, and a change of speaker
  // opens a new paragraph. Speaker 0 is shown as "Pessoa 1" and, on returning after "c", gets a
  // paragraph of its own again.
  auto r = chamar(
      "texto_da_transcricao",
      R"({"trechos":[{"startMs":0,"endMs":900,"speaker":0,"text":"a"},[900,1800,0,"b"],)"
      R"({"text":"c","speaker":1,"endMs":2000,"startMs":1800},[2000,2500,0,"d"]],"nomes":[]})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, texto_json("Pessoa 1: a b\n\nPessoa 2: c\n\nPessoa 1: d"));
  // Names are looked up by speaker number and trimmed. The blank second name counts as none, so
  // speaker 1 falls back to "Pessoa 2".
  r = chamar("texto_da_transcricao",
             R"({"trechos":[[0,1,1,"oi"],[1,2,0,"olá"]],"nomes":[" Dra. Ana ","  "]})");
  EXPECT_EQ(r.json, texto_json("Pessoa 2: oi\n\nDra. Ana: olá"));
  EXPECT_EQ(chamar("texto_da_transcricao", R"({"trechos":[],"nomes":[]})").json, R"("")");

  const struct {
    const char* argumentos;
    const char* erro;
  } recusas[] = {
      {R"({"nomes":[]})",
       "invalid args `trechos` for command `texto_da_transcricao`: command texto_da_transcricao "
       "missing required key trechos"},
      {R"({"trechos":[]})",
       "invalid args `nomes` for command `texto_da_transcricao`: command texto_da_transcricao "
       "missing required key nomes"},
      {R"({"trechos":[{"startMs":0,"endMs":1,"speaker":0}],"nomes":[]})",
       "invalid args `trechos` for command `texto_da_transcricao`: missing field `text`"},
      {R"({"trechos":[],"nomes":[null]})",
       "invalid args `nomes` for command `texto_da_transcricao`: invalid type: null, expected a "
       "string"},
  };
  // Both arguments are required: an empty list is valid, but a missing one is refused under its
  // own name.
  for (const auto& c : recusas) {
    r = chamar("texto_da_transcricao", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    EXPECT_EQ(r.json, texto_json(c.erro)) << c.argumentos;
  }
}

TEST_F(ComandosDaTranscricao, GuardarComOAudio) {
  gravar_algo(16000);
  // Blank space around the text is removed and one final newline is written; the blank line
  // between paragraphs stays.
  auto r = guardar("\n  Pessoa 1: bom dia\n\nPessoa 2: oi \t\n");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json,
            texto_json("Guardada em transcricoes/transcricao 2024-05-03 14h05.txt, com o áudio em "
                       "audio 2024-05-03 14h05.wav."));
  EXPECT_EQ(ler_arquivo(transcricoes() / "transcricao 2024-05-03 14h05.txt"),
            std::string(kCabecalho) +
                "O áudio está em audio 2024-05-03 14h05.wav, na mesma pasta.\n" +
                std::string(kRodape) + "Pessoa 1: bom dia\n\nPessoa 2: oi\n");
  // The recording is copied, not moved, so it can go on growing after a save.
  const std::string primeira = ler_arquivo(gravacao());
  EXPECT_EQ(ler_arquivo(transcricoes() / "audio 2024-05-03 14h05.wav"), primeira);
  // A 44-byte header plus 16000 samples of 2 bytes each: 44 + 32000 = 32044.
  EXPECT_EQ(primeira.size(), 32044u);

  // The same consultation saved again, later in the recording: both files
  // replaced, nothing else left in the folder, the recording still in place.
  gravar_algo(8000);
  r = guardar("Pessoa 1: segunda versão");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(
      arquivos(transcricoes()),
      (std::vector<std::string>{"audio 2024-05-03 14h05.wav", "transcricao 2024-05-03 14h05.txt"}));
  EXPECT_TRUE(ler_arquivo(transcricoes() / "transcricao 2024-05-03 14h05.txt")
                  .ends_with("\nPessoa 1: segunda versão\n"));
  // The second call added 8000 samples to the first 16000, so the size is 44 + 24000 * 2 = 48044.
  // The copy in the patient folder was renewed to match.
  EXPECT_EQ(ler_arquivo(transcricoes() / "audio 2024-05-03 14h05.wav").size(), 48044u);
  EXPECT_EQ(ler_arquivo(gravacao()).size(), 48044u);
}

TEST_F(ComandosDaTranscricao, GuardarSemAudio) {
  // Nothing recorded.
  auto r = guardar("Pessoa 1: oi");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, texto_json("Guardada em transcricoes/transcricao 2024-05-03 14h05.txt."));
  EXPECT_EQ(ler_arquivo(transcricoes() / "transcricao 2024-05-03 14h05.txt"),
            std::string(kCabecalho) + "O áudio não foi guardado.\n" + std::string(kRodape) +
                "Pessoa 1: oi\n");

  // A recording exists, but the preferences say to discard the audio.
  gravar_algo(100);
  Prefs p = carregar_preferencias(*app_);
  p.transcricao.discardAudio = true;
  ASSERT_TRUE(gravar_preferencias(*app_, p));
  // Clears the transcript saved above, so the listing below shows only what this save writes.
  fs::remove_all(transcricoes());
  r = guardar("Pessoa 1: oi");
  EXPECT_EQ(r.json, texto_json("Guardada em transcricoes/transcricao 2024-05-03 14h05.txt."));
  EXPECT_EQ(arquivos(transcricoes()), std::vector<std::string>{"transcricao 2024-05-03 14h05.txt"});
  EXPECT_NE(ler_arquivo(transcricoes() / "transcricao 2024-05-03 14h05.txt")
                .find("O áudio não foi guardado."),
            std::string::npos);
}

TEST_F(ComandosDaTranscricao, GuardarRecusas) {
  // Text made only of white space counts as empty and is refused before any patient folder is
  // created.
  EXPECT_EQ(guardar(" \n\t ").json, R"("não há texto para guardar")");
  EXPECT_FALSE(fs::exists(pacientes_));
  // A date without a time is cut short for the parser, so the call fails while its arguments are
  // read.
  EXPECT_EQ(
      chamar("guardar_transcricao", R"({"nome":"Ana","inicio":"2024-05-03","texto":"x"})").json,
      texto_json("invalid args `inicio` for command `guardar_transcricao`: premature end of input"));
  // A blank name gives the same message as an unset patients folder, which is why the text
  // mentions both.
  EXPECT_EQ(
      chamar("guardar_transcricao", R"({"nome":"  ","inicio":"2024-05-03T14:05:00","texto":"x"})")
          .json,
      R"("informe a pasta de pacientes em Configurações e o nome do paciente")");

  // "transcricoes" taken by a file.
  escrever_arquivo(transcricoes(), "x");
  auto r = guardar("Pessoa 1: oi");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, R"("não consegui criar a pasta de transcrições: não é uma pasta")");
  fs::remove(transcricoes());

  // The recording cannot be copied: nothing is written.
  fs::create_directories(gravacao());
  r = guardar("Pessoa 1: oi");
  EXPECT_EQ(r.json, R"("não consegui guardar o áudio: é uma pasta")");
  // The transcripts folder has already been created at this point, but the audio is copied before
  // the text is written, so a failed copy leaves it empty.
  EXPECT_TRUE(arquivos(transcricoes()).empty());
  // The path must be free again, or gravar_algo below could not create its file there.
  fs::remove(gravacao());

  // The transcript's name taken by a folder: the earlier audio copy is kept,
  // no temporary file is left behind.
  gravar_algo(100);
  // The inner "x" keeps the folder from being empty, so it cannot simply be replaced by the new
  // file.
  fs::create_directories(transcricoes() / "transcricao 2024-05-03 14h05.txt" / "x");
  r = guardar("Pessoa 1: oi");
  EXPECT_EQ(r.json, R"("não consegui gravar transcricao 2024-05-03 14h05.txt: é uma pasta")");
  // The second name listed is the blocking folder itself; only the audio is a file.
  EXPECT_EQ(
      arquivos(transcricoes()),
      (std::vector<std::string>{"audio 2024-05-03 14h05.wav", "transcricao 2024-05-03 14h05.txt"}));
}

TEST_F(ComandosDaTranscricao, MesmoPaciente) {
  const struct {
    const char *a, *b;
    bool mesmo;
  } casos[] = {
      {"Maria João", "maria  JOAO ", true},  // accents, case, doubled and trailing spaces
      {"Élise", "elise", true},
      {"Maria", "Mario", false},
      {"", "", true},      // two empty names are the same here
      {"  ", "?*", true},  // both keys empty
      {"", "Ana", false},
  };
  for (const auto& c : casos) {
    // texto_json quotes both names, so accents and punctuation reach the command as valid JSON.
    const auto r = chamar("mesmo_paciente", std::string(R"({"a":)") + texto_json(c.a) + R"(,"b":)" +
                                                texto_json(c.b) + "}");
    ASSERT_TRUE(r.sucesso) << r.json;
    EXPECT_EQ(r.json, c.mesmo ? "true" : "false") << c.a << " / " << c.b;
  }
  EXPECT_EQ(chamar("mesmo_paciente", R"({"a":"x"})").json,
            texto_json("invalid args `b` for command `mesmo_paciente`: command mesmo_paciente "
                       "missing required key b"));
}

TEST_F(ComandosDaTranscricao, TemConsultaAnterior) {
  // The command compares with today's date, so "today" has to be fixed for the records below to
  // fall on known days.
  relogio::fixar(*ler_data_hora("2025-03-20T15:00:00"));
  const auto pergunta = [&](const char* nome) {
    return chamar("tem_consulta_anterior", std::string(R"({"nome":)") + texto_json(nome) + "}")
        .json;
  };
  EXPECT_EQ(pergunta("Ana"), "false");  // no folder

  const auto pasta = garantir_pasta_do_paciente(*app_, "Ana");
  ASSERT_TRUE(pasta);
  // Only kind, date and id are filled in; the id is derived from the date, so the two records do
  // not collide.
  const auto registro = [](const char* quando) {
    Record r;
    r.kind = RecordKind::tape;
    r.measuredAt = *ler_data_hora(quando);
    r.id = "fita-" + formatar_data_hora(r.measuredAt, "%Y%m%dT%H%M%S");
    return r;
  };
  ASSERT_TRUE(gravar_registro(*app_, "Ana", *pasta, registro("2025-03-20T08:00:00")));
  EXPECT_EQ(pergunta("Ana"), "false");  // today's record does not count

  // This is about fifteen hours before the pinned time, yet it counts: what matters is an earlier
  // calendar day, not a full day elapsed.
  ASSERT_TRUE(gravar_registro(*app_, "Ana", *pasta, registro("2025-03-19T23:59:59")));
  // The lower-case name still finds the folder created as "Ana".
  EXPECT_EQ(pergunta("ana"), "true");

  // A visit note of an earlier day is enough, even with no records.
  Chart c;
  NewEntry n;
  n.subjective = "dor";
  ASSERT_TRUE(add_chart_entry(c.entries, n, "Dra.", "", *ler_data_hora("2025-03-01T10:00:00")));
  // Bia receives a chart and no history, so a yes can only come from the visit note.
  ASSERT_TRUE(gravar_prontuario(pacientes_ / "Bia", c));
  EXPECT_EQ(pergunta("Bia"), "true");

  // A history that cannot be read: no.
  escrever_arquivo(historico("Caio"), "{");
  EXPECT_EQ(pergunta("Caio"), "false");
}

TEST_F(ComandosDaTranscricao, NomesELimpeza) {
  // The same conversation object the commands use, so changes made here are seen by them and the
  // other way round.
  auto& conversa = *app_->transcricao().conversa;
  {
    // The inner block ends the lock before the next command runs. Holding it across chamar would
    // leave nomear_pessoas waiting for a lock held by its own caller.
    auto c = conversa.travar();
    (*c)->trechos.push_back(Segment{0, 1000, 0, "oi"});
    (*c)->milissegundos_gravados = 1000;
  }
  EXPECT_EQ(chamar("nomear_pessoas", R"({"nomes":["Dra. Ana","Maria"]})").json, "null");
  EXPECT_EQ((*conversa.travar())->nomes, (std::vector<std::string>{"Dra. Ana", "Maria"}));
  // The list replaces the previous names as a whole, so an empty one clears them.
  EXPECT_EQ(chamar("nomear_pessoas", R"({"nomes":[]})").json, "null");
  EXPECT_TRUE((*conversa.travar())->nomes.empty());

  gravar_algo(10);
  EXPECT_EQ(chamar("limpar_transcricao", "{}").json, "null");
  {
    // Clearing resets the segments and the recorded time together, and the recording file goes as
    // well.
    auto c = conversa.travar();
    EXPECT_TRUE((*c)->trechos.empty());
    EXPECT_EQ((*c)->milissegundos_gravados, 0u);
  }
  EXPECT_FALSE(fs::exists(gravacao()));
  EXPECT_EQ(chamar("limpar_transcricao", "{}").json, "null");  // nothing to delete: fine

  // A marked lock: the names are dropped, the conversation kept, the recording still deleted.
  (*conversa.travar())->nomes = {"Ana"};
  // The lock is marked when its guard is destroyed during an exception, so the throw has to happen
  // while c is still alive.
  try {
    auto c = conversa.travar();
    throw std::runtime_error("falha no meio de uma atualização");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(conversa.envenenado());
  gravar_algo(10);
  // The reply is null just as on success, so only the stored names tell that the change was not
  // applied.
  EXPECT_EQ(chamar("nomear_pessoas", R"({"nomes":["Bia"]})").json, "null");
  EXPECT_EQ(chamar("limpar_transcricao", "{}").json, "null");
  // An ordinary lock no longer gives access to the conversation, so the test uses the call that
  // ignores the mark. "Ana" is still there: neither the new name nor the clearing took effect.
  EXPECT_EQ(conversa.travar_mesmo_envenenado()->nomes, std::vector<std::string>{"Ana"});
  EXPECT_FALSE(fs::exists(gravacao()));
}

}  // namespace
}  // namespace quorlane

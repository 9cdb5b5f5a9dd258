/*
 * Tests how speech segments become the transcript a person reads, how one segment is written to
 * and read from JSON, and how the saved files are named and laid out. Speaker numbers start at 0
 * inside the program and at 1 in the labels. The expected strings are compared whole, so a change
 * of a blank, a line break or a word shows up here.
 */
#include "core/speech/transcript.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlane {
namespace {

// Builds back-to-back segments of one second each, so that a test needs to name only speaker and
// text.
std::vector<Segment> trechos(std::initializer_list<std::pair<std::uint32_t, const char*>> t) {
  std::vector<Segment> s;
  std::uint64_t ms = 0;
  // Elements of a braced list are evaluated from left to right: the start takes the old value of
  // ms and the end the increased one, giving 0 to 1000, then 1000 to 2000.
  for (const auto& [falante, texto] : t) s.push_back({ms, ms += 1000, falante, texto});
  return s;
}

// Only neighbouring segments of one speaker are joined, with a single blank. Speaker 0 coming back
// after speaker 1 opens a new block. Blocks are parted by an empty line, and nothing follows the
// last one.
TEST(TextoDaTranscricao, RunsOfOneSpeakerMergeIntoBlocks) {
  const std::vector<std::string> sem_nomes;
  EXPECT_EQ(
      montar_texto_da_transcricao(trechos({{0, "a"}, {0, "b"}, {1, "c"}, {0, "d"}}), sem_nomes),
      "Pessoa 1: a b\n\nPessoa 2: c\n\nPessoa 1: d");
  EXPECT_EQ(montar_texto_da_transcricao({}, sem_nomes), "");
  EXPECT_EQ(montar_texto_da_transcricao(trechos({{4, "só"}}), sem_nomes), "Pessoa 5: só");
  // Texts are copied as they are, blanks and line breaks included.
  EXPECT_EQ(montar_texto_da_transcricao(trechos({{0, " x "}, {0, "y\n"}}), sem_nomes),
            "Pessoa 1:  x  y\n");
}

// A name that is blank, empty or not in the list falls back to the number plus one. The highest
// 32-bit number must give 4294967296, so the addition needs a wider type or it would wrap to 0.
TEST(TextoDaTranscricao, SpeakerLabels) {
  const std::vector<std::string> nomes{"  Dra. Ana ", " \u00a0 ", ""};
  const struct {
    std::uint32_t falante;
    const char* rotulo;
  } casos[] = {
      {0, "Dra. Ana"},  // trimmed
      {1, "Pessoa 2"},  // blank (a no-break space too)
      {2, "Pessoa 3"},  // empty
      {3, "Pessoa 4"},  // beyond the list
      {4294967295u, "Pessoa 4294967296"},
  };
  for (const auto& c : casos) EXPECT_EQ(speaker_label(c.falante, nomes), c.rotulo) << c.falante;
  EXPECT_EQ(montar_texto_da_transcricao(trechos({{0, "oi"}, {1, "olá"}}), nomes),
            "Dra. Ana: oi\n\nPessoa 2: olá");
}

TEST(TextoDaTranscricao, SegmentJson) {
  const Json j = para_json(Segment{120, 3400, 2, "bom dia"});
  EXPECT_EQ(escrever_compacto(j), R"({"startMs":120,"endMs":3400,"speaker":2,"text":"bom dia"})");
  // A segment may also come as an array, with its values in the order of the fields.
  auto lido = ler_segment(*ler_json(R"([120,3400,2,"bom dia"])"));
  ASSERT_TRUE(lido);
  EXPECT_EQ(escrever_compacto(para_json(*lido)), escrever_compacto(j));

  const struct {
    const char* json;
    const char* erro;
  } recusas[] = {
      {R"({"startMs":1,"endMs":2,"speaker":0})", "missing field `text`"},
      {R"({"startMs":1,"endMs":2,"speaker":-1,"text":""})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"startMs":1,"startMs":1,"endMs":2,"speaker":0,"text":""})", "duplicate field `startMs`"},
      {R"("x")", "invalid type: string \"x\", expected struct Segment"},
  };
  for (const auto& r : recusas) {
    // A repeated key is reported by ler_segment and not by ler_json, so the parsed value has to
    // keep both entries.
    auto s = ler_segment(*ler_json(r.json, {.posicoes = false}));
    ASSERT_FALSE(s) << r.json;
    EXPECT_EQ(s.error(), r.erro) << r.json;
  }
}

TEST(TranscricaoGuardada, NamesAndFileText) {
  // The seconds are cut, not rounded: 14:05:59.5 stays 14h05.
  const DataHora inicio = *ler_data_hora("2024-05-03T14:05:59.5");
  EXPECT_EQ(transcript_file_name(inicio), "transcricao 2024-05-03 14h05.txt");
  EXPECT_EQ(audio_file_name(inicio), "audio 2024-05-03 14h05.wav");

  // Ends in a blank because the sentence about the audio follows on the same line.
  const std::string comum =
      "Transcrição automática da consulta de 03/05/2024, 14h05\n"
      "Texto gerado por reconhecimento de fala no próprio computador, sem revisão palavra a "
      "palavra: "
      "pode conter erros e trocas de quem falou. ";
  const std::string rodape =
      "Documento gerado pelo Quorlane Tools, software não certificado. A responsabilidade pelo "
      "conteúdo é de "
      "quem assina.\n\n";
  // White space around the transcript is trimmed and exactly one line break closes the file.
  EXPECT_EQ(montar_arquivo_da_transcricao(inicio, "audio 2024-05-03 14h05.wav",
                                          "\n  Pessoa 1: oi\n\n \t"),
            comum + "O áudio está em audio 2024-05-03 14h05.wav, na mesma pasta.\n" + rodape +
                "Pessoa 1: oi\n");
  EXPECT_EQ(montar_arquivo_da_transcricao(inicio, std::nullopt, "Pessoa 1: oi\r\n"),
            comum + "O áudio não foi guardado.\n" + rodape + "Pessoa 1: oi\n");
}

}  // namespace
}  // namespace quorlane

#include "core/speech/transcript.hpp"

#include <array>

#include "core/common/json_readers.hpp"
#include "core/common/text.hpp"

namespace quorlane {

namespace {

constexpr auto O = Presenca::obrigatorio;
using S = Segment;
const std::array<Campo<S>, 4> kCamposDoTrecho{{
    {"startMs", O, &ler_membro<&S::startMs, ler_u64, S>},
    {"endMs", O, &ler_membro<&S::endMs, ler_u64, S>},
    {"speaker", O, &ler_membro<&S::speaker, ler_u32, S>},
    {"text", O, &ler_membro<&S::text, ler_texto, S>},
}};

std::string carimbo(const DataHora& inicio) {
  return formatar_data_hora(inicio, "%Y-%m-%d %Hh%M");
}

}  // namespace

Resultado<Segment> ler_segment(const Json& v) {
  return ler_estrutura<Segment>(v, "Segment", kCamposDoTrecho);
}

Json para_json(const Segment& s) {
  Json o = Json::objeto();
  o.com("startMs", s.startMs).com("endMs", s.endMs).com("speaker", s.speaker).com("text", s.text);
  return o;
}

std::string speaker_label(std::uint32_t i, std::span<const std::string> nomes) {
  if (i < nomes.size()) {
    std::string nome = aparar(nomes[i]);
    if (!nome.empty()) return nome;
  }
  return "Pessoa " + std::to_string(std::uint64_t{i} + 1);
}

std::string montar_texto_da_transcricao(std::span<const Segment> trechos,
                                        std::span<const std::string> nomes) {
  std::string saida;
  for (std::size_t k = 0; k < trechos.size(); ++k) {
    const Segment& s = trechos[k];
    if (k > 0 && trechos[k - 1].speaker == s.speaker) {
      saida += ' ';
    } else {
      if (k > 0) saida += "\n\n";
      saida += speaker_label(s.speaker, nomes);
      saida += ": ";
    }
    saida += s.text;
  }
  return saida;
}

std::string transcript_file_name(const DataHora& inicio) {
  return "transcricao " + carimbo(inicio) + ".txt";
}

std::string audio_file_name(const DataHora& inicio) {
  return "audio " + carimbo(inicio) + ".wav";
}

std::string transcript_header(const DataHora& inicio, const std::optional<std::string>& audio) {
  std::string h = "Transcrição automática da consulta de " +
                  formatar_data_hora(inicio, "%d/%m/%Y, %Hh%M") + "\n";
  h += "Texto gerado por reconhecimento de fala no próprio computador, sem revisão palavra a "
       "palavra: "
       "pode conter erros e trocas de quem falou. ";
  h += audio ? "O áudio está em " + *audio + ", na mesma pasta."
             : std::string("O áudio não foi guardado.");
  h += "\n";
  h += "Documento gerado pelo Quorlane Tools, software não certificado. "
       "A responsabilidade pelo conteúdo é de quem assina.\n";
  h += "\n";
  return h;
}

std::string montar_arquivo_da_transcricao(const DataHora& inicio,
                                          const std::optional<std::string>& audio,
                                          std::string_view texto) {
  return transcript_header(inicio, audio) + aparar(texto) + "\n";
}

}  // namespace quorlane

#include "core/llm/previous_context.hpp"

#include <string_view>
#include <vector>

#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/records/chart.hpp"
#include "core/speech/transcript.hpp"

namespace quorlane {

namespace {

constexpr std::string_view kPrefixo = "prontuario estruturado ";

struct Fonte {
  Dia dia;
  std::string texto;
};

// The structured note with the latest day before today; of one day, the
// greatest name (the latest saving time). Only the winner is read: when it
// cannot be, there is no structured note. "transcricoes" is opened through
// the locked patient folder, never through a link nor into a mount; a note
// that may be another patient's (a link, a mount, a second name in another
// patient's folder) is passed over.
std::optional<Fonte> nota_estruturada(const TravaDePasta& pasta, Dia hoje) {
  OutrosNomes nomes_dos_arquivos;
  const DonaDosArquivos dela{&pasta, &nomes_dos_arquivos};
  auto aberta = travar_subpasta_propria(pasta, kPastaDeTranscricoes, dela);
  if (!aberta || !*aberta) return std::nullopt;
  const TravaDePasta& transcricoes = **aberta;
  std::vector<std::string> nomes;
  if (ler_nomes_da_pasta_aberta(transcricoes.descritor(), nomes) != 0) return std::nullopt;
  std::optional<Dia> melhor_dia;
  std::string melhor_nome;
  for (const std::string& nome : nomes) {
    if (!nome.starts_with(kPrefixo) || nome.size() < kPrefixo.size() + 10) continue;
    if (!nome.ends_with(".txt")) continue;
    const auto dia = ler_dia(std::string_view(nome).substr(kPrefixo.size(), 10));
    if (!dia || !(*dia < hoje)) continue;
    if (!conferir_arquivo_proprio(transcricoes, nome, dela)) continue;
    if (!melhor_dia || *dia > *melhor_dia || (*dia == *melhor_dia && nome > melhor_nome)) {
      melhor_dia = dia;
      melhor_nome = nome;
    }
  }
  if (!melhor_dia) return std::nullopt;
  auto lido = ler_arquivo_proprio(transcricoes, melhor_nome, {}, dela);
  if (!lido || !lido->conteudo || !utf8_valido(*lido->conteudo)) return std::nullopt;
  return Fonte{*melhor_dia, std::move(*lido->conteudo)};
}

// The first evolution, in document order, written for a day before today,
// with every addendum that corrects it.
std::optional<Fonte> nota_de_evolucao(const TravaDePasta& pasta, Dia hoje) {
  auto chart = carregar_prontuario(pasta);
  if (!chart) return std::nullopt;
  for (const auto& e : chart->entries) {
    if (e.kind != EntryKind::evolution || !(e.visitDate < hoje)) continue;
    return Fonte{e.visitDate, entry_text_with_addenda(e, addenda_of(chart->entries, e.id))};
  }
  return std::nullopt;
}

}  // namespace

std::string structured_note_file_name(const DataHora& salvo_em) {
  return std::string(kPrefixo) + formatar_data_hora(salvo_em, "%Y-%m-%d %Hh%M") + ".txt";
}

std::optional<std::string> consulta_anterior_da_pasta(const std::filesystem::path& pasta_do_paciente,
                                                      Dia hoje) {
  auto trava = travar_pasta_existente(pasta_do_paciente);
  if (!trava || !*trava) return std::nullopt;
  return consulta_anterior_da_pasta(**trava, hoje);
}

std::optional<std::string> consulta_anterior_da_pasta(const TravaDePasta& pasta_do_paciente, Dia hoje) {
  auto estruturada = nota_estruturada(pasta_do_paciente, hoje);
  auto evolucao = nota_de_evolucao(pasta_do_paciente, hoje);
  std::optional<Fonte> escolhida;
  if (estruturada && evolucao) {
    // On the same day the structured note wins.
    escolhida = estruturada->dia >= evolucao->dia ? std::move(estruturada) : std::move(evolucao);
  } else {
    escolhida = estruturada ? std::move(estruturada) : std::move(evolucao);
  }
  if (!escolhida) return std::nullopt;

  const std::string texto = aparar(primeiros_caracteres(escolhida->texto, kLimiteDaConsultaAnterior));
  return "Consulta de " + formatar_dia(escolhida->dia, "%d/%m/%Y") + ":\n" + texto;
}

}  // namespace quorlane

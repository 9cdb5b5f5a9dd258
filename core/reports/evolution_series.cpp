/*
 * Turns the contour measurement folders of a locked patient folder into records held in memory and
 * joins them with the stored history as metric series. ler_sessoes_de_contorno takes the time from
 * a folder's name and the values from its file, and montar_registro_de_contorno makes one record
 * of the two. series_com_contorno merges those records into the history it was given, and
 * responder_evolucao turns the series, or the error, into the reply. Unusable folders drop out
 * along the way, so one bad measurement does not cost the others.
 */
#include "core/reports/evolution_series.hpp"

#include <cmath>
#include <string>

#include "core/common/files.hpp"
#include "core/common/text.hpp"

namespace quorlane {

namespace {

// The digits of texto[de, de + n) as a number, or none when one is no digit.
std::optional<unsigned> ler_digitos(std::string_view texto, std::size_t de, std::size_t n) {
  // The caller must make sure that de + n lies within the text, as the index is not checked here.
  // A sign or a blank is refused like a letter; "03" gives 0 * 10 + 0, then 0 * 10 + 3 = 3.
  unsigned valor = 0;
  for (std::size_t k = de; k < de + n; ++k) {
    const char c = texto[k];
    if (c < '0' || c > '9') return std::nullopt;
    valor = valor * 10 + static_cast<unsigned>(c - '0');
  }
  return valor;
}

void substituir_todos(std::string& texto, std::string_view de, std::string_view por) {
  // The search resumes after the inserted text, so a replacement is not itself replaced again.
  // `de` must not be empty: it would match at every position and the loop would not end.
  for (std::size_t k = texto.find(de); k != std::string::npos; k = texto.find(de, k + por.size()))
    texto.replace(k, de.size(), por);
}

// "coxa média" gives "coxa_media": blanks first, then the one accented
// letter the series names use; case and other accents stay.
std::string chave_do_nivel(std::string_view nome) {
  std::string chave(nome);
  substituir_todos(chave, " ", "_");
  substituir_todos(chave, "\u00e9", "e");
  return chave;
}

// A metric of the contour only for a real measurement: the tools write 0
// (or less) where a photo gave nothing.
void acrescentar_se_medido(Record& r, std::string key, std::string label, std::optional<double> valor,
                           std::string_view unit) {
  // The finite test is needed beside the comparison: NaN <= 0 is false, so NaN would pass as a
  // measurement.
  if (!valor || !std::isfinite(*valor) || *valor <= 0) return;
  acrescentar_metrica(r, key, label, valor, unit);
}

std::optional<double> entrada(const VolumeMap& mapa, std::string_view nome) {
  // A lookup with find keeps a missing key apart from a stored 0, and the map stays unchanged.
  const auto e = mapa.find(std::string(nome));
  if (e == mapa.end()) return std::nullopt;
  return e->second;
}

}  // namespace

std::optional<DataHora> ler_nome_da_pasta_de_contorno(std::string_view nome) {
  // 2024-03-05_143210
  if (nome.size() != 17 || nome[4] != '-' || nome[7] != '-' || nome[10] != '_') return std::nullopt;
  // The length check above keeps these offsets inside the name: "2024-03-05_143210" gives 2024, 3,
  // 5, 14, 32 and 10.
  const auto ano = ler_digitos(nome, 0, 4);
  const auto mes = ler_digitos(nome, 5, 2);
  const auto dia = ler_digitos(nome, 8, 2);
  const auto hora = ler_digitos(nome, 11, 2);
  const auto minuto = ler_digitos(nome, 13, 2);
  const auto segundo = ler_digitos(nome, 15, 2);
  if (!ano || !mes || !dia || !hora || !minuto || !segundo) return std::nullopt;
  // Digits alone do not make a time: "2024-03-05_246000" gets this far and is refused for its hour
  // 24.
  if (!dia_valido(static_cast<int>(*ano), *mes, *dia) || *hora > 23 || *minuto > 59 || *segundo > 59)
    return std::nullopt;
  return DataHora{Dia{static_cast<int>(*ano), *mes, *dia}, *hora, *minuto, *segundo, 0};
}

std::optional<Record> montar_registro_de_contorno(const Session& sessao, const DataHora& quando) {
  Record r = novo_registro("contorno", RecordKind::contorno, quando);
  r.source = "Contorno";
  for (const auto& lado : CONTOUR_SIDES) {
    // The volume maps are keyed "membro_D" and "membro_E", while the circumference maps of the
    // levels use the bare letter. The volumes come in ml and go out as cm³ without conversion, the
    // two being equal.
    const std::string membro = "membro_" + std::string(lado.letra);
    const std::string perna = "Volume da perna " + std::string(lado.palavra);
    acrescentar_se_medido(r, "contorno_volume_perna_" + std::string(lado.curto),
                          perna + " (Contorno, fatias)", entrada(sessao.volumesMl, membro), "cm³");
    if (sessao.volumesTroncoConeMl)
      acrescentar_se_medido(r, "contorno_volume_cone_" + std::string(lado.curto),
                            perna + " (Contorno, troncos de cone)",
                            entrada(*sessao.volumesTroncoConeMl, membro), "cm³");
    // The level's name becomes part of the key: "coxa média" on the right side gives
    // "contorno_coxa_media_dir". Renaming a level therefore starts another series.
    for (const auto& nivel : sessao.niveis)
      acrescentar_se_medido(
          r, "contorno_" + chave_do_nivel(nivel.nome) + "_" + std::string(lado.curto),
          capitalizar(nivel.nome) + " " + std::string(lado.palavra) + " (Contorno)",
          entrada(nivel.circCm, lado.letra), "cm");
  }
  if (sessao.corpo) {
    const Body& corpo = *sessao.corpo;
    // An absent point stays absent instead of being dereferenced, and acrescentar_se_medido then
    // leaves its row out.
    auto circunferencia = [](const std::optional<BodyPoint>& p) {
      return p ? std::optional<double>(p->circCm) : std::nullopt;
    };
    acrescentar_se_medido(r, "contorno_quadril", "Quadril (Contorno)", circunferencia(corpo.quadril), "cm");
    acrescentar_se_medido(r, "contorno_cintura", "Cintura (Contorno)", circunferencia(corpo.cintura), "cm");
    acrescentar_se_medido(r, "contorno_altura", "Altura estimada (Contorno)",
                          corpo.altura ? std::optional<double>(corpo.altura->cm) : std::nullopt, "cm");
  }
  // Tested last, since any of the rows above may have been dropped.
  if (r.metrics.empty()) return std::nullopt;
  return r;
}

std::vector<Record> ler_sessoes_de_contorno(const TravaDePasta& pasta_do_paciente) {
  std::vector<Record> registros;
  OutrosNomes nomes_dos_arquivos;
  // Holds pointers to the lock and to nomes_dos_arquivos, so both must outlive the calls that
  // receive it.
  const DonaDosArquivos dela{&pasta_do_paciente, &nomes_dos_arquivos};
  auto contorno = travar_subpasta_propria(pasta_do_paciente, kPastaDoContorno, dela);
  // The outer test is for a failure, the inner one for a folder that is not there; the outer must
  // come first, because a failed result has no value to look into.
  if (!contorno || !*contorno) return registros;
  std::vector<std::string> nomes;
  if (ler_nomes_da_pasta_aberta((*contorno)->descritor(), nomes) != 0) return registros;
  for (const std::string& nome : nomes) {
    // The name is judged before anything is opened, so folders outside the pattern are not locked.
    const auto quando = ler_nome_da_pasta_de_contorno(nome);
    if (!quando) continue;
    // A plain file in the folder is no session; a session folder that is a
    // link or a mount is none of hers.
    auto sessao_aberta = travar_subpasta_propria(**contorno, nome, dela);
    if (!sessao_aberta || !*sessao_aberta) continue;
    const auto leitura = ler_arquivo_proprio(**sessao_aberta, kArquivoDeMedidasDoContorno, {}, dela);
    if (!leitura || !leitura->conteudo) continue;
    const auto sessao = parse_contour_file(*leitura->conteudo);
    if (!sessao) continue;
    if (auto r = montar_registro_de_contorno(*sessao, *quando)) registros.push_back(std::move(*r));
  }
  return registros;
}

std::vector<MetricSeries> series_com_contorno(History historico, std::vector<Record> contorno) {
  // Sorted first, so that the records reach the merge by date rather than in listing order. Both
  // parameters are this function's own, so the joined records do not appear in the caller's
  // history unless it is moved in.
  sort_records_by_date(contorno);
  return metric_series(add_new_records(std::move(historico), std::move(contorno)));
}

Resultado<Json> responder_evolucao(Resultado<std::vector<MetricSeries>> series) {
  if (!series) return falha(std::move(series).error());
  return para_json(*series);
}

}  // namespace quorlane

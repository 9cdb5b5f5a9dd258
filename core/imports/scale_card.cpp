#include "core/imports/scale_card.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/common/date_time.hpp"
#include "core/common/files.hpp"
#include "core/common/numbers.hpp"
#include "core/common/text.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

// --- Finding the data folder --------------------------------------------------------

constexpr std::array<std::string_view, 4> kArquivosDosSlots{"DATA1.CSV", "DATA2.CSV", "DATA3.CSV",
                                                            "DATA4.CSV"};

// "/a/b/" and "/a/b" name the same folder; the root keeps its separator.
fs::path sem_barra_final(fs::path p) {
  while (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

bool e_raiz(const fs::path& p, std::span<const fs::path> raizes) {
  const fs::path q = sem_barra_final(p);
  if (!q.empty() && q == q.root_path()) return true;
  return std::any_of(raizes.begin(), raizes.end(),
                     [&](const fs::path& r) { return sem_barra_final(r) == q; });
}

// The folder above, or none above a root or an empty path ("a" has "" above).
std::optional<fs::path> pai(const fs::path& p, std::span<const fs::path> raizes) {
  const fs::path q = sem_barra_final(p);
  if (q.empty() || e_raiz(q, raizes)) return std::nullopt;
  return q.parent_path();
}

// The last component when it is an ordinary name (not a root, ".", "..").
std::optional<std::string> nome_comum(const fs::path& p, std::span<const fs::path> raizes) {
  if (e_raiz(p, raizes)) return std::nullopt;
  const fs::path nome = sem_barra_final(p).filename();
  if (nome.empty() || nome == "." || nome == "..") return std::nullopt;
  return substituir_utf8_invalido(nome.string());
}

// A slot file counts only as a regular file itself: a link there is no data
// file, wherever it points.
bool arquivo_comum(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

bool tem_arquivo_de_slot(const fs::path& pasta) {
  return std::any_of(kArquivosDosSlots.begin(), kArquivosDosSlots.end(),
                     [&](std::string_view nome) { return arquivo_comum(pasta / nome); });
}

// The folder three levels up names a copy kept on a disk ("Maria" for
// .../Maria/TANITA/GRAPHV1/DATA); on the card itself that is the root.
std::string rotulo_da_pasta(const fs::path& dados, std::span<const fs::path> raizes) {
  std::optional<fs::path> acima = dados;
  for (int i = 0; i < 3 && acima; ++i) acima = pai(*acima, raizes);
  if (acima) {
    if (auto nome = nome_comum(*acima, raizes)) return *nome;
  }
  if (auto nome = nome_comum(dados, raizes)) return *nome;
  return substituir_utf8_invalido(dados.string());
}

// --- Rows ------------------------------------------------------------------------------

// The scale's codes, in its own order; letter case matters (Fr right arm, FR
// right leg).
enum Codigo : std::size_t {
  MO,
  DT,
  Ti,
  Bt,
  GE,
  AG,
  Hm,
  AL,
  Wk,
  MI,
  FW,
  Fr,
  Fl,
  FR,
  FL,
  FT,
  mW,
  mr,
  ml,
  mR,
  mL,
  mT,
  bW,
  IF,
  rD,
  rA,
  ww,
  CS,
  kCodigos
};
constexpr std::array<std::string_view, kCodigos> kNomesDosCodigos{
    "MO", "DT", "Ti", "Bt", "GE", "AG", "Hm", "AL", "Wk", "MI", "FW", "Fr", "Fl", "FR",
    "FL", "FT", "mW", "mr", "ml", "mR", "mL", "mT", "bW", "IF", "rD", "rA", "ww", "CS"};

std::optional<std::size_t> codigo(std::string_view campo) {
  const auto it = std::find(kNomesDosCodigos.begin(), kNomesDosCodigos.end(), campo);
  if (it == kNomesDosCodigos.end()) return std::nullopt;
  return static_cast<std::size_t>(it - kNomesDosCodigos.begin());
}

using Pares = std::array<std::optional<std::string>, kCodigos>;

std::string sem_aspas(std::string_view v) {
  while (!v.empty() && v.front() == '"') v.remove_prefix(1);
  while (!v.empty() && v.back() == '"') v.remove_suffix(1);
  return std::string(v);
}

// The first value of each code; false when the row holds no pair at all.
bool ler_pares(const std::vector<std::string>& campos, Pares& pares) {
  bool algum = false;
  for (std::size_t i = 0; i < campos.size();) {
    const auto c = codigo(campos[i]);
    if (!c) {
      ++i;
      continue;
    }
    algum = true;
    if (!pares[*c]) pares[*c] = i + 1 < campos.size() ? sem_aspas(campos[i + 1]) : std::string();
    i += 2;
  }
  return algum;
}

// Three whole numbers joined by `separador`, each with its own range of digit
// counts, and nothing else ("3/15/2024", "14:05:09").
std::optional<std::array<unsigned, 3>> ler_tres_numeros(
    std::string_view t, char separador,
    std::array<std::pair<std::size_t, std::size_t>, 3> digitos) {
  std::array<unsigned, 3> r{};
  std::size_t pos = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    if (k > 0 && (pos >= t.size() || t[pos++] != separador)) return std::nullopt;
    std::size_t n = 0;
    while (pos < t.size() && n < digitos[k].second && t[pos] >= '0' && t[pos] <= '9') {
      r[k] = r[k] * 10 + static_cast<unsigned>(t[pos++] - '0');
      ++n;
    }
    if (n < digitos[k].first) return std::nullopt;
  }
  if (pos != t.size()) return std::nullopt;
  return r;
}

// "%m/%d/%Y": one- or two-digit month and day, a four-digit year, as the
// scale writes it. Some cards hold rows written day first ("13/01/2016",
// whose month 13 does not exist): such a row reads day first. A row that
// reads both ways ("12/01/2016") reads month first and says so.
std::optional<Dia> ler_data_da_balanca(std::string_view t, OrdemDaData& ordem) {
  const auto n = ler_tres_numeros(t, '/', {{{1, 2}, {1, 2}, {4, 4}}});
  if (!n) return std::nullopt;
  const int ano = static_cast<int>((*n)[2]);
  const bool mes_primeiro = dia_valido(ano, (*n)[0], (*n)[1]);
  const bool dia_primeiro = dia_valido(ano, (*n)[1], (*n)[0]);
  if (mes_primeiro) {
    ordem = dia_primeiro && (*n)[0] != (*n)[1] ? OrdemDaData::as_duas : OrdemDaData::mes_primeiro;
    return Dia{ano, (*n)[0], (*n)[1]};
  }
  if (!dia_primeiro) return std::nullopt;
  ordem = OrdemDaData::dia_primeiro;
  return Dia{ano, (*n)[1], (*n)[0]};
}

// "%H:%M:%S"; none when the value does not read as a time of day.
std::optional<std::array<unsigned, 3>> ler_hora_da_balanca(std::string_view t) {
  const auto n = ler_tres_numeros(t, ':', {{{1, 2}, {1, 2}, {1, 2}}});
  if (!n || (*n)[0] > 23 || (*n)[1] > 59 || (*n)[2] > 59) return std::nullopt;
  return n;
}

std::optional<double> numero_do_par(const Pares& pares, Codigo c) {
  if (!pares[c]) return std::nullopt;
  return card_field_number(*pares[c]);
}

std::optional<double> positivo(const Pares& pares, Codigo c) {
  auto v = numero_do_par(pares, c);
  if (v && *v > 0) return v;
  return std::nullopt;
}

// Shortest text that reads back to the same number, never in exponent form
// (3 is "3", 1.5 is "1.5").
std::string numero_mais_curto(double v) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// The lines of a file: LF, CR and CRLF each end one; numbered from 1.
template <class F>
void para_cada_linha(std::string_view texto, F&& f) {
  std::uint64_t numero = 1;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] != '\n' && texto[i] != '\r') continue;
    f(numero++, texto.substr(inicio, i - inicio));
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    inicio = i + 1;
  }
  if (inicio < texto.size()) f(numero, texto.substr(inicio));
}

enum class Leitura : std::uint8_t { lido, ausente, grande_demais };

// The whole file, when it is a regular file (not a link) no larger than the
// limit. The shared reader checks the type again on what it opened, so a pipe
// or a link put there meanwhile is never waited on nor followed.
Leitura ler_arquivo_limitado(const fs::path& caminho, std::string& bytes) {
  if (!arquivo_comum(caminho)) return Leitura::ausente;
  auto lido = ler_arquivo_inteiro(caminho, {.link = LinkSimbolico::recusar, .limite = kMaiorArquivoDoCartao});
  // A read that failed (a card pulled out) leaves the file out, as a missing one.
  if (!lido || !lido->conteudo) return Leitura::ausente;
  if (lido->cortado) return Leitura::grande_demais;
  bytes = std::move(*lido->conteudo);
  return Leitura::lido;
}

}  // namespace

// --- Finding the data folder --------------------------------------------------------

std::optional<CardLocation> achar_cartao_no_disco(const fs::path& caminho,
                                                  std::span<const fs::path> raizes) {
  std::error_code ec;
  const fs::file_status estado = fs::status(caminho, ec);
  fs::path inicio = caminho;
  if (!ec && fs::exists(estado) && !fs::is_directory(estado)) {
    // A file inside the data folder finds its own folder.
    auto acima = pai(caminho, {});
    if (!acima) return std::nullopt;
    inicio = *acima;
  }
  for (const fs::path& candidata : {inicio, inicio / "DATA", inicio / "GRAPHV1" / "DATA",
                                    inicio / "TANITA" / "GRAPHV1" / "DATA"}) {
    if (tem_arquivo_de_slot(candidata))
      return CardLocation{candidata, rotulo_da_pasta(candidata, raizes)};
  }
  return std::nullopt;
}

std::vector<CardLocation> listar_cartoes(std::span<const fs::path> raizes) {
  std::vector<CardLocation> cartoes;
  for (const auto& raiz : raizes) {
    if (auto c = achar_cartao_no_disco(raiz, raizes)) cartoes.push_back(std::move(*c));
  }
  return cartoes;
}

Resultado<Json> serializar_cartao(const CardLocation& cartao) {
  std::string pasta = cartao.dataDir.string();
  if (!utf8_valido(pasta)) return falha("path contains invalid UTF-8 characters");
  Json o = Json::objeto();
  o.com("dataDir", std::move(pasta)).com("label", cartao.label);
  return o;
}

Resultado<Json> serializar_cartoes(std::span<const CardLocation> cartoes) {
  Json lista = Json::lista();
  for (const auto& c : cartoes) {
    Json j;
    QL_TENTAR(j, serializar_cartao(c));
    lista.acrescentar(std::move(j));
  }
  return lista;
}

// --- Rows ------------------------------------------------------------------------------

std::vector<std::string> campos_da_linha(std::string_view linha) {
  std::vector<std::string> campos;
  bool entre_aspas = false;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < linha.size(); ++i) {
    if (linha[i] == '"') {
      entre_aspas = !entre_aspas;
    } else if (linha[i] == ',' && !entre_aspas) {
      campos.push_back(aparar(linha.substr(inicio, i - inicio)));
      inicio = i + 1;
    }
  }
  campos.push_back(aparar(linha.substr(inicio)));
  return campos;
}

std::optional<double> card_field_number(std::string_view valor) {
  if (valor.empty()) return std::nullopt;
  std::string t(valor);
  std::replace(t.begin(), t.end(), ',', '.');
  std::string_view v = t;
  // from_chars takes no leading "+"; a second sign after it is still refused.
  if (v.front() == '+') {
    v.remove_prefix(1);
    if (v.empty() || v.front() == '+' || v.front() == '-') return std::nullopt;
  }
  double r = 0;
  const auto [fim, erro] =
      std::from_chars(v.data(), v.data() + v.size(), r, std::chars_format::general);
  if (erro != std::errc() || fim != v.data() + v.size() || !std::isfinite(r)) return std::nullopt;
  return r;
}

Resultado<Measurement> ler_linha_do_cartao(std::string_view linha) {
  OrdemDaData ordem = OrdemDaData::mes_primeiro;
  return ler_linha_do_cartao(linha, ordem);
}

Resultado<Measurement> ler_linha_do_cartao(std::string_view linha, OrdemDaData& ordem) {
  Pares pares;
  const bool algum = ler_pares(campos_da_linha(linha), pares);
  if (!algum || !pares[DT] || pares[DT]->empty()) return falha("sem data (DT)");
  const auto dia = ler_data_da_balanca(*pares[DT], ordem);
  if (!dia) return falha("data inválida: " + citar_valor(*pares[DT]) + " (esperado MM/DD/AAAA)");

  Measurement m;
  m.measuredAt.dia = *dia;
  if (pares[Ti]) {
    if (auto hora = ler_hora_da_balanca(*pares[Ti])) {
      m.measuredAt.hora = (*hora)[0];
      m.measuredAt.minuto = (*hora)[1];
      m.measuredAt.segundo = (*hora)[2];
    }
  }

  const auto sexo = numero_do_par(pares, GE);
  if (!sexo) return falha("sem sexo (GE)");
  if (*sexo == 1) {
    m.sex = Sex::male;
  } else if (*sexo == 2) {
    m.sex = Sex::female;
  } else {
    return falha("sexo desconhecido (GE): " + numero_mais_curto(*sexo));
  }
  const auto idade = numero_do_par(pares, AG);
  if (!idade) return falha("sem idade (AG)");
  m.ageYears = *idade;
  const auto altura = positivo(pares, Hm);
  if (!altura) return falha("sem altura (Hm)");
  m.heightCm = *altura;
  const auto peso = positivo(pares, Wk);
  if (!peso) return falha("sem peso (Wk)");
  m.weightKg = *peso;

  m.bmi = positivo(pares, MI);
  if (const auto atividade = numero_do_par(pares, AL))
    m.activityLevel = static_cast<std::uint8_t>(std::trunc(std::clamp(*atividade, 0.0, 255.0)));
  m.bodyFatPercent = positivo(pares, FW);
  m.armRightFatPercent = positivo(pares, Fr);
  m.armLeftFatPercent = positivo(pares, Fl);
  m.legRightFatPercent = positivo(pares, FR);
  m.legLeftFatPercent = positivo(pares, FL);
  m.trunkFatPercent = positivo(pares, FT);
  m.muscleKg = positivo(pares, mW);
  m.armRightMuscleKg = positivo(pares, mr);
  m.armLeftMuscleKg = positivo(pares, ml);
  m.legRightMuscleKg = positivo(pares, mR);
  m.legLeftMuscleKg = positivo(pares, mL);
  m.trunkMuscleKg = positivo(pares, mT);
  m.boneKg = positivo(pares, bW);
  m.visceralFatRating = positivo(pares, IF);
  m.dailyEnergyKcal = positivo(pares, rD);
  m.metabolicAgeYears = positivo(pares, rA);
  m.bodyWaterPercent = positivo(pares, ww);
  if (pares[MO] && !pares[MO]->empty()) m.model = *pares[MO];
  return m;
}

void ler_arquivo_do_cartao(std::string_view bytes, std::uint8_t slot, CardReading& leitura) {
  const std::string texto = substituir_utf8_invalido(bytes);
  para_cada_linha(texto, [&](std::uint64_t numero, std::string_view linha) {
    if (so_espacos(linha)) return;
    OrdemDaData ordem = OrdemDaData::mes_primeiro;
    auto pesagem = ler_linha_do_cartao(linha, ordem);
    if (!pesagem) {
      leitura.errors.push_back(RowError{slot, numero, std::move(pesagem).error()});
      return;
    }
    pesagem->id = leitura.measurements.size();
    pesagem->slot = slot;
    leitura.measurements.push_back(std::move(*pesagem));
    leitura.ordens.push_back(ordem);
  });
}

namespace {

constexpr std::array<std::string_view, 12> kMeses{"janeiro",  "fevereiro", "março",    "abril",
                                                  "maio",     "junho",     "julho",    "agosto",
                                                  "setembro", "outubro",   "novembro", "dezembro"};

// "12 de janeiro", "1º de dezembro".
std::string dia_e_mes(Dia d) {
  return std::to_string(d.dia) + (d.dia == 1 ? "º" : "") + " de " + std::string(kMeses[d.mes - 1]);
}

std::int64_t distancia(const DataHora& a, const DataHora& b) {
  const std::int64_t d = segundos_desde_epoca(a) - segundos_desde_epoca(b);
  return d < 0 ? -d : d;
}

}  // namespace

std::vector<IdentityCheck> datar_pesagens_ambiguas(CardReading& leitura) {
  auto& pesagens = leitura.measurements;
  leitura.ordens.resize(pesagens.size(), OrdemDaData::mes_primeiro);
  const auto& ordens = leitura.ordens;
  if (std::find(ordens.begin(), ordens.end(), OrdemDaData::dia_primeiro) == ordens.end()) return {};

  // The nearest weighing of the same slot, in the card's order, whose date
  // reads one way only; none when the slot has no such weighing that way.
  const auto vizinha = [&](std::size_t k, int passo) -> const Measurement* {
    for (auto j = static_cast<std::ptrdiff_t>(k) + passo;
         j >= 0 && static_cast<std::size_t>(j) < pesagens.size(); j += passo) {
      const auto i = static_cast<std::size_t>(j);
      if (pesagens[i].slot != pesagens[k].slot) break;
      if (ordens[i] != OrdemDaData::as_duas) return &pesagens[i];
    }
    return nullptr;
  };

  std::vector<IdentityCheck> duvidas;
  for (std::size_t k = 0; k < pesagens.size(); ++k) {
    if (ordens[k] != OrdemDaData::as_duas) continue;
    Measurement& p = pesagens[k];
    const DataHora mes_primeiro = p.measuredAt;
    DataHora dia_primeiro = mes_primeiro;
    dia_primeiro.dia = Dia{mes_primeiro.dia.ano, mes_primeiro.dia.dia, mes_primeiro.dia.mes};
    // On this card the order is not the scale's own: the reading nearer in
    // time to the weighings beside it (an evening and the next morning) is
    // the likelier one. Without such a neighbour it stays month first.
    const Measurement* vizinhas[2] = {vizinha(k, -1), vizinha(k, +1)};
    const auto longe = [&](const DataHora& t) {
      std::int64_t menor = -1;
      for (const Measurement* v : vizinhas)
        if (v && (menor < 0 || distancia(t, v->measuredAt) < menor))
          menor = distancia(t, v->measuredAt);
      return menor;
    };
    const bool por_vizinhas = vizinhas[0] || vizinhas[1];
    if (por_vizinhas && longe(dia_primeiro) < longe(mes_primeiro)) p.measuredAt = dia_primeiro;
    const Dia lida = p.measuredAt.dia;
    const Dia outra = lida == mes_primeiro.dia ? dia_primeiro.dia : mes_primeiro.dia;
    duvidas.push_back({p.slot,
                       "dateOrderUnclear",
                       "a data " + formatar_dia(mes_primeiro.dia, "%m/%d/%Y") + " tanto pode ser " +
                           dia_e_mes(lida) + " quanto " + dia_e_mes(outra) + " de " +
                           std::to_string(lida.ano) +
                           ", e este cartão tem datas com o dia primeiro; a pesagem ficou em " +
                           formatar_dia(lida, "%d/%m/%Y") +
                           (por_vizinhas ? ", a leitura mais perto das pesagens ao lado"
                                         : ", com o mês primeiro, como a balança escreve"),
                       {p.id}});
  }
  return duvidas;
}

std::vector<IdentityCheck> conferir_identidades(std::span<const Measurement> pesagens) {
  std::vector<std::uint8_t> slots;
  for (const auto& p : pesagens) slots.push_back(p.slot);
  std::sort(slots.begin(), slots.end());
  slots.erase(std::unique(slots.begin(), slots.end()), slots.end());

  std::vector<IdentityCheck> suspeitas;
  for (const std::uint8_t slot : slots) {
    const Measurement* primeira = nullptr;
    for (const auto& p : pesagens) {
      if (p.slot != slot) continue;
      if (!primeira) {
        primeira = &p;
        continue;
      }
      const Measurement& r = *primeira;
      const std::vector<std::uint64_t> ids{r.id, p.id};
      if (p.sex != r.sex)
        suspeitas.push_back(
            {slot, "sexDiffers", "o cadastro do slot muda de sexo entre as pesagens", ids});
      if (std::abs(p.heightCm - r.heightCm) > 3)
        suspeitas.push_back({slot, "heightDiffers",
                             "altura de " + numero_com_virgula(p.heightCm, 1) + " cm contra " +
                                 numero_com_virgula(r.heightCm, 1) + " cm da primeira pesagem",
                             ids});
      // Whole days between the two, truncated toward zero.
      const std::int64_t dias =
          (segundos_desde_epoca(p.measuredAt) - segundos_desde_epoca(r.measuredAt)) / 86400;
      const double esperada = r.ageYears + static_cast<double>(dias) / 365.25;
      if (std::abs(p.ageYears - esperada) > 1)
        suspeitas.push_back({slot, "ageImpossible",
                             "idade de " + numero_com_ponto(p.ageYears, 0) +
                                 " anos onde a primeira pesagem indicaria cerca de " +
                                 numero_com_ponto(esperada, 0),
                             ids});
    }
  }
  return suspeitas;
}

Resultado<CardReading> ler_cartao(const CardLocation& cartao) {
  CardReading leitura;
  leitura.location = cartao;
  std::string bytes;
  for (std::size_t n = 0; n < kArquivosDosSlots.size(); ++n) {
    const fs::path arquivo = cartao.dataDir / kArquivosDosSlots[n];
    switch (ler_arquivo_limitado(arquivo, bytes)) {
      case Leitura::ausente:
        continue;
      case Leitura::grande_demais:
        return falha("o arquivo " + citar_valor(substituir_utf8_invalido(arquivo.string())) +
                     " tem mais de 64 MiB e não parece ser da balança");
      case Leitura::lido:
        break;
    }
    ler_arquivo_do_cartao(bytes, static_cast<std::uint8_t>(n + 1), leitura);
  }
  // The dates first: the identity checks compare them.
  auto duvidas = datar_pesagens_ambiguas(leitura);
  leitura.checks = conferir_identidades(leitura.measurements);
  leitura.checks.insert(leitura.checks.end(), std::make_move_iterator(duvidas.begin()),
                        std::make_move_iterator(duvidas.end()));
  std::stable_sort(leitura.checks.begin(), leitura.checks.end(),
                   [](const IdentityCheck& a, const IdentityCheck& b) { return a.slot < b.slot; });
  return leitura;
}

// --- Replies --------------------------------------------------------------------------

Json escrever_suspeita_de_identidade(const IdentityCheck& c) {
  Json ids = Json::lista();
  for (const auto id : c.ids) ids.acrescentar(id);
  Json o = Json::objeto();
  o.com("slot", c.slot)
      .com("suspicion", c.suspicion)
      .com("detail", c.detail)
      .com("ids", std::move(ids));
  return o;
}

Json para_json(const RowError& e) {
  Json o = Json::objeto();
  o.com("slot", e.slot).com("line", e.line).com("reason", e.reason);
  return o;
}

Resultado<Json> para_json(const CardReading& leitura) {
  Json local;
  QL_TENTAR(local, serializar_cartao(leitura.location));
  Json pesagens = Json::lista();
  for (const auto& m : leitura.measurements) pesagens.acrescentar(para_json(m));
  Json erros = Json::lista();
  for (const auto& e : leitura.errors) erros.acrescentar(para_json(e));
  Json suspeitas = Json::lista();
  for (const auto& c : leitura.checks) suspeitas.acrescentar(escrever_suspeita_de_identidade(c));
  Json o = Json::objeto();
  o.com("location", std::move(local))
      .com("measurements", std::move(pesagens))
      .com("errors", std::move(erros))
      .com("checks", std::move(suspeitas));
  return o;
}

}  // namespace quorlane

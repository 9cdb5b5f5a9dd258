/*
 * Answers questions about the measures index, rebuilds it, exports it as a spreadsheet and words
 * the reasons for not rebuilding. An operation on the index opens a connection, hands it to a
 * helper that runs the SQL, and closes it whether the helper succeeded or failed, so the results
 * must hold their own data. The rebuild is the one that writes rows: it runs in a transaction that
 * regravar_todos commits and reconstruir_indice rolls back on failure. The export reads the whole
 * index before it touches the destination folder, then checks, locks, cleans and writes in that
 * order.
 */
#include "core/patients/measures_panel.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <system_error>

#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/records/measures_index.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kContarPacientes = "SELECT COUNT(*) FROM pacientes";
constexpr const char* kContarExames = "SELECT COUNT(*) FROM exames";
constexpr const char* kContarMedidas = "SELECT COUNT(*) FROM medidas";
// MAX without GROUP BY gives one row even for an empty table, with NULL in it.
constexpr const char* kUltimoExame = "SELECT MAX(medido_em) FROM exames";

// An exam counts in the day it was measured: its time's day (the first ten
// characters, in either stored form), so a time with a fraction of a second
// ("23:59:59.500") is not lost at the period's end.
constexpr const char* kExamesNoPeriodo =
    "SELECT COUNT(*) FROM exames WHERE substr(medido_em, 1, 10) BETWEEN ?1 AND ?2";
// A patient with three exams in the period counts once here and three times in kExamesNoPeriodo.
constexpr const char* kPacientesNoPeriodo =
    "SELECT COUNT(DISTINCT paciente_id) FROM exames "
    "WHERE substr(medido_em, 1, 10) BETWEEN ?1 AND ?2";
constexpr const char* kPorTipo =
    "SELECT tipo, COUNT(*) FROM exames WHERE substr(medido_em, 1, 10) BETWEEN ?1 AND ?2 "
    "GROUP BY tipo ORDER BY COUNT(*) DESC, tipo";

// ler_linhas reads these columns by position, 0 (p.nome) to 7 (m.marca), so a change of order here
// has to be made there too. Ordering by m.id last keeps the measures of one exam in the order they
// were inserted.
constexpr const char* kTodasAsMedidas =
    "SELECT p.nome, e.medido_em, e.tipo, m.rotulo, m.valor, m.unidade, e.origem, m.marca "
    "FROM medidas m "
    "JOIN exames e ON e.id = m.exame_id "
    "JOIN pacientes p ON p.id = e.paciente_id "
    "ORDER BY e.medido_em DESC, p.nome, m.id";

[[nodiscard]] Resultado<std::int64_t> primeiro_inteiro(Instrucao& i) {
  bool linha = false;
  QL_TENTAR(linha, i.passo());
  const std::int64_t n = linha ? i.inteiro(0) : 0;
  // The value is taken out before the reset, since a statement's row can no longer be read after
  // it.
  i.reiniciar();
  return n;
}

[[nodiscard]] Resultado<EstadoDoBanco> ler_estado(BancoSqlite& banco, const fs::path& indice) {
  EstadoDoBanco e;
  e.path = indice.string();
  QL_TENTAR(e.patients, contar_linhas(banco, kContarPacientes));
  QL_TENTAR(e.exams, contar_linhas(banco, kContarExames));
  QL_TENTAR(e.measures, contar_linhas(banco, kContarMedidas));
  Instrucao* i = nullptr;
  QL_TENTAR(i, banco.preparar(kUltimoExame));
  bool linha = false;
  QL_TENTAR(linha, i->passo());
  if (linha) e.lastExam = i->texto(0);
  i->reiniciar();
  return e;
}

// Expects a transaction already open and ends it itself only on success. Any earlier error returns
// with the transaction still open, for reconstruir_indice to roll back.
[[nodiscard]] Resultado<void> regravar_todos(BancoSqlite& banco, const std::vector<PacienteDoIndice>& pacientes) {
  // Every table is emptied whole, children first: with the foreign keys off
  // for the rebuild, SQLite drops their pages at once instead of cascading
  // row by row.
  QL_VERIFICAR(banco.executar("DELETE FROM medidas; DELETE FROM achados; DELETE FROM exames; DELETE FROM pacientes"));
  for (const PacienteDoIndice& p : pacientes)
    QL_VERIFICAR(gravar_paciente_no_banco(banco, p.nome, p.pasta, p.registros));
  // The COMMIT's own result is the answer, so a commit that fails counts as a failed rebuild.
  return banco.executar("COMMIT");
}

const char* nome_do_tipo(TipoSql t) {
  switch (t) {
    case TipoSql::inteiro: return "INTEGER";
    case TipoSql::real: return "REAL";
    case TipoSql::texto: return "TEXT";
    case TipoSql::blob: return "BLOB";
    case TipoSql::nulo: return "NULL";
  }
  // Reached only by a value outside the enumeration; the switch covers the named ones.
  return "?";
}

// SQLite can store a value of another type than the column was declared with, so the type is
// checked on each row. Text in column 4, where a number is expected, gives "tipo inesperado na
// coluna 4 (", the column's name and "): TEXT".
[[nodiscard]] Resultado<void> conferir_tipo(const Instrucao& i, int coluna, std::initializer_list<TipoSql> aceitos) {
  const TipoSql t = i.tipo(coluna);
  for (TipoSql a : aceitos)
    if (t == a) return {};
  return falha("tipo inesperado na coluna " + std::to_string(coluna) + " (" + i.nome_da_coluna(coluna) +
               "): " + nome_do_tipo(t));
}

// medido_em is written "%Y-%m-%d %H:%M:%S"; rows from older mirrors may hold
// the documents' form with a "T".
std::optional<DataHora> ler_medido_em(std::string texto) {
  // The date takes positions 0 to 9, so the separator is at 10: "2024-03-05 14:30:00" becomes
  // "2024-03-05T14:30:00". The size test keeps the index in range for shorter texts.
  if (texto.size() > 10 && texto[10] == ' ') texto[10] = 'T';
  return ler_data_hora(texto);
}

[[nodiscard]] Resultado<std::vector<IndexMeasureRow>> ler_linhas(BancoSqlite& banco) {
  Instrucao* i = nullptr;
  QL_TENTAR(i, banco.preparar(kTodasAsMedidas));
  std::vector<IndexMeasureRow> linhas;
  while (true) {
    bool linha = false;
    QL_TENTAR(linha, i->passo());
    if (!linha) break;
    // Patient name, exam kind, label and unit are dereferenced below without a further test, so a
    // NULL in one of them has to end the read here.
    for (int c : {0, 2, 3, 5}) {
      if (auto r = conferir_tipo(*i, c, {TipoSql::texto}); !r) {
        i->reiniciar();
        return falha(r.error());
      }
    }
    // A whole number may be stored as an integer, so both numeric types pass and real(4) reads
    // either.
    if (auto r = conferir_tipo(*i, 4, {TipoSql::real, TipoSql::inteiro}); !r) {
      i->reiniciar();
      return falha(r.error());
    }
    // Origin and mark may be absent; they are passed on as optionals, not dereferenced.
    for (int c : {6, 7}) {
      if (auto r = conferir_tipo(*i, c, {TipoSql::texto, TipoSql::nulo}); !r) {
        i->reiniciar();
        return falha(r.error());
      }
    }
    // The time gets no type check: one that cannot be read skips its row, while a wrong type in
    // the other columns ends the whole read.
    auto quando = ler_medido_em(i->texto(1).value_or(""));
    if (!quando) continue;
    linhas.push_back(IndexMeasureRow{*i->texto(0), *quando, *i->texto(2), *i->texto(3), i->real(4),
                                     *i->texto(5), i->texto(6), i->texto(7)});
  }
  return linhas;
}

// The bounds are compared as text with the first ten characters of medido_em, so texto_do_dia has
// to give that same form. BETWEEN includes both ends: with `de` equal to `ate`, that one day is
// counted.
[[nodiscard]] Resultado<TotaisDoPeriodo> contar_periodo(BancoSqlite& banco, Dia de, Dia ate) {
  const std::string inicio = texto_do_dia(de);
  const std::string fim = texto_do_dia(ate);
  TotaisDoPeriodo t{de, ate, 0, 0, {}};
  QL_TENTAR(t.exams, contar_no_periodo(banco, kExamesNoPeriodo, inicio, fim));
  QL_TENTAR(t.patients, contar_no_periodo(banco, kPacientesNoPeriodo, inicio, fim));
  QL_TENTAR(t.byKind, contar_por_tipo(banco, inicio, fim));
  return t;
}

}  // namespace

Resultado<std::int64_t> contar_linhas(BancoSqlite& banco, const char* consulta) {
  Instrucao* i = nullptr;
  QL_TENTAR(i, banco.preparar(consulta));
  return primeiro_inteiro(*i);
}

Resultado<std::int64_t> contar_no_periodo(BancoSqlite& banco, const char* consulta, std::string_view de,
                                          std::string_view ate) {
  Instrucao* i = nullptr;
  QL_TENTAR(i, banco.preparar(consulta));
  i->ligar(1, de).ligar(2, ate);
  return primeiro_inteiro(*i);
}

// A period without exams forms no groups, so it gives an empty list, not a row of zeros.
Resultado<ContagemPorTipo> contar_por_tipo(BancoSqlite& banco, std::string_view de, std::string_view ate) {
  Instrucao* i = nullptr;
  QL_TENTAR(i, banco.preparar(kPorTipo));
  i->ligar(1, de).ligar(2, ate);
  ContagemPorTipo pares;
  while (true) {
    auto linha = i->passo();
    if (!linha) return falha(linha.error());
    if (!*linha) break;
    // The label is dereferenced just below, so a NULL kind must be refused first.
    if (auto r = conferir_tipo(*i, 0, {TipoSql::texto}); !r) {
      i->reiniciar();
      return falha(r.error());
    }
    pares.emplace_back(*i->texto(0), i->inteiro(1));
  }
  return pares;
}

Resultado<EstadoDoBanco> estado_do_banco_de_medidas(const fs::path& indice) {
  auto banco = abrir_banco(indice);
  if (!banco) return falha(std::move(banco).error());
  // Kept as a result, not unwrapped, so that the connection is closed on failure as well.
  auto estado = ler_estado(*banco, indice);
  fechar_banco(std::move(*banco));
  return estado;
}

Resultado<Json> responder_estado_do_banco(const Resultado<EstadoDoBanco>& estado) {
  if (!estado) return falha(estado.error());
  Json o = Json::objeto();
  o.com("path", estado->path)
      .com("patients", estado->patients)
      .com("exams", estado->exams)
      .com("measures", estado->measures)
      .com("lastExam", estado->lastExam ? Json(*estado->lastExam) : Json());
  return o;
}

// The shared beginning of the texts below that explain a rebuild not done; they pass their own
// reason as `motivo`.
std::string texto_do_banco_nao_refeito(std::string_view motivo) {
  return "o banco não foi refeito (ficou como estava): " + std::string(motivo);
}

std::string texto_de_pacientes_nao_lidos(const std::vector<PacienteNaoLido>& pacientes) {
  const bool um = pacientes.size() == 1;
  std::string texto =
      texto_do_banco_nao_refeito("não consegui ler o histórico de " + std::to_string(pacientes.size()) +
                                 (um ? " paciente, e os exames dele" : " pacientes, e os exames deles") +
                                 " sairiam do banco.");
  // Each reason is followed by a full stop added here, so `motivo` should come without one: " Ana:
  // {motivo}. Bia: {motivo}."
  for (const PacienteNaoLido& p : pacientes) texto += " " + p.nome + ": " + p.motivo + ".";
  return texto + " Resolva isso e refaça o banco";
}

std::string texto_de_historico_que_falta(const fs::path& arquivo, std::int64_t exames) {
  return "o histórico " + citar_caminho(arquivo) + " não está na pasta, e o banco guarda " + std::to_string(exames) +
         (exames == 1 ? " exame" : " exames") +
         " dela: talvez um programa de sincronização esteja gravando o arquivo de novo (espere ele terminar) ou ele "
         "foi apagado (ponha de volta uma cópia dele; se ele se perdeu de vez, guarde um exame novo para ela, ou "
         "tire-a da lista em Fotos (“Tirar este paciente da lista”), e o banco deixa de esperar os exames que ele "
         "tinha)";
}

std::string texto_da_pasta_confirmada_que_mudou(std::string_view confirmada, const std::optional<fs::path>& de_agora) {
  return "a pasta " + citar_caminho(fs::path(confirmada)) + " não é mais a pasta de pacientes de Configurações (" +
         (de_agora ? citar_caminho(*de_agora) : std::string("nenhuma")) + "); nada foi confirmado nem refeito";
}

// The list is built first because it stands in the middle of the sentence. Verbs, nouns and
// pronouns all follow `uma`, so a change of wording has to be made in both the singular and the
// plural branch.
std::string texto_de_pastas_escondidas(const std::vector<std::filesystem::path>& pastas) {
  std::string lista;
  for (const auto& p : pastas) lista += (lista.empty() ? "" : ", ") + citar_caminho(p);
  const bool uma = pastas.size() == 1;
  return texto_do_banco_nao_refeito(
      (uma ? "a pasta " + lista + " guarda um histórico, mas tem nome de pasta escondida (começa com ponto) e fica"
           : "as pastas " + lista + " guardam históricos, mas têm nomes de pasta escondida (começam com ponto) e "
                                    "ficam") +
      " fora da lista de pacientes; talvez um programa de sincronização esteja trabalhando " + (uma ? "nela" : "nelas") +
      ". Espere ele terminar e refaça o banco; se " + (uma ? "ela foi escondida" : "elas foram escondidas") +
      " de propósito, tire o ponto do nome ou " + (uma ? "mova-a" : "mova-as") + " para fora da pasta de pacientes");
}

std::string texto_da_pasta_que_mudou(const std::vector<std::string>& mudancas) {
  std::string lista;
  for (const std::string& m : mudancas) lista += (lista.empty() ? "" : "; ") + m;
  return texto_do_banco_nao_refeito("a pasta de pacientes mudou enquanto o banco era refeito (" + lista +
                                    "), talvez por um programa de sincronização. Espere ele terminar e refaça o "
                                    "banco");
}

Resultado<EstadoDoBanco> reconstruir_indice(const fs::path& indice, const std::vector<PacienteDoIndice>& pacientes) {
  auto banco = abrir_banco(indice);
  if (!banco) return falha(std::move(banco).error());
  // The rows written here are the histories' own, keyed by the ids just
  // inserted. Only this connection goes without the foreign-key checks, and
  // it closes with the rebuild; every other one opens with them on.
  Resultado<void> escrita = banco->executar("PRAGMA foreign_keys = OFF; BEGIN DEFERRED");
  // Runs only if the transaction was opened; otherwise the DELETEs would take effect one by one
  // with nothing to roll back.
  if (escrita) escrita = regravar_todos(*banco, pacientes);
  if (!escrita) {
    // A failed COMMIT may already have ended the transaction.
    if (banco->em_transacao()) (void)banco->executar("ROLLBACK");
    fechar_banco(std::move(*banco));
    return falha(escrita.error());
  }
  // Read after the COMMIT, through a connection of its own, so the counts are those of the
  // committed rows. An error here concerns only this reading; the rebuild already stands.
  auto estado = estado_do_banco_de_medidas(indice);
  fechar_banco(std::move(*banco));
  return estado;
}

Resultado<std::vector<IndexMeasureRow>> ler_medidas_do_indice(const fs::path& indice) {
  auto banco = abrir_banco(indice);
  if (!banco) return falha(std::move(banco).error());
  auto linhas = ler_linhas(*banco);
  fechar_banco(std::move(*banco));
  return linhas;
}

namespace {

// "Medidas YYYY-MM-DD.csv.novo": what an export of the measures ended
// part-way left behind.
bool e_sobra_das_medidas(std::string_view n) {
  constexpr std::string_view kInicio = "Medidas ", kFim = ".csv.novo";
  // The exact length, 8 + 10 + 9 = 27 characters, is tested first, so the ten characters after
  // "Medidas " are in range and nothing else fits between the date and the ending. A finished
  // "Medidas 2024-03-05.csv" does not match.
  return n.size() == kInicio.size() + 10 + kFim.size() && n.starts_with(kInicio) && n.ends_with(kFim) &&
         ler_dia(n.substr(kInicio.size(), 10)).has_value();
}

// Best effort: a listing or a removal that fails is passed over and the export goes on. Names are
// resolved through the locked descriptor, and the flag 0 of unlinkat never removes a folder.
void apagar_sobras_das_medidas(const TravaDePasta& destino) {
  std::vector<std::string> nomes;
  if (ler_nomes_da_pasta_aberta(destino.descritor(), nomes) != 0) return;
  for (const std::string& nome : nomes)
    if (e_sobra_das_medidas(nome)) ::unlinkat(destino.descritor(), nome.c_str(), 0);
}

}  // namespace

Resultado<std::string> exportar_medidas_do_indice(const fs::path& indice, const fs::path& destino, Dia hoje,
                                                  const ConferirDestino& conferir_destino) {
  std::vector<IndexMeasureRow> linhas;
  // Read before the destination is looked at, so an unreadable or empty index leaves that folder
  // untouched.
  QL_TENTAR(linhas, ler_medidas_do_indice(indice));
  if (linhas.empty()) return falha("o banco está vazio: refaça a partir das pastas antes de exportar");

  const std::string nome = "Medidas " + formatar_dia(hoje, "%Y-%m-%d") + ".csv";
  const fs::path arquivo = destino / nome;
  // Puts the target file in front of a reason. The refusal of conferir_destino does not pass
  // through here and reaches the caller as it is.
  const auto nao_gravou = [&](const std::string& motivo) {
    return falha("não consegui gravar " + citar_caminho(arquivo) + ": " + motivo);
  };
  // The user chose the folder: a missing one is an error, never created.
  std::error_code erro;
  // fs::status follows links, so a link to a folder passes as a folder.
  const fs::file_status estado = fs::status(destino, erro);
  if (erro) return nao_gravou(texto_do_sistema(erro));
  if (!fs::exists(estado)) return nao_gravou(texto_do_sistema(ENOENT));
  if (!fs::is_directory(estado)) return nao_gravou(texto_do_sistema(ENOTDIR));
  // The user chose the folder, a link to another disk included.
  auto trava = travar_pasta(destino, kEsperaPelaPasta, LinkSimbolico::seguir);
  if (!trava) return nao_gravou(trava.error());
  // The folder written through is the folder checked, whatever its path
  // names by now.
  if (conferir_destino) QL_VERIFICAR(conferir_destino(*trava));
  // Must stay after conferir_destino: removing leftovers already changes the folder, and a refused
  // one has to stay as it was.
  apagar_sobras_das_medidas(*trava);
  // Written beside and renamed over an older export: never half a file.
  const std::string conteudo = arquivo_de_planilha(measures_csv(linhas));
  // Only the reason is asked for, because nao_gravou already names the path.
  if (auto g = gravar_arquivo_atomico(*trava, nome, conteudo, TextoDoErro::so_o_motivo); !g)
    return nao_gravou(g.error());
  return std::to_string(linhas.size()) + " medidas em " + arquivo.string();
}

Resultado<TotaisDoPeriodo> resumir_periodo(const fs::path& indice, Dia de, Dia ate) {
  auto banco = abrir_banco(indice);
  if (!banco) return falha(std::move(banco).error());
  auto totais = contar_periodo(*banco, de, ate);
  fechar_banco(std::move(*banco));
  return totais;
}

// The kinds go out as a list of pairs, such as [["A", 3], ["B", 1]], which keeps the order of the
// query, most frequent first.
Json para_json(const TotaisDoPeriodo& t) {
  Json por_tipo = Json::lista();
  for (const auto& [rotulo, n] : t.byKind) por_tipo.acrescentar(Json(Json::Lista{Json(rotulo), Json(n)}));
  Json o = Json::objeto();
  o.com("from", para_json(t.from))
      .com("to", para_json(t.to))
      .com("patients", t.patients)
      .com("exams", t.exams)
      .com("byKind", std::move(por_tipo));
  return o;
}

}  // namespace quorlane

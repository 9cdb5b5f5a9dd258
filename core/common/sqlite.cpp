/*
 * Drives SQLite through a connection that owns its handle and a small list of compiled statements.
 * A caller opens the connection, asks it for a statement by SQL text, binds values in a chain,
 * steps it, and reads columns while a row is current. Bind errors are not returned by the binding
 * calls: the first is stored in the statement and surfaces at the next step. Statements hold the
 * raw connection handle, so they must be destroyed before it closes, and the pointers handed out
 * are owned by the cache, never by the caller.
 */
#include "core/common/sqlite.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace quorlane {

// --- Statements ------------------------------------------------------------------

Instrucao::~Instrucao() {
  sqlite3_finalize(stmt_);
}

// Run on each cache hit. A reset alone keeps the old bindings, so a parameter the new user forgot
// would silently carry the previous value instead of NULL.
void Instrucao::preparar_para_uso() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  erro_de_ligacao_ = SQLITE_OK;
}

Instrucao& Instrucao::ligar(int indice, std::string_view texto) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may point at a
  // temporary. The explicit size means no terminator is needed.
  const int r =
      sqlite3_bind_text64(stmt_, indice, texto.data(), texto.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  // Only the first failure is kept, because later ones in the same chain are often just its
  // consequences.
  if (r != SQLITE_OK && erro_de_ligacao_ == SQLITE_OK) erro_de_ligacao_ = r;
  return *this;
}

Instrucao& Instrucao::ligar(int indice, double valor) {
  const int r = sqlite3_bind_double(stmt_, indice, valor);
  if (r != SQLITE_OK && erro_de_ligacao_ == SQLITE_OK) erro_de_ligacao_ = r;
  return *this;
}

Instrucao& Instrucao::ligar(int indice, std::int64_t valor) {
  const int r = sqlite3_bind_int64(stmt_, indice, valor);
  if (r != SQLITE_OK && erro_de_ligacao_ == SQLITE_OK) erro_de_ligacao_ = r;
  return *this;
}

Instrucao& Instrucao::ligar(int indice, const std::optional<std::string>& texto) {
  return texto ? ligar(indice, std::string_view(*texto)) : ligar_nulo(indice);
}

Instrucao& Instrucao::ligar_nulo(int indice) {
  const int r = sqlite3_bind_null(stmt_, indice);
  if (r != SQLITE_OK && erro_de_ligacao_ == SQLITE_OK) erro_de_ligacao_ = r;
  return *this;
}

Resultado<bool> Instrucao::passo() {
  // The stored error stays until the cache hands the statement out again, so a statement with a
  // failed bind never runs with a parameter missing.
  if (erro_de_ligacao_ != SQLITE_OK) return falha(sqlite3_errstr(erro_de_ligacao_));
  const int r = sqlite3_step(stmt_);
  if (r == SQLITE_ROW) return true;
  if (r == SQLITE_DONE) return false;
  // Copied before the reset, since the library's message buffer can change with the next call on
  // the connection.
  std::string texto = sqlite3_errmsg(banco_);
  sqlite3_reset(stmt_);
  return falha(std::move(texto));
}

Resultado<void> Instrucao::executar() {
  while (true) {
    bool linha = false;
    QL_TENTAR(linha, passo());
    if (!linha) return {};
  }
}

// Keeps the bindings and any stored bind error. SQLite refuses new binds on a statement that is
// mid-run, so this must come before rebinding one whose rows were left unread.
void Instrucao::reiniciar() {
  sqlite3_reset(stmt_);
}

// Columns count from 0, unlike parameters, which count from 1. A NULL reads as 0 here, so nulo
// must tell the two apart.
std::int64_t Instrucao::inteiro(int coluna) const {
  return sqlite3_column_int64(stmt_, coluna);
}
double Instrucao::real(int coluna) const {
  return sqlite3_column_double(stmt_, coluna);
}
bool Instrucao::nulo(int coluna) const {
  return sqlite3_column_type(stmt_, coluna) == SQLITE_NULL;
}

// Guards the plain cast in tipo: the enum's numbers must equal the library's.
static_assert(SQLITE_INTEGER == 1 && SQLITE_FLOAT == 2 && SQLITE_TEXT == 3 && SQLITE_BLOB == 4 &&
              SQLITE_NULL == 5);

TipoSql Instrucao::tipo(int coluna) const {
  return static_cast<TipoSql>(sqlite3_column_type(stmt_, coluna));
}

std::string Instrucao::nome_da_coluna(int coluna) const {
  const char* nome = sqlite3_column_name(stmt_, coluna);
  return nome ? nome : "";
}

std::optional<std::string> Instrucao::texto(int coluna) const {
  if (nulo(coluna)) return std::nullopt;
  // The text call comes first because it may convert the value to UTF-8; the byte count then
  // refers to that converted form. Using the count also keeps embedded NUL bytes.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, coluna));
  const int n = sqlite3_column_bytes(stmt_, coluna);
  return std::string(p ? p : "", static_cast<std::size_t>(n));
}

// --- Connection ------------------------------------------------------------------

Resultado<BancoSqlite> BancoSqlite::abrir(const std::filesystem::path& caminho,
                                          OpcoesDoBanco opcoes) {
  sqlite3* banco = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  const int r = sqlite3_open_v2(caminho.c_str(), &banco, flags, nullptr);
  // A failed open usually still yields a handle, which holds the message and must be closed. It is
  // null when memory for it ran out, hence the fallback to the code's generic text.
  if (r != SQLITE_OK) {
    std::string texto = banco ? sqlite3_errmsg(banco) : sqlite3_errstr(r);
    sqlite3_close_v2(banco);
    return falha(std::move(texto));
  }
  sqlite3_extended_result_codes(banco, 1);
  sqlite3_busy_timeout(banco, opcoes.espera_ms);
  return BancoSqlite(banco, opcoes);
}

// The source is left with a null handle, so its destructor closes nothing. Statement pointers
// already handed out survive the move, as the objects stay where they are on the heap.
BancoSqlite::BancoSqlite(BancoSqlite&& outro) noexcept
    : banco_(std::exchange(outro.banco_, nullptr)),
      opcoes_(outro.opcoes_),
      guardadas_(std::move(outro.guardadas_)) {}

BancoSqlite& BancoSqlite::operator=(BancoSqlite&& outro) noexcept {
  if (this != &outro) {
    // Releases this object's own connection first; without the self-check above, that would
    // destroy the very handle being moved.
    fechar();
    banco_ = std::exchange(outro.banco_, nullptr);
    opcoes_ = outro.opcoes_;
    guardadas_ = std::move(outro.guardadas_);
  }
  return *this;
}

BancoSqlite::~BancoSqlite() {
  fechar();
}

void BancoSqlite::fechar() {
  guardadas_.clear();  // statements first, or the close would leave a zombie
  if (banco_) sqlite3_close_v2(banco_);
  banco_ = nullptr;
}

Resultado<void> BancoSqlite::executar(const char* sql) {
  char* erro = nullptr;
  // Stops at the first failing statement; what ran before it stays in effect unless the script
  // opened a transaction. The error text is allocated by SQLite and must go back through
  // sqlite3_free.
  if (sqlite3_exec(banco_, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
    std::string texto = erro ? erro : sqlite3_errmsg(banco_);
    sqlite3_free(erro);
    return falha(std::move(texto));
  }
  return {};
}

Resultado<Instrucao*> BancoSqlite::preparar(const char* sql) {
  auto achada = std::find_if(guardadas_.begin(), guardadas_.end(),
                             [&](const Guardada& g) { return g.sql == sql; });
  if (achada != guardadas_.end()) {
    // Moves the hit to the back and keeps the order of the rest: with A, B, C cached, asking for A
    // leaves B, C, A.
    std::rotate(achada, achada + 1, guardadas_.end());
    Instrucao* i = guardadas_.back().instrucao.get();
    // The same text always yields the same object, so asking for it again ends any reading still
    // in progress through an earlier pointer.
    i->preparar_para_uso();
    return i;
  }
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement of the text is compiled; scripts with several belong in executar.
  if (sqlite3_prepare_v3(banco_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return falha(sqlite3_errmsg(banco_));
  }
  // Evicts the least recently used entry, and only after the new text compiled, so a bad text
  // costs nothing. With a limit of 16, the 17th distinct text drops the front one. A limit of 0
  // counts as 1, since the returned pointer needs an owner.
  if (guardadas_.size() >= std::max<std::size_t>(opcoes_.instrucoes_guardadas, 1))
    guardadas_.erase(guardadas_.begin());
  guardadas_.push_back({sql, std::unique_ptr<Instrucao>(new Instrucao(banco_, stmt))});
  return guardadas_.back().instrucao.get();
}

bool BancoSqlite::em_transacao() const {
  // SQLite turns autocommit off between BEGIN and the end of the transaction, so 0 means one is
  // open.
  return banco_ && sqlite3_get_autocommit(banco_) == 0;
}
std::int64_t BancoSqlite::ultimo_id() const {
  return sqlite3_last_insert_rowid(banco_);
}
std::string BancoSqlite::mensagem() const {
  return banco_ ? sqlite3_errmsg(banco_) : std::string{};
}

}  // namespace quorlane

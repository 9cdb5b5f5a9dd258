#pragma once
// A small RAII wrapper over SQLite's C API: one connection, its prepared
// statements kept in a small cache, values passed only as bound parameters.
// Statement texts are constants of the program; nothing from outside is ever
// put into SQL text.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace quorlane {

class BancoSqlite;

// The storage class of a value in a row, numbered as SQLite numbers them.
enum class TipoSql : std::uint8_t { inteiro = 1, real = 2, texto = 3, blob = 4, nulo = 5 };

// One prepared statement of a connection's cache. Handed out reset and with
// no values bound; valid until the connection closes or as many other texts
// as the cache holds have been prepared since.
class Instrucao {
 public:
  Instrucao(const Instrucao&) = delete;
  Instrucao& operator=(const Instrucao&) = delete;
  ~Instrucao();

  // Parameters ?1, ?2, ... A double that is not a number binds NULL, as
  // SQLite does.
  Instrucao& ligar(int indice, std::string_view texto);
  Instrucao& ligar(int indice, double valor);
  Instrucao& ligar(int indice, std::int64_t valor);
  Instrucao& ligar(int indice, const std::optional<std::string>& texto);  // none: NULL
  Instrucao& ligar_nulo(int indice);

  // One step: true when a row is ready, false when done; the library's
  // message on failure. A bind failure is reported here too.
  [[nodiscard]] Resultado<bool> passo();
  // Runs to the end, ignoring rows.
  [[nodiscard]] Resultado<void> executar();
  // Ends a statement whose rows were not all read, releasing what it holds.
  void reiniciar();

  std::int64_t inteiro(int coluna) const;
  double real(int coluna) const;
  std::optional<std::string> texto(int coluna) const;  // none for NULL
  bool nulo(int coluna) const;
  TipoSql tipo(int coluna) const;
  std::string nome_da_coluna(int coluna) const;

 private:
  friend class BancoSqlite;
  Instrucao(sqlite3* banco, sqlite3_stmt* stmt) : banco_(banco), stmt_(stmt) {}
  void preparar_para_uso();

  sqlite3* banco_;
  sqlite3_stmt* stmt_;
  int erro_de_ligacao_ = 0;
};

// Connection settings of every open.
struct OpcoesDoBanco {
  int espera_ms = 5000;                   // busy timeout
  std::size_t instrucoes_guardadas = 16;  // statement cache size
};

class BancoSqlite {
 public:
  // Read-write, created when missing, URI names allowed, no mutex of its own
  // (one thread per connection), extended result codes. The error is the
  // library's message alone.
  [[nodiscard]] static Resultado<BancoSqlite> abrir(const std::filesystem::path& caminho,
                                      OpcoesDoBanco opcoes = {});

  BancoSqlite(BancoSqlite&& outro) noexcept;
  BancoSqlite& operator=(BancoSqlite&& outro) noexcept;
  BancoSqlite(const BancoSqlite&) = delete;
  BancoSqlite& operator=(const BancoSqlite&) = delete;
  // Finalises every cached statement, then closes; a failure to close is ignored.
  ~BancoSqlite();

  // Runs a constant script of one or more statements without parameters.
  [[nodiscard]] Resultado<void> executar(const char* sql);

  // The cached statement for this constant text, prepared on first use.
  [[nodiscard]] Resultado<Instrucao*> preparar(const char* sql);

  bool em_transacao() const;
  std::int64_t ultimo_id() const;
  std::string mensagem() const;  // the library's text for the last failure

 private:
  struct Guardada {
    std::string sql;
    std::unique_ptr<Instrucao> instrucao;
  };
  BancoSqlite(sqlite3* banco, OpcoesDoBanco opcoes) : banco_(banco), opcoes_(opcoes) {}
  void fechar();

  sqlite3* banco_ = nullptr;
  OpcoesDoBanco opcoes_;
  std::vector<Guardada> guardadas_;  // most recently used last
};

}  // namespace quorlane

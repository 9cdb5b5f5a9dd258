#include "app/records/preferences.hpp"

#include "core/common/files.hpp"
#include "core/common/text.hpp"

namespace quorlane {

namespace {

// The document as stored; the defaults when it is missing, unreadable or
// breaks any reading rule. The key is the document's own, if any.
Prefs ler_documento(const Aplicativo& app) {
  auto caminho = caminho_das_preferencias(app);
  if (!caminho) return Prefs{};
  auto lido = ler_arquivo_inteiro(*caminho);
  if (!lido || !lido->conteudo) return Prefs{};
  auto prefs = ler_documento_de_preferencias(*lido->conteudo);
  return prefs ? std::move(*prefs) : Prefs{};
}

std::string ler_chave_do_cofre(Aplicativo& app) {
  auto& sabido = app.conhecimento_da_chave();
  CofreDeCredenciais* cofre = app.credenciais();
  if (!cofre) {
    sabido = ConhecimentoDaChave::leitura_falhou;
    return {};
  }
  auto lida = cofre->ler();
  if (!lida) {
    sabido = ConhecimentoDaChave::leitura_falhou;
    return {};
  }
  sabido = *lida ? ConhecimentoDaChave::com_chave : ConhecimentoDaChave::sem_chave;
  return lida->value_or(std::string{});
}

// A non-empty key replaces the stored one; an empty key removes it, except
// where this run could not read the store (the empty field then says nothing
// about the key) or where the store cannot be reached and no key is known.
[[nodiscard]] Resultado<void> guardar_chave_no_cofre(Aplicativo& app, const std::string& chave) {
  auto& sabido = app.conhecimento_da_chave();
  CofreDeCredenciais* cofre = app.credenciais();
  if (!chave.empty()) {
    if (!cofre)
      return falha(
          "não consegui guardar a chave da IA no chaveiro do sistema: nenhum chaveiro disponível");
    auto r = cofre->gravar(chave);
    if (!r)
      return falha("não consegui guardar a chave da IA no chaveiro do sistema: " + r.error().texto);
    sabido = ConhecimentoDaChave::com_chave;
    return {};
  }
  const ConhecimentoDaChave antes = sabido.load();
  if (antes == ConhecimentoDaChave::leitura_falhou) return {};
  if (!cofre) {
    if (antes == ConhecimentoDaChave::com_chave)
      return falha(
          "não consegui apagar a chave da IA do chaveiro do sistema: nenhum chaveiro disponível");
    return {};
  }
  auto r = cofre->remover();
  if (!r) {
    if (r.error().inalcancavel && antes != ConhecimentoDaChave::com_chave) return {};
    return falha("não consegui apagar a chave da IA do chaveiro do sistema: " + r.error().texto);
  }
  sabido = ConhecimentoDaChave::sem_chave;
  return {};
}

// The process-wide lock and, taken by its outermost holder, the lock of the
// data folder, so that another running copy of the program or quorlane-cli
// never saves in between a read and a save of this one.
class TravaDasPreferencias {
 public:
  explicit TravaDasPreferencias(const Aplicativo& app) : guarda_(trava_das_preferencias()) {
    if (profundidade_++ > 0) return;
    auto caminho = caminho_das_preferencias(app);
    if (!caminho) return;  // the save reports it
    auto criada = criar_pasta(caminho->parent_path());
    if (!criada) {
      erro_ = criada.error();
      return;
    }
    // The data folder is the program's own, wherever the user keeps it.
    auto trava = travar_pasta(caminho->parent_path(), kEsperaPelaPasta, LinkSimbolico::seguir);
    if (!trava) {
      erro_ = trava.error();
      return;
    }
    pasta_ = std::move(*trava);
  }
  ~TravaDasPreferencias() {
    if (--profundidade_ == 0) {
      pasta_.reset();
      erro_.clear();
    }
  }
  TravaDasPreferencias(const TravaDasPreferencias&) = delete;
  TravaDasPreferencias& operator=(const TravaDasPreferencias&) = delete;

  // The data folder's lock, or why it could not be taken.
  [[nodiscard]] Resultado<const TravaDePasta*> pasta() const {
    if (pasta_) return &*pasta_;
    return falha(erro_.empty() ? std::string("não consegui travar a pasta de dados do aplicativo") : erro_);
  }

 private:
  std::lock_guard<std::recursive_mutex> guarda_;
  // Guarded by the process-wide lock, held by one thread at a time.
  static inline int profundidade_ = 0;
  static inline std::optional<TravaDePasta> pasta_;
  static inline std::string erro_;
};

}  // namespace

std::recursive_mutex& trava_das_preferencias() {
  static std::recursive_mutex trava;
  return trava;
}

Resultado<std::filesystem::path> caminho_das_preferencias(const Aplicativo& app) {
  if (app.pasta_de_dados().empty())
    return falha("não consegui determinar a pasta de dados do aplicativo");
  return app.pasta_de_dados() / "preferencias.json";
}

Prefs carregar_preferencias(Aplicativo& app) {
  Prefs prefs = ler_documento(app);
  if (!so_espacos(prefs.ia.apiKey)) {
    // An older document still holds the key: move it into the store once.
    // Read again under the lock, so that a save made meanwhile is not undone.
    TravaDasPreferencias trava(app);
    prefs = ler_documento(app);
    if (!so_espacos(prefs.ia.apiKey)) {
      auto gravadas = gravar_preferencias(app, prefs);
      // A store that cannot be written keeps the document's key in use and
      // the file as it is.
      return gravadas ? std::move(*gravadas) : prefs;
    }
  }
  prefs.ia.apiKey = ler_chave_do_cofre(app);
  return prefs;
}

Prefs carregar_preferencias_sem_chave(const Aplicativo& app) {
  Prefs prefs = ler_documento(app);
  prefs.ia.apiKey.clear();
  return prefs;
}

std::string ler_chave_guardada(Aplicativo& app) {
  if (std::string chave = aparar(ler_documento(app).ia.apiKey); !chave.empty()) return chave;
  CofreDeCredenciais* cofre = app.credenciais();
  if (!cofre) return {};
  auto lida = cofre->ler();
  return lida && *lida ? aparar(**lida) : std::string();
}

Resultado<Prefs> gravar_preferencias(Aplicativo& app, Prefs prefs) {
  TravaDasPreferencias trava(app);
  std::filesystem::path caminho;
  QL_TENTAR(caminho, caminho_das_preferencias(app));
  Prefs limpas = limpar_preferencias(std::move(prefs));
  const TravaDePasta* pasta = nullptr;
  QL_TENTAR(pasta, trava.pasta());
  QL_VERIFICAR(guardar_chave_no_cofre(app, limpas.ia.apiKey));
  QL_VERIFICAR(gravar_arquivo_atomico(*pasta, caminho.filename().string(), escrever_preferencias_json(limpas)));
  return limpas;
}

std::optional<LembrancaDaPasta> carregar_lembranca_da_pasta(const Aplicativo& app) {
  if (app.pasta_de_dados().empty()) return std::nullopt;
  auto lido = ler_arquivo_inteiro(app.pasta_de_dados() / kArquivoDaLembranca, {.tamanho_maximo = 1 << 16});
  if (!lido || !lido->conteudo) return std::nullopt;
  auto lembranca = ler_lembranca_da_pasta(*lido->conteudo);
  if (!lembranca) return std::nullopt;
  return std::move(*lembranca);
}

void lembrar_pasta_de_pacientes(const Aplicativo& app, const LembrancaDaPasta& lembranca) {
  TravaDasPreferencias trava(app);
  auto pasta = trava.pasta();
  if (!pasta) return;
  (void)gravar_arquivo_atomico(**pasta, kArquivoDaLembranca, escrever_lembranca_da_pasta(lembranca));
}

Resultado<Prefs> alterar_preferencias(Aplicativo& app, const std::function<void(Prefs&)>& mudanca) {
  TravaDasPreferencias trava(app);
  Prefs prefs = carregar_preferencias(app);
  mudanca(prefs);
  return gravar_preferencias(app, std::move(prefs));
}

}  // namespace quorlane

// The credential store on the Linux desktop: the Secret Service (GNOME
// Keyring, KWallet) through libsecret. The key is one item of the default
// collection, found by two attributes.

#include <libsecret/secret.h>

#include "platform/credentials/credentials.hpp"

namespace quorlane {

namespace {

constexpr const char* kServico = "br.quorlane.tools";
constexpr const char* kConta = "ia.apiKey";
constexpr const char* kRotulo = "Quorlane Tools: chave do serviço de IA";

const SecretSchema* esquema() {
  static const SecretSchema s = [] {
    SecretSchema e{};
    e.name = "br.quorlane.tools.Credencial";
    e.flags = SECRET_SCHEMA_NONE;
    e.attributes[0] = {"servico", SECRET_SCHEMA_ATTRIBUTE_STRING};
    e.attributes[1] = {"conta", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return e;
  }();
  return &s;
}

FalhaDoCofre tomar_erro(GError* erro, bool inalcancavel) {
  FalhaDoCofre f{inalcancavel,
                 erro && erro->message ? erro->message : "erro desconhecido do cofre"};
  if (erro) g_error_free(erro);
  return f;
}

// Opens a session with the Secret Service; a failure here means that no store
// could be reached at all (no session bus, no service answering).
ResultadoDoCofre<void> alcancar() {
  GError* erro = nullptr;
  SecretService* servico = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &erro);
  if (!servico) return std::unexpected(tomar_erro(erro, true));
  g_object_unref(servico);
  return {};
}

class CofreLibsecret : public CofreDeCredenciais {
 public:
  ResultadoDoCofre<std::optional<std::string>> ler() override {
    if (auto r = alcancar(); !r) return std::unexpected(r.error());
    GError* erro = nullptr;
    gchar* segredo = secret_password_lookup_sync(esquema(), nullptr, &erro, "servico", kServico,
                                                 "conta", kConta, nullptr);
    if (erro) {
      if (segredo) secret_password_free(segredo);
      return std::unexpected(tomar_erro(erro, false));
    }
    if (!segredo) return std::optional<std::string>{};
    std::optional<std::string> chave{segredo};
    secret_password_free(segredo);  // wipes the copy before freeing it
    return chave;
  }

  ResultadoDoCofre<void> gravar(std::string_view chave) override {
    if (auto r = alcancar(); !r) return r;
    const std::string texto(chave);
    GError* erro = nullptr;
    const gboolean ok =
        secret_password_store_sync(esquema(), SECRET_COLLECTION_DEFAULT, kRotulo, texto.c_str(),
                                   nullptr, &erro, "servico", kServico, "conta", kConta, nullptr);
    if (!ok || erro) return std::unexpected(tomar_erro(erro, false));
    return {};
  }

  ResultadoDoCofre<void> remover() override {
    if (auto r = alcancar(); !r) return r;
    GError* erro = nullptr;
    secret_password_clear_sync(esquema(), nullptr, &erro, "servico", kServico, "conta", kConta,
                               nullptr);
    if (erro) return std::unexpected(tomar_erro(erro, false));
    return {};
  }
};

}  // namespace

std::shared_ptr<CofreDeCredenciais> criar_cofre_do_sistema() {
  return std::make_shared<CofreLibsecret>();
}

}  // namespace quorlane

/*
 * Runs an httplib server on its own thread, bound to a port the system picks, so a test can point
 * a client at base(). A test sets the script with roteiro(), lets the client make its calls, then
 * inspects pedidos(). The handler runs on the server's threads while the test runs on another, so
 * one mutex guards both the script and the recorded requests.
 */
#pragma once
// A stand-in for an OpenAI-compatible language-model server on 127.0.0.1:
// plain HTTP (a local server) or HTTPS with the test certificate (the hosted
// service). It records every request and answers from a script, one answer
// per request in order; past the script it repeats the last answer.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tls_certificate.hpp"

namespace quorlane::teste {

struct PedidoGravado {
  std::string metodo;
  std::string caminho;
  std::multimap<std::string, std::string> cabecalhos;  // names as sent
  std::string corpo;

  // HTTP header names ignore case, so "content-type" matches "Content-Type". The cast to unsigned
  // char matters because std::tolower is undefined for negative values.
  static bool mesmo_nome(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
  bool tem_cabecalho(const std::string& nome) const {
    for (const auto& [n, v] : cabecalhos)
      if (mesmo_nome(n, nome)) return true;
    return false;
  }
  // Gives the first match in the map's order. An absent header and an empty one both give "", and
  // tem_cabecalho tells them apart.
  std::string cabecalho(const std::string& nome) const {
    for (const auto& [n, v] : cabecalhos)
      if (mesmo_nome(n, nome)) return v;
    return {};
  }
};

struct RespostaRoteirizada {
  int status = 200;
  std::string corpo;
  std::string tipo = "application/json";
  std::chrono::milliseconds demora{0};
};

// A chat answer whose first choice says `conteudo`, from `modelo`.
inline RespostaRoteirizada resposta_do_chat(const std::string& conteudo, const std::string& modelo = "modelo-teste") {
  std::string c;
  for (char ch : conteudo) {
    if (ch == '"' || ch == '\\') c += '\\';
    if (ch == '\n') {
      c += "\\n";
      continue;
    }
    c += ch;
  }
  return {200, R"({"id":"x","model":")" + modelo + R"(","choices":[{"index":0,"message":{"role":"assistant","content":")" +
                   c + R"("}}]})"};
}

class ServidorDeModeloFalso {
 public:
  explicit ServidorDeModeloFalso(bool https = false) {
    if (https) {
      const auto& cert = certificado_de_teste();
      servidor_ = std::make_unique<httplib::SSLServer>(cert.certificado.c_str(), cert.chave.c_str());
    } else {
      servidor_ = std::make_unique<httplib::Server>();
    }
    auto tratar = [this](const httplib::Request& req, httplib::Response& res) {
      RespostaRoteirizada r;
      {
        // The request is recorded before the answer goes out, so a client that has its answer will
        // find its request in pedidos().
        std::lock_guard t(m_);
        PedidoGravado p{req.method, req.path, {}, req.body};
        for (const auto& [n, v] : req.headers) p.cabecalhos.emplace(n, v);
        pedidos_.push_back(std::move(p));
        // With the script A, B, three requests get A, B, B, since the last entry is never popped.
        // An empty script leaves `r` at its defaults: status 200 and an empty body.
        if (!roteiro_.empty()) {
          r = roteiro_.front();
          if (roteiro_.size() > 1) roteiro_.pop_front();
        }
      }
      // Sleeps after the lock is released, so a slow answer doesn't block pedidos(), roteiro() or
      // other requests.
      if (r.demora.count() > 0) std::this_thread::sleep_for(r.demora);
      res.status = r.status;
      res.set_content(r.corpo, r.tipo);
    };
    servidor_->Get(".*", tratar);
    servidor_->Post(".*", tratar);
    // Binding before the thread starts makes the port known here for base_.
    porta_ = servidor_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { servidor_->listen_after_bind(); });
    while (!servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    base_ = std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(porta_);
  }
  ~ServidorDeModeloFalso() {
    // Stopping makes listen_after_bind return, without which the join would wait forever.
    servidor_->stop();
    thread_.join();
  }
  ServidorDeModeloFalso(const ServidorDeModeloFalso&) = delete;
  ServidorDeModeloFalso& operator=(const ServidorDeModeloFalso&) = delete;

  // "http://127.0.0.1:PORT" (or https).
  const std::string& base() const { return base_; }
  // Replaces whatever is left of the earlier script, but keeps the requests already recorded.
  void roteiro(std::vector<RespostaRoteirizada> respostas) {
    std::lock_guard t(m_);
    roteiro_.assign(respostas.begin(), respostas.end());
  }
  std::vector<PedidoGravado> pedidos() {
    std::lock_guard t(m_);
    return pedidos_;
  }

 private:
  std::unique_ptr<httplib::Server> servidor_;
  std::thread thread_;
  int porta_ = 0;
  std::string base_;
  std::mutex m_;
  std::deque<RespostaRoteirizada> roteiro_;
  std::vector<PedidoGravado> pedidos_;
};

// A port on 127.0.0.1 with nobody listening: bound without listening, then
// given back, so a connection to it is refused at once.
inline std::string endereco_sem_servidor() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed port asks the system for a free one, which getsockname then reads back.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

}  // namespace quorlane::teste
